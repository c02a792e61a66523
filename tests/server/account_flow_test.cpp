/*
 * Drives the account endpoints of a DevServer over its HTTP-style calls, from registration through
 * the mailed code to sign-in, profile changes and logout. State lives in the server, so the order
 * of calls within a test matters: a code is fetched after the request that mails it, and a token
 * is used after the reply that issued it. The last tests restart or stop the server to check what
 * it keeps on disk.
 */
#include "dev_server.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

// GoogleTest builds a new fixture, and with it a new DevServer object, for each test, so a test
// registers the accounts it needs itself.
class AccountFlowTest : public ::testing::Test
{
protected:
    DevServer server;
};

TEST_F(AccountFlowTest, RegistrationNeedsTheMailedCodeBeforeSignIn)
{
    const json account = {{"email", "ann@example.test"}, {"password", "correct horse"}, {"name", "Ann"}};
    ASSERT_EQ(server.call("POST", "/v1/auth/register", "", account).status, 201);

    // The password is right, so the refusal can only come from the missing verification. It has
    // its own status and code, apart from the 401 for bad credentials.
    const auto early = server.call("POST", "/v1/auth/login", "",
                                   json{{"email", "ann@example.test"}, {"password", "correct horse"}});
    EXPECT_EQ(early.status, 403);
    EXPECT_EQ(early.body["code"], "EMAIL_NOT_VERIFIED");

    const std::string code = server.lastCodeFor("ann@example.test");
    ASSERT_EQ(code.size(), 6u);
    // Chosen to differ from the real code whatever that is: a code of 000000 is tried as 111111,
    // any other as 000000. One wrong try must leave the real code usable, as the next step shows.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    EXPECT_EQ(server.call("POST", "/v1/auth/verify", "", json{{"email", "ann@example.test"}, {"code", wrong}})
                  .status,
              400);

    const auto verified =
        server.call("POST", "/v1/auth/verify", "", json{{"email", "ann@example.test"}, {"code", code}});
    ASSERT_EQ(verified.status, 200);
    EXPECT_EQ(verified.body["token"].get<std::string>().size(), 64u);
    EXPECT_EQ(verified.body["user"]["email"], "ann@example.test");
    EXPECT_EQ(verified.body["user"]["role"], "owner");

    const auto login = server.call("POST", "/v1/auth/login", "",
                                   json{{"email", "ann@example.test"}, {"password", "correct horse"}});
    ASSERT_EQ(login.status, 200);
    // Verification already signs the user in, and a later sign-in issues a separate token. Both
    // stand for the same user, so /me must return the very object that verification returned.
    EXPECT_NE(login.body["token"], verified.body["token"]);
    const auto me = server.call("GET", "/v1/auth/me", login.body["token"]);
    EXPECT_EQ(me.body, verified.body["user"]);
}

TEST_F(AccountFlowTest, TakenAddressAndBadPasswordsAreRefused)
{
    server.signUp("bob@example.test", "password123");
    // Differs from the registered address only in letter case, so the conflict shows that
    // addresses are compared without regard to case.
    const auto again =
        server.call("POST", "/v1/auth/register", "",
                    json{{"email", "BOB@example.test"}, {"password", "another pw"}, {"name", "B"}});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body["error"], "An account with this email already exists");

    const auto wrong = server.call("POST", "/v1/auth/login", "",
                                   json{{"email", "bob@example.test"}, {"password", "nope-nope"}});
    EXPECT_EQ(wrong.status, 401);
    const auto unknown = server.call("POST", "/v1/auth/login", "",
                                     json{{"email", "who@example.test"}, {"password", "password123"}});
    EXPECT_EQ(unknown.status, 401);
    EXPECT_EQ(wrong.body["error"], unknown.body["error"]); // no hint which addresses exist

    // Seven characters are too few. The address is new, so the 400 is not about a duplicate.
    const auto shortPw =
        server.call("POST", "/v1/auth/register", "",
                    json{{"email", "c@example.test"}, {"password", "1234567"}, {"name", "C"}});
    EXPECT_EQ(shortPw.status, 400);
}

