#include "vorlen_client/shell/desktop_island_shadow.h"

#include <QPainter>
#include <QPainterPath>

namespace vorlen {
namespace {

struct SoftShadow
{
    qreal blur;
    qreal offsetY;
    qreal opacity;
};

constexpr SoftShadow kShadows[] = {{32, 12, 0.12}, {8, 2, 0.05}};

// A blur approximated by stacked rounded rectangles that grow from half the blur inside the
// shape to half the blur outside it: the edge fades roughly like a Gaussian, with no image work.
void paintSoftShadow(QPainter& painter, const QRectF& panel, qreal radius, const SoftShadow& shadow)
{
    constexpr int steps = 12;
    const QRectF shape = panel.translated(0, shadow.offsetY);
    QColor color(0, 0, 0);
    color.setAlphaF(shadow.opacity / steps);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < steps; ++i) {
        const qreal grow = shadow.blur * (qreal(i) / (steps - 1) - 0.5);
        const QRectF layer = shape.adjusted(-grow, -grow, grow, grow);
        if (layer.width() <= 0 || layer.height() <= 0)
            continue;
        const qreal r = qMax<qreal>(0, radius + grow);
        painter.drawRoundedRect(layer, r, r);
    }
}

} // namespace

DesktopIslandShadow::DesktopIslandShadow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

QMargins DesktopIslandShadow::reach()
{
    // The widest shadow: 32 of blur, 12 down.
    return {32, 32 - 12, 32, 32 + 12};
}

void DesktopIslandShadow::setPanelRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void DesktopIslandShadow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).marginsRemoved(reach().toMarginsF());
    // Keep the panel itself clear: its fill is translucent and must not darken.
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath inside;
    inside.addRoundedRect(panel, m_radius, m_radius);
    painter.setClipPath(outside.subtracted(inside));
    for (const SoftShadow& shadow : kShadows)
        paintSoftShadow(painter, panel, m_radius, shadow);
}

} // namespace vorlen
