/*
 * Checks that a malformed record makes the whole read throw JsonTypeError, with an exact message
 * and the path of the offending key. Each table row pairs a reader, built by reads<T>(), with JSON
 * text and the expected path and message. The suite crosses the rows with two parsing routes,
 * nlohmann and simdjson, and holds both to the same wording. Larger inputs are assembled first as
 * namespace-scope strings, and the table then points into them, so they have to be defined above
 * it and stay unchanged while the tests run.
 */
#include "json_routes.h"
#include "qt_printers.h"
#include "vorlen_models/account_usage.h"
#include "vorlen_models/auth_session.h"
#include "vorlen_models/calendar_event_draft.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/google_browser_login_poll.h"
#include "vorlen_models/google_browser_login_start.h"
#include "vorlen_models/google_status.h"
#include "vorlen_models/json_type_error.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/meeting_cue.h"
#include "vorlen_models/processing_start_result.h"
#include "vorlen_models/segment_translation.h"
#include "vorlen_models/team_member.h"
#include "vorlen_models/user.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen {
namespace {

using Json = nlohmann::ordered_json;

using test::JsonRoute;

// Reads the text along a route; false when the route has no reader for the record.
using Read = std::function<bool(JsonRoute, const std::string&)>;

// Binds a record type and a starting path into one callable type, so rows for different records
// fit in the same table. T can't be deduced and has to be named, as in
// reads<Folder>("folders[3]"), where the path becomes the prefix of the reported error.
template <typename T> Read reads(const QString& path = {})
{
    // `path` is captured by value because the returned function outlives this call; a reference
    // would dangle once the table is built.
    return [path](JsonRoute route, const std::string& text) {
        // Only whether a value came back is kept, since these tests look at failures and not at
        // the record. A JsonTypeError passes straight through to the test body.
        return test::readVia<T>(route, text, path).has_value();
    };
}

// One row: how to read, what to read and the error to expect. `json` doesn't own its text, so it
// has to point to a literal or to a string that lives as long as the table.
struct FailureCase
{
    const char* name;
    Read read;
    const char* json;
    const char* path;
    const char* message;

    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

// The order of the tuple has to match the order of the generators given to Combine below: case
// first, route second.
class ReadFailure : public testing::TestWithParam<std::tuple<FailureCase, JsonRoute>>
{};

// There are three outcomes. The read throws and is compared, it returns false and the test is
// skipped, or it returns true and the test fails. An exception of another type isn't caught here,
// and GoogleTest reports it as a failure.
TEST_P(ReadFailure, FailsTheWholeRecordNamingKeyPathAndExpectation)
{
    const auto& [c, route] = GetParam();
    try {
        // False means that this route has no reader for the record, which says nothing about the
        // fault being tested, so the row is skipped for that route only. GTEST_SKIP returns from
        // the test body, so FAIL below isn't reached.
        if (!c.read(route, c.json))
            GTEST_SKIP() << "no reader of JSON text for this record";
        // Reached only when a value was read from faulty text, so a reader that quietly falls back
        // to a default is caught here.
        FAIL() << "read succeeded";
    } catch (const JsonTypeError& error) {
        // The std::string makes == compare characters instead of pointers. The wording is compared
        // in full, so changing a message in the readers means changing the rows too.
        EXPECT_EQ(std::string(error.what()), c.message);
        // The path is also checked on its own, apart from its place in the message. For a fault at
        // the root with no starting path it is empty, and the message then has no "path: " prefix.
        EXPECT_EQ(error.path(), QString::fromUtf8(c.path));
    }
}

// Objects of a bundle whose only fault is in the part named by the case.
constexpr auto MeetingMembers = R"("id":"m1","start":1,"createdAt":2,"updatedAt":3)";

// `members` is one or more "key":value pairs without outer braces or a leading comma. Passing
// "chat":["hi"] gives {"meeting":{...},"chat":["hi"]}, where the meeting is valid and the fault
// can only come from the chat.
std::string bundleWith(const char* members)
{
    return std::string(R"({"meeting":{)") + MeetingMembers + "}," + members + "}";
}

// The first segment is complete and the second lacks endMs, so the expected path has to carry
// index 1: transcript.segments[1].endMs. A reader that lost the index or always reported the first
// element would fail.
const std::string SegmentWithoutEnd = bundleWith(R"("transcript":{"segments":[
    {"id":"s0","speakerId":"S1","speakerLabel":"A","text":"hi","startMs":0,"endMs":5},
    {"id":"s1","speakerId":"S1","speakerLabel":"A","text":"hi","startMs":5}],
    "speakers":["S1"],"language":"en","durationMs":10})");
