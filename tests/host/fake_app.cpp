// A stand-in for the app library: records what the host hands its entry.

#include "vorlen_client/entry/app_entry.h"

#include <QMainWindow>
#include <QTimer>
#include <stdexcept>

#ifdef FAKE_APP_APPLIES_LIGHT
#include "vorlen_client/services/window_theme/window_theme.h"

#include <cstdio>
#include <qcorotask.h>

namespace {

QCoro::Task<void> applyLight(vorlen::BinaryMessenger* messenger)
{
    co_await vorlen::WindowTheme::apply(*messenger, vorlen::ThemeMode::light);
    std::fputs("light-applied\n", stdout);
    std::fflush(stdout);
}

} // namespace
#endif

#ifndef FAKE_APP_RESULT
#define FAKE_APP_RESULT 0
#endif

extern "C" int vorlen_app_main(QMainWindow* window, vorlen::BinaryMessenger* messenger)
{
    window->setProperty("fakeAppWindow", QVariant::fromValue(reinterpret_cast<quintptr>(window)));
    window->setProperty("fakeAppMessenger", QVariant::fromValue(reinterpret_cast<quintptr>(messenger)));
    window->setWindowTitle(QStringLiteral("Fake app"));
#ifdef FAKE_APP_APPLIES_LIGHT
    // Switches the window to the light look once it is shown, as the app's theme would.
    QTimer::singleShot(0, window, [messenger] { applyLight(messenger); });
#endif
#ifdef FAKE_APP_CLOSES_WINDOW
    // Closes the window once the host has shown it and runs its event loop.
    QTimer::singleShot(0, window, [window] { window->close(); });
#endif
#ifdef FAKE_APP_THROWS
    throw std::runtime_error("no screen to show");
#endif
    return FAKE_APP_RESULT;
}
