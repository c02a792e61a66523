/*
 * Sends a table of faulty requests to one running server and checks that each gets the expected
 * status and a JSON error, and that the account's data reads the same before and after. The suite
 * setup creates the server, an account, a meeting and a folder once, and all rows share them, so a
 * row that changed something could upset later ones. A separate test starts its own server and
 * calls account routes without a token.
 */
#include "dev_server.h"

#include <gtest/gtest.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

struct BadRequest
{
    // Becomes the last part of the test's name, so it must be unique and hold just letters, digits
    // or underscores.
    const char* name;
    // Must be a method that DevServer::call knows; with another one nothing is sent and the status
    // stays 0.
    const char* method;
    const char* path; // "{m}" is the meeting id, "{f}" the folder id
    // Ignored for GET, which DevServer::call sends without a body.
    const char* body; // sent as is
    int status;
};

// Lets GoogleTest print a failing row by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BadRequest& r)
{
    return out << r.name;
}

// One server and account for the whole table; every case must leave the state unchanged.
class BadInputTest : public ::testing::TestWithParam<BadRequest>
{
protected:
    // Runs once before the first row. The meeting gets no recording and no transcript, which the
    // rows expecting 409 for those depend on, and the address is used again by
    // TeamMemberTakenEmail. The default test hooks must stay on, since signUp reads the outbox and
    // the last row posts a fault.
    static void SetUpTestSuite()
    {
        server = new DevServer();
        token = server->signUp("bad@example.test");
        meeting = server
                      ->call("POST", "/v1/meetings", token,
                             json{{"displayName", "Keep"},
                                  {"folderId", nullptr},
                                  {"includeCamera", false},
                                  {"includeSystemAudio", false}})
                      .body["id"];
        folder = server->call("POST", "/v1/folders", token, json{{"name", "Folder"}, {"parentId", nullptr}})
                     .body["id"];
    }
    static void TearDownTestSuite()
    {
        // Deleting the server also ends its process and removes its temporary directory.
        delete server;
        server = nullptr;
    }
    static std::string snapshot()
    {
        // Joins raw answers, so a change in order or in any field shows up too. The trashed list
        // is included to notice a meeting that was moved there. State that none of these five
        // answers carries is not compared.
        return server->call("GET", "/v1/meetings?sort=date", token).raw +
               server->call("GET", "/v1/folders", token).raw +
               server->call("GET", "/v1/meetings/" + meeting, token).raw +
               server->call("GET", "/v1/auth/me", token).raw +
               server->call("GET", "/v1/meetings?sort=date&trashed=true", token).raw;
    }

    // GoogleTest makes a new fixture object for each row, so what the rows share has to be static.
    static DevServer* server;
    static std::string token, meeting, folder;
};

DevServer* BadInputTest::server = nullptr;
std::string BadInputTest::token, BadInputTest::meeting, BadInputTest::folder;

TEST_P(BadInputTest, AnswersWithAnErrorTextAndChangesNothing)
{
    const BadRequest& r = GetParam();
    std::string path = r.path;
    // Fills in the ids that exist only once the server runs: "/v1/folders/{f}" becomes the path of
    // the created folder. The inner loop ends because an id never contains its own placeholder.
    // The body is left alone, so GoogleNotConnected sends "{m}" literally.
    for (auto [key, value] : {std::pair<std::string, std::string>{"{m}", meeting}, {"{f}", folder}})
        for (auto at = path.find(key); at != std::string::npos; at = path.find(key))
            path.replace(at, key.size(), value);
    const std::string before = snapshot();
    // The explicit std::string picks the overload that sends bytes unchanged, which malformed JSON
    // needs; a bare const char* would fit the json overload equally well and not compile.
    const auto reply = server->call(r.method, path, token, std::string(r.body));
    EXPECT_EQ(reply.status, r.status) << reply.raw;
    // An answer that is not JSON parses to a discarded value, and indexing that by key would
    // throw, so the test stops here and shows the raw text.
    ASSERT_TRUE(reply.body.is_object()) << reply.raw;
    EXPECT_TRUE(reply.body["error"].is_string() && !reply.body["error"].get<std::string>().empty());
    EXPECT_TRUE(reply.body["code"].is_string());
    EXPECT_EQ(snapshot(), before);
}