const std::string TranscriptArray = bundleWith(R"("transcript":[])");
const std::string ChatText = bundleWith(R"("chat":["hi"])");
// S1 is valid and S2 is a number. Speaker names are members of an object, so the path continues
// with the key, transcript.speakerNames.S2, and not with an index in brackets.
const std::string SpeakerNameNumber = bundleWith(
    R"("transcript":{"segments":[],"speakers":[],"language":"en","durationMs":0,"speakerNames":{"S1":"Ann","S2":1}})");
// The translated summary is optional in a bundle, but once present it needs its own "summary"
// object. The error therefore names translatedSummary.summary, not the outer key.
const std::string TranslatedSummaryWithoutSummary =
    bundleWith(R"("translatedSummary":{"locale":"sv","sourceLanguage":"en"})");
// Every other key of the summary is left out, so the row also relies on those being optional: the
// first thing reported is the missing label.
const std::string FollowUpWithoutLabel = bundleWith(R"("summary":{"followUps":[{"description":"d"}]})");
// The text "true" is not converted to a boolean, so the flag fails instead of being read as set.
const std::string WebcamText = bundleWith(R"("hasWebcam":"true")");
// An unknown text for kind falls back to mark, but a value that isn't text is an error. Leniency
// covers the words, not the JSON type.
const std::string CueKindNumber = bundleWith(R"("cues":[{"id":"c1","kind":5}])");
// "sv" is accepted, and the 7 after it still fails the whole bundle with translationLocales[1];
// the good element isn't kept on its own.
const std::string LocalesNumber = bundleWith(R"("translationLocales":["sv",7])");
// The first meeting is valid and the second has start 1.5. The expected error shows that the last
// duplicate counts; a parser that stopped at the first match would read this without complaint.
const std::string DuplicateMeetingLastFaulty =
    std::string(R"({"meeting":{)") + MeetingMembers +
    R"(},"meeting":{"id":"m1","start":1.5,"createdAt":2,"updatedAt":3}})";
// The rules check "meeting" before "cues", whatever order the text has.
const std::string FaultsInRuleOrder =
    R"({"cues":[{"kind":"note"}],"meeting":{"id":"m1","start":"1","createdAt":2,"updatedAt":3}})";
// Element 0 is valid, element 1 lacks role and element 2 has a role of the wrong type. Reading has
// to stop at chat[1].role, so elements are checked in order and later faults don't replace the
// first.
const std::string FirstFaultyElementWins =
    bundleWith(R"("chat":[{"id":"q","role":"user","content":"c","createdAt":1},{"id":"q"},{"role":5}])");
// Holds the same fault as the row that reads a lone meeting at path "meeting", and expects the
// same message, so nesting and a given starting path must build equal paths.
const std::string MeetingStartFraction = R"({"meeting":{"id":"m1","start":1.5,"createdAt":2,"updatedAt":3}})";

