/*
 * Checks how the model types turn parsed JSON into records when keys are absent, null or oddly
 * typed. Tables of cases drive the parameterised tests: each case carries JSON text and the values
 * expected from it, the test body merges that text into a small base object, and the type's
 * fromJson builds the record to compare. Plain tests cover minimal records, non-ASCII text and
 * optional parts. The cases share no mutable state, so they can run in any order.
 */
#include "qt_printers.h"
#include "vorlen_models/google_status.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_cue.h"
#include "vorlen_models/processing_start_result.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen {
namespace {

using Json = nlohmann::ordered_json;

// A valid meeting with only the required keys, plus the members of `extra`.
Json meetingWith(const char* extra)
{
    // The four keys here are the ones a meeting is read with when a case adds nothing, so a case
    // has to name only what it varies.
    Json json = Json::parse(R"({"id":"m1","start":1000,"createdAt":2000,"updatedAt":3000})");
    // update() overwrites keys that already exist, so `extra` may also replace a base value. Its
    // text has to be a JSON object, because update() throws on other kinds.
    json.update(Json::parse(extra));
    return json;
}

// One row of the meeting table: `members` is the text of a JSON object, and the rest are the
// values expected after reading it. The texts are held as UTF-8 and converted with fromUtf8 at the
// comparison.
struct FallbackCase
{
    const char* name;
    const char* members;
    const char* displayName;
    const char* title;
    const char* language;
    MeetingStatus status;

    // GoogleTest finds this friend through argument-dependent lookup. Without it a failing row
    // would be printed as the raw bytes of the struct.
    friend void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }
};

class MeetingFallbacks : public testing::TestWithParam<FallbackCase>
{};

// Each row checks all four fields, so a rule for one key can't disturb another unnoticed. With
// displayName null and title "T", the null is passed over and both names become "T".
TEST_P(MeetingFallbacks, TakesTheFirstPresentKeyOrTheDefault)
{
    const FallbackCase& c = GetParam();
    const Meeting meeting = Meeting::fromJson(meetingWith(c.members));
    EXPECT_EQ(meeting.displayName, QString::fromUtf8(c.displayName));
    EXPECT_EQ(meeting.title, QString::fromUtf8(c.title));
    EXPECT_EQ(meeting.language, QString::fromUtf8(c.language));
    EXPECT_EQ(meeting.status, c.status);
}

