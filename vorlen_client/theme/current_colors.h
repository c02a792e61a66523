#pragma once

#include "vorlen_client/theme/vorlen_colors.h"

namespace vorlen {

// The colours the app shows right now: a blend of both palettes while the theme animates.
// Painted views read them at paint time; the root sets them and the palette change that
// follows repaints every widget.
const VorlenColors& currentVorlenColors();
void setCurrentVorlenColors(const VorlenColors& colors);

} // namespace vorlen
