/*
 * Paints a filled accent circle with a record symbol that scales with the diameter given at
 * construction. It only draws; whoever creates it connects to clicked.
 */
#include "vorlen_client/shell/record_circle_button.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QPainter>

namespace vorlen {

RecordCircleButton::RecordCircleButton(int diameter, QWidget* parent)
    : ShellButton(parent), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
}

QSize RecordCircleButton::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void RecordCircleButton::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 is half the 2-pixel focus pen, so the ring reaches the widget's edge without
    // being cut off. It stays without a ring too, so the circle keeps its place.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(showsFocusRing() ? QPen(colors.textPrimary(), 2) : QPen(Qt::NoPen));
    painter.setBrush(colors.accent());
    painter.drawEllipse(circle);
    // Half the diameter: 20 for a button of 40, 24 for one of 48.
    const qreal icon = m_diameter * 0.5;
    paintMaterialIcon(painter, QRectF((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon),
                      QStringLiteral("fiber_manual_record"), colors.onAccent());
}

} // namespace vorlen
