/*
 * Maps the app's colours onto Qt's widget palette, so that standard widgets follow the theme.
 * Every role set here is first given to all colour groups, then a few are overridden for disabled
 * widgets. The theme mode affects only the shadow.
 */
#include "vorlen_client/theme/vorlen_palette.h"

#include "vorlen_client/theme/theme_mode.h"
#include "vorlen_client/theme/vorlen_colors.h"

#include <QPalette>

namespace vorlen {

QPalette buildVorlenPalette(const VorlenColors& colors, ThemeMode mode)
{
    QPalette palette;
    const auto setAll = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::All, role, color);
    };
    setAll(QPalette::Window, colors.background());
    setAll(QPalette::WindowText, colors.textPrimary());
    setAll(QPalette::Base, colors.surface());
    setAll(QPalette::AlternateBase, colors.surfaceRaised());
    setAll(QPalette::Text, colors.textPrimary());
    setAll(QPalette::PlaceholderText, colors.textMuted());
    setAll(QPalette::Button, colors.surface());
    setAll(QPalette::ButtonText, colors.textPrimary());
    setAll(QPalette::BrightText, colors.onAccent());
    setAll(QPalette::Highlight, colors.accent());
    setAll(QPalette::HighlightedText, colors.onAccent());
    setAll(QPalette::Link, colors.accent());
    setAll(QPalette::LinkVisited, colors.accent());
    setAll(QPalette::ToolTipBase, colors.surfaceRaised());
    setAll(QPalette::ToolTipText, colors.textPrimary());
    setAll(QPalette::Light, colors.surfaceRaised());
    setAll(QPalette::Midlight, colors.surface());
    setAll(QPalette::Mid, colors.border());
    setAll(QPalette::Dark, colors.border());
    // Black with an alpha of 15 of 255 in light mode and 80 in dark, so shadows are stronger on
    // dark pages.
    setAll(QPalette::Shadow, QColor(0, 0, 0, mode == ThemeMode::light ? 15 : 80));

    // Must follow the setAll calls, which write the Disabled group too and would undo these
    // colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colors.textMuted());
    }
    // A selection in a disabled widget loses the accent.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, colors.border());
    return palette;
}

} // namespace vorlen
