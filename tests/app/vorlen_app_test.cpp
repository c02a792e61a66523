// The root of the app: theme and window appearance, the session without a Secret Service, and
// coming back to the foreground.

#include "app_test_fixture.h"
#include "run_task.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_channels/method_call.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/method_result.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/providers/auth_controller.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/vorlen_app.h"

#include <QGuiApplication>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

// Plays the native window's side of the channel: each call the app makes is noted as method and
// brightness, such as "applyTheme:dark", so tests can check both which calls came and in what
// number.
class VorlenAppTest : public AppTest
{
protected:
    VorlenAppTest()
    {
        // Registered before any app exists, so the calls made during start-up are recorded too.
        m_windowTheme.setMethodCallHandler([this](const MethodCall& call, const MethodResult& result) {
            m_appearance << call.method + QLatin1Char(':') +
                                call.arguments.toMap().value(QStringLiteral("brightness")).toString();
            result.success();
        });
    }

    // Whatever the app should find at start, such as stored settings or server data, has to be in
    // place before this call. It returns once the app reports that it is ready.
    VorlenApp& startApp()
    {
        m_app = std::make_unique<VorlenApp>(makeContainer(), &m_messenger);
        m_app->resize(800, 600);
        m_app->show();
        EXPECT_TRUE(waitUntil([&] { return m_app->isReady(); }));
        return *m_app;
    }

    // The order matters: the channel is built on the messenger, and the app, declared last, is
    // destroyed first, while the messenger it points to and the list the handler writes to still
    // exist.
    InProcessMessenger m_messenger;
    MethodChannel m_windowTheme{QStringLiteral("vorlen/window_theme"), m_messenger};
    QStringList m_appearance;
    std::unique_ptr<VorlenApp> m_app;
};

TEST_F(VorlenAppTest, WindowFollowsTheStoredThemeAndEveryChangeWhichIsKept)
{
    // The temporary QSettings is destroyed at the end of the statement, which writes the value out
    // before the app starts.
    QSettings(settingsPath(), QSettings::IniFormat)
        .setValue(QString::fromLatin1(ThemeModeController::settingsKey), QStringLiteral("dark"));
    VorlenApp& app = startApp();
    ASSERT_TRUE(waitUntil([&] { return m_appearance.contains(QStringLiteral("applyTheme:dark")); }));
    // The stored mode must be applied from the start, with no light window shown first.
    EXPECT_FALSE(m_appearance.contains(QStringLiteral("applyTheme:light")));

    // Cleared so that the comparison below covers the change alone: exactly one call, not a repeat
    // of the dark one.
    m_appearance.clear();
    app.container().read(themeModeProvider).setThemeMode(ThemeMode::light);
    ASSERT_TRUE(waitUntil([&] { return !m_appearance.isEmpty(); }));
    EXPECT_EQ(m_appearance, QStringList{QStringLiteral("applyTheme:light")});

    // A later run starts from the changed mode.
    QSettings stored(settingsPath(), QSettings::IniFormat);
    // A second controller on the same settings path takes the place of a restart; it shares no
    // state with the app's container except what was stored.
    ThemeModeController later(&stored);
    QCoreApplication::processEvents();
    EXPECT_EQ(later.themeMode(), ThemeMode::light);
}

TEST_F(VorlenAppTest, WithoutASecretServiceSignInWorksForTheRunAndTellsOnce)
{
    m_server.signUp("ada@example.test");
    VorlenApp& app = startApp();
    ProviderContainer& container = app.container();
    auto& notice = container.read(sessionNoticeProvider);
    // Attached before the first sign-in, so its count at the end covers both.
    QSignalSpy told(&notice, &ProviderNode::changed);
    auto& auth = container.read(authControllerProvider);

    runTask(auth.login(QStringLiteral("ada@example.test"), QStringLiteral("password123")));
    EXPECT_TRUE(container.read(authTokenProvider).value().has_value());
    EXPECT_EQ(notice.value(), AuthController::notRememberedMessage);
    auto* bar = app.findChild<QLabel*>(QStringLiteral("messageBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), AuthController::notRememberedMessage);

    // The second sign-in must work as the first did, yet leave the notice unchanged.
    runTask(auth.logout());
    runTask(auth.login(QStringLiteral("ada@example.test"), QStringLiteral("password123")));
    EXPECT_TRUE(container.read(authTokenProvider).value().has_value());
    EXPECT_EQ(told.count(), 1) << "told once per run, not at every sign-in";
}

TEST_F(VorlenAppTest, SigningInShowsTheLibraryOfTheNewSession)
{
    const std::string token = m_server.signUp("cy@example.test");
    // The folder is made under the token from signing up, before the app starts, so the app can
    // learn of it only by fetching after its own login.
    m_server.call("POST", "/v1/folders", token, nlohmann::json{{"name", "Plans"}, {"parentId", nullptr}});
    VorlenApp& app = startApp();
    ProviderContainer& container = app.container();
    // A pointer rather than a reference, so that it can be set anew to the router read after the
    // sign-in.
    Router* router = &container.read(appRouterProvider).router();
    ASSERT_EQ(router->location(), "/login");

    runTask(container.read(authControllerProvider)
                .login(QStringLiteral("cy@example.test"), QStringLiteral("password123")));
    router = &container.read(appRouterProvider).router();
    auto* home = dynamic_cast<HomeScreen*>(router->currentPage());
    ASSERT_NE(home, nullptr);
    // The lists are fetched by the new home page as the token changes: with that token.
    auto& folders = container.read(foldersProvider);
    ASSERT_TRUE(waitUntil([&] { return !folders.state().isLoading(); }));
    ASSERT_FALSE(folders.state().hasError()) << folders.state().errorText.toStdString();
    // The one folder is "Plans"; an empty list would mean that the fetch did not belong to this
    // account.
    EXPECT_EQ(folders.state().value->size(), 1);
}

TEST_F(VorlenAppTest, ComingBackToTheForegroundRefetchesTheGoogleStatus)
{
    VorlenApp& app = startApp();
    ProviderContainer& container = app.container();
    signIn(container, "bo@example.test");
    auto& status = container.read(googleStatusProvider);
    // Waits for a first answer of "not connected", so that a later "connected" can come only from
    // another fetch.
    ASSERT_FALSE(runTask(status.result()).connected);

    const nlohmann::json connected = {{"connected", true}, {"email", "bo@gmail.test"}};
    // From here on the server answers this GET with the prepared body. The rule is set after the
    // first fetch, which must still see the real status.
    m_server.call("POST", "/__test/faults", {},
                  nlohmann::json{{"method", "GET"},
                                 {"path", "^/v1/google/status$"},
                                 {"status", 200},
                                 {"body", connected},
                                 {"count", -1}});
    // The signal is emitted by hand, as no desktop moves the app between background and foreground
    // here.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCoreApplication::processEvents();
    EXPECT_FALSE(status.state().isLoading()) << "going to the background fetches nothing";

    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    // The old value may still be there while the new fetch runs, so the wait is for a connected
    // one and not just for any value.
    ASSERT_TRUE(waitUntil([&] { return status.state().value && status.state().value->connected; }));
    EXPECT_EQ(status.state().value->email, QStringLiteral("bo@gmail.test"));
}

} // namespace
} // namespace vorlen::test
