/*
 * Lays out and paints short texts without a widget per text. PaintedText::layout flattens the
 * text, wraps it and stores the lines with their font and line height; height() and paint() then
 * work from that stored result, so measured and painted sizes agree. The tabular functions are
 * separate: they place text character by character, giving digits cells of equal width, and share
 * one width rule.
 */
#include "vorlen_client/meeting_list/painted_text.h"

#include "vorlen_client/theme/vorlen_text_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace vorlen {

namespace {

// Line breaks of stored names would only waste a line of the card.
QString oneParagraph(const QString& text)
{
    QString flat = text;
    // Characters are swapped one for one, so "\r\n" becomes two spaces and the length stays the
    // same.
    for (QChar& c : flat) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return flat;
}

qreal widestDigit(const QFontMetricsF& metrics)
{
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

} // namespace

qreal lineHeightOf(const VorlenTextStyle& style)
{
    // pixelSize() is -1 for a font sized in points, hence the fallback. A 14 pixel font without a
    // factor gives 14 * 1.2 = 16.8, rounded up to 17.
    const int size = style.font().pixelSize() > 0 ? style.font().pixelSize() : VorlenTextStyle::defaultSize;
    return std::ceil(size * style.lineHeight().value_or(1.2));
}

PaintedText PaintedText::layout(const QString& text, const VorlenTextStyle& style, qreal width, int maxLines)
{
    PaintedText result;
    result.font = style.font();
    result.lineHeight = lineHeightOf(style);
    // Font and line height are already set here, so an empty result still carries them while its
    // height() is 0.
    if (text.isEmpty() || maxLines < 1 || width <= 0)
        return result;

    const QString flat = oneParagraph(text);
    const QFontMetricsF metrics(result.font);
    if (metrics.horizontalAdvance(flat) <= width) {
        result.lines.append(flat);
        return result;
    }

    QTextLayout layout(flat, result.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes all the text from its start, not just the part that fits, so
        // that elidedText sees the overflow and adds the ellipsis. With maxLines 1 this happens on
        // the first pass.
        if (result.lines.size() == maxLines - 1) {
            const QString rest = flat.mid(line.textStart()).trimmed();
            result.lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // A wrapped line includes the space it broke at, which trimming removes.
        result.lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

void PaintedText::paint(QPainter& painter, const QPointF& topLeft, qreal width, const QColor& color) const
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF box(topLeft.x(), topLeft.y() + i * lineHeight, width, lineHeight);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(i));
    }
    painter.restore();
}

qreal tabularTextWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const qreal digit = widestDigit(metrics);
    qreal width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    return width;
}

void paintTabularText(QPainter& painter, const QRectF& box, const QFont& font, const QString& text,
                      const QColor& color, Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    const qreal digit = widestDigit(metrics);
    // The width is summed from the same advances as the loop below uses; if the two differed,
    // right-aligned and centred text would be misplaced.
    const qreal width = tabularTextWidth(font, text);
    qreal x = box.left();
    if (alignment & Qt::AlignRight)
        x = box.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = box.center().x() - width / 2;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    for (const QChar c : text) {
        const qreal advance = c.isDigit() ? digit : metrics.horizontalAdvance(c);
        // A narrow digit such as 1 is centred in its cell, and x moves on by the whole cell.
        painter.drawText(QRectF(x, box.top(), advance, box.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                         QString(c));
        x += advance;
    }
    painter.restore();
}

} // namespace vorlen
