/*
 * Renders an SVG's shape into an image, recolours it and draws that image, so the drawing's own
 * colours do not matter, just its opacity.
 */
#include "vorlen_client/widgets/vorlen_logo.h"

#include <QPainter>
#include <QSvgRenderer>

namespace vorlen {

VorlenLogo::VorlenLogo(int size, QWidget* parent)
    : QWidget(parent), m_color(palette().color(QPalette::WindowText))
{
    setFixedSize(size, size);
    setObjectName(QStringLiteral("vorlenLogo"));
    setAccessibleName(QStringLiteral("vorlen"));
}

void VorlenLogo::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void VorlenLogo::paintEvent(QPaintEvent*)
{
    // Static, so the drawing is loaded once, at the first paint, and shared by all logos.
    static QSvgRenderer renderer(QStringLiteral(":/vorlen/logo.svg"));
    // Render the shape as a mask, then fill it with the colour.
    QImage mask(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(devicePixelRatioF());
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        renderer.render(&maskPainter, QRectF(QPointF(0, 0), size()));
        // SourceIn keeps the fill where the shape is opaque, scaled by its alpha.
        maskPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        maskPainter.fillRect(QRectF(QPointF(0, 0), size()), m_color);
    }
    QPainter(this).drawImage(0, 0, mask);
}

} // namespace vorlen
