/*
 * Exercises one account's meetings, folders and cues through the HTTP API, from creation through
 * moving, sorting and trashing to permanent deletion. The fixture signs up an account on a fresh
 * server, its helpers create rows and return their ids, and the tests compare those ids with what
 * the lists give back. Most checks are made on a later read instead of on the reply to the change,
 * so they cover what was stored. The last test runs several clients at once against the same
 * server.
 */
#include "dev_server.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

// GoogleTest constructs a new fixture object for each test, so server and token are never shared
// and every test begins with an empty library.
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { token = server.signUp("lib@example.test"); }

    // Reports a failure with EXPECT because ASSERT needs a function that returns void. If the
    // reply has no id the result is an empty string, and the test goes on with that.
    std::string createMeeting(const std::string& name, const json& folderId = nullptr)
    {
        const auto reply = server.call("POST", "/v1/meetings", token,
                                       json{{"displayName", name},
                                            {"folderId", folderId},
                                            {"includeCamera", false},
                                            {"includeSystemAudio", false}});
        EXPECT_EQ(reply.status, 201) << reply.raw;
        return reply.body.value("id", "");
    }
    // Leaving out parentId sends null, which makes a top-level folder. Failures are handled as in
    // createMeeting.
    std::string createFolder(const std::string& name, const json& parentId = nullptr)
    {
        const auto reply =
            server.call("POST", "/v1/folders", token, json{{"name", name}, {"parentId", parentId}});
        EXPECT_EQ(reply.status, 201) << reply.raw;
        return reply.body.value("id", "");
    }
    // Takes the query without its question mark and keeps the server's order, so comparing the
    // result checks the sorting as well as the contents.
    std::vector<std::string> listIds(const std::string& query)
    {
        std::vector<std::string> ids;
        for (const auto& m : server.call("GET", "/v1/meetings?" + query, token).body)
            ids.push_back(m["id"]);
        return ids;
    }

    DevServer server;
    std::string token;
};

// Compares the full key list, so a key that is added, missing or moved fails the test.
TEST_F(LibraryTest, MeetingRecordCarriesTheDocumentedKeysInOrder)
{
    const auto created = server.call("POST", "/v1/meetings", token,
                                     json{{"displayName", "Weekly"},
                                          {"folderId", nullptr},
                                          {"includeCamera", true},
                                          {"includeSystemAudio", true}});
    ASSERT_EQ(created.status, 201);
    // Parsed again from the raw text because plain json sorts its keys by name and would lose the
    // order the server sent.
    const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(created.raw);
    std::vector<std::string> keys;
    for (const auto& [key, value] : ordered.items())
        keys.push_back(key);
    const std::vector<std::string> expected = {"id",       "displayName",    "folderId",         "title",
                                               "start",    "durationMs",     "detectedLanguage", "language",
                                               "status",   "categoryTopics", "calendarEventIds", "createdAt",
                                               "updatedAt"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(ordered["status"], "recording");
    EXPECT_EQ(ordered["id"].get<std::string>().size(), 36u); // the client names local files after it

    const auto bundle = server.call("GET", "/v1/meetings/" + ordered["id"].get<std::string>(), token);
    ASSERT_EQ(bundle.status, 200);
    EXPECT_EQ(bundle.body["meeting"]["id"], ordered["id"]);
    // A meeting that has only just been created has no transcript key at all, whereas its cues are
    // present as an empty array.
    EXPECT_FALSE(bundle.body.contains("transcript"));
    EXPECT_EQ(bundle.body["hasMicrophone"], false);
    EXPECT_EQ(bundle.body["cues"], json::array());
}

// Trashing hides a meeting from the normal list but keeps it readable by id; only the permanent
// delete makes the id unknown.
TEST_F(LibraryTest, TrashRestoreAndPermanentDelete)
{
    const std::string id = createMeeting("Standup");
    const std::string other = createMeeting("Retro");
    ASSERT_EQ(server.call("DELETE", "/v1/meetings/" + id, token).status, 200);
    EXPECT_EQ(listIds("sort=date"), std::vector<std::string>{other});
    EXPECT_EQ(listIds("sort=date&trashed=true"), std::vector<std::string>{id});
    const auto trashed = server.call("GET", "/v1/meetings/" + id, token);
    EXPECT_TRUE(trashed.body["meeting"].contains("deletedAt"));

    const auto restored = server.call("POST", "/v1/meetings/" + id + "/restore", token);
    ASSERT_EQ(restored.status, 200);
    EXPECT_FALSE(restored.body.contains("deletedAt"));
    // Sorted by name, Retro comes before Standup, so the restored meeting is expected second.
    EXPECT_EQ(listIds("sort=name"), (std::vector<std::string>{other, id}));

    // Trashed a second time first, so the permanent delete is tried on a meeting that is already
    // in the trash.
    ASSERT_EQ(server.call("DELETE", "/v1/meetings/" + id, token).status, 200);
    ASSERT_EQ(server.call("DELETE", "/v1/meetings/" + id + "?permanent=true", token).status, 200);
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + id, token).status, 404);
    EXPECT_TRUE(listIds("sort=date&trashed=true").empty());
}

