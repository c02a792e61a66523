#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <Qt>

class QPainter;
class QPointF;
class QRectF;

namespace vorlen {

class VorlenTextStyle;

// Text broken into at most a given number of lines for a width, the last one cut with an
// ellipsis when the text goes on. Cards measure with it and paint what they measured.
struct PaintedText
{
    QStringList lines;
    QFont font;
    qreal lineHeight = 0;

    static PaintedText layout(const QString& text, const VorlenTextStyle& style, qreal width, int maxLines);

    qreal height() const { return lines.size() * lineHeight; }
    void paint(QPainter& painter, const QPointF& topLeft, qreal width, const QColor& color) const;
};

// The style's line height in pixels (its size times its factor).
qreal lineHeightOf(const VorlenTextStyle& style);

// Digits all take the width of the widest digit, so that a duration does not jitter between rows.
qreal tabularTextWidth(const QFont& font, const QString& text);
void paintTabularText(QPainter& painter, const QRectF& box, const QFont& font, const QString& text,
                      const QColor& color, Qt::Alignment alignment);

} // namespace vorlen
