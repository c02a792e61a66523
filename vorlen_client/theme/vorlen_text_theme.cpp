/*
 * Fixes size, weight and line height for each named style and leaves the colour to the caller.
 * Nothing is cached or tied to the current theme, so a screen has to ask again when its colours
 * change.
 */
#include "vorlen_client/theme/vorlen_text_theme.h"

namespace vorlen {

VorlenTextStyle VorlenTextTheme::pageTitle(const QColor& color)
{
    return VorlenTextStyle(22, QFont::DemiBold, 1.2, color);
}

VorlenTextStyle VorlenTextTheme::sectionTitle(const QColor& color)
{
    return VorlenTextStyle(15, QFont::DemiBold, 1.3, color);
}

VorlenTextStyle VorlenTextTheme::sectionMeta(const QColor& color)
{
    return VorlenTextStyle(13, QFont::Medium, 1.3, color);
}

VorlenTextStyle VorlenTextTheme::listItem(const QColor& color)
{
    return VorlenTextStyle(14, QFont::Medium, 1.35, color);
}

// Only the colour passed in can make this look muted.
VorlenTextStyle VorlenTextTheme::bodyMuted(const QColor& color)
{
    return VorlenTextStyle(14, QFont::Normal, 1.5, color);
}

VorlenTextStyle VorlenTextTheme::caption(const QColor& color)
{
    return VorlenTextStyle(12, QFont::Normal, 1.35, color);
}

} // namespace vorlen
