#include "vorlen_client/theme/theme_mode_controller.h"

#include <QSettings>

namespace vorlen {

ThemeModeController::ThemeModeController(QObject* parent) : ThemeModeController(new QSettings(), parent)
{
    m_settings->setParent(this);
}

ThemeModeController::ThemeModeController(QSettings* settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    QMetaObject::invokeMethod(this, &ThemeModeController::load, Qt::QueuedConnection);
}

void ThemeModeController::setThemeMode(ThemeMode mode)
{
    m_userChose = true;
    apply(mode);
    m_settings->setValue(QLatin1String(settingsKey), themeModeName(mode));
    m_settings->sync();
}

void ThemeModeController::toggleDarkLight()
{
    setThemeMode(m_mode == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark);
}

void ThemeModeController::load()
{
    // A choice made before the stored one was read is newer and wins.
    if (!m_userChose && m_settings->status() == QSettings::NoError) {
        if (const auto stored = themeModeFromName(m_settings->value(QLatin1String(settingsKey)).toString())) {
            apply(*stored);
        }
    }
    m_loaded = true;
    emit loaded();
}

void ThemeModeController::apply(ThemeMode mode)
{
    if (mode == m_mode) {
        return;
    }
    m_mode = mode;
    emit themeModeChanged(m_mode);
}

} // namespace vorlen
