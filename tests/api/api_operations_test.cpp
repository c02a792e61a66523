// Every operation's method, path, query and body (with key order) as they reach a real peer.

#include "api_test_fixture.h"
#include "run_task.h"
#include "vorlen_api_client/calendar_events_result.h"
#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_models/account_usage.h"
#include "vorlen_models/auth_session.h"
#include "vorlen_models/chat_message.h"
#include "vorlen_models/downloaded_media.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/google_browser_login_poll.h"
#include "vorlen_models/google_browser_login_start.h"
#include "vorlen_models/google_status.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/meeting_cue.h"
#include "vorlen_models/meeting_cue_kind.h"
#include "vorlen_models/processing_start_result.h"
#include "vorlen_models/segment_translation.h"
#include "vorlen_models/sort_mode.h"
#include "vorlen_models/team_member.h"
#include "vorlen_models/user.h"

#include <QCoroTask>
#include <functional>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using Call = std::function<QCoro::Task<void>(VorlenApiClient&)>;

// Adapts any operation to a task without a value, so that one table holds them all.
template <typename Operation> Call call(Operation operation)
{
    // The operation's result is awaited and dropped, while a failure still leaves the task as an
    // exception. The returned lambda is itself a coroutine and reads operation from its closure
    // while it runs, so the Call must outlive the task. Keeping it in the test parameter gives it
    // that lifetime.
    return [operation](VorlenApiClient& client) -> QCoro::Task<void> { co_await operation(client); };
}

// One row of the table: a call to make, the request it must produce and the answer the peer gives
// back. Fields are filled by position, so a new field belongs after the existing ones or each row
// must change.
struct OperationCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits and underscores.
    std::string name;
    Call invoke;
    std::string method;
    // The path as sent, still percent-encoded. It also serves as the route under which the answer
    // is registered with the peer.
    std::string path;
    // Written without the leading question mark and compared as one string, so the order of
    // parameters counts.
    std::string query;
    std::string body; // exact bytes; empty for no body
    // An empty object suits operations that return no record but still insist on a JSON object.
    // Operations that read a record or a list need an answer of their own.
    std::string answer = "{}";
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// failures instead of a dump of the struct's bytes.
void PrintTo(const OperationCase& c, std::ostream* os)
{
    *os << c.name;
}

// Has static storage, so the captureless lambdas in the table can use it directly.
const QString kId = QStringLiteral("m1");

