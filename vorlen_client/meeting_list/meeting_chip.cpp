/*
 * Sizes and draws one rounded label. A caller gets a width from widthFor and hands it to paint,
 * which fills the pill, outlines it and cuts the text to the space between the paddings. Both work
 * from the same font.
 */
#include "vorlen_client/meeting_list/meeting_chip.h"

#include "vorlen_client/meeting_list/char_widths.h"
#include "vorlen_client/theme/vorlen_text_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vorlen {

MeetingChip::MeetingChip(const QString& label, const QColor& background, const QColor& foreground)
    : m_label(label), m_background(background), m_foreground(foreground)
{}

QFont MeetingChip::font()
{
    static const QFont chipFont = VorlenTextStyle(11, QFont::Medium, std::nullopt, QColor()).font();
    return chipFont;
}

qreal MeetingChip::widthFor(const QString& label, qreal maxWidth)
{
    static const CharWidths widths(font());
    const qreal natural = std::ceil(widths.width(label)) + 2 * horizontalPadding;
    // A label 40.3 wide gives 41 + 16 = 57. With a maxWidth of 50 it gives 50, and paint then has
    // 34 for the text. A negative maxWidth gives 0.
    return std::max(0.0, std::min(natural, maxWidth));
}

void MeetingChip::paint(QPainter& painter, const QPointF& topLeft, qreal width, const QColor& outline) const
{
    const QRectF box(topLeft, QSizeF(width, height));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // Half a pixel in, the 1-pixel outline falls on whole pixels instead of blurring across two.
    const QRectF edge = box.adjusted(0.5, 0.5, -0.5, -0.5);
    pill.addRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    painter.fillPath(pill, m_background);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(pill);

    const QRectF text = box.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    const QFont chipFont = font();
    painter.setFont(chipFont);
    painter.setPen(m_foreground);
    const QString shown = QFontMetricsF(chipFont).elidedText(m_label, Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

} // namespace vorlen
