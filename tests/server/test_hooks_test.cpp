/*
 * Drives the server's /__test endpoints and checks their effect through the ordinary API. A fault
 * is posted first, the matching requests then meet it, and a later request shows that it has
 * ended. Other tests end a job with a chosen error or set a meeting's times and read the meeting
 * back. The last test starts a server without the hooks and expects 404 from their paths.
 */
#include "dev_server.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

// Every test gets its own server, so a fault left over from one test cannot reach another.
class TestHooksTest : public ::testing::Test
{
protected:
    DevServer server;
};

TEST_F(TestHooksTest, InjectedStatusAppliesToTheNextMatchingRequestsOnly)
{
    const std::string token = server.signUp("hooks@example.test");
    // The pattern is matched without the query: "^/v1/meetings$" also catches
    // "/v1/meetings?sort=date". With a count of 2 the first two requests get the injected answer
    // and the third gets the real one.
    ASSERT_EQ(server
                  .call("POST", "/__test/faults", "",
                        json{{"method", "GET"},
                             {"path", "^/v1/meetings$"},
                             {"status", 500},
                             {"body", "{\"message\":\"boom\"}"},
                             {"count", 2}})
                  .status,
              201);
    for (int i = 0; i < 2; ++i) {
        const auto failed = server.call("GET", "/v1/meetings?sort=date", token);
        EXPECT_EQ(failed.status, 500);
        EXPECT_EQ(failed.body, (json{{"message", "boom"}}));
    }
    EXPECT_EQ(server.call("GET", "/v1/meetings?sort=date", token).status, 200);
    EXPECT_EQ(server.call("GET", "/v1/folders", token).status, 200); // other paths are untouched
}

TEST_F(TestHooksTest, DelayAndDroppedConnection)
{
    const std::string token = server.signUp("slow@example.test");
    // This fault names no method and no status, so it delays a GET whose normal 200 still comes
    // through.
    server.call("POST", "/__test/faults", "", json{{"path", "^/v1/auth/me$"}, {"delayMs", 1500}});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(server.call("GET", "/v1/auth/me", token).status, 200);
    // The bound is 100 ms under the requested 1500 ms, to leave room for timer differences. The
    // steady clock is not moved by changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));

    server.call("POST", "/__test/faults", "", json{{"path", "^/v1/folders$"}, {"drop", true}});
    // Uses the HTTP client directly, because its result can be tested for having no response at
    // all.
    auto client = server.client();
    auto dropped = client->Get("/v1/folders", {{"Authorization", "Bearer " + token}});
    EXPECT_FALSE(dropped); // no answer at all
    // Without a count, the drop applied to one request only.
    EXPECT_EQ(server.call("GET", "/v1/folders", token).status, 200);
}

TEST_F(TestHooksTest, ClearingFaultsAndFastForwardingToAnError)
{
    const std::string token = server.signUp("ff@example.test");
    // A count of -1 keeps the fault active until it is cleared. The pattern matches every path,
    // yet the DELETE below must still answer 200, so the hooks themselves have to stay out of
    // reach of faults.
    server.call("POST", "/__test/faults", "", json{{"path", ".*"}, {"status", 503}, {"count", -1}});
    EXPECT_EQ(server.call("GET", "/v1/auth/me", token).status, 503);
    EXPECT_EQ(server.call("DELETE", "/__test/faults").status, 200);
    EXPECT_EQ(server.call("GET", "/v1/auth/me", token).status, 200);

    const std::string meeting = server
                                    .call("POST", "/v1/meetings", token,
                                          json{{"displayName", "F"},
                                               {"folderId", nullptr},
                                               {"includeCamera", false},
                                               {"includeSystemAudio", false}})
                                    .body["id"];
    // Ends the processing with the given status and message, without a job that really fails.
    server.call("POST", "/__test/process/" + meeting + "/complete", "",
                json{{"status", "error"}, {"errorMessage", "Nope"}});
    const auto m = server.call("GET", "/v1/meetings/" + meeting, token).body["meeting"];
    EXPECT_EQ(m["status"], "error");
    EXPECT_EQ(m["errorMessage"], "Nope");
}

TEST_F(TestHooksTest, TimesAreSetOnlyForKnownColumnsAndRows)
{
    const std::string token = server.signUp("times@example.test");
    const std::string meeting = server
                                    .call("POST", "/v1/meetings", token,
                                          json{{"displayName", "T"},
                                               {"folderId", nullptr},
                                               {"includeCamera", false},
                                               {"includeSystemAudio", false}})
                                    .body["id"];
    const std::string path = "/__test/meetings/" + meeting + "/times";
    ASSERT_EQ(server.call("POST", path, "", json{{"start", 1000}, {"updatedAt", 3000}}).status, 200);
    const auto m = server.call("GET", "/v1/meetings/" + meeting, token).body["meeting"];
    EXPECT_EQ(m["start"], 1000);
    EXPECT_EQ(m["updatedAt"], 3000);

    // The raw reply is kept so that the refused calls below can be shown to have changed nothing.
    const std::string before = server.call("GET", "/v1/meetings/" + meeting, token).raw;
    // "start" alone would be accepted, but the unknown "title" has to refuse the whole call. If 5
    // had been written before the refusal, the last comparison would fail.
    EXPECT_EQ(server.call("POST", path, "", json{{"start", 5}, {"title", 1}}).status, 400);
    EXPECT_EQ(server.call("POST", path, "", json{{"start", "soon"}}).status, 400);
    EXPECT_EQ(server.call("POST", path, "", json::object()).status, 400);
    // The id is real but belongs to a meeting, so no folder row matches it.
    EXPECT_EQ(server.call("POST", "/__test/folders/" + meeting + "/times", "", json{{"createdAt", 5}}).status,
              404);
    // Here the table name itself is not one the hook accepts.
    EXPECT_EQ(server.call("POST", "/__test/tokens/x/times", "", json{{"createdAt", 5}}).status, 404);
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + meeting, token).raw, before);
}

TEST(TestHooksAbsentTest, WithoutTheFlagTheHooksDoNotExist)
{
    // The argument turns the hooks off. This test is outside the fixture, whose server has them
    // on.
    DevServer server(false);
    // With the hooks, each of these would answer something other than 404.
    for (const auto& [method, path] :
         std::vector<std::pair<std::string, std::string>>{{"GET", "/__test/outbox"},
                                                          {"POST", "/__test/faults"},
                                                          {"DELETE", "/__test/faults"},
                                                          {"POST", "/__test/meetings/any/times"},
                                                          {"POST", "/__test/processing"}}) {
        const auto reply = server.call(method, path, "", std::string("{\"status\": 500}"));
        EXPECT_EQ(reply.status, 404) << path;
    }
    // The verification code then lives only in the outbox folder, one file per message.
    server.call("POST", "/v1/auth/register", "",
                json{{"email", "n@example.test"}, {"password", "password123"}, {"name", "N"}});
    // One registration must leave exactly one .txt file. Entries with other extensions are not
    // counted.
    size_t messages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(server.dataDir() + "/data/outbox"))
        messages += entry.path().extension() == ".txt" ? 1 : 0;
    EXPECT_EQ(messages, 1u);
}

} // namespace
