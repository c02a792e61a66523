/*
 * Holds the current mode and sends both new choices and restored ones through apply, so
 * themeModeChanged is emitted only when the mode really changes.
 */
#include "vorlen_client/theme/theme_mode_controller.h"

namespace vorlen {

ThemeModeController::ThemeModeController(QSettings* settings, QObject* parent)
    : StoredChoice(QString::fromLatin1(settingsKey), settings, parent)
{}

void ThemeModeController::setThemeMode(ThemeMode mode)
{
    apply(mode);
    choose(themeModeName(mode));
}

void ThemeModeController::toggleDarkLight()
{
    setThemeMode(m_mode == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark);
}

void ThemeModeController::restore(const QString& stored)
{
    // An unknown stored name leaves the mode as it is.
    if (const auto mode = themeModeFromName(stored))
        apply(*mode);
}

void ThemeModeController::apply(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit themeModeChanged(m_mode);
}

} // namespace vorlen