// Null counts as absent, but an empty string counts as present: "EmptyDisplayNameKept" expects ""
// although a title is there. The two names end in different defaults, "Untitled" and "Untitled
// meeting", and language goes from detectedLanguage to language to "auto". An absent or null
// status gives ready, while text that doesn't match a status exactly, such as "Ready" or " ready",
// gives error.
INSTANTIATE_TEST_SUITE_P(
    Meeting, MeetingFallbacks,
    testing::Values(FallbackCase{"TitleServesBoth", R"({"title":"Weekly"})", "Weekly", "Weekly", "auto",
                                 MeetingStatus::ready},
                    FallbackCase{"NeitherName", "{}", "Untitled", "Untitled meeting", "auto",
                                 MeetingStatus::ready},
                    FallbackCase{"NullDisplayName", R"({"displayName":null,"title":"T"})", "T", "T", "auto",
                                 MeetingStatus::ready},
                    FallbackCase{"BothNames", R"({"displayName":"D","title":"T"})", "D", "T", "auto",
                                 MeetingStatus::ready},
                    FallbackCase{"DisplayNameOnly", R"({"displayName":"D","title":null})", "D",
                                 "Untitled meeting", "auto", MeetingStatus::ready},
                    FallbackCase{"EmptyDisplayNameKept", R"({"displayName":"","title":"T"})", "", "T", "auto",
                                 MeetingStatus::ready},
                    FallbackCase{"LanguageOnly", R"({"language":"sv"})", "Untitled", "Untitled meeting", "sv",
                                 MeetingStatus::ready},
                    FallbackCase{"DetectedLanguageWins", R"({"detectedLanguage":"en","language":"sv"})",
                                 "Untitled", "Untitled meeting", "en", MeetingStatus::ready},
                    FallbackCase{"NullDetectedLanguage", R"({"detectedLanguage":null,"language":"sv"})",
                                 "Untitled", "Untitled meeting", "sv", MeetingStatus::ready},
                    FallbackCase{"StatusNull", R"({"status":null})", "Untitled", "Untitled meeting", "auto",
                                 MeetingStatus::ready},
                    FallbackCase{"StatusProcessing", R"({"status":"processing"})", "Untitled",
                                 "Untitled meeting", "auto", MeetingStatus::processing},
                    FallbackCase{"StatusRecording", R"({"status":"recording"})", "Untitled",
                                 "Untitled meeting", "auto", MeetingStatus::recording},
                    FallbackCase{"StatusOtherCase", R"({"status":"Ready"})", "Untitled", "Untitled meeting",
                                 "auto", MeetingStatus::error},
                    FallbackCase{"StatusPadded", R"({"status":" ready"})", "Untitled", "Untitled meeting",
                                 "auto", MeetingStatus::error},
                    FallbackCase{"StatusUnknown", R"({"status":"queued"})", "Untitled", "Untitled meeting",
                                 "auto", MeetingStatus::error}),
    [](const testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

// Covers both ways an optional part can be missing: folderId and deletedAt are null, errorMessage
// and ownerUserId are left out. Either way the optional is empty, and absent lists read as empty
// lists.
TEST(MeetingRead, MinimalMeetingHasDefaultsAndNoOptionalParts)
{
    const Meeting meeting = Meeting::fromJson(meetingWith(R"({"folderId":null,"deletedAt":null})"));
    EXPECT_EQ(meeting.id, QStringLiteral("m1"));
    EXPECT_EQ(meeting.start, 1000);
    EXPECT_EQ(meeting.durationMs, 0);
    EXPECT_EQ(meeting.createdAt, 2000);
    EXPECT_EQ(meeting.updatedAt, 3000);
    EXPECT_FALSE(meeting.folderId);
    EXPECT_FALSE(meeting.deletedAt);
    EXPECT_FALSE(meeting.errorMessage);
    EXPECT_FALSE(meeting.ownerUserId);
    EXPECT_TRUE(meeting.categoryTopics.isEmpty());
    EXPECT_TRUE(meeting.calendarEventIds.isEmpty());
}

// nlohmann stores a non-negative integer literal as unsigned, so 5400000 checks that the reader
// accepts that kind as well as signed numbers.
TEST(MeetingRead, KeepsNonAsciiTextAndUnsignedIntegers)
{
    const Meeting meeting = Meeting::fromJson(meetingWith(
        R"({"displayName":"Möte om 💡","categoryTopics":["Budget","Försäljning"],"durationMs":5400000})"));
    EXPECT_EQ(meeting.displayName, QStringLiteral("Möte om 💡"));
    EXPECT_EQ(meeting.categoryTopics, (QStringList{QStringLiteral("Budget"), QStringLiteral("Försäljning")}));
    EXPECT_EQ(meeting.durationMs, 5400000);
}

// One row of the cue integer table, where `expected` is the result for positionMs. The same value
// is also tried in createdAt.
struct LenientCase
{
    const char* name;
    const char* value; // JSON text of "positionMs"; nullptr leaves the key out
    qint64 expected;

    friend void PrintTo(const LenientCase& c, std::ostream* out) { *out << c.name; }
};

class CueLenientInteger : public testing::TestWithParam<LenientCase>
{};

// No input in this table makes the read throw. The two fields differ only for absence: positionMs
// becomes 0, while createdAt stays empty.
TEST_P(CueLenientInteger, TruncatesFractionsParsesTextsAndFallsBackToZero)
{
    const LenientCase& c = GetParam();
    Json json = Json::parse(R"({"id":"c1"})");
    // A null `value` skips both assignments, which tests absent keys. The row with the text "null"
    // tests keys that are present but hold null.
    if (c.value) {
        json["positionMs"] = Json::parse(c.value);
        json["createdAt"] = Json::parse(c.value);
    }
    const MeetingCue cue = MeetingCue::fromJson(json);
    EXPECT_EQ(cue.positionMs, c.expected);
    // Comparing through string_view matches the characters, since == on two const char* would
    // compare addresses. An unreadable value is not absence: "soon" gives createdAt 0, not
    // nullopt.
    if (c.value && std::string_view(c.value) != "null")
        EXPECT_EQ(cue.createdAt, c.expected);
    else
        EXPECT_EQ(cue.createdAt, std::nullopt);
}

// Fractions drop toward zero, so -2.7 gives -2 rather than -3, but the text "12.5" is not a whole
// number and gives 0. 18446744073709551615 is above the signed 64-bit limit and must give 0
// instead of wrapping to -1. 9223372036854775807 must come back exactly, which a detour through
// double would prevent, as it rounds up to 9223372036854775808.
INSTANTIATE_TEST_SUITE_P(
    MeetingCue, CueLenientInteger,
    testing::Values(LenientCase{"Integer", "1500", 1500}, LenientCase{"Fraction", "1500.9", 1500},
                    LenientCase{"NegativeFractionTowardZero", "-2.7", -2},
                    LenientCase{"DigitText", R"("1500")", 1500},
                    LenientCase{"PaddedSignedText", R"(" +42 ")", 42},
                    LenientCase{"NegativeText", R"("-3")", -3}, LenientCase{"WordText", R"("soon")", 0},
                    LenientCase{"FractionText", R"("12.5")", 0}, LenientCase{"EmptyText", R"("")", 0},
                    LenientCase{"Boolean", "true", 0}, LenientCase{"Null", "null", 0},
                    LenientCase{"Array", "[1]", 0}, LenientCase{"HugeFraction", "1e300", 0},
                    LenientCase{"BeyondSigned", "18446744073709551615", 0},
                    LenientCase{"LargestSigned", "9223372036854775807", 9223372036854775807},
                    LenientCase{"Missing", nullptr, 0}),
    [](const testing::TestParamInfo<LenientCase>& info) { return std::string(info.param.name); });

// One row of the kind table; `members` is again a JSON object text, merged over a cue that has
// only an id and a position.
struct KindCase
{
    const char* name;
    const char* members;
    MeetingCueKind kind;

    friend void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }
};

class CueKind : public testing::TestWithParam<KindCase>
{};

// The match is case-sensitive, and whatever else these rows supply falls back to mark without an
// error.
TEST_P(CueKind, OnlyTheExactNoteNameIsANote)
{
    Json json = Json::parse(R"({"id":"c1","positionMs":10})");
    json.update(Json::parse(GetParam().members));
    EXPECT_EQ(MeetingCue::fromJson(json).kind, GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    MeetingCue, CueKind,
    testing::Values(KindCase{"Note", R"({"kind":"note"})", MeetingCueKind::note},
                    KindCase{"Mark", R"({"kind":"mark"})", MeetingCueKind::mark},
                    KindCase{"NoteInCapitals", R"({"kind":"Note"})", MeetingCueKind::mark},
                    KindCase{"Unknown", R"({"kind":"flag"})", MeetingCueKind::mark},
                    KindCase{"Null", R"({"kind":null})", MeetingCueKind::mark},
                    KindCase{"Missing", "{}", MeetingCueKind::mark}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Empty and all-null objects must both equal a default-constructed status, so the defaults are
// stated once, in the type itself.
TEST(GoogleStatusRead, DefaultsToDisconnected)
{
    EXPECT_EQ(GoogleStatus::fromJson(Json::parse("{}")), GoogleStatus{});
    EXPECT_EQ(GoogleStatus::fromJson(Json::parse(R"({"connected":null,"email":null})")), GoogleStatus{});
    const GoogleStatus status = GoogleStatus::fromJson(Json::parse(R"({"connected":true,"email":"a@b.se"})"));
    EXPECT_TRUE(status.connected);
    EXPECT_EQ(status.email, QStringLiteral("a@b.se"));
}

TEST(ProcessingStartResultRead, KeepsIdsAndOptionalStatus)
{
    const auto result = ProcessingStartResult::fromJson(Json::parse(R"({"meetingId":"m1","jobId":"j9"})"));
    EXPECT_EQ(result.meetingId, QStringLiteral("m1"));
    EXPECT_EQ(result.jobId, QStringLiteral("j9"));
    EXPECT_FALSE(result.status);
    // The status is kept as the text received. "queued" comes through unchanged here, whereas the
    // same word as a meeting's status reads as MeetingStatus::error.
    EXPECT_EQ(
        ProcessingStartResult::fromJson(Json::parse(R"({"meetingId":"m","jobId":"j","status":"queued"})"))
            .status,
        QStringLiteral("queued"));
}

} // namespace
} // namespace vorlen
