#include "tools/screenshots/screen_shooter.h"

#include "vorlen_client/app_router.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/splash_screen.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/theme/theme_mode.h"
#include "vorlen_client/vorlen_app.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

namespace vorlen {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kSettleMs = 300;

void complain(const QString& text)
{
    std::fprintf(stderr, "screenshots: %s\n", qPrintable(text));
}

QAbstractButton* findButton(QWidget& root, const char* name)
{
    return root.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

} // namespace

void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool settleUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        settle(20);
    return condition();
}

ScreenShooter::ScreenShooter(Options options) : m_options(std::move(options)) {}

bool ScreenShooter::shootAll(ThemeMode mode, const QString& language)
{
    m_suffix = QStringLiteral("-%1-%2").arg(
        mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
    auto container = std::make_unique<ProviderContainer>();
    const QString server = m_options.serverUrl;
    container->overrideWith(apiBaseUrlProvider, [server](ProviderContainer&) {
        return std::make_unique<StateProvider<QString>>(server);
    });
    container->read(themeModeProvider).setThemeMode(mode);
    container->read(localeProvider).setLocale(QLocale(language));
    ProviderContainer& shared = *container;

    QMainWindow window;
    window.resize(kWidth, kHeight);
    // The splash alone: the real one is replaced as soon as the restore ends.
    auto* app = new VorlenApp(std::move(container), nullptr);
    window.setCentralWidget(new SplashScreen);
    window.show();
    settle(kSettleMs);
    bool ok = save(window, QStringLiteral("splash"));
    window.setCentralWidget(app);
    if (!settleUntil([app] { return app->isReady(); })) {
        complain(QStringLiteral("the app did not finish starting"));
        return false;
    }
    ok = shootSignedOut(window, shared) && ok;
    ok = shootSignedIn(window, shared) && ok;
    return ok;
}

bool ScreenShooter::shootSignedOut(QMainWindow& window, ProviderContainer& container)
{
    Router& routes = router(container);
    if (routes.location() != QStringLiteral("/login")) {
        complain(QStringLiteral("expected the sign-in screen, got %1").arg(routes.location()));
        return false;
    }
    bool ok = save(window, QStringLiteral("sign-in"));
    if (auto* toggle = findButton(window, "switchModeButton")) {
        toggle->click();
        ok = save(window, QStringLiteral("register")) && ok;
        toggle->click();
    }
    routes.push(QStringLiteral("/verify-email?email=%1").arg(m_options.email));
    ok = save(window, QStringLiteral("verify-email")) && ok;
    routes.pop();
    return ok;
}

bool ScreenShooter::shootSignedIn(QMainWindow& window, ProviderContainer& container)
{
    try {
        auto login = container.read(authControllerProvider).login(m_options.email, m_options.password);
        QCoro::waitFor(login);
    } catch (const std::exception& e) {
        complain(QStringLiteral("signing in failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    if (!settleUntil([&] { return router(container).location() == QStringLiteral("/"); })) {
        complain(QStringLiteral("signing in did not lead home"));
        return false;
    }
    bool ok = shootHome(window, container);
    try {
        auto logout = container.read(authControllerProvider).logout();
        QCoro::waitFor(logout);
    } catch (const std::exception&) {
        // Signing out only tidies the server's session list; the screens are saved already.
    }
    return ok;
}

bool ScreenShooter::shootHome(QMainWindow& window, ProviderContainer& container)
{
    auto* home = dynamic_cast<HomeScreen*>(router(container).currentPage());
    if (!home) {
        complain(QStringLiteral("the home screen is not shown"));
        return false;
    }
    auto loaded = [&] {
        return settleUntil([&] { return !home->meetingList()->data().meetings.isEmpty(); });
    };
    if (!loaded()) {
        complain(QStringLiteral("the demo library did not load"));
        return false;
    }
    bool ok = save(window, QStringLiteral("home-list"));
    home->setViewMode(MeetingsViewMode::grid);
    ok = save(window, QStringLiteral("home-grid")) && ok;
    home->setViewMode(MeetingsViewMode::list);
    const QList<Folder>& folders = home->folderTree()->folders();
    if (!folders.isEmpty()) {
        home->selectFolder(folders.first().id);
        ok = settleUntil([&] { return !home->meetingList()->data().meetings.isEmpty(); }) && ok;
        ok = save(window, QStringLiteral("home-folder")) && ok;
    }
    home->selectFolder(trashFolderId());
    ok = save(window, QStringLiteral("home-trash")) && ok;
    home->selectFolder(std::nullopt);
    home->shell()->openEndDrawer();
    ok = save(window, QStringLiteral("home-account-drawer")) && ok;
    home->shell()->closeEndDrawer();
    return ok;
}

bool ScreenShooter::save(QWidget& window, const QString& screen)
{
    settle(kSettleMs);
    const QString path = QDir(m_options.outputDir).filePath(screen + m_suffix + QStringLiteral(".png"));
    if (!window.grab().save(path)) {
        complain(QStringLiteral("could not write %1").arg(path));
        return false;
    }
    return true;
}

Router& ScreenShooter::router(ProviderContainer& container)
{
    return container.read(appRouterProvider).router();
}

} // namespace vorlen
