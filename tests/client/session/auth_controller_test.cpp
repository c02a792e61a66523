// Sign-in, Google browser sign-in and sign-out against the reference server and the keyring.

#include "dev_server.h"
#include "loopback_http_peer.h"
#include "run_task.h"
#include "session_test_fixture.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_controller.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_models/google_browser_login_start.h"
#include "vorlen_models/user.h"

#include <QUrl>
#include <httplib.h>

namespace vorlen::test {
namespace {

using namespace std::chrono_literals;

// Runs the controller against a reference server of its own. Tests that need scripted answers use
// SessionTest directly with a LoopbackHttpPeer instead.
class AuthControllerTest : public SessionTest
{
protected:
    AuthControllerTest() { useServer(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port())); }
    // The client goes first, so the server does not wait out its idle connection.
    ~AuthControllerTest() override { m_container.reset(); }

    // Sets the polling to 100 tries 20 ms apart on every call, which bounds a Google sign-in to
    // roughly two seconds of waiting. Any other limits set on the controller are overwritten by
    // the next call to this method.
    AuthController& auth()
    {
        auto& controller = container().read(authControllerProvider);
        controller.setGooglePolling(20ms, 100);
        return controller;
    }

    DevServer m_server;
};

TEST_F(AuthControllerTest, LoginStoresTheSessionAndLogoutClearsIt)
{
    m_server.signUp("ada@example.test", "password123", "Ada");

    runTask(auth().login("ada@example.test", "password123"));

    ASSERT_TRUE(signedIn());
    EXPECT_EQ(stored(SessionStorage::tokenKey), token());
    // The token must reach three places: the keyring, the token provider and the API client. The
    // call to me() below then proves that the server accepts it.
    EXPECT_EQ(apiClient(container()).token(), token()) << "the client follows the token provider";
    EXPECT_EQ(runTask(apiClient(container()).me()).email, "ada@example.test");

    runTask(auth().logout());
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(stored(SessionStorage::tokenKey));
    EXPECT_FALSE(stored(SessionStorage::userKey));
    EXPECT_FALSE(apiClient(container()).token());
}

TEST_F(AuthControllerTest, FailedLoginStoresNothing)
{
    m_server.signUp("bo@example.test", "password123");
    // A refused password reaches the caller as an exception, and neither the providers nor the
    // keyring may have been touched by then.
    EXPECT_THROW(runTask(auth().login("bo@example.test", "wrong-password")), VorlenApiException);
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(stored(SessionStorage::tokenKey));
}

TEST_F(AuthControllerTest, LogoutWithTheServerGoneStillSignsOut)
{
    m_server.signUp("cy@example.test", "password123");
    runTask(auth().login("cy@example.test", "password123"));
    // Stopped after the login, so the session is real but the logout request cannot reach the
    // server. The local session must be cleared all the same.
    m_server.stop();

    runTask(auth().logout());

    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(stored(SessionStorage::tokenKey));
}

TEST_F(AuthControllerTest, GoogleBrowserSignInCompletesThroughTheServersPage)
{
    // The test starts the login itself to get both the page address and the state. The state is
    // what ties the later polling to the form submitted here.
    const GoogleBrowserLoginStart start = runTask(apiClient(container()).startGoogleBrowserLogin());
    // What the user does in the browser: open the page the server gave and press Continue.
    const QUrl page(start.url);
    // Only the path is passed on, as the form is posted through the server object. The body is
    // form-encoded, hence %40 for the @.
    ASSERT_EQ(m_server.submitForm(page.path().toStdString(), "email=gail%40example.test&name=Gail").status,
              200);

    runTask(auth().completeGoogleBrowserLogin(start.state));

    ASSERT_TRUE(signedIn());
    EXPECT_EQ(container().read(authUserProvider).value()->email, "gail@example.test");
    EXPECT_EQ(stored(SessionStorage::tokenKey), token());
}

TEST_F(AuthControllerTest, GoogleBrowserSignInTimesOut)
{
    const GoogleBrowserLoginStart start = runTask(apiClient(container()).startGoogleBrowserLogin());
    // Shortens the wait to 3 tries 10 ms apart. The next step reads the controller from the
    // container, because auth() would put back 100 tries.
    auth().setGooglePolling(10ms, 3);
    try {
        runTask(container().read(authControllerProvider).completeGoogleBrowserLogin(start.state));
        // Records a failure if the call returns normally; without it a missing time-out would pass
        // unnoticed.
        FAIL() << "no time-out";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), AuthController::googleTimeoutMessage);
    }
    EXPECT_FALSE(signedIn());
}

// An answer that says ready but carries a null user counts as not ready yet. With 4 tries allowed
// the peer must see exactly 4 requests, after which the call throws and no token is kept.
TEST_F(SessionTest, GooglePollReadyWithoutUserKeepsPolling)
{
    LoopbackHttpPeer peer;
    peer.on("GET", "/v1/auth/google/poll", {200, R"({"ready":true,"token":"t","user":null})"});
    useServer(QString::fromStdString(peer.baseUrl()));
    auto& auth = container().read(authControllerProvider);
    auth.setGooglePolling(5ms, 4);

    EXPECT_THROW(runTask(auth.completeGoogleBrowserLogin(QStringLiteral("s"))), std::runtime_error);
    EXPECT_EQ(peer.requests().size(), 4u);
    EXPECT_EQ(peer.lastRequest().query, "state=s");
    EXPECT_FALSE(signedIn());
}

// A server error is not retried: although 10 tries are allowed, the first 500 ends the sign-in
// after a single request.
TEST_F(SessionTest, FailingPollEndsTheLoopAtOnce)
{
    LoopbackHttpPeer peer;
    peer.setDefault({500, R"({"error":"boom"})"});
    useServer(QString::fromStdString(peer.baseUrl()));
    auto& auth = container().read(authControllerProvider);
    auth.setGooglePolling(5ms, 10);

    EXPECT_ANY_THROW(runTask(auth.completeGoogleBrowserLogin(QStringLiteral("s"))));
    EXPECT_EQ(peer.requests().size(), 1u);
}

} // namespace
} // namespace vorlen::test
