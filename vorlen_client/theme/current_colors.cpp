/*
 * Keeps one shared palette, dark until set and overwritten in place, so references already held
 * see new colours.
 */
#include "vorlen_client/theme/current_colors.h"

namespace vorlen {

namespace {

VorlenColors& current()
{
    static VorlenColors colors;
    return colors;
}

} // namespace

const VorlenColors& currentVorlenColors()
{
    return current();
}

void setCurrentVorlenColors(const VorlenColors& colors)
{
    current() = colors;
}

} // namespace vorlen