TEST_F(AccountFlowTest, ResendReplacesTheCodeWithoutRevealingAccounts)
{
    server.call("POST", "/v1/auth/register", "",
                json{{"email", "d@example.test"}, {"password", "password123"}, {"name", "D"}});
    const std::string first = server.lastCodeFor("d@example.test");
    ASSERT_EQ(
        server.call("POST", "/v1/auth/resend-verification", "", json{{"email", "d@example.test"}}).status,
        200);
    const std::string second = server.lastCodeFor("d@example.test");
    ASSERT_EQ(second.size(), 6u);
    // Two generated codes may happen to be equal, and then the old one would rightly be accepted,
    // so the refusal is checked only when they differ.
    if (first != second) {
        EXPECT_EQ(
            server.call("POST", "/v1/auth/verify", "", json{{"email", "d@example.test"}, {"code", first}})
                .status,
            400);
    }
    // The refused try with the old code must not use up the new one.
    EXPECT_EQ(server.call("POST", "/v1/auth/verify", "", json{{"email", "d@example.test"}, {"code", second}})
                  .status,
              200);
    // Unknown addresses get the same answer as known ones.
    EXPECT_EQ(
        server.call("POST", "/v1/auth/resend-verification", "", json{{"email", "x@example.test"}}).status,
        200);
}

TEST_F(AccountFlowTest, TooManyWrongCodesInvalidateTheCode)
{
    server.call("POST", "/v1/auth/register", "",
                json{{"email", "e@example.test"}, {"password", "password123"}, {"name", "E"}});
    const std::string code = server.lastCodeFor("e@example.test");
    const std::string wrong = code == "123456" ? "654321" : "123456";
    // The replies are not checked here; what counts is that five failures are on record before the
    // right code is tried.
    for (int i = 0; i < 5; ++i)
        server.call("POST", "/v1/auth/verify", "", json{{"email", "e@example.test"}, {"code", wrong}});
    // Correct, yet refused with the same 400 as a wrong code, because the failed tries have used
    // it up.
    EXPECT_EQ(
        server.call("POST", "/v1/auth/verify", "", json{{"email", "e@example.test"}, {"code", code}}).status,
        400);
}

TEST_F(AccountFlowTest, LogoutRevokesOnlyThatToken)
{
    const std::string first = server.signUp("f@example.test");
    // A second session for the same account. signUp() was given no password, so its default has to
    // match the one used here.
    const auto second = server.call("POST", "/v1/auth/login", "",
                                    json{{"email", "f@example.test"}, {"password", "password123"}});
    ASSERT_EQ(server.call("POST", "/v1/auth/logout", first).status, 200);
    EXPECT_EQ(server.call("GET", "/v1/auth/me", first).status, 401);
    EXPECT_EQ(server.call("GET", "/v1/auth/me", second.body["token"]).status, 200);
    // No token at all and a token of the right length that was never issued must both end in 401,
    // like the revoked one.
    EXPECT_EQ(server.call("GET", "/v1/auth/me").status, 401);
    EXPECT_EQ(server.call("GET", "/v1/auth/me", std::string(64, 'a')).status, 401);
}

TEST_F(AccountFlowTest, ProfileUpdateAndEverythingSurviveARestart)
{
    const std::string token = server.signUp("g@example.test");
    // The spaces around the name are there to show that the server trims it before storing and
    // returning it.
    const auto updated = server.call("PATCH", "/v1/auth/me", token, json{{"name", "  Grace Hopper "}});
    ASSERT_EQ(updated.status, 200);
    EXPECT_EQ(updated.body["name"], "Grace Hopper");
    const auto meeting = server.call("POST", "/v1/meetings", token,
                                     json{{"displayName", "Kept"},
                                          {"folderId", nullptr},
                                          {"includeCamera", false},
                                          {"includeSystemAudio", false}});
    ASSERT_EQ(meeting.status, 201);

    // From here on the session, the new name and the meeting can only come from what the server
    // had saved, and the old token must work without a new sign-in.
    server.restart();
    const auto me = server.call("GET", "/v1/auth/me", token);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.body["name"], "Grace Hopper");
    const auto bundle = server.call("GET", "/v1/meetings/" + meeting.body["id"].get<std::string>(), token);
    EXPECT_EQ(bundle.body["meeting"]["displayName"], "Kept");
}

// Searches each stored file for the token's exact text. It proves that the raw form is absent but
// does not look at what is kept in its place.
TEST_F(AccountFlowTest, TokensAreStoredOnlyAsHashes)
{
    const std::string token = server.signUp("h@example.test");
    // Stopped before the scan, so that the files do not change while they are being read.
    server.stop();
    // The raw token must not appear anywhere in the data directory (database, WAL or outbox).
    for (const auto& entry : std::filesystem::recursive_directory_iterator(server.dataDir())) {
        // Directories are entered by the iterator itself; only regular files have content to read.
        if (!entry.is_regular_file())
            continue;
        // Binary mode and unformatted iterators keep every byte, including zeros and line ends, so
        // the search covers database pages as well as text.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find(token), std::string::npos) << entry.path();
    }
}

} // namespace
