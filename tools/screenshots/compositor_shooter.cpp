/*
 * Runs the real app as a Wayland client and has weston's own tool photograph the compositor's
 * output, first at sign-in and then at home after logging in. Each shoot builds a fresh provider
 * container and window, and sets the file suffix that capture puts into the picture names. Waiting
 * goes through settle and settleUntil, which must keep the event loop running, since both the app
 * and the compositor depend on it. Failures are printed to stderr and returned as false.
 */
#include "tools/screenshots/compositor_shooter.h"

#include "vorlen_client/app_router.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/theme/theme_mode.h"
#include "vorlen_client/vorlen_app.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace vorlen {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kSettleMs = 600;

void complain(const QString& text)
{
    std::fprintf(stderr, "screenshots: %s\n", qPrintable(text));
}

} // namespace

CompositorShooter::CompositorShooter(ScreenShooter::Options options) : m_options(std::move(options)) {}

bool CompositorShooter::shoot(ThemeMode mode, const QString& language)
{
    // Compared by prefix because Qt has several Wayland platform names, such as "wayland-egl".
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        complain(QStringLiteral("not a Wayland client (platform %1)").arg(QGuiApplication::platformName()));
        return false;
    }
    // Set before the first capture, which reads it: dark with "sv" gives "-dark-sv", and so
    // "wayland-home-dark-sv.png".
    m_suffix = QStringLiteral("-%1-%2").arg(
        mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
    auto container = std::make_unique<ProviderContainer>();
    const QString server = m_options.serverUrl;
    // Overridden before anything is read from the container, so the first provider that needs the
    // address already gets this server.
    container->overrideWith(apiBaseUrlProvider, [server](ProviderContainer&) {
        return std::make_unique<StateProvider<QString>>(server);
    });
    container->read(themeModeProvider).setThemeMode(mode);
    container->read(localeProvider).setLocale(QLocale(language));
    // Taken before the move below: the pointer changes hands but the container stays at its
    // address, so the reference holds for as long as the app keeps it.
    ProviderContainer& shared = *container;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vorlen"));
    window.resize(kWidth, kHeight);
    auto* app = new VorlenApp(std::move(container), nullptr);
    window.setCentralWidget(app);
    window.show();
    if (!settleUntil([app] { return app->isReady(); })) {
        complain(QStringLiteral("the app did not finish starting"));
        return false;
    }
    bool ok = capture(QStringLiteral("sign-in"));
    try {
        auto login = shared.read(authControllerProvider).login(m_options.email, m_options.password);
        // An exception from the login task comes out of waitFor, so the wait has to stand inside
        // the try.
        QCoro::waitFor(login);
    } catch (const std::exception& e) {
        complain(QStringLiteral("signing in failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    // Signing in builds a new router: ask for the current one each time.
    auto router = [&shared]() -> Router& { return shared.read(appRouterProvider).router(); };
    auto* home = static_cast<HomeScreen*>(nullptr);
    const bool listed = settleUntil(
        [&] {
            // Looked up afresh on each poll, and null while another page is current, so no pointer
            // to a replaced page is kept.
            home = dynamic_cast<HomeScreen*>(router().currentPage());
            return home && !home->meetingList()->data().meetings.isEmpty();
        },
        60000);
    if (!listed) {
        // Shows what was on screen instead; its result does not matter, as the run fails anyway.
        capture(QStringLiteral("home-not-loaded"));
        complain(QStringLiteral("the demo library did not load (at %1)").arg(router().location()));
        return false;
    }
    // capture stands first so that the picture is taken even if the sign-in one failed.
    ok = capture(QStringLiteral("home")) && ok;
    try {
        auto logout = shared.read(authControllerProvider).logout();
        QCoro::waitFor(logout);
    } catch (const std::exception&) {
        // Only the server's session list is tidied; the pictures are saved already.
    }
    return ok;
}

bool CompositorShooter::capture(const QString& screen)
{
    settle(kSettleMs);
    // weston-screenshooter writes "wayland-screenshot-<time>.png" into its working folder.
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter")), {});
    // The compositor answers only while this client's own event loop runs.
    if (!settleUntil([&] { return shooter.state() == QProcess::NotRunning; }, 30000) ||
        shooter.exitStatus() != QProcess::NormalExit || shooter.exitCode() != 0) {
        // Matters after the 30 second timeout, when the tool may still be running; it does nothing
        // to a process that has ended.
        shooter.kill();
        complain(QStringLiteral("weston-screenshooter failed for %1 (weston needs --debug)").arg(screen));
        return false;
    }
    const QStringList pictures = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    const QString path =
        QDir(m_options.outputDir)
            .filePath(QStringLiteral("wayland-") + screen + m_suffix + QStringLiteral(".png"));
    // QFile::copy does not overwrite, so a picture from an earlier run has to go first.
    QFile::remove(path);
    // The count is tested first because first() needs a list that is not empty. The copy has to
    // happen here, as the temporary folder is deleted on return.
    if (pictures.size() != 1 || !QFile::copy(QDir(folder.path()).filePath(pictures.first()), path)) {
        complain(QStringLiteral("could not write %1").arg(path));
        return false;
    }
    return true;
}

} // namespace vorlen
