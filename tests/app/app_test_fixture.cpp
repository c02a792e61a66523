/*
 * Builds provider containers that talk to the fixture's own server and keep settings and account
 * data in its temporary folder, and supplies helpers for the app tests. Containers made by one
 * fixture use the same ini file and data folder, so a second one finds what the first stored and
 * can play the app's next run. signIn works on a container already made, and waitUntil drives the
 * event loop that asynchronous loading depends on.
 */
#include "app_test_fixture.h"

#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/services/local_store/account_store.h"
#include "vorlen_client/services/recording/echo_removal_provider.h"
#include "vorlen_client/services/recording/upload_compression_provider.h"
#include "vorlen_models/user.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTest>
#include <nlohmann/json.hpp>

namespace vorlen::test {

AppTest::AppTest()
{
    // No session bus: QtKeychain finds no Secret Service. Set before anything opens D-Bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorlen-test-bus");
}

AppTest::~AppTest() = default;

QString AppTest::settingsPath() const
{
    return m_settingsDir.filePath(QStringLiteral("settings.ini"));
}

// The factories capture strings by value and not the fixture, so it does not matter when the
// container runs them.
std::unique_ptr<ProviderContainer> AppTest::makeContainer() const
{
    auto container = std::make_unique<ProviderContainer>();
    const QString baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
    container->overrideWith(apiBaseUrlProvider, [baseUrl](ProviderContainer&) {
        return std::make_unique<StateProvider<QString>>(baseUrl);
    });
    // What the app keeps of an account stays in this test's folder.
    const QString data = m_settingsDir.filePath(QStringLiteral("data"));
    container->overrideWith(localDataRootProvider, [data](ProviderContainer&) {
        return std::make_unique<StateProvider<QString>>(data);
    });
    const QString path = settingsPath();
    container->overrideWith(themeModeProvider, [path](ProviderContainer&) {
        // The controller needs the settings in its constructor, so they start without a parent and
        // are handed over afterwards; the controller then deletes them. The providers below follow
        // the same steps on the same path.
        auto* settings = new QSettings(path, QSettings::IniFormat);
        auto controller = std::make_unique<ThemeModeController>(settings);
        settings->setParent(controller.get());
        return controller;
    });
    container->overrideWith(localeProvider, [path](ProviderContainer&) {
        auto* settings = new QSettings(path, QSettings::IniFormat);
        auto controller = std::make_unique<LocaleController>(settings);
        settings->setParent(controller.get());
        return controller;
    });
    container->overrideWith(uploadCompressionProvider, [path](ProviderContainer&) {
        auto* settings = new QSettings(path, QSettings::IniFormat);
        auto setting = std::make_unique<UploadCompressionSetting>(settings);
        settings->setParent(setting.get());
        return setting;
    });
    container->overrideWith(echoRemovalProvider, [path](ProviderContainer&) {
        auto* settings = new QSettings(path, QSettings::IniFormat);
        auto setting = std::make_unique<EchoRemovalSetting>(settings);
        settings->setParent(setting.get());
        return setting;
    });
    return container;
}

QString AppTest::signIn(ProviderContainer& container, const std::string& email)
{
    const std::string token = m_server.signUp(email);
    const DevServer::Reply me = m_server.call("GET", "/v1/auth/me", token);
    // The user is set before the token, so that whatever reacts to the token finds the user in
    // place. A reply that is not JSON makes parse throw, which fails the test.
    container.read(authUserProvider).set(User::fromJson(nlohmann::ordered_json::parse(me.raw)));
    container.read(authTokenProvider).set(QString::fromStdString(token));
    return QString::fromStdString(token);
}

// Checks first, so a condition that already holds returns without running the event loop. The last
// check counts one that came true during the final 20 ms wait; the condition may therefore run
// again after it has held and must bear repetition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(20);
    return condition();
}

// A failed ASSERT leaves this helper only; the calling test records the failure and goes on.
void toggleAsAssistiveTechnology(QWidget* control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString toggle = QAccessibleActionInterface::toggleAction();
    ASSERT_TRUE(actions->actionNames().contains(toggle)) << actions->actionNames().join(u',').toStdString();
    actions->doAction(toggle);
}

} // namespace vorlen::test
