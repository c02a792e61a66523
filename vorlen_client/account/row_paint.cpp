/*
 * Draws up to two layers behind a row, a filled wash and then an outline on top, so a focused row
 * that is also selected or hovered shows both.
 */
#include "vorlen_client/account/row_paint.h"

#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"

#include <QPainter>

namespace vorlen {

void paintRowBackground(QPainter& painter, const QRectF& box, bool selected, bool hovered, bool focusRing)
{
    const VorlenColors& colors = currentVorlenColors();
    // Paired with restore(), so the caller's pen, brush and render hints survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected || hovered) {
        painter.setPen(Qt::NoPen);
        // Selection wins over hover: 0.95, not 0.5, when both hold.
        painter.setBrush(colorAtOpacity(colors.surfaceRaised(), selected ? 0.95 : 0.5));
        painter.drawRoundedRect(box, 10, 10);
    }
    if (focusRing) {
        painter.setPen(QPen(colors.accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 10, 10);
    }
    painter.restore();
}

} // namespace vorlen
