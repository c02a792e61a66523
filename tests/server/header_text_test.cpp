/*
 * Checks that line breaks in user text cannot start a new header line in outgoing mail. Meeting
 * names containing a break are refused on creation and on renaming, while an event title is
 * accepted and flattened into one subject line. The parameterised tests share one server and
 * account, and the title test runs its own server and reads the result back from the outbox.
 */
#include "browser_forms.h"
#include "dev_server.h"

#include <gtest/gtest.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

class HeaderTextTest : public ::testing::TestWithParam<const char*>
{
protected:
    static void SetUpTestSuite()
    {
        // Built once for the suite, so the three parameter runs share one child process and one
        // account. Each run must therefore cope with meetings left by the others.
        server = new DevServer();
        token = server->signUp("header@example.test");
    }
    static void TearDownTestSuite()
    {
        // Deleting the object is what stops the child process and removes its data directory.
        delete server;
        server = nullptr;
    }
    static json newMeeting(const std::string& name)
    {
        return json{{"displayName", name},
                    {"folderId", nullptr},
                    {"includeCamera", false},
                    {"includeSystemAudio", false}};
    }
    static DevServer* server;
    static std::string token;
};

DevServer* HeaderTextTest::server = nullptr;
std::string HeaderTextTest::token;

TEST_P(HeaderTextTest, AMeetingNameWithALineBreakIsRefused)
{
    const std::string name = std::string("Weekly") + GetParam() + "Bcc: someone@example.test";
    const auto created = server->call("POST", "/v1/meetings", token, newMeeting(name));
    EXPECT_EQ(created.status, 400) << created.raw;
    EXPECT_EQ(created.body["code"], "INVALID_FIELD");

    // Renaming takes a separate path from creation, so a meeting with a plain name is made first.
    // Reading it back afterwards shows that the refused change left the old name stored.
    const auto meeting = server->call("POST", "/v1/meetings", token, newMeeting("Weekly")).body["id"];
    const auto renamed = server->call("PATCH", "/v1/meetings/" + meeting.get<std::string>(), token,
                                      json{{"displayName", name}});
    EXPECT_EQ(renamed.status, 400) << renamed.raw;
    EXPECT_EQ(renamed.body["code"], "INVALID_FIELD");
    EXPECT_EQ(server->call("GET", "/v1/meetings/" + meeting.get<std::string>(), token)
                  .body["meeting"]["displayName"],
              "Weekly");
}

INSTANTIATE_TEST_SUITE_P(Breaks, HeaderTextTest, ::testing::Values("\r\n", "\n", "\r"));

// Texts that reach the outbox's headers from elsewhere (an event title) are folded onto one line.
TEST(OutboxHeaderTest, AnEventTitleWithLineBreaksStaysInItsSubject)
{
    DevServer server;
    const std::string token = server.signUp("fold@example.test");
    ASSERT_TRUE(vorlen::test::connectGoogle(server, token, "fold@gmail.test"));
    const std::string meeting = server
                                    .call("POST", "/v1/meetings", token,
                                          json{{"displayName", "Plan"},
                                               {"folderId", nullptr},
                                               {"includeCamera", false},
                                               {"includeSystemAudio", false}})
                                    .body["id"];
    const json event = {{"title", "Lunch\r\nTo: someone@example.test\n\nHi"},
                        {"start", "2030-03-04"},
                        {"end", "2030-03-05"},
                        {"allDay", true},
                        {"attendees", json::array()}};
    ASSERT_EQ(
        server.call("POST", "/v1/google/calendar", token, json{{"meetingId", meeting}, {"events", {event}}})
            .status,
        200);
    const json outbox = server.call("GET", "/__test/outbox").body;
    ASSERT_FALSE(outbox.empty());
    // The newest message is last; the sign-up mail comes before it. It goes to the linked Google
    // address, not to the address the account was registered with.
    const json& sent = outbox.back();
    EXPECT_EQ(sent["kind"], "calendar");
    EXPECT_EQ(sent["to"], "fold@gmail.test");
    // Each break character becomes one space, so "\r\n" after Lunch and "\n\n" before Hi both
    // leave two spaces.
    EXPECT_EQ(sent["subject"], "Calendar event: Lunch  To: someone@example.test  Hi");
}

} // namespace
