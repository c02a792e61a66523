/*
 * Converts between ThemeMode and its two names, which match case-sensitively: "Dark" gives none,
 * while each mode's own name reads back unchanged.
 */
#include "vorlen_client/theme/theme_mode.h"

namespace vorlen {

QString themeModeName(ThemeMode mode)
{
    return mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

std::optional<ThemeMode> themeModeFromName(const QString& name)
{
    if (name == QLatin1String("light")) {
        return ThemeMode::light;
    }
    if (name == QLatin1String("dark")) {
        return ThemeMode::dark;
    }
    return std::nullopt;
}

} // namespace vorlen
