/*
 * Derives the palette and style sheet once, when a theme is constructed, and computes fonts, text
 * styles and shadow values on request from the stored mode and colours. A theme has no setters, so
 * another mode or blend means building a new one.
 */
#include "vorlen_client/theme/vorlen_theme.h"

#include "vorlen_client/theme/vorlen_palette.h"
#include "vorlen_client/theme/vorlen_style_sheet.h"
#include "vorlen_client/theme/vorlen_text_scale.h"
#include "vorlen_client/theme/vorlen_text_style.h"

namespace vorlen {

VorlenTheme::VorlenTheme(ThemeMode mode, const VorlenColors& colors)
    : m_mode(mode), m_colors(colors), m_palette(buildVorlenPalette(colors, mode)),
      m_styleSheet(buildVorlenStyleSheet(colors, mode))
{}

QFont VorlenTheme::applicationFont() const
{
    // Only the font is handed on; the style's line height and colour are dropped.
    return textStyle(VorlenTextScaleRole::bodyMedium).font();
}

VorlenTextStyle VorlenTheme::textStyle(VorlenTextScaleRole role) const
{
    return vorlenTextScaleStyle(role, m_colors);
}

QColor VorlenTheme::cardShadowColor() const
{
    return m_mode == ThemeMode::light ? QColor(0, 0, 0, 15) : QColor(Qt::transparent); // black at 6 %
}

int VorlenTheme::cardShadowElevation() const
{
    return m_mode == ThemeMode::light ? 1 : 0;
}

VorlenTheme buildVorlenTheme(ThemeMode brightness)
{
    // Every mode other than dark gets the light palette.
    return VorlenTheme(brightness,
                       brightness == ThemeMode::dark ? VorlenColors::dark() : VorlenColors::light());
}

VorlenTheme buildVorlenLightTheme()
{
    return buildVorlenTheme(ThemeMode::light);
}

VorlenTheme buildVorlenDarkTheme()
{
    return buildVorlenTheme(ThemeMode::dark);
}

} // namespace vorlen
