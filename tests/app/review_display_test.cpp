// What the review shows of a bundle under the translation settings.

#include "qt_printers.h"
#include "vorlen_client/screens/review/review_display.h"
#include "vorlen_models/meeting_bundle.h"

#include <gtest/gtest.h>

namespace vorlen {
namespace {

// Segments differ only in id and text; speaker, times and confidence are fixed so tests can check
// that they survive translation. The text is read as Latin-1, so plain ASCII is the simple choice
// here.
TranscriptSegment segment(const char* id, const char* text)
{
    TranscriptSegment s;
    s.id = QString::fromLatin1(id);
    s.speakerId = QStringLiteral("A");
    s.speakerLabel = QStringLiteral("Speaker A");
    s.text = QString::fromLatin1(text);
    s.startMs = 1000;
    s.endMs = 2000;
    s.confidence = 0.9;
    return s;
}

// Three segments in English: "s1" translated by the server, "s2" translated on its own by the
// server, "s3" by nobody.
MeetingBundle bundle()
{
    // Every source carries its own wording, so an expected text reveals where it came from: "s1"
    // is "Hej" in the translated transcript but "Hallå" among the per-segment entries. The titles
    // work the same way: "Weekly sync" is the meeting, "Sync" the summary and "Avstämning" the
    // translated summary.
    MeetingBundle b;
    b.meeting.displayName = QStringLiteral("Weekly sync");
    b.meeting.categoryTopics = {QStringLiteral("Planning")};
    Transcript t;
    t.language = QStringLiteral("en");
    t.durationMs = 9000;
    t.speakers = {QStringLiteral("A")};
    t.speakerNames = {{QStringLiteral("A"), QStringLiteral("Anna")}};
    t.segments = {segment("s1", "Hello"), segment("s2", "Thanks"), segment("s3", "Bye")};
    b.transcript = t;
    TranslatedTranscript translated;
    translated.locale = QStringLiteral("sv");
    translated.segments = {segment("s1", "Hej")};
    b.translatedTranscript = translated;
    // Keyed by segment id first and by locale inside, the same shape as the local translations
    // passed to displayTranscript.
    b.segmentTranslationsByLocale = {
        {QStringLiteral("s2"), {{QStringLiteral("sv"), QStringLiteral("Tack")}}},
        {QStringLiteral("s1"), {{QStringLiteral("sv"), QStringLiteral("Hallå")}}}};
    MeetingSummary summary;
    summary.title = QStringLiteral("Sync");
    b.summary = summary;
    TranslatedSummary translatedSummary;
    translatedSummary.summary.title = QStringLiteral("Avstämning");
    b.translatedSummary = translatedSummary;
    return b;
}

// The optional is dereferenced unchecked, so it must hold a transcript.
QStringList textsOf(const std::optional<Transcript>& transcript)
{
    QStringList texts;
    for (const TranscriptSegment& s : transcript->segments)
        texts << s.text;
    return texts;
}

// Each segment exercises one step of the order. "s1" has no local entry, so the server's "Hallå"
// beats "Hej"; "s2" has a local "Tack så mycket" that beats the server's "Tack"; "s3" has no
// translation and keeps "Bye".
TEST(ReviewDisplay, FullTranslationPrefersThisVisitThenTheServersSegmentThenTheTranslatedTranscript)
{
    const SegmentTranslations local = {
        {QStringLiteral("s2"), {{QStringLiteral("sv"), QStringLiteral("Tack så mycket")}}}};
    const std::optional<Transcript> shown = displayTranscript(bundle(), QStringLiteral("sv"), true, local);
    ASSERT_TRUE(shown);
    EXPECT_EQ(textsOf(shown), (QStringList{QStringLiteral("Hallå"), QStringLiteral("Tack så mycket"),
                                           QStringLiteral("Bye")}));
    // The language becomes the target and the speaker names are dropped, while duration, ids,
    // labels and times still come from the source transcript.
    EXPECT_EQ(shown->language, QStringLiteral("sv"));
    EXPECT_TRUE(shown->speakerNames.isEmpty());
    EXPECT_EQ(shown->durationMs, 9000);
    const TranscriptSegment& first = shown->segments.first();
    EXPECT_EQ(first.id, QStringLiteral("s1"));
    EXPECT_EQ(first.speakerLabel, QStringLiteral("Speaker A"));
    EXPECT_EQ(first.startMs, 1000);
    EXPECT_EQ(first.confidence, 0.9);
}

// With the per-segment map empty and no local entries, "s1" drops to "Hej" from the translated
// transcript. "s2" is missing there, so it stays in English even in full mode.
TEST(ReviewDisplay, WithoutServerSegmentEntriesTheTranslatedTranscriptFillsIn)
{
    MeetingBundle b = bundle();
    b.segmentTranslationsByLocale.clear();
    EXPECT_EQ(textsOf(displayTranscript(b, QStringLiteral("sv"), true, {})),
              (QStringList{QStringLiteral("Hej"), QStringLiteral("Thanks"), QStringLiteral("Bye")}));
}

TEST(ReviewDisplay, TranslationsShowBesideTheTextUnlessFullModeOrTheSourceLanguage)
{
    // The last argument asks for translations beside the text; full mode is off.
    const std::optional<Transcript> beside = displayTranscript(bundle(), QStringLiteral("sv"), false, {}, true);
    // Original and translation are joined by U+2028, which breaks the line without starting a new
    // paragraph. "Bye" has no translation and must get no trailing separator.
    const QChar lineBreak(QChar::LineSeparator);
    EXPECT_EQ(textsOf(beside), (QStringList{QStringLiteral("Hello") + lineBreak + QStringLiteral("Hallå"),
                                            QStringLiteral("Thanks") + lineBreak + QStringLiteral("Tack"),
                                            QStringLiteral("Bye")}));
    EXPECT_EQ(beside->language, QStringLiteral("en")) << "still the transcript's own";
    EXPECT_EQ(beside->speakerNames, bundle().transcript->speakerNames);
    // With the flag off, or with the source language as target, the result must equal the stored
    // transcript in full, not just in its texts.
    EXPECT_EQ(displayTranscript(bundle(), QStringLiteral("sv"), false, {}, false), bundle().transcript);
    EXPECT_EQ(displayTranscript(bundle(), QStringLiteral("en"), false, {}, true), bundle().transcript);
}

// One combination of target language and mode; translated says whether the Swedish texts are
// expected instead of the stored ones.
struct SourceCase
{
    const char* name;
    const char* target;
    bool fullTranslatedMode;
    bool translated;
};

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SourceCase. Failures then show the case name instead of raw bytes.
void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReviewDisplaySourceTest : public ::testing::TestWithParam<SourceCase>
{};

// Transcript and summary are checked together so that both follow the same rule for when a
// translation applies.
TEST_P(ReviewDisplaySourceTest, TheUntranslatedTextsShowUnlessFullModeShowsAnotherLanguage)
{
    const MeetingBundle b = bundle();
    const QString target = QString::fromLatin1(GetParam().target);
    const std::optional<Transcript> shown = displayTranscript(b, target, GetParam().fullTranslatedMode, {});
    const std::optional<MeetingSummary> summary = displaySummary(b, target, GetParam().fullTranslatedMode);
    if (GetParam().translated) {
        EXPECT_EQ(textsOf(shown).first(), QStringLiteral("Hallå"));
        EXPECT_EQ(reviewTitle(b, summary), QStringLiteral("Avstämning"));
    } else {
        EXPECT_EQ(shown, b.transcript);
        EXPECT_EQ(reviewTitle(b, summary), QStringLiteral("Sync"));
    }
}

// "EN" against the stored "en" checks that languages are compared without regard to case. The
// names become test name suffixes, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReviewDisplaySourceTest,
                         ::testing::Values(SourceCase{"FullModeOtherLanguage", "sv", true, true},
                                           SourceCase{"FullModeOff", "sv", false, false},
                                           SourceCase{"FullModeSourceLanguage", "en", true, false},
                                           SourceCase{"FullModeSourceLanguageOtherCase", "EN", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReviewDisplay, NoTranscriptNoSummaryFallsBackToTheMeeting)
{
    MeetingBundle b = bundle();
    b.transcript.reset();
    b.summary.reset();
    EXPECT_FALSE(displayTranscript(b, QStringLiteral("sv"), true, {}));
    EXPECT_FALSE(activeLocaleIsSource(b, QStringLiteral("en")));
    // Without a transcript the target never counts as its language, so the translation shows.
    EXPECT_EQ(reviewTitle(b, displaySummary(b, QStringLiteral("sv"), true)), QStringLiteral("Avstämning"));
    // Full mode is off and the summary is gone, so no summary title remains and the meeting's
    // display name is used.
    EXPECT_EQ(reviewTitle(b, displaySummary(b, QStringLiteral("sv"), false)), QStringLiteral("Weekly sync"));
    EXPECT_EQ(reviewTopics(b, std::nullopt), QStringList{QStringLiteral("Planning")});
}

} // namespace
} // namespace vorlen
