// Restoring a stored session at start against the real reference server and keyring.

#include "dev_server.h"
#include "loopback_http_peer.h"
#include "run_task.h"
#include "session_test_fixture.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/session_restore.h"
#include "vorlen_models/user.h"

#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using namespace std::chrono_literals;

// Differs from every user the server knows, so a test can tell whether the stored user was
// replaced, kept or removed.
const QString kStaleUser =
    QStringLiteral(R"({"id":"old","email":"old@example.test","name":"Old","role":"owner"})");

// Gives each test its own server and a container pointed at it, so a test can write a session to
// the keyring before it calls restoreSession.
class SessionRestoreTest : public SessionTest
{
protected:
    SessionRestoreTest() { useServer(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port())); }
    // The client goes first, so the server does not wait out its idle connection.
    ~SessionRestoreTest() override { m_container.reset(); }

    // Writes what an earlier run would have left behind. The user is the stale one whatever the
    // token, so a fresh user can only come from the server.
    void storeSession(const std::string& token)
    {
        store(SessionStorage::tokenKey, QString::fromStdString(token));
        store(SessionStorage::userKey, kStaleUser);
    }

    DevServer m_server;
};

TEST_F(SessionRestoreTest, ValidTokenSignsInAndRefreshesTheStoredUser)
{
    const std::string issued = m_server.signUp("ada@example.test", "password123", "Ada");
    // Blanks and a line break around the token must be trimmed before use, as the check below
    // expects the token exactly as issued.
    storeSession("  " + issued + "\n");

    runTask(restoreSession(container()));

    ASSERT_TRUE(signedIn());
    EXPECT_EQ(token(), QString::fromStdString(issued));
    const User user = *container().read(authUserProvider).value();
    EXPECT_EQ(user.email, "ada@example.test");
    // The stale entry must have been overwritten with the JSON of the user that the server
    // returned.
    EXPECT_EQ(stored(SessionStorage::userKey), QString::fromStdString(user.toJson().dump()));
}

TEST_F(SessionRestoreTest, RejectedTokenClearsTheStore)
{
    const std::string token = m_server.signUp("bo@example.test");
    // Logging out at the server makes the token invalid while the keyring still holds it. Integer
    // division accepts any 2xx status, for example 204 / 100 = 2.
    ASSERT_EQ(m_server.call("POST", "/v1/auth/logout", token).status / 100, 2);
    storeSession(token);

    runTask(restoreSession(container()));

    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(stored(SessionStorage::tokenKey));
    EXPECT_FALSE(stored(SessionStorage::userKey));
}

// A missing token means there is no session to judge, so even a leftover user entry stays. A token
// that is present but blank, as in the next test, clears both entries.
TEST_F(SessionRestoreTest, NoStoredTokenDeletesNothing)
{
    store(SessionStorage::userKey, kStaleUser);
    runTask(restoreSession(container()));
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(stored(SessionStorage::userKey), kStaleUser);
}

TEST_F(SessionRestoreTest, BlankTokenClearsTheStore)
{
    storeSession("   ");
    runTask(restoreSession(container()));
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(stored(SessionStorage::tokenKey));
    EXPECT_FALSE(stored(SessionStorage::userKey));
}

// Server trouble keeps the stored session for the next start.
TEST_F(SessionRestoreTest, ServerErrorKeepsTheStore)
{
    const std::string token = m_server.signUp("cy@example.test");
    storeSession(token);
    // Makes the next request to /v1/auth/me fail with 500, once. The token itself is still good,
    // so deleting it would sign the user out for a passing fault.
    m_server.call("POST", "/__test/faults", "",
                  nlohmann::json{{"path", "^/v1/auth/me$"}, {"status", 500}, {"count", 1}});

    runTask(restoreSession(container()));

    EXPECT_FALSE(signedIn());
    EXPECT_EQ(stored(SessionStorage::tokenKey), QString::fromStdString(token));
}

TEST_F(SessionRestoreTest, SlowServerTimesOutAndKeepsTheStore)
{
    const std::string token = m_server.signUp("di@example.test");
    storeSession(token);
    // The answer is held back for 3000 ms, ten times the 300 ms limit passed below, so the
    // time-out is sure to come first.
    m_server.call("POST", "/__test/faults", "",
                  nlohmann::json{{"path", "^/v1/auth/me$"}, {"delayMs", 3000}, {"count", 1}});

    runTask(restoreSession(container(), 300ms)); // the app waits 12 s; the rule is the same

    EXPECT_FALSE(signedIn());
    EXPECT_EQ(stored(SessionStorage::tokenKey), QString::fromStdString(token));
}

TEST_F(SessionRestoreTest, UnreachableServerKeepsTheStore)
{
    const std::string token = m_server.signUp("ed@example.test");
    storeSession(token);
    // Stopped only after signUp has issued a token, so the stored session is one that the server
    // had accepted.
    m_server.stop();

    runTask(restoreSession(container()));

    EXPECT_FALSE(signedIn());
    EXPECT_EQ(stored(SessionStorage::tokenKey), QString::fromStdString(token));
}

// A 200 answer is not enough: a user whose email is only blanks is invalid, and the session is
// cleared as if the token had been rejected.
TEST_F(SessionTest, UserWithBlankEmailClearsTheStore)
{
    LoopbackHttpPeer peer;
    peer.on("GET", "/v1/auth/me", {200, R"({"id":"u1","email":"  ","name":"Nobody"})"});
    useServer(QString::fromStdString(peer.baseUrl()));
    store(SessionStorage::tokenKey, QStringLiteral("t"));
    store(SessionStorage::userKey, kStaleUser);

    runTask(restoreSession(container()));

    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(stored(SessionStorage::tokenKey));
    EXPECT_FALSE(stored(SessionStorage::userKey));
    // Shows that the stored token was really sent, so the clearing follows from the answer and not
    // from a skipped request.
    EXPECT_EQ(peer.lastRequest().header("Authorization"), "Bearer t");
}

} // namespace
} // namespace vorlen::test
