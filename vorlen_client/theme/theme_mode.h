#pragma once

#include <QString>
#include <optional>

namespace vorlen {

enum class ThemeMode { light, dark };

// "light" or "dark", as stored and as told to the window.
QString themeModeName(ThemeMode mode);
// None for anything but "light" and "dark".
std::optional<ThemeMode> themeModeFromName(const QString& name);

} // namespace vorlen
