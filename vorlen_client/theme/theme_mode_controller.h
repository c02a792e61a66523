#pragma once

#include "vorlen_client/theme/theme_mode.h"

#include <QObject>

class QSettings;

namespace vorlen {

// The light or dark choice, kept in the settings store between runs. Starts light and loads
// the stored choice on the next turn of the event loop.
class ThemeModeController : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* settingsKey = "vorlen_theme_mode";

    // Uses the application's default settings store.
    explicit ThemeModeController(QObject* parent = nullptr);
    // Uses the given store, which must outlive the controller.
    explicit ThemeModeController(QSettings* settings, QObject* parent = nullptr);

    ThemeMode themeMode() const { return m_mode; }
    bool isLoaded() const { return m_loaded; }

    // Sets the state, then stores "light" or "dark".
    void setThemeMode(ThemeMode mode);
    void toggleDarkLight();

signals:
    void themeModeChanged(vorlen::ThemeMode mode);
    // The stored choice has been read (or there was none to read).
    void loaded();

private:
    void load();
    void apply(ThemeMode mode);

    QSettings* m_settings;
    ThemeMode m_mode = ThemeMode::light;
    bool m_loaded = false;
    bool m_userChose = false;
};

} // namespace vorlen
