#pragma once

class QPainter;
class QRectF;

namespace vorlen {

// The background every tappable row of the account pieces shares: highlighted when selected,
// a lighter wash under the mouse, an accent ring for keyboard focus.
void paintRowBackground(QPainter& painter, const QRectF& box, bool selected, bool hovered, bool focusRing);

} // namespace vorlen
