/*
 * Paints a sidebar row from a few stored values and turns mouse and keyboard input into signals. A
 * setter ignores an unchanged value, otherwise stores it and schedules a repaint; what assistive
 * technology must hear is passed on there too, as the painted text is not a widget it could read.
 * Input never alters selection or expansion here: the row emits tapped or toggleRequested, and its
 * look changes once setSelected or setExpanded is called. Painting and hit testing share the same
 * rectangles, so the arrow reacts where it is drawn.
 */
#include "vorlen_client/folders/sidebar_row.h"

#include "vorlen_client/folders/sidebar_row_accessible.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace vorlen {

namespace {

constexpr int kIconGap = 10;
constexpr int kRightPadding = 6;
constexpr int kMenuButtonSize = 28;
constexpr int kPillHeight = 20;
constexpr int kPillPadding = 7;
constexpr int kRadius = 8;

// The colour passed in is a placeholder, as only the font is taken. The weight depends on the
// selection, so text must be measured with the font of the current state.
QFont labelFont(bool selected)
{
    QFont font = VorlenTextTheme::listItem(QColor()).font();
    font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    return font;
}

QFont pillFont()
{
    return VorlenTextTheme::caption(QColor()).font();
}

} // namespace

SidebarRow::SidebarRow(const QString& icon, QWidget* parent) : QWidget(parent), m_icon(icon)
{
    SidebarRowAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// The flags name which states may have changed, not their new values; those are read back through
// the accessible interface. Callers must therefore store the new value first.
void SidebarRow::announceState()
{
    QAccessible::State changed;
    changed.selected = true;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void SidebarRow::setIcon(const QString& icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

// The menu button's name contains the label, so it is renewed along with it.
void SidebarRow::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    setAccessibleName(label);
    nameMenuButton();
    update();
}

void SidebarRow::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    setAccessibleDescription(count > 0 ? QString::number(count) : QString());
    update();
}

void SidebarRow::setDepth(int depth)
{
    if (depth == m_depth)
        return;
    m_depth = depth;
    update();
}

void SidebarRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    announceState();
    update();
}

void SidebarRow::setHasChildren(bool hasChildren)
{
    if (hasChildren == m_hasChildren)
        return;
    m_hasChildren = hasChildren;
    update();
}

void SidebarRow::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    announceState();
    update();
}

// Does nothing before the button exists, so setLabel may come before or after addMenuButton.
void SidebarRow::nameMenuButton()
{
    if (!m_menuButton)
        return;
    const QString name = l10n().folderActionsFor(m_label);
    m_menuButton->setAccessibleName(name);
    m_menuButton->setToolTip(name);
}

// Creates the button on the first call only; a later call gives the same button a new object name.
// The row owns it as its parent.
QToolButton* SidebarRow::addMenuButton(const QString& objectName)
{
    if (!m_menuButton) {
        m_menuButton = new QToolButton(this);
        m_menuButton->setText(QStringLiteral("more_horiz"));
        m_menuButton->setFont(materialIconFont(18));
        m_menuButton->setFixedSize(kMenuButtonSize, kMenuButtonSize);
        m_menuButton->setCursor(Qt::PointingHandCursor);
        // Not the row's own name: a screen reader would read the folder's name twice.
        relabelOnLanguageChange(m_menuButton, [this] { nameMenuButton(); });
        // A row that already has its size may get no further resize event, so the button is placed
        // at once.
        placeMenuButton();
    }
    m_menuButton->setObjectName(objectName);
    return m_menuButton;
}

// Spans the full row height to give a larger click target than the glyph. At depth 2 it starts at
// 12 + 14 * 2 = 40. The empty rectangle of a leaf contains no point.
QRect SidebarRow::arrowRect() const
{
    if (!m_hasChildren)
        return {};
    return QRect(indentFor(m_depth), 0, arrowWidth, height());
}

// At depth 0 a leaf's icon starts at 12 and a parent's at 32; at depth 1 both start at 26 + 20 =
// 46.
QRect SidebarRow::iconRect() const
{
    int x = indentFor(m_depth);
    // A leaf below the top level keeps the arrow's room, so that its icon lines up with its siblings'.
    if (m_hasChildren || m_depth >= 1)
        x += arrowWidth;
    return QRect(x, (height() - iconSize) / 2, iconSize, iconSize);
}