// Rows with a wrong type, a blank name or a bad parameter expect 400, and unknown ids or routes
// 404. A valid request that the current state rules out, such as processing without a recording or
// a taken address, expects 409. A new row must be one the server refuses, or the snapshots differ.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTest,
    ::testing::Values(
        BadRequest{"MalformedJson", "POST", "/v1/meetings", "{\"displayName\": ", 400},
        BadRequest{"ArrayInsteadOfObject", "POST", "/v1/folders", "[1, 2]", 400},
        BadRequest{"EmptyBody", "PATCH", "/v1/auth/me", "", 400},
        BadRequest{"NameWrongType", "PATCH", "/v1/auth/me", "{\"name\": 42}", 400},
        BadRequest{"BlankName", "PATCH", "/v1/auth/me", "{\"name\": \"   \"}", 400},
        BadRequest{"DisplayNameWrongType", "PATCH", "/v1/meetings/{m}", "{\"displayName\": true}", 400},
        BadRequest{"FolderIdWrongType", "PATCH", "/v1/meetings/{m}",
                   "{\"displayName\": \"x\", \"folderId\": 7}", 400},
        BadRequest{"UnknownFolderForMeeting", "PATCH", "/v1/meetings/{m}", "{\"folderId\": \"nope\"}", 404},
        BadRequest{"CameraFlagWrongType", "POST", "/v1/meetings",
                   "{\"displayName\": \"x\", \"folderId\": null, \"includeCamera\": \"yes\"}", 400},
        BadRequest{"MissingDisplayName", "POST", "/v1/meetings", "{\"folderId\": null}", 400},
        BadRequest{"UnknownMeeting", "GET", "/v1/meetings/00000000-0000-4000-8000-000000000000", "", 404},
        BadRequest{"UnknownMeetingRestore", "POST", "/v1/meetings/nope/restore", "", 404},
        BadRequest{"BadPermanentFlag", "DELETE", "/v1/meetings/{m}?permanent=maybe", "", 400},
        BadRequest{"ProcessWithoutRecording", "POST", "/v1/meetings/{m}/process", "", 409},
        BadRequest{"CuePositionFraction", "POST", "/v1/meetings/{m}/cues",
                   "{\"positionMs\": 1.5, \"kind\": \"mark\"}", 400},
        BadRequest{"CuePositionNegative", "POST", "/v1/meetings/{m}/cues",
                   "{\"positionMs\": -1, \"kind\": \"mark\"}", 400},
        BadRequest{"CueUnknownKind", "POST", "/v1/meetings/{m}/cues",
                   "{\"positionMs\": 1, \"kind\": \"star\"}", 400},
        BadRequest{"UnknownCue", "DELETE", "/v1/meetings/{m}/cues/nope", "", 404},
        BadRequest{"FolderNameMissing", "POST", "/v1/folders", "{\"parentId\": null}", 400},
        BadRequest{"FolderParentWrongType", "POST", "/v1/folders", "{\"name\": \"x\", \"parentId\": []}",
                   400},
        BadRequest{"FolderRenameBlank", "PATCH", "/v1/folders/{f}", "{\"name\": \"\"}", 400},
        BadRequest{"UnknownFolderDelete", "DELETE", "/v1/folders/nope", "", 404},
        BadRequest{"SpeakerWithoutTranscript", "PATCH", "/v1/meetings/{m}/speakers",
                   "{\"speakerId\": \"speaker_1\", \"displayName\": \"Ann\"}", 409},
        BadRequest{"AskWithoutTranscript", "POST", "/v1/meetings/{m}/ask", "{\"question\": \"why?\"}", 409},
        BadRequest{"TranslateBadLocale", "POST", "/v1/meetings/{m}/translate", "{\"locale\": \"../../etc\"}",
                   400},
        BadRequest{"UnknownMediaKind", "GET", "/v1/meetings/{m}/media/screen", "", 400},
        BadRequest{"MissingMedia", "GET", "/v1/meetings/{m}/media/webcam", "", 404},
        BadRequest{"UploadNotMultipart", "POST", "/v1/meetings/{m}/media", "{\"kind\": \"microphone\"}", 400},
        BadRequest{"GoogleNotConnected", "POST", "/v1/google/drive/sync", "{\"meetingId\": \"{m}\"}", 403},
        BadRequest{"TeamMemberBadEmail", "POST", "/v1/team/members",
                   "{\"email\": \"no-at-sign\", \"password\": \"password123\", \"name\": \"X\"}", 400},
        BadRequest{"TeamMemberTakenEmail", "POST", "/v1/team/members",
                   "{\"email\": \"bad@example.test\", \"password\": \"password123\", \"name\": \"X\"}", 409},
        BadRequest{"BadSort", "GET", "/v1/meetings?sort=random", "", 400},
        BadRequest{"UnknownRoute", "GET", "/v1/nothing-here", "", 404},
        BadRequest{"PollWithoutState", "GET", "/v1/auth/google/poll", "", 400},
        BadRequest{"PollUnknownState", "GET", "/v1/auth/google/poll?state=abc", "", 404},
        BadRequest{"FaultWithBrokenPattern", "POST", "/__test/faults", "{\"path\": \"(\"}", 400}),
    [](const ::testing::TestParamInfo<BadRequest>& info) { return std::string(info.param.name); });

// The empty token makes DevServer::call leave out the Authorization header. "{}" lacks the
// displayName a new meeting needs, so 401 rather than 400 shows that the token is checked before
// the body.
TEST(UnauthenticatedTest, EveryAccountOperationNeedsAToken)
{
    DevServer server;
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"GET", "/v1/auth/me"},
             {"GET", "/v1/meetings?sort=date"},
             {"POST", "/v1/meetings"},
             {"GET", "/v1/folders"},
             {"GET", "/v1/team/members"},
             {"GET", "/v1/account/usage"},
             {"GET", "/v1/google/status"},
             {"POST", "/v1/auth/logout"},
         }) {
        const auto reply = server.call(method, path, "", std::string("{}"));
        EXPECT_EQ(reply.status, 401) << method << " " << path;
        EXPECT_EQ(reply.body["code"], "UNAUTHORIZED") << method << " " << path;
    }
}

} // namespace
