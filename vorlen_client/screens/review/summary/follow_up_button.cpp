/*
 * Paints an outlined button whose icon gives way to a child spinner while busy. iconBox is the
 * shared source of geometry: the painted icon, the text after it and the spinner's position all
 * derive from it. Being busy changes only the picture; the button still takes clicks unless the
 * owner disables it.
 */
#include "vorlen_client/screens/review/summary/follow_up_button.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/widgets/busy_spinner.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QFontMetrics>
#include <QPainter>

namespace vorlen {

namespace {

constexpr int kHeight = 40;
constexpr int kPadding = 16;
constexpr int kIcon = 18;
constexpr int kSpinner = 16;
constexpr int kGap = 8;
constexpr qreal kRadius = 8;

} // namespace

FollowUpButton::FollowUpButton(const QString& glyph, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph), m_spinner(new BusySpinner(kSpinner, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on entering and leaving, which the underMouse() test in paintEvent relies
    // on.
    setAttribute(Qt::WA_Hover);
    setFont(VorlenTextStyle(14, QFont::Medium, std::nullopt, {}).font());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner->hide();
}

void FollowUpButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The icon's place depends on the text, which can change without a resize, so the spinner is
    // placed anew before it shows.
    placeSpinner();
    m_spinner->setVisible(busy);
    update();
}

QSize FollowUpButton::sizeHint() const
{
    return QSize(2 * kPadding + kIcon + kGap + QFontMetrics(font()).horizontalAdvance(text()), kHeight);
}

QSize FollowUpButton::minimumSizeHint() const
{
    // Room for the icon and padding only, 2 * 16 + 18 = 50 wide; below the full hint the text is
    // elided.
    return QSize(2 * kPadding + kIcon, kHeight);
}

// Centres icon and text as one group, but never left of the padding. With text 100 wide, a width
// of 200 gives content 126 and left 37; a width of 100 caps content at 68 and gives left 16.
QRect FollowUpButton::iconBox() const
{
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    const int content = qMin(kIcon + kGap + textWidth, width() - 2 * kPadding);
    const int left = qMax(kPadding, (width() - content) / 2);
    return QRect(left, (height() - kIcon) / 2, kIcon, kIcon);
}

void FollowUpButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeSpinner();
}

void FollowUpButton::placeSpinner()
{
    const QRect icon = iconBox();
    // Centres the 16-point spinner in the 18-point icon box, 1 in from its left and top.
    m_spinner->move(icon.x() + (kIcon - kSpinner) / 2, icon.y() + (kIcon - kSpinner) / 2);
}

void FollowUpButton::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hasFocus() ? colors.accent() : colors.border(), 2));
    painter.setBrush(isEnabled() && (underMouse() || isDown()) ? colors.surface() : QColor(Qt::transparent));
    // Inset by half the pen's width of 2, so the outline is not clipped at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);

    const QColor foreground = isEnabled() ? colors.textPrimary() : colors.textMuted();
    const QRect icon = iconBox();
    if (!m_busy)
        paintMaterialIcon(painter, QRectF(icon), m_glyph, foreground);
    // QRect::right() is the last column inside the box, hence the + 1: an icon at 37 ends at 54
    // and the text starts at 63.
    const int textLeft = icon.right() + 1 + kGap;
    const QRect textBox(textLeft, 0, width() - kPadding - textLeft, height());
    painter.setFont(font());
    painter.setPen(foreground);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textBox.width()));
}

} // namespace vorlen
