#include "host/after_first_frame.h"
#include "host/app_library.h"
#include "host/command_line.h"
#include "host/first_frame_marker.h"
#include "host/host_services_library.h"
#include "host/main_window.h"
#include "host/recording_command_relay.h"
#include "host/single_instance.h"
#include "host/window_activation.h"
#include "host/window_theme_bridge.h"
#include "vorlen_channels/in_process_messenger.h"

#include <QApplication>
#include <cstdio>
#include <optional>

namespace {

// What the desktop gave this start to pass the focus on with: Wayland's token, else X11's.
QByteArray activationToken()
{
    QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    return token.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : token;
}

// The one line a command prints: what was done on standard output, why not on standard error.
void printAnswer(const vorlen::SingleInstance::Answer& answer)
{
    const QByteArray text = answer.text.toUtf8();
    if (answer.ok)
        std::fprintf(stdout, "%s\n", text.constData());
    else
        std::fprintf(stderr, "vorlen: %s\n", text.constData());
    std::fflush(answer.ok ? stdout : stderr);
}

} // namespace

int main(int argc, char** argv)
{
    const vorlen::CommandLine commandLine = vorlen::CommandLine::parse(argc, argv);
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "vorlen: %s\n", commandLine.error.toUtf8().constData());
        return 2;
    }

    // A second start hands over to the running Vorlen before it opens the display; a command
    // waits for its answer. Without a running one, this start becomes Vorlen (and follows its
    // command once the session is restored).
    vorlen::SingleInstance instance(vorlen::SingleInstance::defaultDirectory());
    vorlen::SingleInstance::Answer answer;
    const vorlen::SingleInstance::Role role = commandLine.command
                                                  ? instance.claim(*commandLine.command, answer)
                                                  : instance.claim(activationToken());
    switch (role) {
    case vorlen::SingleInstance::Role::secondary:
        if (!commandLine.command)
            return 0;
        printAnswer(answer);
        return answer.ok ? 0 : 1;
    case vorlen::SingleInstance::Role::unanswered:
        std::fputs("vorlen: another Vorlen is running but does not answer\n", stderr);
        return 1;
    case vorlen::SingleInstance::Role::primary:
    case vorlen::SingleInstance::Role::alone:
        break;
    }

    QApplication application(argc, argv);
    // Names the settings store that the window and the app library share.
    QApplication::setOrganizationName(QStringLiteral("Vorlen"));
    QApplication::setApplicationName(QStringLiteral("Vorlen"));
    QApplication::setApplicationVersion(QStringLiteral(VORLEN_VERSION));
    // Ties the window to se.vorlen.Vorlen.desktop (its icon and name in the shell; Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("se.vorlen.Vorlen"));
    QApplication::setQuitOnLastWindowClosed(true);

    // Declared before the window: the app's objects live in the window and hold channels on it.
    vorlen::InProcessMessenger messenger;
    vorlen::MainWindow window;
    const vorlen::WindowThemeBridge windowTheme(messenger);
    QObject::connect(&instance, &vorlen::SingleInstance::activationRequested, &window,
                     [&window](const QByteArray& token) {
                         vorlen::activateForLaterStart(window, token);
                         vorlen::FirstFrameMarker::reportIfRequested(vorlen::FirstFrameMarker::raiseLine);
                     });
    vorlen::RecordingCommandRelay commands(messenger);
    QObject::connect(&instance, &vorlen::SingleInstance::commandRequested, &window,
                     [&](quint64 requestId, const QByteArray& verb, const QByteArray& argument) {
                         if (verb == "open-meeting")
                             vorlen::activateForLaterStart(window, {});
                         commands.relay({verb, argument}, [&instance, requestId](const auto& answer) {
                             instance.answerCommand(requestId, answer);
                         });
                     });
    if (commandLine.command)
        commands.relay(*commandLine.command, printAnswer);
    instance.listen();

    // The first frame needs none of the app library's libraries (network, D-Bus, the sound
    // server's client, SVG): the window paints first, then they load.
    vorlen::HostServicesLibrary services(
        vorlen::AppLibrary::locate(QLatin1String(vorlen::HostServicesLibrary::fileName)));
    vorlen::AppLibrary app(vorlen::AppLibrary::defaultPath());
    std::optional<bool> started;
    vorlen::AfterFirstFrame::run(window, [&] {
        services.start(messenger);
        started = app.start(window, messenger);
        if (!*started)
            window.showStartFailure(app.errorString());
        commands.setAppStarted(*started);
    });
    // Installed after the loader, so that its filter sees the first frame first (the last filter
    // installed runs first) and its line comes before the libraries load.
    vorlen::FirstFrameMarker::installIfRequested(window);

    window.show();
    const int result = QApplication::exec();
    return started.value_or(true) ? result : 1;
}
