/*
 * Checks what fromJson makes of parsed bundles, summaries and their smaller records when parts are
 * complete, absent, null or of an unexpected type. Bundle tests start from bundleWith, which
 * merges the members under test into a minimal processing meeting. Two tables pin down the lenient
 * rules, under which odd values turn into text or are dropped instead of raising an error: one for
 * segment translations, one for the text lists of a summary. The other tests cover defaults,
 * number conversion and the lookup of translated text by segment id.
 */
#include "qt_printers.h"
#include "vorlen_models/calendar_event_draft.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/segment_translation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen {
namespace {

using Json = nlohmann::ordered_json;
using LocaleTexts = QList<std::pair<QString, QString>>;

// The argument must be the text of a JSON object, and "{}" adds nothing. The merge replaces whole
// top-level keys, so an extra that holds its own meeting would drop the id, the times and the
// status given here.
Json bundleWith(const char* extra)
{
    Json json =
        Json::parse(R"({"meeting":{"id":"m1","start":1,"createdAt":2,"updatedAt":3,"status":"processing"}})");
    json.update(Json::parse(extra));
    return json;
}

TEST(MeetingBundleRead, ProcessingBundleWithOnlyTheMeetingIsEmpty)
{
    const MeetingBundle bundle = MeetingBundle::fromJson(bundleWith("{}"));
    EXPECT_EQ(bundle.meeting.status, MeetingStatus::processing);
    EXPECT_FALSE(bundle.transcript);
    EXPECT_FALSE(bundle.summary);
    EXPECT_FALSE(bundle.translatedTranscript);
    EXPECT_FALSE(bundle.translatedSummary);
    EXPECT_FALSE(bundle.hasMicrophone);
    EXPECT_FALSE(bundle.hasWebcam);
    EXPECT_FALSE(bundle.hasSystemAudio);
    EXPECT_TRUE(bundle.chat.isEmpty());
    EXPECT_TRUE(bundle.cues.isEmpty());
    EXPECT_TRUE(bundle.translationLocales.isEmpty());
    EXPECT_FALSE(bundle.activeLocale);
    EXPECT_TRUE(bundle.segmentTranslationsByLocale.isEmpty());
    EXPECT_TRUE(bundle.translationBySegmentId().isEmpty());
}

TEST(MeetingBundleRead, NullPartsReadAsAbsent)
{
    // Comparing with the bundle that leaves these keys out covers every field that equality looks
    // at, so null must end in the same state as a missing key: no value, false or an empty list.
    const MeetingBundle bundle = MeetingBundle::fromJson(bundleWith(
        R"({"transcript":null,"summary":null,"translatedTranscript":null,"translatedSummary":null,
            "hasWebcam":null,"chat":null,"cues":null,"translationLocales":null,"activeLocale":null})"));
    EXPECT_EQ(bundle, MeetingBundle::fromJson(bundleWith("{}")));
}

TEST(MeetingBundleRead, ReadsEveryPart)
{
    // Several values are chosen to catch a mix-up. The speakers are listed S2 before S1 so that
    // sorting would show, hasWebcam is left out between two flags that are true, and positionMs is
    // the string "1500", which must still read as a number.
    const MeetingBundle bundle = MeetingBundle::fromJson(bundleWith(R"({
        "transcript":{"segments":[
            {"id":"s1","speakerId":"S1","speakerLabel":"Speaker 1","text":"Hej","startMs":0,"endMs":900,"confidence":1},
            {"id":"s2","speakerId":"S2","speakerLabel":"Speaker 2","text":"Hi","startMs":900,"endMs":2000,"language":"en"}],
          "speakers":["S2","S1"],"language":"sv","durationMs":2000,"speakerNames":{"S2":"Bo","S1":"Ann"}},
        "summary":{"overview":"Kort","actionItems":["Send notes"],"followUps":[{"label":"L","description":"D"}]},
        "translatedTranscript":{"locale":"en","sourceLanguage":"sv","segments":[
            {"id":"s1","speakerId":"S1","speakerLabel":"Speaker 1","text":"Hello","startMs":0,"endMs":900}]},
        "translatedSummary":{"locale":"en","sourceLanguage":"sv","summary":{"title":"Plan"}},
        "hasMicrophone":true,"hasSystemAudio":true,
        "chat":[{"id":"q1","role":"user","content":"Who?","createdAt":5}],
        "cues":[{"id":"c1","positionMs":"1500","kind":"note","text":"Look"}],
        "translationLocales":["en","de"],"activeLocale":"en"})"));

    // The parts are optional, so their presence is asserted before they are dereferenced; a plain
    // expectation would carry on into an empty optional.
    ASSERT_TRUE(bundle.transcript);
    const Transcript& transcript = *bundle.transcript;
    ASSERT_EQ(transcript.segments.size(), 2);
    EXPECT_EQ(transcript.segments[0].confidence, 1.0);
    EXPECT_FALSE(transcript.segments[0].language);
    EXPECT_EQ(transcript.segments[1].language, QStringLiteral("en"));
    EXPECT_EQ(transcript.speakers, (QStringList{QStringLiteral("S2"), QStringLiteral("S1")}));
    // The names are held as a list of pairs, not a map, so this comparison also fixes their order
    // to that of the text.
    EXPECT_EQ(transcript.speakerNames, (LocaleTexts{{QStringLiteral("S2"), QStringLiteral("Bo")},
                                                    {QStringLiteral("S1"), QStringLiteral("Ann")}}));
    ASSERT_TRUE(bundle.summary);
    // The summary has no title in the text above, so the default stands in for it. The translated
    // summary does bring one, which is kept.
    EXPECT_EQ(bundle.summary->title, QStringLiteral("Untitled meeting"));
    EXPECT_EQ(bundle.summary->actionItems, QStringList{QStringLiteral("Send notes")});
    ASSERT_EQ(bundle.summary->followUps.size(), 1);
    EXPECT_FALSE(bundle.summary->followUps[0].dueDate);
    ASSERT_TRUE(bundle.translatedSummary);
    EXPECT_EQ(bundle.translatedSummary->summary.title, QStringLiteral("Plan"));
    EXPECT_TRUE(bundle.hasMicrophone);
    EXPECT_FALSE(bundle.hasWebcam);
    EXPECT_TRUE(bundle.hasSystemAudio);
    ASSERT_EQ(bundle.chat.size(), 1);
    EXPECT_EQ(bundle.chat[0].createdAt, 5);
    ASSERT_EQ(bundle.cues.size(), 1);
    EXPECT_EQ(bundle.cues[0].positionMs, 1500);
    EXPECT_EQ(bundle.cues[0].kind, MeetingCueKind::note);
    EXPECT_EQ(bundle.translationLocales, (QStringList{QStringLiteral("en"), QStringLiteral("de")}));
    EXPECT_EQ(bundle.activeLocale, QStringLiteral("en"));
    // The lookup is built from translatedTranscript: s1 maps to its translated "Hello", and s2,
    // which has no translation, gets no entry.
    EXPECT_EQ(bundle.translationBySegmentId(),
              (QHash<QString, QString>{{QStringLiteral("s1"), QStringLiteral("Hello")}}));
}

TEST(MeetingBundleRead, LaterTranslatedSegmentWithTheSameIdWins)
{
    const MeetingBundle bundle = MeetingBundle::fromJson(bundleWith(R"({
        "translatedTranscript":{"locale":"de","sourceLanguage":"en","segments":[
            {"id":"s1","speakerId":"S1","speakerLabel":"A","text":"Erst","startMs":0,"endMs":1},
            {"id":"s2","speakerId":"S1","speakerLabel":"A","text":"Zwei","startMs":1,"endMs":2},
            {"id":"s1","speakerId":"S1","speakerLabel":"A","text":"Dann","startMs":2,"endMs":3}]}})"));
    // Three segments give two entries. The third one repeats s1, so "Dann" replaces "Erst", and s2
    // is untouched between them.
    EXPECT_EQ(bundle.translationBySegmentId(),
              (QHash<QString, QString>{{QStringLiteral("s1"), QStringLiteral("Dann")},
                                       {QStringLiteral("s2"), QStringLiteral("Zwei")}}));
}

struct SegmentTranslationsCase
{
    const char* name;
    const char* value;
    // The outer key is the segment id and the inner key the locale. Both levels are lists of
    // pairs, so a row also checks that the order of the text is kept.
    QList<std::pair<QString, LocaleTexts>> expected;

