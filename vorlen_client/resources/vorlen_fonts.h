#pragma once

namespace vorlen {

inline constexpr const char* vorlenIconFontFamily = "Material Icons";

// Makes the embedded Inter and Material Icons fonts available to the application; needs a
// QGuiApplication. Safe to call more than once. False when any of them failed to load.
bool registerVorlenFonts();

} // namespace vorlen
