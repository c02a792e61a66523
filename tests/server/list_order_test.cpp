/*
 * Checks that a list has one fixed order even when its rows are equal in what they are sorted by.
 * Rows are created over HTTP and their stored times are then overwritten through test routes, so
 * the clock cannot decide the result. Meetings are expected with the newest first, whereas
 * folders, cues and team members come in the order they were created. The lists are read
 * repeatedly, and in one test again after a restart, because an order that came out right by
 * chance could change between reads.
 */
#include "dev_server.h"

#include <gtest/gtest.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

// Every row below gets this time, so that only the server's tie-breaker decides the order.
constexpr std::int64_t kSameTime = 1'700'000'000'000;

// The table is part of the path: meetings, folders, cues or users. A failed ASSERT leaves only
// this helper, so the calling test continues with the times unchanged.
void setTimes(const DevServer& server, const std::string& table, const std::string& id, const json& times)
{
    const auto reply = server.call("POST", "/__test/" + table + "/" + id + "/times", "", times);
    ASSERT_EQ(reply.status, 200) << reply.raw;
}

// Keeps the list's order. at() is used because the list is const, where operator[] with a missing
// key is undefined, while at() throws.
std::vector<std::string> idsOf(const json& list)
{
    std::vector<std::string> ids;
    for (const auto& item : list)
        ids.push_back(item.at("id"));
    return ids;
}

// Meetings equal in every key of every sort order: the list must still have one order, the
// newest first, and keep it from poll to poll.
class MeetingTieOrderTest : public ::testing::TestWithParam<const char*>
{
protected:
    // Runs once for the whole suite, so all the sort orders share one server and six meetings.
    // That works because the test only reads; one that changed a meeting would affect the others.
    static void SetUpTestSuite()
    {
        server = new DevServer();
        token = server->signUp("ties@example.test");
        for (int i = 0; i < 6; ++i) {
            const auto created = server->call("POST", "/v1/meetings", token,
                                              json{{"displayName", "Weekly sync"},
                                                   {"folderId", nullptr},
                                                   {"includeCamera", false},
                                                   {"includeSystemAudio", false}});
            ASSERT_EQ(created.status, 201) << created.raw;
            meetings.push_back(created.body["id"]);
            // updatedAt is levelled as well as the other two times, because "updated" is among the
            // sort orders tested.
            setTimes(*server, "meetings", meetings.back(),
                     json{{"start", kSameTime}, {"createdAt", kSameTime}, {"updatedAt", kSameTime}});
        }
    }
    // Clears the ids along with the server: they are static, so another set-up would otherwise
    // append to ids from a server that is gone.
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        meetings.clear();
    }

    static DevServer* server;
    static std::string token;
    static std::vector<std::string> meetings;
};

DevServer* MeetingTieOrderTest::server = nullptr;
std::string MeetingTieOrderTest::token;
std::vector<std::string> MeetingTieOrderTest::meetings;

TEST_P(MeetingTieOrderTest, EqualMeetingsComeBackNewestFirstOnEveryPoll)
{
    // The ids were collected in creation order, so reading them backwards gives the newest first.
    const std::vector<std::string> newestFirst(meetings.rbegin(), meetings.rend());
    for (int poll = 0; poll < 3; ++poll) {
        // GetParam() is a C string, so one side must be a std::string for + to join them.
        const auto listed = server->call("GET", std::string("/v1/meetings?sort=") + GetParam(), token);
        ASSERT_EQ(listed.status, 200) << listed.raw;
        EXPECT_EQ(idsOf(listed.body), newestFirst) << "poll " << poll;
    }
}

// The sort key becomes the end of each test's name, so a failure shows which order broke.
// GoogleTest accepts only letters, digits and underscores there, which a new key has to respect.
INSTANTIATE_TEST_SUITE_P(EverySortOrder, MeetingTieOrderTest,
                         ::testing::Values("date", "name", "folder", "duration", "language", "updated",
                                           "topic"),
                         [](const auto& info) { return std::string(info.param); });

// Unlike the suite above, these tests edit rows and restart the server, so each one gets a server
// of its own.
class ListOrderTest : public ::testing::Test
{
protected:
    void SetUp() override { token = server.signUp("order@example.test"); }

    std::string createFolder(const std::string& name, const json& parentId = nullptr)
    {
        const auto reply =
            server.call("POST", "/v1/folders", token, json{{"name", name}, {"parentId", parentId}});
        EXPECT_EQ(reply.status, 201) << reply.raw;
        return reply.body.value("id", "");
    }

    DevServer server;
    std::string token;
};

