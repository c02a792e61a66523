/*
 * Checks that a team owner can read a member's meeting but not change it. The suite setup builds
 * one server with an owner, a member and the member's meeting, and the tests share them through
 * static fields. Each refused write is wrapped in two snapshots from memberView, which must be
 * equal, so a write that answers 403 but still takes effect is caught too. OwnerWriteTest runs
 * this over a table of routes; uploads, reads and the member's own rights have a separate test.
 */
#include "browser_forms.h"
#include "dev_server.h"
#include "upload_helper.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using nlohmann::json;
using vorlen::test::DevServer;

namespace {

struct Write
{
    // Used as the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* method;
    const char* path; // "{m}" is the member's meeting, "{c}" its cue
    const char* body; // "{m}" as in the path
};

std::ostream& operator<<(std::ostream& out, const Write& w)
{
    return out << w.name;
}

// An owner and a member with a processed meeting that has a recording and a cue; the owner has
// Google connected, so that only the meeting's ownership stands in the way of each write.
class TeamWriteTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once for TeamWriteTest and once more for the OwnerWriteTest suite that
    // inherits it, so each suite gets its own server and every static field is set anew.
    static void SetUpTestSuite()
    {
        server = new DevServer();
        owner = server->signUp("team-owner@example.test");
        ASSERT_EQ(
            server
                ->call(
                    "POST", "/v1/team/members", owner,
                    json{{"email", "team-member@example.test"}, {"password", "member-pass"}, {"name", "Mo"}})
                .status,
            201);
        // The owner created this account, so the member has to log in with the password given
        // there to get a token of their own.
        member = server
                     ->call("POST", "/v1/auth/login", "",
                            json{{"email", "team-member@example.test"}, {"password", "member-pass"}})
                     .body["token"];
        meeting = server
                      ->call("POST", "/v1/meetings", member,
                             json{{"displayName", "Member's call"},
                                  {"folderId", nullptr},
                                  {"includeCamera", false},
                                  {"includeSystemAudio", false}})
                      .body["id"];
        dir = vorlen::test::makeTempDir("vorlen-team-");
        // Bytes of no declared type: the server stores them as they are without reading them.
        std::ofstream(dir + "/mic.wav", std::ios::binary) << "member's recording";
        ASSERT_EQ(vorlen::test::uploadFile(*server, member, meeting, "microphone", dir + "/mic.wav",
                                           "mic.wav", "application/octet-stream")
                      .status,
                  200);
        // The recording is plain text and not audio, so a test route completes the processing in
        // place of a real job.
        server->call("POST", "/__test/process/" + meeting + "/complete");
        cue = server
                  ->call("POST", "/v1/meetings/" + meeting + "/cues", member,
                         json{{"positionMs", 5}, {"kind", "note"}, {"text", "kept"}})
                  .body["id"];
        ASSERT_TRUE(vorlen::test::connectGoogle(*server, owner, "owner@gmail.test"));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        std::filesystem::remove_all(dir);
    }
    // Puts the real ids into a path or body: "/v1/meetings/{m}/cues/{c}" with ids a1 and b2
    // becomes "/v1/meetings/a1/cues/b2". Each search starts again from the front, so an id must
    // never contain its own placeholder or the loop would not end. The braces of the JSON bodies
    // are left alone, as only the exact three characters match.
    static std::string filled(std::string text)
    {
        for (auto [key, value] : {std::pair<std::string, std::string>{"{m}", meeting}, {"{c}", cue}})
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), value);
        return text;
    }
    // Everything the member sees of the meeting, and their usage.
    static std::string memberView()
    {
        // The raw answers are joined in a fixed order and compared as text, so they must be
        // repeatable: a field that changed with every read would fail the tests without any write.
        // The list with trashed=true shows a meeting that was moved to the trash.
        return server->call("GET", "/v1/meetings/" + meeting, member).raw +
               server->call("GET", "/v1/meetings/" + meeting + "/cues", member).raw +
               server->call("GET", "/v1/meetings/" + meeting + "/media/microphone", member).raw +
               server->call("GET", "/v1/meetings?sort=date&trashed=true", member).raw +
               server->call("GET", "/v1/account/usage", member).raw;
    }

    // Static because GoogleTest creates a new fixture object for each test, while the setup is
    // done once and its results must last for the whole suite.
    static DevServer* server;
    static std::string owner, member, meeting, cue, dir;
};

DevServer* TeamWriteTest::server = nullptr;
std::string TeamWriteTest::owner, TeamWriteTest::member, TeamWriteTest::meeting, TeamWriteTest::cue,
    TeamWriteTest::dir;

// Adds the parameter to the shared fixture. WithParamInterface is used because TeamWriteTest
// already derives from ::testing::Test, and TestWithParam would bring in that base a second time.
class OwnerWriteTest : public TeamWriteTest, public ::testing::WithParamInterface<Write>
{};