    friend void PrintTo(const SegmentTranslationsCase& c, std::ostream* out) { *out << c.name; }
};

class SegmentTranslationsByLocale : public testing::TestWithParam<SegmentTranslationsCase>
{};

TEST_P(SegmentTranslationsByLocale, KeepsObjectsInOrderAndSkipsTheRest)
{
    Json json = bundleWith("{}");
    // Sets the value as a whole after parsing it on its own, so a row can use an array, null or a
    // bare string as well as an object.
    json["segmentTranslationsByLocale"] = Json::parse(GetParam().value);
    EXPECT_EQ(MeetingBundle::fromJson(json).segmentTranslationsByLocale, GetParam().expected);
}

// A value that is not an object gives an empty list, and inside an object the members that are not
// objects are dropped: of s1 to s4 just s2 remains. Innermost values are turned into text, so null
// becomes the word "null" and does not count as absent. An empty inner object keeps its segment id
// with no texts.
INSTANTIATE_TEST_SUITE_P(
    MeetingBundle, SegmentTranslationsByLocale,
    testing::Values(
        SegmentTranslationsCase{"Array", R"([{"s1":{"en":"Hi"}}])", {}},
        SegmentTranslationsCase{"Null", "null", {}}, SegmentTranslationsCase{"Text", R"("s1")", {}},
        SegmentTranslationsCase{
            "OrderKept",
            R"({"s9":{"sv":"Hej","en":"Hi"},"s1":{"de":"Hallo"}})",
            {{QStringLiteral("s9"),
              {{QStringLiteral("sv"), QStringLiteral("Hej")}, {QStringLiteral("en"), QStringLiteral("Hi")}}},
             {QStringLiteral("s1"), {{QStringLiteral("de"), QStringLiteral("Hallo")}}}}},
        SegmentTranslationsCase{"NonObjectMembersSkipped",
                                R"({"s1":5,"s2":{"en":"Two"},"s3":"x","s4":null})",
                                {{QStringLiteral("s2"), {{QStringLiteral("en"), QStringLiteral("Two")}}}}},
        SegmentTranslationsCase{"InnerValuesTurnedIntoText",
                                R"({"s1":{"en":42,"de":1.5,"fr":true,"it":null}})",
                                {{QStringLiteral("s1"),
                                  {{QStringLiteral("en"), QStringLiteral("42")},
                                   {QStringLiteral("de"), QStringLiteral("1.5")},
                                   {QStringLiteral("fr"), QStringLiteral("true")},
                                   {QStringLiteral("it"), QStringLiteral("null")}}}}},
        SegmentTranslationsCase{"EmptyInnerObjectKept", R"({"s1":{}})", {{QStringLiteral("s1"), {}}}}),
    [](const testing::TestParamInfo<SegmentTranslationsCase>& info) { return std::string(info.param.name); });

struct TextListCase
{
    const char* name;
    const char* value; // nullptr leaves the key out
    QStringList expected;

