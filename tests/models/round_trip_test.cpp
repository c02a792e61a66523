/*
 * Checks that records survive the trip from JSON text into memory and back, with the written keys
 * in a fixed order. A table row holds an input text and the text expected back, and rewrite<T>()
 * hides the record type behind one function signature so that a single table can mix records. The
 * parameterised test runs a row once per JsonRoute, compares the dumped text, then feeds the
 * output in again to show that writing is stable. The last test stands outside the table and
 * follows non-ASCII text from a record in memory through writing and reading.
 */
#include "json_routes.h"
#include "vorlen_models/auth_session.h"
#include "vorlen_models/calendar_event_draft.h"
#include "vorlen_models/chat_message.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/follow_up_item.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/meeting_cue.h"
#include "vorlen_models/meeting_summary.h"
#include "vorlen_models/team_member.h"
#include "vorlen_models/transcript.h"
#include "vorlen_models/transcript_segment.h"
#include "vorlen_models/translated_summary.h"
#include "vorlen_models/translated_transcript.h"
#include "vorlen_models/user.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen {
namespace {

using Json = nlohmann::ordered_json;

using test::JsonRoute;

// Reads the text along a route and writes the record back; null when the route cannot read it.
template <typename T> std::function<Json(JsonRoute, const std::string&)> rewrite()
{
    // Reading goes through the route under test while writing goes through the record's own
    // toJson() on both routes, so a difference between the routes can only come from reading.
    return [](JsonRoute route, const std::string& text) -> Json {
        const auto record = test::readVia<T>(route, text);
        // A default-constructed Json is null. The records in the table write objects, so null is
        // free to mean that nothing was read.
        return record ? record->toJson() : Json();
    };
}

struct RoundTripCase
{
    // Forms the first half of the generated test name, so it must be unique in the table and fit
    // GoogleTest's rule for names: letters, digits and underscores.
    const char* name;
    // Holds the result of rewrite<T>() for this row's record, so the test body never needs to know
    // T.
    std::function<Json(JsonRoute, const std::string&)> rewrite;
    // Values may come in a looser form than they are written: in NoteCue the text "1500" comes out
    // as the number 1500, and createdAt 12.7 comes out as 12.
    const char* input;
    // Parsed and dumped before the comparison, so line breaks and indentation don't matter, but
    // key order and number form do. BareCue shows the presence rules: text and createdAt stay out
    // because the input has neither, while kind is written with its default, mark.
    const char* written;

    // GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class RoundTrip : public testing::TestWithParam<std::tuple<RoundTripCase, JsonRoute>>
{};

// The second pass also requires that defaults filled in by the first are accepted as input:
// MinimalMeetingLanguageWrittenTwice gains status "ready" and a null folderId, and both must come
// out unchanged.
TEST_P(RoundTrip, WritesKeysInOrderWithTheirPresenceRules)
{
    const auto& [c, route] = GetParam();
    const Json written = c.rewrite(route, c.input);
    // GTEST_SKIP returns from the body, so the comparisons run only for a record that was read.
    // Without this check a route that has no reader for the type would fail against the expected
    // object.
    if (written.is_null())
        GTEST_SKIP() << "no reader of JSON text for this record";
    // Compares text and not Json values, because nlohmann treats 1 and 1.0 as equal.
    // SegmentEmptyLanguageDropped gives confidence as 1 and expects 1.0, which shows only in the
    // dump. ordered_json keeps keys as inserted, so a key written in the wrong place fails too.
    EXPECT_EQ(written.dump(), Json::parse(c.written).dump());
    // What was written reads back to the same record.
    EXPECT_EQ(c.rewrite(route, written.dump()).dump(), written.dump());
}

// Holds the keys of FullMeetingWritten in exactly reversed order, so a reader that depends on key
// order fails, and so does a writer that follows the input's order.
constexpr auto FullMeeting =
    R"({"ownerName":"Ann","ownerUserId":"u1","deletedAt":9,"updatedAt":8,"createdAt":7,
    "calendarEventIds":["e1"],"sheetWebViewLink":"https://s","driveWebViewLink":"https://d","driveFileId":"f",
    "errorMessage":"boom","categoryTopics":["Budget"],"status":"error","language":"sv","detectedLanguage":"en",
    "durationMs":60000,"start":5,"title":"T","folderId":"fo","displayName":"D","id":"m1"})";
