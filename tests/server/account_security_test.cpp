#include "dev_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kDay = 24 * 60 * kMinute;

// Every time here moves with the server's clock, through the test hook; nothing waits.
class AccountSecurityTest : public ::testing::Test
{
protected:
    void advance(std::int64_t ms)
    {
        ASSERT_EQ(server.call("POST", "/__test/clock", "", json{{"advanceMs", ms}}).status, 200);
    }
    DevServer::Reply login(const std::string& email, const std::string& password)
    {
        return server.call("POST", "/v1/auth/login", "", json{{"email", email}, {"password", password}});
    }
    DevServer::Reply verify(const std::string& email, const std::string& code)
    {
        return server.call("POST", "/v1/auth/verify", "", json{{"email", email}, {"code", code}});
    }
    static std::string wrongCode(const std::string& code) { return code == "123456" ? "654321" : "123456"; }

    DevServer server;
};

TEST_F(AccountSecurityTest, TokensExpireThirtyDaysAfterTheyWereIssued)
{
    const std::string token = server.signUp("expiry@example.test");
    advance(30 * kDay - kMinute);
    EXPECT_EQ(server.call("GET", "/v1/auth/me", token).status, 200);
    const std::string later = login("expiry@example.test", "password123").body["token"];

    advance(2 * kMinute);
    const auto expired = server.call("GET", "/v1/auth/me", token);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.body["code"], "UNAUTHORIZED");
    // Use does not extend a token; a token issued later lives its own 30 days.
    EXPECT_EQ(server.call("GET", "/v1/auth/me", later).status, 200);
    auto client = server.client();
    auto connect = client->Get("/v1/google/auth?token=" + token);
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->status, 401);
    EXPECT_EQ(server.call("POST", "/v1/google/auth/session", token).status, 401);
}

TEST_F(AccountSecurityTest, AResendKeepsTheCountOfWrongCodes)
{
    const std::string email = "resend@example.test";
    server.call("POST", "/v1/auth/register", "",
                json{{"email", email}, {"password", "password123"}, {"name", "R"}});
    const std::string first = server.lastCodeFor(email);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(verify(email, wrongCode(first)).status, 400);
    ASSERT_EQ(server.call("POST", "/v1/auth/resend-verification", "", json{{"email", email}}).status, 200);
    const std::string second = server.lastCodeFor(email);
    EXPECT_EQ(verify(email, wrongCode(second)).status, 400);
    // Five wrong tries in all: even the new, right code no longer works.
    EXPECT_EQ(verify(email, second).status, 400);
    ASSERT_EQ(server.call("POST", "/v1/auth/resend-verification", "", json{{"email", email}}).status, 200);
    EXPECT_EQ(verify(email, server.lastCodeFor(email)).status, 400);

    // Once the last code has run out unused, the next one starts a fresh count.
    advance(31 * kMinute);
    ASSERT_EQ(server.call("POST", "/v1/auth/resend-verification", "", json{{"email", email}}).status, 200);
    const auto verified = verify(email, server.lastCodeFor(email));
    EXPECT_EQ(verified.status, 200) << verified.raw;
}

TEST_F(AccountSecurityTest, RepeatedFailedSignInsLockTheAddressForFifteenMinutes)
{
    server.signUp("locked@example.test");
    server.signUp("other@example.test");
    for (int i = 0; i < 5; ++i) {
        const auto failed = login("locked@example.test", "wrong-password");
        EXPECT_EQ(failed.status, 401);
        EXPECT_EQ(failed.body["code"], "INVALID_CREDENTIALS");
    }
    // Now even the right password is turned away, with its own code; other addresses are not.
    const auto locked = login("Locked@Example.test", "password123");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.body["code"], "TOO_MANY_ATTEMPTS");
    EXPECT_TRUE(locked.body["error"].is_string());
    EXPECT_EQ(login("other@example.test", "password123").status, 200);
    // Unknown addresses lock the same way, so the answers tell nothing about which accounts exist.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login("nobody@example.test", "wrong-password").status, 401);
    EXPECT_EQ(login("nobody@example.test", "wrong-password").status, 429);

    advance(14 * kMinute);
    EXPECT_EQ(login("locked@example.test", "password123").status, 429);
    advance(2 * kMinute);
    EXPECT_EQ(login("locked@example.test", "password123").status, 200);

    // A successful sign-in clears the count.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(login("locked@example.test", "wrong-password").status, 401);
    EXPECT_EQ(login("locked@example.test", "password123").status, 200);
    EXPECT_EQ(login("locked@example.test", "wrong-password").status, 401);
    EXPECT_EQ(login("locked@example.test", "password123").status, 200);
}

} // namespace
