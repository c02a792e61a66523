#pragma once

#include "tools/screenshots/screen_shooter.h"

#include <QString>

namespace vorlen {

enum class ThemeMode;

// The sign-in and home screens as a Wayland compositor shows them, window decorations and all:
// the app runs as a native client of the compositor and its output is captured through weston's
// screenshooter ("wayland-<screen>-<theme>-<language>.png").
class CompositorShooter
{
public:
    explicit CompositorShooter(ScreenShooter::Options options);

    bool shoot(ThemeMode mode, const QString& language);

private:
    bool capture(const QString& screen);

    ScreenShooter::Options m_options;
    QString m_suffix;
};

} // namespace vorlen