// The input has language "sv" and detectedLanguage "en", and both are written as "en":
// detectedLanguage wins when the two differ. With language alone, both keys take its value, and
// with neither, as in ProcessingBundle, both become "auto".
constexpr auto FullMeetingWritten = R"({"id":"m1","displayName":"D","folderId":"fo","title":"T","start":5,
    "durationMs":60000,"detectedLanguage":"en","language":"en","status":"error","categoryTopics":["Budget"],
    "errorMessage":"boom","driveFileId":"f","driveWebViewLink":"https://d","sheetWebViewLink":"https://s",
    "calendarEventIds":["e1"],"createdAt":7,"updatedAt":8,"deletedAt":9,"ownerUserId":"u1","ownerName":"Ann"})";

constexpr auto Segment =
    R"({"id":"s1","speakerId":"S1","speakerLabel":"Speaker 1","text":"Hej","startMs":0,"endMs":900})";

// The expected output must be complete, since the comparison is exact. FullSummary turns the list
// items 1 and true into "1" and "true", and TranslatedBundle does the same to a translation given
// as 7. TranscriptSpeakerNamesInOrder puts S2 before S1 and expects that order back, so names must
// not pass through a sorted map. UserWithoutOptionalKeys gives a parent made only of spaces, which
// is left out of the output, and the role " OWNER ", which is written as "owner".
const RoundTripCase RoundTripCases[] = {
    RoundTripCase{"FullMeeting", rewrite<Meeting>(), FullMeeting, FullMeetingWritten},
    RoundTripCase{"MinimalMeetingLanguageWrittenTwice", rewrite<Meeting>(),
                  R"({"id":"m1","start":1,"language":"sv","createdAt":2,"updatedAt":3})",
                  R"({"id":"m1","displayName":"Untitled","folderId":null,"title":"Untitled meeting","start":1,
                          "durationMs":0,"detectedLanguage":"sv","language":"sv","status":"ready","categoryTopics":[],
                          "calendarEventIds":[],"createdAt":2,"updatedAt":3})"},
    RoundTripCase{"FolderWithoutSortOrder", rewrite<Folder>(), R"({"createdAt":4,"name":"Work","id":"f1"})",
                  R"({"id":"f1","name":"Work","parentId":null,"sortOrder":0,"createdAt":4})"},
    RoundTripCase{"NestedFolder", rewrite<Folder>(),
                  R"({"id":"f2","name":"Q1","parentId":"f1","sortOrder":3,"createdAt":4})",
                  R"({"id":"f2","name":"Q1","parentId":"f1","sortOrder":3,"createdAt":4})"},
    RoundTripCase{"NoteCue", rewrite<MeetingCue>(),
                  R"({"text":"Look","createdAt":12.7,"kind":"note","positionMs":"1500","id":"c1"})",
                  R"({"id":"c1","positionMs":1500,"kind":"note","text":"Look","createdAt":12})"},
    RoundTripCase{"BareCue", rewrite<MeetingCue>(), R"({"id":"c2","positionMs":1500.9})",
                  R"({"id":"c2","positionMs":1500,"kind":"mark"})"},
    RoundTripCase{"SegmentEmptyLanguageDropped", rewrite<TranscriptSegment>(),
                  R"({"language":"","confidence":1,"endMs":900,"startMs":0,"text":"Hej","speakerLabel":"A",
                          "speakerId":"S1","id":"s1"})",
                  R"({"id":"s1","speakerId":"S1","speakerLabel":"A","text":"Hej","startMs":0,"endMs":900,
                          "confidence":1.0})"},
    RoundTripCase{"SegmentWithLanguage", rewrite<TranscriptSegment>(),
                  R"({"id":"s1","speakerId":"S1","speakerLabel":"A","text":"Hi","startMs":0,"endMs":9,
                          "confidence":0.875,"language":"en"})",
                  R"({"id":"s1","speakerId":"S1","speakerLabel":"A","text":"Hi","startMs":0,"endMs":9,
                          "confidence":0.875,"language":"en"})"},
    RoundTripCase{"TranscriptWithoutSpeakerNames", rewrite<Transcript>(),
                  R"({"durationMs":9,"language":"sv","speakers":[],"segments":[]})",
                  R"({"segments":[],"speakers":[],"language":"sv","durationMs":9})"},
    RoundTripCase{"TranscriptSpeakerNamesInOrder", rewrite<Transcript>(),
                  R"({"segments":[],"speakers":["S1","S2"],"language":"sv","durationMs":9,
                          "speakerNames":{"S2":"Bo","S1":"Ann"}})",
                  R"({"segments":[],"speakers":["S1","S2"],"language":"sv","durationMs":9,
                          "speakerNames":{"S2":"Bo","S1":"Ann"}})"},
    RoundTripCase{"EmptySummary", rewrite<MeetingSummary>(), "{}",
                  R"({"title":"Untitled meeting","overview":"","keyPoints":[],"actionItems":[],"decisions":[],
                          "topics":[],"participants":[],"followUps":[],"calendarEvents":[]})"},
    RoundTripCase{"FullSummary", rewrite<MeetingSummary>(),
                  R"({"calendarEvents":[{"attendees":["a@b.se"],"end":"2025-03-05","start":"2025-03-04",
                          "title":"Review"}],"followUps":[{"dueDate":"2025-03-07","description":"D","label":"L"}],
                          "participants":["Ann"],"topics":["Plan"],"decisions":[true],"actionItems":["Mail"],
                          "keyPoints":[1,"two"],"overview":"O","title":"Sync"})",
                  R"({"title":"Sync","overview":"O","keyPoints":["1","two"],"actionItems":["Mail"],
                          "decisions":["true"],"topics":["Plan"],"participants":["Ann"],
                          "followUps":[{"label":"L","description":"D","dueDate":"2025-03-07"}],
                          "calendarEvents":[{"title":"Review","start":"2025-03-04","end":"2025-03-05",
                          "attendees":["a@b.se"]}]})"},
    RoundTripCase{"FollowUpWithoutDueDate", rewrite<FollowUpItem>(), R"({"description":"D","label":"L"})",
                  R"({"label":"L","description":"D"})"},
    RoundTripCase{"DraftWithDescription", rewrite<CalendarEventDraft>(),
                  R"({"description":"Agenda","end":"2025-03-04T10:00:00Z","start":"2025-03-04T09:00:00Z",
                          "title":"Sync"})",
                  R"({"title":"Sync","start":"2025-03-04T09:00:00Z","end":"2025-03-04T10:00:00Z",
                          "description":"Agenda","attendees":[]})"},
    RoundTripCase{"ChatMessage", rewrite<ChatMessage>(),
                  R"({"createdAt":5,"content":"Who?","role":"user","id":"q1"})",
                  R"({"id":"q1","role":"user","content":"Who?","createdAt":5})"},
    RoundTripCase{"TranslatedTranscript", rewrite<TranslatedTranscript>(),
                  R"({"sourceLanguage":"sv","segments":[],"locale":"en"})",
                  R"({"locale":"en","segments":[],"sourceLanguage":"sv"})"},
    RoundTripCase{"TranslatedSummary", rewrite<TranslatedSummary>(),
                  R"({"sourceLanguage":"sv","summary":{"title":"Plan"},"locale":"en"})",
                  R"({"locale":"en","summary":{"title":"Plan","overview":"","keyPoints":[],"actionItems":[],
                          "decisions":[],"topics":[],"participants":[],"followUps":[],"calendarEvents":[]},
                          "sourceLanguage":"sv"})"},
    RoundTripCase{
        "ProcessingBundle", rewrite<MeetingBundle>(),
        R"({"meeting":{"id":"m1","start":1,"createdAt":2,"updatedAt":3,"status":"processing"}})",
        R"({"meeting":{"id":"m1","displayName":"Untitled","folderId":null,"title":"Untitled meeting",
                          "start":1,"durationMs":0,"detectedLanguage":"auto","language":"auto","status":"processing",
                          "categoryTopics":[],"calendarEventIds":[],"createdAt":2,"updatedAt":3},
                          "hasMicrophone":false,"hasWebcam":false,"hasSystemAudio":false,"chat":[],"cues":[],
                          "translationLocales":[]})"},
    RoundTripCase{"TranslatedBundle", rewrite<MeetingBundle>(),
                  R"({"segmentTranslationsByLocale":{"s1":{"sv":"Hej","de":7}},"activeLocale":"en",
                          "translationLocales":["en"],"hasWebcam":true,
                          "translatedTranscript":{"locale":"en","segments":[],"sourceLanguage":"sv"},
                          "transcript":{"segments":[{"id":"s1","speakerId":"S1","speakerLabel":"A","text":"Hej",
                          "startMs":0,"endMs":900}],"speakers":["S1"],"language":"sv","durationMs":900},
                          "meeting":{"id":"m1","displayName":"D","title":"T","start":1,"language":"sv",
                          "createdAt":2,"updatedAt":3}})",
                  R"({"meeting":{"id":"m1","displayName":"D","folderId":null,"title":"T","start":1,
                          "durationMs":0,"detectedLanguage":"sv","language":"sv","status":"ready",
                          "categoryTopics":[],"calendarEventIds":[],"createdAt":2,"updatedAt":3},
                          "transcript":{"segments":[{"id":"s1","speakerId":"S1","speakerLabel":"A","text":"Hej",
                          "startMs":0,"endMs":900}],"speakers":["S1"],"language":"sv","durationMs":900},
                          "translatedTranscript":{"locale":"en","segments":[],"sourceLanguage":"sv"},
                          "hasMicrophone":false,"hasWebcam":true,"hasSystemAudio":false,"chat":[],"cues":[],
                          "translationLocales":["en"],"activeLocale":"en",
                          "segmentTranslationsByLocale":{"s1":{"sv":"Hej","de":"7"}}})"},
    RoundTripCase{"UserWithoutOptionalKeys", rewrite<User>(),
                  R"({"parentUserId":"  ","role":" OWNER ","name":"Ann","email":"a@b.se","id":"u1"})",
                  R"({"id":"u1","email":"a@b.se","name":"Ann","role":"owner"})"},
    RoundTripCase{"FullUser", rewrite<User>(),
                  R"({"id":"u2","email":"b@b.se","name":"Bo","googleSub":"g-1","role":"subaccount",
                          "parentUserId":17})",
                  R"({"id":"u2","email":"b@b.se","name":"Bo","googleSub":"g-1","role":"subaccount",
                          "parentUserId":"17"})"},
    RoundTripCase{"TeamMember", rewrite<TeamMember>(),
                  R"({"createdAt":4,"name":"Bo","email":"b@b.se","id":"t1"})",
                  R"({"id":"t1","email":"b@b.se","name":"Bo","role":"owner","createdAt":4})"},
    RoundTripCase{"AuthSession", rewrite<AuthSession>(),
                  R"({"user":{"id":"u1","email":"a@b.se","name":"Ann","role":"superadmin"},"token":"tok"})",
                  R"({"token":"tok","user":{"id":"u1","email":"a@b.se","name":"Ann","role":"superadmin"}})"}};

