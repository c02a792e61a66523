#pragma once

#include <QString>

namespace vorlen {

class VorlenColors;
enum class ThemeMode;

// Widgets take a styled variant through this dynamic property, set before they are shown:
// buttons "primary" (the main action), "filled", "text", "destructive", "chip" (checkable);
// frames "card", "snackBar", "appBar"; labels "appBarTitle", "dialogTitle", "dialogContent",
// "fieldLabel", "muted", "error". Plain buttons are outlined.
inline constexpr const char* vorlenStyleRoleProperty = "vorlenRole";

// The application style sheet: every colour comes from the palette by role.
QString buildVorlenStyleSheet(const VorlenColors& colors, ThemeMode mode);

} // namespace vorlen