// The names and dates are picked so that each sort gives a different result, and two of the three
// meetings share a folder for the filter.
TEST_F(LibraryTest, ListFiltersByFolderAndSearchAndSorts)
{
    const std::string folder = createFolder("Clients");
    const std::string a = createMeeting("Alpha kickoff", folder);
    const std::string b = createMeeting("beta review");
    const std::string c = createMeeting("Gamma planning", folder);
    // Dates of our choosing, in neither the creation order nor its reverse.
    const std::vector<std::pair<std::string, std::int64_t>> starts = {
        {a, 1'700'000'002'000}, {b, 1'700'000'003'000}, {c, 1'700'000'001'000}};
    for (const auto& [id, start] : starts)
        ASSERT_EQ(server.call("POST", "/__test/meetings/" + id + "/times", "", json{{"start", start}}).status,
                  200);
    // Letter case must not count: in plain byte order the lower-case "beta" would come after
    // "Gamma".
    EXPECT_EQ(listIds("sort=name"), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(listIds("sort=date"), (std::vector<std::string>{b, a, c}));
    EXPECT_EQ(listIds("sort=name&folderId=" + folder), (std::vector<std::string>{a, c}));
    // The upper-case query finds "beta review", so searching ignores case too.
    EXPECT_EQ(listIds("sort=date&query=REVIEW"), std::vector<std::string>{b});
    // An unknown sort key is an error and does not fall back to a default order.
    EXPECT_EQ(server.call("GET", "/v1/meetings?sort=colour", token).status, 400);

    // An explicit null moves the meeting out of its folder, while keys left out of a PATCH keep
    // their values: the name survives this move, and the folder stays null through the rename that
    // follows.
    const auto moved = server.call("PATCH", "/v1/meetings/" + a, token, json{{"folderId", nullptr}});
    ASSERT_EQ(moved.status, 200);
    EXPECT_TRUE(moved.body["folderId"].is_null());
    EXPECT_EQ(moved.body["displayName"], "Alpha kickoff");
    const auto renamed = server.call("PATCH", "/v1/meetings/" + a, token, json{{"displayName", "Alpha"}});
    EXPECT_EQ(renamed.body["displayName"], "Alpha");
    EXPECT_TRUE(renamed.body["folderId"].is_null());
}

// Builds the deepest chain allowed and then tries the ways of breaking the tree: one level too
// many, a cycle, a folder as its own parent, and a parent that does not exist.
TEST_F(LibraryTest, FoldersNestTwentyLevelsWithoutCycles)
{
    std::vector<std::string> chain = {createFolder("Level 1")};
    // Each folder goes under the one before it, so chain[i] is level i + 1 and the loop ends with
    // 20 folders.
    for (int level = 2; level <= 20; ++level)
        chain.push_back(createFolder("Level " + std::to_string(level), chain.back()));
    const auto tooDeep =
        server.call("POST", "/v1/folders", token, json{{"name", "Level 21"}, {"parentId", chain.back()}});
    EXPECT_EQ(tooDeep.status, 400);
    EXPECT_EQ(tooDeep.body["code"], "FOLDER_DEPTH_LIMIT");

    // chain[3] is level 4 and lies below chain[0], so this move would close a loop.
    const auto cycle = server.call("PATCH", "/v1/folders/" + chain[0], token, json{{"parentId", chain[3]}});
    EXPECT_EQ(cycle.status, 400);
    const auto self = server.call("PATCH", "/v1/folders/" + chain[0], token, json{{"parentId", chain[0]}});
    EXPECT_EQ(self.status, 400);
    const auto unknownParent =
        server.call("POST", "/v1/folders", token, json{{"name", "Orphan"}, {"parentId", "no-such-folder"}});
    EXPECT_EQ(unknownParent.status, 404);
    // Still 20, so neither refused creation left a folder behind.
    EXPECT_EQ(server.call("GET", "/v1/folders", token).body.size(), 20u);
}

// The meeting sits in the child, not in the folder being deleted, so this covers the whole
// subtree: both folders go, and the meeting stays with its folderId reset to null.
TEST_F(LibraryTest, DeletingAFolderKeepsItsMeetings)
{
    const std::string parent = createFolder("Parent");
    const std::string child = createFolder("Child", parent);
    const std::string meeting = createMeeting("Inside", child);
    const auto renamed = server.call("PATCH", "/v1/folders/" + child, token, json{{"name", "Renamed"}});
    EXPECT_EQ(renamed.body["name"], "Renamed");
    // The rename did not mention parentId, so the folder must keep its place.
    EXPECT_EQ(renamed.body["parentId"], parent);

    ASSERT_EQ(server.call("DELETE", "/v1/folders/" + parent, token).status, 200);
    EXPECT_TRUE(server.call("GET", "/v1/folders", token).body.empty());
    const auto bundle = server.call("GET", "/v1/meetings/" + meeting, token);
    ASSERT_EQ(bundle.status, 200);
    EXPECT_TRUE(bundle.body["meeting"]["folderId"].is_null());
}

// The later position is posted first. A list in creation order would therefore start with 9000 and
// fail.
TEST_F(LibraryTest, CuesAreKeptInPositionOrder)
{
    const std::string id = createMeeting("Cued");
    const auto note = server.call("POST", "/v1/meetings/" + id + "/cues", token,
                                  json{{"positionMs", 9000}, {"kind", "note"}, {"text", "Budget"}});
    ASSERT_EQ(note.status, 201);
    EXPECT_EQ(note.body["text"], "Budget");
    const auto mark = server.call("POST", "/v1/meetings/" + id + "/cues", token,
                                  json{{"positionMs", 1500}, {"kind", "mark"}});
    ASSERT_EQ(mark.status, 201);
    // A cue posted without text has no text key in the reply, not an empty one.
    EXPECT_FALSE(mark.body.contains("text"));
    const auto list = server.call("GET", "/v1/meetings/" + id + "/cues", token).body;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["positionMs"], 1500);
    EXPECT_EQ(list[1]["kind"], "note");

    EXPECT_EQ(
        server.call("DELETE", "/v1/meetings/" + id + "/cues/" + mark.body["id"].get<std::string>(), token)
            .status,
        200);
    // Deleting the same cue again finds nothing, so the second call is a 404 and not another
    // success.
    EXPECT_EQ(
        server.call("DELETE", "/v1/meetings/" + id + "/cues/" + mark.body["id"].get<std::string>(), token)
            .status,
        404);
    EXPECT_EQ(server.call("GET", "/v1/meetings/" + id, token).body["cues"].size(), 1u);
}

