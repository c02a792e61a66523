#pragma once

#include "vorlen_client/framework/stored_choice.h"
#include "vorlen_client/theme/theme_mode.h"

namespace vorlen {

// The light or dark choice, kept in the settings store between runs. Starts light and loads
// the stored choice on the next turn of the event loop.
class ThemeModeController : public StoredChoice
{
    Q_OBJECT

public:
    static constexpr const char* settingsKey = "vorlen_theme_mode";

    // Uses the given store (which must outlive the controller), or the application's default.
    explicit ThemeModeController(QSettings* settings = nullptr, QObject* parent = nullptr);

    ThemeMode themeMode() const { return m_mode; }

    // Sets the state, then stores "light" or "dark".
    void setThemeMode(ThemeMode mode);
    void toggleDarkLight();

signals:
    void themeModeChanged(vorlen::ThemeMode mode);

protected:
    void restore(const QString& stored) override;

private:
    void apply(ThemeMode mode);

    ThemeMode m_mode = ThemeMode::light;
};

} // namespace vorlen