TEST_P(OwnerWriteTest, IsRefusedOnAMembersMeetingAndChangesNothing)
{
    const Write& w = GetParam();
    // Must be taken before the request, as it is the only record of the state that the write could
    // have changed.
    const std::string before = memberView();
    const auto reply = server->call(w.method, filled(w.path), owner, filled(w.body));
    EXPECT_EQ(reply.status, 403) << reply.raw;
    // The status alone is not enough, since a plan limit is also answered with 403; the code shows
    // that ownership was the reason.
    EXPECT_EQ(reply.body["code"], "NOT_MEETING_OWNER");
    EXPECT_EQ(memberView(), before);
}

// The meeting is not in the trash when Restore is sent, so the ownership refusal has to come
// before any complaint about its state. All rows use the same meeting, so a write that got
// through, such as DeleteForGood, would upset the rows after it as well.
INSTANTIATE_TEST_SUITE_P(
    Routes, OwnerWriteTest,
    ::testing::Values(
        Write{"Rename", "PATCH", "/v1/meetings/{m}", R"({"displayName": "Owner's now"})"},
        Write{"MoveToNoFolder", "PATCH", "/v1/meetings/{m}", R"({"folderId": null})"},
        Write{"Trash", "DELETE", "/v1/meetings/{m}", ""},
        Write{"DeleteForGood", "DELETE", "/v1/meetings/{m}?permanent=true", ""},
        Write{"Restore", "POST", "/v1/meetings/{m}/restore", ""},
        Write{"Process", "POST", "/v1/meetings/{m}/process", ""},
        Write{"RenameSpeaker", "PATCH", "/v1/meetings/{m}/speakers",
              R"({"speakerId": "speaker_1", "displayName": "Owner"})"},
        Write{"AddCue", "POST", "/v1/meetings/{m}/cues", R"({"positionMs": 1, "kind": "mark"})"},
        Write{"DeleteCue", "DELETE", "/v1/meetings/{m}/cues/{c}", ""},
        Write{"Translate", "POST", "/v1/meetings/{m}/translate", R"({"locale": "es"})"},
        Write{"TranslateSegment", "POST", "/v1/meetings/{m}/translate/segment",
              R"({"segmentId": "seg_1", "locale": "es"})"},
        Write{"Ask", "POST", "/v1/meetings/{m}/ask", R"({"question": "What was decided?"})"},
        Write{
            "CalendarEvents", "POST", "/v1/google/calendar",
            R"({"meetingId": "{m}", "events": [{"title": "T", "start": "2030-01-01", "end": "2030-01-02"}]})"},
        Write{
            "CalendarAction", "POST", "/v1/google/calendar/action",
            R"({"meetingId": "{m}", "actionIndex": 0, "title": "T", "start": "2030-01-01", "end": "2030-01-02",
                  "allDay": true, "attendees": []})"},
        Write{"SheetsActions", "POST", "/v1/google/sheets/actions", R"({"meetingId": "{m}"})"},
        Write{"DriveSync", "POST", "/v1/google/drive/sync", R"({"meetingId": "{m}"})"}),
    [](const ::testing::TestParamInfo<Write>& info) { return std::string(info.param.name); });

TEST_F(TeamWriteTest, UploadsAreRefusedAndReadsStillWork)
{
    const std::string before = memberView();
    std::ofstream(dir + "/owner.wav", std::ios::binary) << "owner's take";
    const auto upload = vorlen::test::uploadFile(*server, owner, meeting, "microphone", dir + "/owner.wav",
                                                 "o.wav", "audio/wav");
    EXPECT_EQ(upload.status, 403) << upload.body;
    EXPECT_EQ(memberView(), before);

    const auto bundle = server->call("GET", "/v1/meetings/" + meeting, owner);
    ASSERT_EQ(bundle.status, 200);
    // "Mo" is the name the owner gave the member's account in the setup, so the bundle names the
    // member and not the reader.
    EXPECT_EQ(bundle.body["meeting"]["ownerName"], "Mo");
    EXPECT_EQ(server->call("GET", "/v1/meetings/" + meeting + "/cues", owner).body.size(), 1u);
    EXPECT_EQ(server->call("GET", "/v1/meetings/" + meeting + "/media/microphone", owner).raw,
              "member's recording");
    // The owner has created no meeting, so the one entry is the member's.
    EXPECT_EQ(server->call("GET", "/v1/meetings?sort=date", owner).body.size(), 1u);
    // Mailing the notes to oneself reads the meeting and changes nothing.
    EXPECT_EQ(server->call("POST", "/v1/meetings/" + meeting + "/email", owner).status, 200);
    EXPECT_EQ(memberView(), before);
    // The member still changes their own meeting.
    EXPECT_EQ(server->call("PATCH", "/v1/meetings/" + meeting, member, json{{"displayName", "Mine"}}).status,
              200);
    // Puts the old name back, so that the shared meeting is left as the setup made it for any test
    // that runs later.
    server->call("PATCH", "/v1/meetings/" + meeting, member, json{{"displayName", "Member's call"}});
}

} // namespace
