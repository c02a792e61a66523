#pragma once

#include <QColor>
#include <QFont>

namespace vorlen {

// A palette colour at a fraction of its own opacity ("border at 45 %").
QColor colorAtOpacity(QColor color, qreal opacity);

// Inter at a pixel size and weight, tightened like every other text style.
QFont shellFont(int pixelSize, QFont::Weight weight);

} // namespace vorlen