    friend void PrintTo(const TextListCase& c, std::ostream* out) { *out << c.name; }
};

class SummaryTextList : public testing::TestWithParam<TextListCase>
{};

TEST_P(SummaryTextList, TurnsArrayElementsIntoTextsAndAnythingElseIntoNone)
{
    // Created as an object on purpose: a default Json is null, and the row without a value would
    // then read a null root instead of an object that lacks the key.
    Json json = Json::object();
    if (GetParam().value)
        json["keyPoints"] = Json::parse(GetParam().value);
    EXPECT_EQ(MeetingSummary::fromJson(json).keyPoints, GetParam().expected);
}

// Strings are taken over without quotes, while nested arrays and objects become compact JSON text
// with their quotes kept. 18446744073709551615 is the largest unsigned 64-bit value and must come
// out digit for digit, which a detour through a double would not allow.
INSTANTIATE_TEST_SUITE_P(
    MeetingSummary, SummaryTextList,
    testing::Values(
        TextListCase{"Missing", nullptr, {}}, TextListCase{"Null", "null", {}},
        TextListCase{"Text", R"("one point")", {}}, TextListCase{"Object", R"({"a":"b"})", {}},
        TextListCase{"NumberAndText", R"([1,"Budget"])", {QStringLiteral("1"), QStringLiteral("Budget")}},
        TextListCase{"Literals",
                     "[true,null,false]",
                     {QStringLiteral("true"), QStringLiteral("null"), QStringLiteral("false")}},
        TextListCase{"Numbers",
                     "[-3,1.5,18446744073709551615]",
                     {QStringLiteral("-3"), QStringLiteral("1.5"), QStringLiteral("18446744073709551615")}},
        TextListCase{
            "Nested", R"([["a"],{"k":1}])", {QStringLiteral(R"(["a"])"), QStringLiteral(R"({"k":1})")}}),
    [](const testing::TestParamInfo<TextListCase>& info) { return std::string(info.param.name); });

TEST(MeetingSummaryRead, DefaultsWhenEmpty)
{
    const MeetingSummary summary =
        MeetingSummary::fromJson(Json::parse(R"({"title":null,"followUps":null})"));
    EXPECT_EQ(summary.title, QStringLiteral("Untitled meeting"));
    // Qt treats a null and an empty string as equal, so this accepts either for a missing
    // overview.
    EXPECT_EQ(summary.overview, QString());
    EXPECT_TRUE(summary.followUps.isEmpty());
    EXPECT_TRUE(summary.calendarEvents.isEmpty());
}

TEST(CalendarEventDraftRead, AttendeesFollowTheTextListRule)
{
    const auto draft = CalendarEventDraft::fromJson(
        Json::parse(R"({"title":"Sync","start":"2025-03-04","end":"2025-03-05","attendees":["a@b.se",7]})"));
    // The number 7 becomes the text "7", as in the summary lists. Below, a single string in place
    // of the array gives no attendees; it is not taken as a list of one.
    EXPECT_EQ(draft.attendees, (QStringList{QStringLiteral("a@b.se"), QStringLiteral("7")}));
    EXPECT_FALSE(draft.description);
    EXPECT_TRUE(CalendarEventDraft::fromJson(
                    Json::parse(R"({"title":"t","start":"s","end":"e","attendees":"a@b.se"})"))
                    .attendees.isEmpty());
}

TEST(SegmentConfidenceRead, IntegerIsARealNumber)
{
    const auto segment = TranscriptSegment::fromJson(Json::parse(
        R"({"id":"s","speakerId":"S","speakerLabel":"A","text":"t","startMs":0,"endMs":1,"confidence":1})"));
    ASSERT_TRUE(segment.confidence);
    EXPECT_DOUBLE_EQ(*segment.confidence, 1.0);
    // The value is held as a real number, so an integer 1 is written back as 1.0. The text changes
    // on a round trip, the value does not.
    EXPECT_EQ(segment.toJson().at("confidence").dump(), "1.0");
}

TEST(SegmentTranslationRead, KeepsTheTranslatedText)
{
    EXPECT_EQ(
        SegmentTranslation::fromJson(Json::parse(R"({"segmentId":"s1","locale":"sv","text":"Hej"})")).text,
        QStringLiteral("Hej"));
}

} // namespace
} // namespace vorlen
