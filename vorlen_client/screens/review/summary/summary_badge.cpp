/*
 * Paints a circle or pill sized from its text, with each colour taken either from the palette or
 * from a fixed value. A new text recomputes the fixed size, while the colour setters just request
 * a repaint, and paintEvent then resolves the colours.
 */
#include "vorlen_client/screens/review/summary/summary_badge.h"

#include "vorlen_client/theme/current_colors.h"

#include <QFontMetrics>
#include <QPainter>

namespace vorlen {

SummaryBadge::SummaryBadge(int height, const QFont& font, int horizontalPadding, QWidget* parent)
    : QWidget(parent), m_height(height), m_font(font), m_padding(horizontalPadding)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(height, height);
}

void SummaryBadge::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateWidth();
    update();
}

void SummaryBadge::setFill(VorlenColorRole role)
{
    m_fillRole = role;
    update();
}

void SummaryBadge::setFill(const QColor& color)
{
    // paintEvent prefers the role when one is set, so it has to be cleared for the fixed colour to
    // show.
    m_fillRole.reset();
    m_fill = color;
    update();
}

void SummaryBadge::setForeground(VorlenColorRole role)
{
    m_foregroundRole = role;
    update();
}

void SummaryBadge::setForeground(const QColor& color)
{
    m_foregroundRole.reset();
    m_foreground = color;
    update();
}

void SummaryBadge::updateWidth()
{
    // With height 20 and padding 6, a text 5 wide gives 17 and stays a 20 by 20 circle; one 30
    // wide gives a 42 by 20 pill.
    const int textWidth = QFontMetrics(m_font).horizontalAdvance(m_text) + 2 * m_padding;
    setFixedSize(qMax(m_height, textWidth), m_height);
}

void SummaryBadge::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fillRole ? colors.color(*m_fillRole) : m_fill);
    // Half the height gives a full circle when square and round ends when wider.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    if (m_text.isEmpty())
        return;
    painter.setFont(m_font);
    painter.setPen(m_foregroundRole ? colors.color(*m_foregroundRole) : m_foreground);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace vorlen
