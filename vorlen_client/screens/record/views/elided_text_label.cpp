/*
 * Measures, reports and paints a text through the same PaintedText layout, so the height asked
 * for, the lines reported and the lines drawn agree at a given width. No layout is kept: each call
 * works it out again from the text, style and line limit.
 */
#include "vorlen_client/screens/record/views/elided_text_label.h"

#include "vorlen_client/meeting_list/painted_text.h"
#include "vorlen_client/theme/current_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vorlen {

namespace {

constexpr int kPreferredWidth = 320;

} // namespace

ElidedTextLabel::ElidedTextLabel(const VorlenTextStyle& style, VorlenColorRole role, int maxLines,
                                 QWidget* parent)
    : QWidget(parent), m_style(style), m_role(role), m_maxLines(maxLines)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFont(style.font());
}

void ElidedTextLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // A new text may need another number of lines, so the parent layout has to ask for the size
    // again.
    updateGeometry();
    update();
}

QStringList ElidedTextLabel::shownLines() const
{
    return PaintedText::layout(m_text, m_style, width(), m_maxLines).lines;
}

QSize ElidedTextLabel::sizeHint() const
{
    // Rounding up and the spare pixel keep a fraction from forcing a wrap: 100.2 becomes 102.
    const int wanted = int(std::ceil(QFontMetricsF(m_style.font()).horizontalAdvance(m_text))) + 1;
    const int w = qBound(1, wanted, kPreferredWidth);
    return {w, heightForWidth(w)};
}

QSize ElidedTextLabel::minimumSizeHint() const
{
    return {0, int(lineHeightOf(m_style))};
}

int ElidedTextLabel::heightForWidth(int width) const
{
    const PaintedText text = PaintedText::layout(m_text, m_style, width, m_maxLines);
    // An empty text still takes the height of one line.
    return int(std::ceil(qMax<qreal>(text.height(), lineHeightOf(m_style))));
}

void ElidedTextLabel::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    const PaintedText text = PaintedText::layout(m_text, m_style, width(), m_maxLines);
    text.paint(painter, QPointF(0, 0), width(), currentVorlenColors().color(m_role));
}

} // namespace vorlen