// Scalars are quoted in messages, as in "got 7", but strings, arrays and objects appear only by
// kind, so long or private content stays out of the text. Tokens and the login state go further: a
// number there reads "got a number" without its digits. Integers must be written as integers: 1e3
// equals 1000 but is reported as 1000.0. 18446744073709551615 still parses as an unsigned integer
// and gets the "fits 64 bits" wording, while larger ones arrive as floating point and are shown
// that way.
const FailureCase FailureCases[] = {
    // Where a parser of JSON text could read numbers, keys and duplicates differently.
    FailureCase{"EscapedKeyNamesTheSameMember", reads<Meeting>(),
                R"({"id":"m1","st\u0061rt":1.5,"createdAt":2,"updatedAt":3})", "start",
                "start: expected an integer, got 1.5"},
    FailureCase{"IntegerWithExponent", reads<Meeting>(),
                R"({"id":"m1","start":1e3,"createdAt":2,"updatedAt":3})", "start",
                "start: expected an integer, got 1000.0"},
    FailureCase{"NegativeZeroFraction", reads<Meeting>(),
                R"({"id":"m1","start":-0.0,"createdAt":2,"updatedAt":3})", "start",
                "start: expected an integer, got -0.0"},
    FailureCase{"IntegerBeyondUnsigned64Bits", reads<Meeting>(),
                R"({"id":"m1","start":123456789012345678901234567890,"createdAt":2,"updatedAt":3})", "start",
                "start: expected an integer, got 1.2345678901234568e+29"},
    FailureCase{"NegativeIntegerBeyond64Bits", reads<Meeting>(),
                R"({"id":"m1","start":-9223372036854775809,"createdAt":2,"updatedAt":3})", "start",
                "start: expected an integer, got -9.223372036854776e+18"},
    FailureCase{"LastDuplicateKeyWins", reads<Meeting>(),
                R"({"id":"m1","start":1,"createdAt":2,"updatedAt":3,"start":"1"})", "start",
                "start: expected an integer, got a string"},
    FailureCase{"LastDuplicateRecordWins", reads<MeetingBundle>(), DuplicateMeetingLastFaulty.c_str(),
                "meeting.start", "meeting.start: expected an integer, got 1.5"},
    FailureCase{"FaultsReportedInRuleOrder", reads<MeetingBundle>(), FaultsInRuleOrder.c_str(),
                "meeting.start", "meeting.start: expected an integer, got a string"},
    FailureCase{"FaultsReportedInRuleOrderWithinRecord", reads<Meeting>(),
                R"({"updatedAt":"x","start":[],"id":5})", "id", "id: expected a string, got 5"},
    FailureCase{"FirstFaultyElementWins", reads<MeetingBundle>(), FirstFaultyElementWins.c_str(),
                "chat[1].role", "chat[1].role: missing required key, expected a string"},
    FailureCase{"TokenInWrongTypedFieldNeverShown", reads<Meeting>(),
                R"({"id":"m1","start":1,"createdAt":2,"updatedAt":3,"ownerName":{"token":"s3cr3t"}})",
                "ownerName", "ownerName: expected a string, got an object"},

    FailureCase{"RootNotObject", reads<Meeting>(), "[1,2]", "", "expected an object, got an array"},
    FailureCase{"RootNotObjectAtPath", reads<Folder>("folders[3]"), "\"f\"", "folders[3]",
                "folders[3]: expected an object, got a string"},
    FailureCase{"MeetingStartFraction", reads<Meeting>("meeting"),
                R"({"id":"m1","start":1.5,"createdAt":2,"updatedAt":3})", "meeting.start",
                "meeting.start: expected an integer, got 1.5"},
    FailureCase{"MeetingStartBeyond64Bits", reads<Meeting>(),
                R"({"id":"m1","start":18446744073709551615,"createdAt":2,"updatedAt":3})", "start",
                "start: expected an integer that fits 64 bits, got 18446744073709551615"},
    FailureCase{"MeetingWithoutCreatedAt", reads<Meeting>(), R"({"id":"m1","start":1,"updatedAt":3})",
                "createdAt", "createdAt: missing required key, expected an integer"},
    FailureCase{"MeetingIdNumber", reads<Meeting>(), R"({"id":7,"start":1,"createdAt":2,"updatedAt":3})",
                "id", "id: expected a string, got 7"},
    FailureCase{"FallbackTitleNotTextBesideDisplayName", reads<Meeting>(),
                R"({"id":"m1","displayName":"D","title":true,"start":1,"createdAt":2,"updatedAt":3})",
                "title", "title: expected a string, got true"},
    FailureCase{"FallbackLanguageNotText", reads<Meeting>(),
                R"({"id":"m1","start":1,"detectedLanguage":"en","language":7,"createdAt":2,"updatedAt":3})",
                "language", "language: expected a string, got 7"},
    FailureCase{"StatusNotText", reads<Meeting>(),
                R"({"id":"m1","start":1,"status":1,"createdAt":2,"updatedAt":3})", "status",
                "status: expected a string, got 1"},
    FailureCase{"TopicNotText", reads<Meeting>(),
                R"({"id":"m1","start":1,"categoryTopics":["a",3],"createdAt":2,"updatedAt":3})",
                "categoryTopics[1]", "categoryTopics[1]: expected a string, got 3"},
    FailureCase{"EventIdsNotList", reads<Meeting>(),
                R"({"id":"m1","start":1,"calendarEventIds":"e1","createdAt":2,"updatedAt":3})",
                "calendarEventIds", "calendarEventIds: expected an array, got a string"},
    FailureCase{"ContainerShownByKindOnly", reads<Meeting>(),
                R"({"id":{"note":"0123456789012345678901234567890123456789012345678901234567890123456789"}})",
                "id", "id: expected a string, got an object"},
    FailureCase{"FolderSortOrderText", reads<Folder>(),
                R"({"id":"f","name":"n","sortOrder":"3","createdAt":1})", "sortOrder",
                "sortOrder: expected an integer, got a string"},
    FailureCase{"FolderNameNull", reads<Folder>(), R"({"id":"f","name":null,"createdAt":1})", "name",
                "name: expected a string, got null"},
    FailureCase{"CueWithoutId", reads<MeetingCue>(), R"({"positionMs":5})", "id",
                "id: missing required key, expected a string"},
    FailureCase{"GoogleConnectedText", reads<GoogleStatus>(), R"({"connected":"yes"})", "connected",
                "connected: expected a boolean, got a string"},
    FailureCase{"ProcessingWithoutJob", reads<ProcessingStartResult>(), R"({"meetingId":"m1"})", "jobId",
                "jobId: missing required key, expected a string"},
    FailureCase{"BundleWithoutMeeting", reads<MeetingBundle>(), R"({"hasWebcam":true})", "meeting",
                "meeting: missing required key, expected an object"},
    FailureCase{"BundleMeetingNull", reads<MeetingBundle>(), R"({"meeting":null})", "meeting",
                "meeting: expected an object, got null"},
    FailureCase{"BundleMeetingFault", reads<MeetingBundle>(), MeetingStartFraction.c_str(), "meeting.start",
                "meeting.start: expected an integer, got 1.5"},
    FailureCase{"SegmentWithoutEnd", reads<MeetingBundle>(), SegmentWithoutEnd.c_str(),
                "transcript.segments[1].endMs",
                "transcript.segments[1].endMs: missing required key, expected an integer"},
    FailureCase{"SegmentWithoutEndAtPath", reads<MeetingBundle>("bundle"), SegmentWithoutEnd.c_str(),
                "bundle.transcript.segments[1].endMs",
                "bundle.transcript.segments[1].endMs: missing required key, expected an integer"},
    FailureCase{"TranscriptArray", reads<MeetingBundle>(), TranscriptArray.c_str(), "transcript",
                "transcript: expected an object, got an array"},
    FailureCase{"ChatElementText", reads<MeetingBundle>(), ChatText.c_str(), "chat[0]",
                "chat[0]: expected an object, got a string"},
    FailureCase{"SpeakerNameNumber", reads<MeetingBundle>(), SpeakerNameNumber.c_str(),
                "transcript.speakerNames.S2", "transcript.speakerNames.S2: expected a string, got 1"},
    FailureCase{"TranslatedSummaryWithoutSummary", reads<MeetingBundle>(),
                TranslatedSummaryWithoutSummary.c_str(), "translatedSummary.summary",
                "translatedSummary.summary: missing required key, expected an object"},
    FailureCase{"FollowUpWithoutLabel", reads<MeetingBundle>(), FollowUpWithoutLabel.c_str(),
                "summary.followUps[0].label",
                "summary.followUps[0].label: missing required key, expected a string"},
    FailureCase{"MediaFlagText", reads<MeetingBundle>(), WebcamText.c_str(), "hasWebcam",
                "hasWebcam: expected a boolean, got a string"},
    FailureCase{"CueKindNumber", reads<MeetingBundle>(), CueKindNumber.c_str(), "cues[0].kind",
                "cues[0].kind: expected a string, got 5"},
    FailureCase{"LocaleNumber", reads<MeetingBundle>(), LocalesNumber.c_str(), "translationLocales[1]",
                "translationLocales[1]: expected a string, got 7"},
    FailureCase{
        "ConfidenceText", reads<TranscriptSegment>(),
        R"({"id":"s","speakerId":"S","speakerLabel":"A","text":"t","startMs":0,"endMs":1,"confidence":"0.9"})",
        "confidence", "confidence: expected a number, got a string"},
    FailureCase{"SegmentTranslationWithoutLocale", reads<SegmentTranslation>(),
                R"({"segmentId":"s1","text":"hej"})", "locale",
                "locale: missing required key, expected a string"},
    FailureCase{"DraftWithoutStart", reads<CalendarEventDraft>(), R"({"title":"t","end":"2025-03-05"})",
                "start", "start: missing required key, expected a string"},
    FailureCase{"UserEmailNull", reads<User>(), R"({"id":"u","email":null,"name":"n"})", "email",
                "email: expected a string, got null"},
    FailureCase{"TeamMemberCreatedAtFraction", reads<TeamMember>(),
                R"({"id":"u","email":"e","name":"n","createdAt":1.5})", "createdAt",
                "createdAt: expected an integer, got 1.5"},
    FailureCase{"UsagePlanSlugNumber", reads<AccountUsage>(), R"({"planSlug":3})", "planSlug",
                "planSlug: expected a string, got 3"},
    FailureCase{"UsagePlanNameNumber", reads<AccountUsage>(), R"({"planName":3})", "planName",
                "planName: expected a string, got 3"},
    FailureCase{"SessionWithoutUser", reads<AuthSession>(), R"({"token":"t"})", "user",
                "user: missing required key, expected an object"},
    FailureCase{"SessionUserFault", reads<AuthSession>(), R"({"token":"t","user":{"id":"u","name":"n"}})",
                "user.email", "user.email: missing required key, expected a string"},
    FailureCase{"SessionTokenNeverShown", reads<AuthSession>(), R"({"token":{"value":"s3cr3t"}})", "token",
                "token: expected a string, got an object"},
    FailureCase{"PollTokenNeverShown", reads<GoogleBrowserLoginPoll>(), R"({"ready":true,"token":123456})",
                "token", "token: expected a string, got a number"},
    FailureCase{"PollUserText", reads<GoogleBrowserLoginPoll>(), R"({"ready":true,"user":"u"})", "user",
                "user: expected an object, got a string"},
    FailureCase{"PollReadyText", reads<GoogleBrowserLoginPoll>(), R"({"ready":"yes"})", "ready",
                "ready: expected a boolean, got a string"},
    FailureCase{"LoginStateNeverShown", reads<GoogleBrowserLoginStart>(), R"({"url":"https://x","state":99})",
                "state", "state: expected a string, got a number"}};

// Combine runs each row once per route, so a new row is tested against both parsers without
// further code, and a difference in wording between them shows up as one route failing.
INSTANTIATE_TEST_SUITE_P(Records, ReadFailure,
                         testing::Combine(testing::ValuesIn(FailureCases),
                                          testing::Values(JsonRoute::nlohmann, JsonRoute::simdjson)),
                         [](const auto& info) {
                             // The route is part of the name because each case appears twice and
                             // GoogleTest requires unique names within a suite. Case names have to
                             // be unique as well, and keep to letters, digits and underscores.
                             return std::string(std::get<0>(info.param).name) +
                                    test::routeName(std::get<1>(info.param));
                         });

} // namespace
} // namespace vorlen
