// A stand-in for the app library: records what the host hands its entry.

#include "vorlen_client/app_entry.h"

#include <QMainWindow>
#include <QTimer>

#ifndef FAKE_APP_RESULT
#define FAKE_APP_RESULT 0
#endif

extern "C" int vorlen_app_main(QMainWindow* window, vorlen::BinaryMessenger* messenger)
{
    window->setProperty("fakeAppWindow", QVariant::fromValue(reinterpret_cast<quintptr>(window)));
    window->setProperty("fakeAppMessenger", QVariant::fromValue(reinterpret_cast<quintptr>(messenger)));
    window->setWindowTitle(QStringLiteral("Fake app"));
#ifdef FAKE_APP_CLOSES_WINDOW
    // Closes the window once the host has shown it and runs its event loop.
    QTimer::singleShot(0, window, [window] { window->close(); });
#endif
    return FAKE_APP_RESULT;
}