// An operation takes several rows where its arguments change the shape of the request. Lambdas
// here return the client's task unawaited; call() does the awaiting, so building the table sends
// nothing.
std::vector<OperationCase> operationCases()
{
    using C = VorlenApiClient&;
    // Absent and null differ in the bodies below. updateMeeting leaves out folderId for a missing
    // folder, but its last flag sends "folderId":null and wins over a folder id passed with it.
    // createMeeting and createFolder send null for a missing folder or parent. In listMeetings a
    // false trashed flag, a missing folder and an empty query add no parameter, which leaves just
    // the sort.
    return {
        // Account and sign-in
        {"login", call([](C c) { return c.login("ada@example.test", "pw"); }), "POST", "/v1/auth/login", "",
         R"({"email":"ada@example.test","password":"pw"})", samples::session},
        {"register", call([](C c) { return c.registerAccount("ada@example.test", "Ada", "pw"); }), "POST",
         "/v1/auth/register", "", R"({"email":"ada@example.test","password":"pw","name":"Ada"})",
         R"({"ok":true})"},
        {"verifyEmail", call([](C c) { return c.verifyEmail("123456", "ada@example.test"); }), "POST",
         "/v1/auth/verify", "", R"({"email":"ada@example.test","code":"123456"})", samples::session},
        {"resendVerification", call([](C c) { return c.resendVerification("ada@example.test"); }), "POST",
         "/v1/auth/resend-verification", "", R"({"email":"ada@example.test"})"},
        {"me", call([](C c) { return c.me(); }), "GET", "/v1/auth/me", "", "", samples::user},
        {"updateProfile", call([](C c) { return c.updateProfile("Ada L"); }), "PATCH", "/v1/auth/me", "",
         R"({"name":"Ada L"})", samples::user},
        {"logout", call([](C c) { return c.logout(); }), "POST", "/v1/auth/logout", "", "", ""},
        {"startGoogleBrowserLogin", call([](C c) { return c.startGoogleBrowserLogin(); }), "GET",
         "/v1/auth/google/browser", "", "", R"({"url":"http://x/","state":"s1"})"},
        {"pollGoogleBrowserLogin", call([](C c) { return c.pollGoogleBrowserLogin("s 1+2"); }), "GET",
         "/v1/auth/google/poll", "state=s%201%2B2", "", R"({"ready":false})"},
        // Google connection and sync
        {"googleStatus", call([](C c) { return c.googleStatus(); }), "GET", "/v1/google/status", "", "",
         R"({"connected":true,"email":"ada@gmail.test"})"},
        {"disconnectGoogle", call([](C c) { return c.disconnectGoogle(); }), "POST", "/v1/google/disconnect",
         "", ""},
        {"createCalendarEvents", call([](C c) {
             // ordered_json keeps keys in the order they were parsed, which the byte comparison of
             // the body relies on. Plain nlohmann::json sorts its keys and would send "start"
             // before "title".
             return c.createCalendarEvents(
                 kId, nlohmann::ordered_json::parse(R"([{"title":"T","start":"2025-03-04"}])"));
         }),
         "POST", "/v1/google/calendar", "",
         R"({"meetingId":"m1","events":[{"title":"T","start":"2025-03-04"}]})", R"({"created":[{}]})"},
        {"createActionCalendarEvent", call([](C c) {
             // The event's own keys are laid into the top-level object after meetingId and
             // actionIndex, whereas createCalendarEvents nests its events in an array.
             return c.createActionCalendarEvent(
                 kId, 2,
                 nlohmann::ordered_json::parse(R"({"title":"T","start":"a","end":"b","allDay":false})"));
         }),
         "POST", "/v1/google/calendar/action", "",
         R"({"meetingId":"m1","actionIndex":2,"title":"T","start":"a","end":"b","allDay":false})"},
        {"syncActionItemsToSheet", call([](C c) { return c.syncActionItemsToSheet(kId); }), "POST",
         "/v1/google/sheets/actions", "", R"({"meetingId":"m1"})", R"({"appended":3})"},
        {"syncMeetingToDrive", call([](C c) { return c.syncMeetingToDrive(kId); }), "POST",
         "/v1/google/drive/sync", "", R"({"meetingId":"m1"})", R"({"uploaded":["a","b"]})"},
        // Meetings
        {"listMeetingsDefault", call([](C c) { return c.listMeetings(); }), "GET", "/v1/meetings",
         "sort=date", "", "[]"},
        {"listMeetingsAllArguments", call([](C c) {
             // Parameters go out in a fixed order, folderId, sort, query, trashed, which is not
             // the order of the arguments. In "c++ & co" each plus becomes %2B, each space %20 and
             // the ampersand %26. Unescaped, the ampersand would end the value and a plus could be
             // read as a space.
             return c.listMeetings(true, QStringLiteral("f1"), QStringLiteral("c++ & co"), SortMode::updated);
         }),
         "GET", "/v1/meetings", "folderId=f1&sort=updated&query=c%2B%2B%20%26%20co&trashed=true", "",
         std::string("[") + samples::meeting + "]"},
        {"listMeetingsEmptyQuery",
         call([](C c) { return c.listMeetings(false, std::nullopt, QString(), SortMode::topic); }), "GET",
         "/v1/meetings", "sort=topic", "", "[]"},
        {"createMeeting", call([](C c) { return c.createMeeting("Weekly", std::nullopt, true, false); }),
         "POST", "/v1/meetings", "",
         R"({"displayName":"Weekly","folderId":null,"includeCamera":true,"includeSystemAudio":false})",
         samples::meeting},
        {"createMeetingInFolder",
         call([](C c) { return c.createMeeting("W", QStringLiteral("f1"), false, true); }), "POST",
         "/v1/meetings", "",
         R"({"displayName":"W","folderId":"f1","includeCamera":false,"includeSystemAudio":true})",
         samples::meeting},
        {"getMeeting", call([](C c) { return c.getMeeting(kId); }), "GET", "/v1/meetings/m1", "", "",
         samples::bundle},
        {"getMeetingLocale", call([](C c) { return c.getMeeting(kId, QStringLiteral("sv")); }), "GET",
         "/v1/meetings/m1", "locale=sv", "", samples::bundle},
        {"updateMeetingName", call([](C c) { return c.updateMeeting(kId, QStringLiteral("New")); }), "PATCH",
         "/v1/meetings/m1", "", R"({"displayName":"New"})", samples::meeting},
        {"updateMeetingFolder",
         call([](C c) { return c.updateMeeting(kId, std::nullopt, QStringLiteral("f2")); }), "PATCH",
         "/v1/meetings/m1", "", R"({"folderId":"f2"})", samples::meeting},
        {"updateMeetingClearFolder",
         call([](C c) { return c.updateMeeting(kId, std::nullopt, std::nullopt, true); }), "PATCH",
         "/v1/meetings/m1", "", R"({"folderId":null})", samples::meeting},
        {"updateMeetingNameAndClearFolder",
         call([](C c) { return c.updateMeeting(kId, QStringLiteral("N"), QStringLiteral("ignored"), true); }),
         "PATCH", "/v1/meetings/m1", "", R"({"displayName":"N","folderId":null})", samples::meeting},
        {"trashMeeting", call([](C c) { return c.trashMeeting(kId); }), "DELETE", "/v1/meetings/m1", "", ""},
        {"deleteMeeting", call([](C c) { return c.deleteMeeting(kId); }), "DELETE", "/v1/meetings/m1", "",
         ""},
        {"permanentlyDeleteMeeting", call([](C c) { return c.permanentlyDeleteMeeting(kId); }), "DELETE",
         "/v1/meetings/m1", "permanent=true", ""},
        {"restoreMeeting", call([](C c) { return c.restoreMeeting(kId); }), "POST", "/v1/meetings/m1/restore",
         "", "", samples::meeting},
        {"startProcessing", call([](C c) { return c.startProcessing(kId); }), "POST",
         "/v1/meetings/m1/process", "", "", R"({"meetingId":"m1","jobId":"j1","status":"queued"})"},
        {"renameSpeaker", call([](C c) { return c.renameSpeaker(kId, "Ada", "spk_0"); }), "PATCH",
         "/v1/meetings/m1/speakers", "", R"({"speakerId":"spk_0","displayName":"Ada"})", samples::bundle},
        {"translateMeeting", call([](C c) { return c.translateMeeting(kId, "es"); }), "POST",
         "/v1/meetings/m1/translate", "", R"({"locale":"es"})", samples::bundle},
        {"translateSegment", call([](C c) { return c.translateSegment(kId, "es", "s1"); }), "POST",
         "/v1/meetings/m1/translate/segment", "", R"({"segmentId":"s1","locale":"es"})",
         R"({"segmentId":"s1","locale":"es","text":"hola"})"},
        {"askMeeting", call([](C c) { return c.askMeeting(kId, "Who?"); }), "POST", "/v1/meetings/m1/ask", "",
         R"({"question":"Who?"})", R"({"chat":[{"id":"q","role":"user","content":"Who?","createdAt":1}]})"},
        {"emailMeeting", call([](C c) { return c.emailMeeting(kId); }), "POST", "/v1/meetings/m1/email", "",
         ""},
        // Cues
        {"listMeetingCues", call([](C c) { return c.listMeetingCues(kId); }), "GET", "/v1/meetings/m1/cues",
         "", "", std::string("[") + samples::cue + "]"},
        {"createMeetingCueMark",
         call([](C c) { return c.createMeetingCue(kId, MeetingCueKind::mark, 1500); }), "POST",
         "/v1/meetings/m1/cues", "", R"({"positionMs":1500,"kind":"mark"})", samples::cue},
        {"createMeetingCueNote", call([](C c) {
             // The text key appears because a text is passed; the mark row above passes none and
             // its body ends after kind.
             return c.createMeetingCue(kId, MeetingCueKind::note, 42, QStringLiteral("Budget"));
         }),
         "POST", "/v1/meetings/m1/cues", "", R"({"positionMs":42,"kind":"note","text":"Budget"})",
         samples::cue},
        {"deleteMeetingCue", call([](C c) { return c.deleteMeetingCue(kId, "c1"); }), "DELETE",
         "/v1/meetings/m1/cues/c1", "", ""},
        // Folders
        {"listFolders", call([](C c) { return c.listFolders(); }), "GET", "/v1/folders", "", "",
         std::string("[") + samples::folder + "]"},
        {"createFolderTopLevel", call([](C c) { return c.createFolder("Projects", std::nullopt); }), "POST",
         "/v1/folders", "", R"({"name":"Projects","parentId":null})", samples::folder},
        {"createFolderNested", call([](C c) { return c.createFolder("Q1", QStringLiteral("f1")); }), "POST",
         "/v1/folders", "", R"({"name":"Q1","parentId":"f1"})", samples::folder},
        {"updateFolder", call([](C c) { return c.updateFolder("f1", "Renamed"); }), "PATCH", "/v1/folders/f1",
         "", R"({"name":"Renamed"})", samples::folder},
        {"deleteFolder", call([](C c) { return c.deleteFolder("f1"); }), "DELETE", "/v1/folders/f1", "", ""},
        // Team and plan
        {"listTeamMembers", call([](C c) { return c.listTeamMembers(); }), "GET", "/v1/team/members", "", "",
         std::string("[") + samples::teamMember + "]"},
        {"createTeamMember", call([](C c) { return c.createTeamMember("bo@example.test", "Bo", "pw"); }),
         "POST", "/v1/team/members", "", R"({"email":"bo@example.test","password":"pw","name":"Bo"})",
         samples::teamMember},
        {"getAccountUsage", call([](C c) { return c.getAccountUsage(); }), "GET", "/v1/account/usage", "", "",
         R"({"recordingMinutesUsed":3})"},
        // Ids with delimiters stay inside their own path segment.
        {"idWithDelimiters", call([](C c) { return c.getMeeting(QStringLiteral("a/b?c#d e")); }), "GET",
         "/v1/meetings/a%2Fb%3Fc%23d%20e", "", "", samples::bundle},
        {"cueIdWithDelimiters", call([](C c) { return c.deleteMeetingCue("m/1", "../c"); }), "DELETE",
         "/v1/meetings/m%2F1/cues/..%2Fc", "", ""},
        {"folderIdWithDelimiters", call([](C c) { return c.deleteFolder("..?x"); }), "DELETE",
         "/v1/folders/..%3Fx", "", ""},
    };
}

// ApiTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base. GoogleTest builds a new
// fixture for each row, so peer and client start fresh and no request carries over.
class ApiOperationTest : public ApiTest, public ::testing::WithParamInterface<OperationCase>
{};

// The answer has to be registered before the call runs, and the recorded request can be read once
// runTask has returned.
TEST_P(ApiOperationTest, SendsTheRequestAndReadsTheAnswer)
{
    // A reference is enough, because GoogleTest keeps the parameter alive for the whole test.
    const OperationCase& c = GetParam();
    m_peer.on(c.method, c.path, {200, c.answer, {"application/json"}});

    // This also proves that the answer could be read, since a body of the wrong shape throws.
    // ASSERT ends the test here on failure, because the checks below need a completed request.
    ASSERT_NO_THROW(runTask(c.invoke(*m_client)));

    const RecordedRequest request = m_peer.lastRequest();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.query, c.query);
    // Compared byte for byte, so key order and spacing count. An empty expectation demands that no
    // body was sent.
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(request.header("Accept"), "application/json");
    // Rows without a body make no statement about Content-Type.
    if (!c.body.empty()) {
        EXPECT_EQ(request.header("Content-Type"), "application/json");
    }
}

