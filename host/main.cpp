#include "host/app_library.h"
#include "host/first_frame_marker.h"
#include "host/main_window.h"
#include "host/system_audio/system_audio_plugin.h"
#include "host/window_theme_bridge.h"
#include "vorlen_channels/in_process_messenger.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Names the settings store that the window and the app library share.
    QApplication::setOrganizationName(QStringLiteral("Vorlen"));
    QApplication::setApplicationName(QStringLiteral("Vorlen"));
    QApplication::setQuitOnLastWindowClosed(true);

    // Declared before the window: the app's objects live in the window and hold channels on it.
    vorlen::InProcessMessenger messenger;
    vorlen::MainWindow window;
    vorlen::FirstFrameMarker::installIfRequested(window);
    const vorlen::WindowThemeBridge windowTheme(messenger);
    const vorlen::SystemAudioPlugin systemAudio(messenger);

    vorlen::AppLibrary app(vorlen::AppLibrary::defaultPath());
    const bool started = app.start(window, messenger);
    if (!started)
        window.showStartFailure(app.errorString());

    window.show();
    const int result = QApplication::exec();
    return started ? result : 1;
}
