/*
 * Shows the current sort order in a hand-painted pill and opens a popup menu of all orders when
 * clicked. Choosing an entry only calls the onSelected action; the label changes when
 * setCurrentMode() is called. Texts come from a stored copy of the translations, which
 * changeEvent() replaces when the language changes. sizeHint() and paintEvent() share the same
 * spacing constants and must be changed together.
 */
#include "vorlen_client/shell/desktop_pill_sort_button.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

namespace vorlen {
namespace {

constexpr int kPillHeight = 36;
// Room around the pill for its shadow; the pill stays centred so it lines up with its neighbours.
constexpr int kShadowRoom = 2;
constexpr int kPadding = 14;
constexpr int kArrow = 20;
constexpr int kMenuOffset = 44;

} // namespace

DesktopPillSortButton::DesktopPillSortButton(SortMode current, const VorlenL10n& texts,
                                             SelectAction onSelected, QWidget* parent)
    : ShellButton(parent), m_current(current), m_texts(texts), m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("sortButton"));
    // Set before the label, since sizeHint() measures with this font and paintEvent() draws with
    // it.
    setFont(shellFont(13, QFont::Medium));
    setToolTip(texts.sort());
    setAccessibleName(texts.sort());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCurrentMode(current);
    connect(this, &QAbstractButton::clicked, this, &DesktopPillSortButton::openMenu);
}

void DesktopPillSortButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The copy must be replaced first: setCurrentMode() below rebuilds the label from m_texts,
        // and passing the same mode is enough to translate it.
        m_texts = l10n();
        setToolTip(m_texts.sort());
        setAccessibleName(m_texts.sort());
        setCurrentMode(m_current);
    }
    ShellButton::changeEvent(event);
}

void DesktopPillSortButton::setCurrentMode(SortMode mode)
{
    m_current = mode;
    setText(m_texts.sortModeLabel(mode));
    setAccessibleDescription(text());
    // The size policy is fixed, so the layout must ask for sizeHint() again or a longer label
    // would not fit.
    updateGeometry();
    update();
}

QMenu* DesktopPillSortButton::menu() const
{
    return m_menu;
}

QSize DesktopPillSortButton::sizeHint() const
{
    const int label = QFontMetrics(font()).horizontalAdvance(text());
    // The label's width plus 52: a label 60 wide gives a button 112 by 40, of which the pill takes
    // 108 by 36.
    return {kShadowRoom * 2 + kPadding + label + 4 + kArrow + kPadding - 4, kPillHeight + 2 * kShadowRoom};
}

void DesktopPillSortButton::openMenu()
{
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sortMenu"));
    // Closing destroys the menu, which clears the QPointer, so menu() returns null once it is
    // gone.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const SortMode mode : allModes) {
        QAction* action = menu->addAction(m_texts.sortModeLabel(mode));
        if (mode == m_current) {
            QFont bold = menu->font();
            bold.setWeight(QFont::DemiBold);
            action->setFont(bold);
        }
        // The mode is captured by value because the loop variable is gone by the time an entry is
        // triggered. An empty action is skipped, since calling it would throw.
        connect(action, &QAction::triggered, this, [this, mode] {
            if (m_onSelected)
                m_onSelected(mode);
        });
    }
    m_menu = menu;
    // The offset counts from the pill's top, not its bottom: the pill is 36 high, so the menu
    // opens 8 below it.
    menu->popup(mapToGlobal(QPoint(kShadowRoom, kShadowRoom + kMenuOffset)));
}

void DesktopPillSortButton::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
    const qreal radius = pill.height() / 2;

    // A light shadow: two faint outlines a little below the pill.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 10));
    painter.drawRoundedRect(pill.adjusted(-1, 0, 1, 2), radius + 1, radius + 1);
    painter.setBrush(QColor(0, 0, 0, 14));
    painter.drawRoundedRect(pill.adjusted(0, 1, 0, 1), radius, radius);

    painter.setBrush(underMouse() ? colors.surface() : colors.surfaceRaised());
    painter.setPen(QPen(showsFocusRing() ? colors.accent() : colors.border(), 1));
    painter.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    painter.setFont(font());
    painter.setPen(colors.textPrimary());
    // Takes 14 off the left and 34 off the right for the arrow and its gaps. A pill 108 wide
    // leaves 60, just the width sizeHint() measured for the label.
    const QRectF label = pill.adjusted(kPadding, 0, -(kPadding - 4 + kArrow + 4), 0);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
    paintMaterialIcon(
        painter,
        QRectF(pill.right() - (kPadding - 4) - kArrow, pill.center().y() - kArrow / 2.0, kArrow, kArrow),
        QStringLiteral("arrow_drop_down"), colors.textMuted());
}

} // namespace vorlen