// Six threads share two accounts and mix writes with reads. The totals at the end show that no
// meeting was lost, doubled or filed under the wrong account.
TEST_F(LibraryTest, ParallelClientsAreServedConsistently)
{
    const std::string second = server.signUp("lib2@example.test");
    std::vector<std::thread> clients;
    // Atomic because all the threads increment it; it is checked once they have finished.
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // references stay valid because the threads are joined before the test ends.
        clients.emplace_back([&, t] {
            const std::string& who = t % 2 == 0 ? token : second;
            for (int i = 0; i < 15; ++i) {
                const auto created = server.call("POST", "/v1/meetings", who,
                                                 json{{"displayName", "Parallel " + std::to_string(t)},
                                                      {"folderId", nullptr},
                                                      {"includeCamera", false},
                                                      {"includeSystemAudio", false}});
                const auto listed = server.call("GET", "/v1/meetings?sort=updated", who);
                if (created.status != 201 || listed.status != 200)
                    ++failures;
            }
        });
    }
    // Joining must come before the checks, and destroying a thread that is still joinable would
    // terminate the program.
    for (auto& c : clients)
        c.join();
    EXPECT_EQ(failures, 0);
    // Even values of t use the first account and odd ones the second, so each gets 3 threads * 15
    // meetings = 45.
    EXPECT_EQ(server.call("GET", "/v1/meetings?sort=date", token).body.size(), 45u);
    EXPECT_EQ(server.call("GET", "/v1/meetings?sort=date", second).body.size(), 45u);
}

} // namespace