// The names are in neither alphabetical order nor its reverse, whichever end the list is read
// from, so sorting by name cannot pass for the expected result.
TEST_F(ListOrderTest, EqualDatesKeepTheirOrderAcrossEditsAndARestart)
{
    std::vector<std::string> ids;
    for (const char* name : {"Retro", "Planning", "Standup"}) {
        const auto created = server.call("POST", "/v1/meetings", token,
                                         json{{"displayName", name},
                                              {"folderId", nullptr},
                                              {"includeCamera", false},
                                              {"includeSystemAudio", false}});
        ASSERT_EQ(created.status, 201);
        ids.push_back(created.body["id"]);
        setTimes(server, "meetings", ids.back(), json{{"start", kSameTime}, {"createdAt", kSameTime}});
    }
    const std::vector<std::string> newestFirst = {ids[2], ids[1], ids[0]};
    const auto listDates = [&] { return idsOf(server.call("GET", "/v1/meetings?sort=date", token).body); };
    EXPECT_EQ(listDates(), newestFirst);

    // Edits rewrite rows but not their place among equal dates.
    ASSERT_EQ(server.call("PATCH", "/v1/meetings/" + ids[0], token, json{{"displayName", "Retro 2"}}).status,
              200);
    // Trashing and restoring the middle meeting takes it out of the list and back; it must return
    // between the other two and not at either end.
    ASSERT_EQ(server.call("DELETE", "/v1/meetings/" + ids[1], token).status, 200);
    ASSERT_EQ(server.call("POST", "/v1/meetings/" + ids[1] + "/restore", token).status, 200);
    EXPECT_EQ(listDates(), newestFirst);

    // The order must come from stored data, not from anything held in memory. The same token is
    // used afterwards, so the session has to survive the restart too.
    server.restart();
    EXPECT_EQ(listDates(), newestFirst);
}

// Three keys decide in turn: the sort order within the parent, then the creation time, then the
// order of creation.
TEST_F(ListOrderTest, FoldersWithEqualSortKeysKeepTheirCreationOrder)
{
    // Each parent numbers its children from 0, so sort orders repeat across the tree.
    const std::string a = createFolder("A");
    const std::string b = createFolder("B");
    const std::string a1 = createFolder("A1", a);
    const std::string b1 = createFolder("B1", b);
    const std::string a2 = createFolder("A2", a);
    for (const auto& id : {a, b, a1, a2})
        setTimes(server, "folders", id, json{{"createdAt", kSameTime}});
    setTimes(server, "folders", b1,
             json{{"createdAt", kSameTime - 1}}); // the creation time still comes first

    // Sort order 0 belongs to a, a1 and b1, and b1 leads as it is 1 ms older. Sort order 1 belongs
    // to b and a2, which tie on time and so stay in creation order.
    const std::vector<std::string> expected = {b1, a, a1, b, a2};
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(idsOf(server.call("GET", "/v1/folders", token).body), expected) << "poll " << poll;
}

// Cues can be read from their own route and inside the meeting, and both must agree.
TEST_F(ListOrderTest, CuesAtOnePositionKeepTheirCreationOrderInBothLists)
{
    const std::string meeting = server
                                    .call("POST", "/v1/meetings", token,
                                          json{{"displayName", "Cued"},
                                               {"folderId", nullptr},
                                               {"includeCamera", false},
                                               {"includeSystemAudio", false}})
                                    .body["id"];
    std::vector<std::string> cues;
    // Each element names json explicitly so that the braces form a list of json values the loop
    // can go through.
    for (const auto& cue :
         {json{{"positionMs", 5000}, {"kind", "note"}, {"text", "first"}},
          json{{"positionMs", 5000}, {"kind", "mark"}}, json{{"positionMs", 1000}, {"kind", "mark"}},
          json{{"positionMs", 5000}, {"kind", "note"}, {"text", "third"}}}) {
        const auto created = server.call("POST", "/v1/meetings/" + meeting + "/cues", token, cue);
        ASSERT_EQ(created.status, 201) << created.raw;
        cues.push_back(created.body["id"]);
        setTimes(server, "cues", cues.back(), json{{"createdAt", kSameTime}});
    }
    // The cue at 1000 comes first although it was created third; the three at 5000 follow in the
    // order they were posted, whatever their kind.
    const std::vector<std::string> expected = {cues[2], cues[0], cues[1], cues[3]};
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_EQ(idsOf(server.call("GET", "/v1/meetings/" + meeting + "/cues", token).body), expected);
        EXPECT_EQ(idsOf(server.call("GET", "/v1/meetings/" + meeting, token).body["cues"]), expected);
    }
}

// All members have the same name and creation time, and the emails are added in neither
// alphabetical order nor its reverse, so only the order of adding can explain the result.
TEST_F(ListOrderTest, TeamMembersAddedAtOnceKeepTheOrderTheyWereAdded)
{
    std::vector<std::string> members;
    for (const char* email : {"zoe@example.test", "adam@example.test", "mia@example.test"}) {
        const auto added = server.call("POST", "/v1/team/members", token,
                                       json{{"email", email}, {"password", "member-pass"}, {"name", "M"}});
        ASSERT_EQ(added.status, 201) << added.raw;
        members.push_back(added.body["id"]);
        // Members are rows of the users table, hence that name in the path.
        setTimes(server, "users", members.back(), json{{"createdAt", kSameTime}});
    }
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(idsOf(server.call("GET", "/v1/team/members", token).body), members) << "poll " << poll;
}

} // namespace