// Counts the arrow's room even for a top-level leaf, so gaining children does not change the hint.
// The last 120 pixels are for the label.
QSize SidebarRow::sizeHint() const
{
    return QSize(indentFor(m_depth) + arrowWidth + iconSize + kIconGap + 120, rowHeight);
}

QSize SidebarRow::minimumSizeHint() const
{
    return QSize(indentFor(m_depth) + arrowWidth + iconSize + kIconGap, rowHeight);
}

// Lays out from both ends: arrow and icon from the left, menu button and pill from the right, and
// the label gets what remains between them.
void SidebarRow::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (m_selected) {
        QColor background = colors.surfaceRaised();
        background.setAlphaF(background.alphaF() * 0.95f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(box, kRadius, kRadius);
    }
    if (hasFocus()) {
        painter.setPen(QPen(colors.accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRadius, kRadius);
    }

    const QColor content = m_selected ? colors.textPrimary() : colors.textMuted();
    if (m_hasChildren) {
        const QRect arrow = arrowRect();
        const QRect arrowIcon(arrow.x(), (height() - iconSize) / 2, arrowWidth, iconSize);
        paintMaterialIcon(painter, arrowIcon,
                          m_expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"),
                          content);
    }
    const QRect icon = iconRect();
    paintMaterialIcon(painter, icon, m_icon, content);

    // The right edge for what is still to be drawn. In a row 240 wide it is 234, or 206 - 4 = 202
    // beside a menu button.
    int right = width() - kRightPadding;
    if (m_menuButton && !m_menuButton->isHidden())
        right = m_menuButton->x() - 4;

    if (m_count > 0) {
        const QString text = QString::number(m_count);
        painter.setFont(pillFont());
        // The minimum keeps a short number's pill a full circle: text 5 wide needs 19 and gets 20,
        // text 16 wide gets 30.
        const int pillWidth =
            qMax(kPillHeight, painter.fontMetrics().horizontalAdvance(text) + 2 * kPillPadding);
        const QRectF pill(right - pillWidth, (height() - kPillHeight) / 2.0, pillWidth, kPillHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? colors.background() : colors.surface());
        painter.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
        painter.setPen(content);
        painter.drawText(pill, Qt::AlignCenter, text);
        right = int(pill.left()) - 6;
    }

    const QFont font = labelFont(m_selected);
    painter.setFont(font);
    painter.setPen(content);
    // QRect::right() is the last pixel inside, hence the 1. An icon at 46 ends at 63, so the label
    // starts at 74.
    const int left = icon.right() + 1 + kIconGap;
    // In a very narrow row the right edge can fall left of the label's start; the width then stays
    // at 0.
    const QRect labelBox(left, 0, qMax(0, right - left), height());
    const QString elided = QFontMetrics(font).elidedText(m_label, Qt::ElideRight, labelBox.width());
    painter.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, elided);
}

// A press dragged off the row and released outside does nothing. The signal comes last, so the row
// is not touched after a slot has run.
void SidebarRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (m_hasChildren && arrowRect().contains(event->position().toPoint()))
        emit toggleRequested();
    else
        emit tapped();
}

// Right and Left share one toggle signal, so the checks on m_expanded give them their direction:
// Right only opens and Left only closes. Keys without effect go to the base class, which lets the
// parent handle them.
void SidebarRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit tapped();
        return;
    case Qt::Key_Menu:
        if (m_menuButton) {
            m_menuButton->click();
            return;
        }
        break;
    case Qt::Key_Right:
        if (m_hasChildren && !m_expanded) {
            emit toggleRequested();
            return;
        }
        break;
    case Qt::Key_Left:
        if (m_hasChildren && m_expanded) {
            emit toggleRequested();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void SidebarRow::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_menuButton) {
        QWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_menuButton->click();
}

void SidebarRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMenuButton();
}

// Uses the same right padding as the painting. In a row 240 by 36 the button lands at 206, 4.
void SidebarRow::placeMenuButton()
{
    if (m_menuButton)
        m_menuButton->move(width() - kRightPadding - kMenuButtonSize, (height() - kMenuButtonSize) / 2);
}

} // namespace vorlen
