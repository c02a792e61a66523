#pragma once

class QPalette;

namespace vorlen {

class VorlenColors;
enum class ThemeMode;

// The widget palette by role: page background, surface-filled inputs, accent selection,
// muted placeholders and disabled text.
QPalette buildVorlenPalette(const VorlenColors& colors, ThemeMode mode);

} // namespace vorlen