// The generator turns each row's name into the last part of the test name, for example
// AllOperations/ApiOperationTest.SendsTheRequestAndReadsTheAnswer/login, so a single operation can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(AllOperations, ApiOperationTest, ::testing::ValuesIn(operationCases()),
                         [](const auto& info) { return info.param.name; });

// The table above shows that answers are accepted; this test looks at the values that come out of
// them.
TEST_F(ApiTest, ResultsCarryTheAnswersValues)
{
    // The number of created events is the length of the array, here 2, whatever its elements hold.
    // An error that is not a string is kept as its JSON text, so 7 arrives as "7".
    m_peer.on("POST", "/v1/google/calendar", {200, R"({"created":[{},{}],"errors":["No access",7]})"});
    const CalendarEventsResult calendar =
        runTask(m_client->createCalendarEvents(kId, nlohmann::ordered_json::array()));
    EXPECT_EQ(calendar.created, 2);
    EXPECT_EQ(calendar.errors, QStringList({"No access", "7"}));

    // An answer without "appended" counts as zero rows and is not a failure.
    m_peer.on("POST", "/v1/google/sheets/actions", {200, "{}"});
    EXPECT_EQ(runTask(m_client->syncActionItemsToSheet(kId)), 0);
    // As with calendar events, the result is the length of the list: three uploaded names give 3.
    m_peer.on("POST", "/v1/google/drive/sync", {200, R"({"uploaded":["a","b","c"]})"});
    EXPECT_EQ(runTask(m_client->syncMeetingToDrive(kId)), 3);

    m_peer.on("POST", "/v1/auth/login", {200, samples::session});
    // The arguments do not matter here, because the peer's answer is fixed.
    const AuthSession session = runTask(m_client->login("a", "b"));
    EXPECT_EQ(session.token, "tok");
    EXPECT_EQ(session.user.email, "ada@example.test");
    EXPECT_FALSE(m_client->token()) << "signing in leaves the token to its owner";

    // Two adjacent raw strings form one JSON text, a question followed by its answer.
    m_peer.on("POST", "/v1/meetings/m1/ask",
              {200, R"({"chat":[{"id":"q","role":"user","content":"Who?","createdAt":1},)"
                    R"({"id":"a","role":"assistant","content":"Ada","createdAt":2}]})"});
    const QList<ChatMessage> chat = runTask(m_client->askMeeting(kId, "Who?"));
    // ASSERT guards the index below, which must not be reached with fewer than two messages.
    ASSERT_EQ(chat.size(), 2);
    EXPECT_EQ(chat[1].content, "Ada");
}

// The address is put together from the base URL and the token alone, so the caller can hand it to
// a browser.
TEST_F(ApiTest, GoogleAuthUrlIsBuiltWithoutARequest)
{
    const QString base = QString::fromStdString(m_peer.baseUrl());
    // An empty token leaves out the whole query, question mark included.
    EXPECT_EQ(m_client->googleAuthUrl(QString()), base + "/v1/google/auth");
    // Each reserved character is escaped so that the token stays one value: space gives %20, plus
    // %2B, slash %2F, equals %3D and ampersand %26.
    EXPECT_EQ(m_client->googleAuthUrl("a b+c/=&d"), base + "/v1/google/auth?token=a%20b%2Bc%2F%3D%26d");
    // The peer is new for this test, so an empty record means that neither call above went out.
    EXPECT_TRUE(m_peer.requests().empty());
}

} // namespace
} // namespace vorlen::test
