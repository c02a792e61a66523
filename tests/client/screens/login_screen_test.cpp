// The sign-in screens driven offscreen against the reference server.

#include "dev_server.h"
#include "session/session_test_fixture.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/login_screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

// Runs the event loop in 20 ms slices, so timers, network replies and coroutines started by a
// click can proceed while the test waits. The condition is evaluated once more after the loop, so
// a result that arrives just as the 20 s run out still counts.
bool waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(20);
    return condition();
}

// Each test gets a fresh reference server and a container pointed at it. The server belongs to
// this class and the container to the base, so without the reset in the destructor the server
// would be destroyed before its client.
class LoginScreenTest : public SessionTest
{
protected:
    LoginScreenTest() { useServer(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port())); }
    ~LoginScreenTest() override { m_container.reset(); }

    // Read again on each call, because signing in replaces the router. A reference kept from
    // before the sign-in must not be used afterwards.
    Router& router() { return container().read(appRouterProvider).router(); }
    // Looks only inside the page shown now, by object name and widget type. The name must exist on
    // that page, since fill and press use the result directly.
    template <typename T> T* find(const char* name)
    {
        return router().currentPage()->findChild<T*>(QString::fromLatin1(name));
    }
    void fill(const char* name, const QString& text) { find<QLineEdit>(name)->setText(text); }
    void press(const char* name) { find<QPushButton>(name)->click(); }

    DevServer m_server;
};

TEST_F(LoginScreenTest, SignedOutUserLandsOnSignInAndSignsInToHome)
{
    m_server.signUp("ada@example.test", "password123", "Ada");
    EXPECT_EQ(router().location(), "/login");
    // The blanks around the address are deliberate: sign-in has to succeed in spite of them.
    fill("emailInput", QStringLiteral("  ada@example.test "));
    fill("passwordInput", QStringLiteral("password123"));
    press("submitButton");
    ASSERT_TRUE(waitUntil([&] { return signedIn(); }));
    EXPECT_EQ(router().location(), "/") << "a new router starts at home";
    EXPECT_EQ(stored(SessionStorage::tokenKey), token());
}

TEST_F(LoginScreenTest, FormCheckRefusesBeforeAnyRequest)
{
    fill("emailInput", QStringLiteral("no-at-sign"));
    fill("passwordInput", QStringLiteral("x"));
    press("submitButton");
    auto* screen = qobject_cast<QWidget*>(router().currentPage());
    // Checked straight after the click, without waitUntil: the form check must set its message
    // synchronously, before the event loop runs again.
    EXPECT_EQ(static_cast<LoginScreen*>(screen)->error(), QStringLiteral("Enter a valid email address"));
}

TEST_F(LoginScreenTest, RegisteringATakenAddressSwitchesToSignIn)
{
    m_server.signUp("bo@example.test", "password123", "Bo");
    press("switchModeButton");
    auto* screen = static_cast<LoginScreen*>(router().currentPage());
    ASSERT_TRUE(screen->isRegister());
    fill("nameInput", QStringLiteral("Bo"));
    fill("emailInput", QStringLiteral("bo@example.test"));
    fill("passwordInput", QStringLiteral("password123"));
    press("submitButton");
    // Waits for both conditions, so the checks below see the finished request and not a state
    // halfway through.
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && screen->error(); }));
    EXPECT_FALSE(screen->isRegister());
    EXPECT_TRUE(screen->error()->endsWith(QStringLiteral(". Sign in with this email instead.")));
    EXPECT_EQ(find<QLineEdit>("emailInput")->text(), "bo@example.test");
}

TEST_F(LoginScreenTest, UnverifiedAccountGoesToVerificationAndVerifies)
{
    // Registers directly at the server and never enters the code, so the account exists but is
    // still unverified when the form signs in.
    m_server.call("POST", "/v1/auth/register", "",
                  nlohmann::json{{"email", "cy@example.test"}, {"password", "password123"}, {"name", "Cy"}});
    fill("emailInput", QStringLiteral("cy@example.test"));
    fill("passwordInput", QStringLiteral("password123"));
    press("submitButton");
    ASSERT_TRUE(waitUntil([&] { return router().location().startsWith(QStringLiteral("/verify-email")); }));
    // The address travels as a query value, so its @ must arrive percent-encoded as %40.
    EXPECT_EQ(router().location(), "/verify-email?email=cy%40example.test");

    // The code is taken from the server, where a user would read it in the mail.
    fill("codeInput", QString::fromStdString(m_server.lastCodeFor("cy@example.test")));
    press("verifyButton");
    ASSERT_TRUE(waitUntil([&] { return signedIn(); }));
    EXPECT_EQ(router().location(), "/");
}

} // namespace
} // namespace vorlen::test
