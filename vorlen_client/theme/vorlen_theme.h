#pragma once

#include "vorlen_client/theme/theme_mode.h"
#include "vorlen_client/theme/vorlen_colors.h"

#include <QFont>
#include <QPalette>
#include <QString>

namespace vorlen {

class VorlenTextStyle;
enum class VorlenTextScaleRole;

// The whole look for one mode, built from a palette: what QApplication needs (palette, style sheet,
// font) plus what custom-painted views read (colours, text scale, card shadow).
class VorlenTheme
{
public:
    // The colours may be a blend of two palettes while the theme change animates.
    VorlenTheme(ThemeMode mode, const VorlenColors& colors);

    ThemeMode mode() const { return m_mode; }
    const VorlenColors& colors() const { return m_colors; }
    const QPalette& palette() const { return m_palette; }
    const QString& styleSheet() const { return m_styleSheet; }
    // Inter in the body style; set as the application font.
    QFont applicationFont() const;
    VorlenTextStyle textStyle(VorlenTextScaleRole role) const;

    // Cards cast a slight shadow in light mode only (transparent in dark).
    QColor cardShadowColor() const;
    int cardShadowElevation() const;

private:
    ThemeMode m_mode;
    VorlenColors m_colors;
    QPalette m_palette;
    QString m_styleSheet;
};

VorlenTheme buildVorlenTheme(ThemeMode brightness);
VorlenTheme buildVorlenLightTheme();
VorlenTheme buildVorlenDarkTheme();

} // namespace vorlen
