/*
 * Paints a rounded track with a rounded fill over it. setLevel clamps before it compares, so input
 * that stays above 1 asks for no further repaint.
 */
#include "vorlen_client/screens/record/views/footer_level_bar.h"

#include "vorlen_client/theme/current_colors.h"

#include <QPainter>

namespace vorlen {

FooterLevelBar::FooterLevelBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight);
}

void FooterLevelBar::setLevel(double level)
{
    const double clamped = level > 0 ? (level < 1 ? level : 1.0) : 0.0; // NaN counts as silence
    if (clamped == m_level)
        return;
    m_level = clamped;
    update();
}

QSize FooterLevelBar::sizeHint() const
{
    return {200, barHeight};
}

void FooterLevelBar::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(colors.border());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    // Silence stops here, since the minimum width below would still draw a dot.
    if (m_level <= 0)
        return;
    painter.setBrush(colors.accent());
    // The fill is at least as wide as it is high, to keep its round ends: 1% of 200 is 2, raised
    // to 4.
    painter.drawRoundedRect(QRectF(0, 0, qMax<qreal>(height(), width() * m_level), height()), radius, radius);
}

} // namespace vorlen
