/*
 * Paints a fixed-size round button with a centred icon, looking up the theme colours on every
 * paint, so it holds no colours of its own.
 */
#include "vorlen_client/folders/round_icon_button.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QPainter>

namespace vorlen {

RoundIconButton::RoundIconButton(const QString& icon, int diameter, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize RoundIconButton::sizeHint() const
{
    return QSize(m_diameter, m_diameter);
}

void RoundIconButton::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel outline inside the widget: at diameter 28 the circle
    // runs from 0.5 to 27.5.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? colors.accent() : colors.border(), 1));
    painter.setBrush(isDown() || underMouse() ? colors.surfaceRaised() : colors.surface());
    painter.drawEllipse(circle);
    // The icon's box scales with the button, 18.2 pixels for a diameter of 28, and shares the
    // circle's centre.
    const qreal glyph = m_diameter * 0.65;
    const QRectF box(circle.center().x() - glyph / 2, circle.center().y() - glyph / 2, glyph, glyph);
    paintMaterialIcon(painter, box, m_icon, isEnabled() ? colors.textPrimary() : colors.textMuted());
}

} // namespace vorlen
