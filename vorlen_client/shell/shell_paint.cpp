/*
 * Multiplies a colour's own alpha, so 0.5 taken at 0.45 becomes 0.225, and gets its fonts from
 * VorlenTextStyle.
 */
#include "vorlen_client/shell/shell_paint.h"

#include "vorlen_client/theme/vorlen_text_style.h"

namespace vorlen {

QColor colorAtOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QFont shellFont(int pixelSize, QFont::Weight weight)
{
    return VorlenTextStyle(pixelSize, weight, std::nullopt, QColor()).font();
}

} // namespace vorlen