// Combine builds the cross product, so a new row runs through both nlohmann and simdjson without
// further work.
INSTANTIATE_TEST_SUITE_P(Records, RoundTrip,
                         testing::Combine(testing::ValuesIn(RoundTripCases),
                                          testing::Values(JsonRoute::nlohmann, JsonRoute::simdjson)),
                         [](const auto& info) {
                             // The route name is needed because a row occurs once per route, and
                             // GoogleTest rejects duplicate names.
                             return std::string(std::get<0>(info.param).name) +
                                    test::routeName(std::get<1>(info.param));
                         });

// The thumbs-up takes two UTF-16 units in a QString and must become one four-byte UTF-8 sequence;
// converting the units one by one would break it.
TEST(RecordWrite, NonAsciiTextSurvivesAsUtf8)
{
    TranscriptSegment segment;
    // Only id and text are set. The other fields keep their defaults, which the last comparison
    // also sends through writing and reading.
    segment.id = QStringLiteral("s1");
    segment.text = QStringLiteral("Återkoppling på fredag 👍");
    const Json written = segment.toJson();
    EXPECT_EQ(written.at("text").get<std::string>(), "Återkoppling på fredag 👍");
    // Dumping and parsing again makes the text pass through serialised JSON, where the check above
    // looks only at the value in memory.
    EXPECT_EQ(TranscriptSegment::fromJson(Json::parse(written.dump())), segment);
}

} // namespace
} // namespace vorlen
