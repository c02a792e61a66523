/*
 * Checks three functions: one lists a transcript's speakers, one works out their shares of the
 * talking time and one formats a segment's time as text. The transcripts are built in memory and
 * the expected values written out by hand. Speakers come in order of first appearance in the
 * segment list, and a total talking time of zero or less gives no shares.
 */
#include "qt_printers.h"
#include "transcript_fixture.h"
#include "vorlen_client/screens/review/transcript/speaker_stats.h"

#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

TEST(SpeakersFromTranscript, InOrderOfFirstAppearanceNamedByTheTranscriptElseByTheFirstLabel)
{
    Transcript transcript;
    transcript.segments = {
        makeSegment(QStringLiteral("1"), QStringLiteral("spk-1"), QStringLiteral("Speaker B"), 0, 1000),
        makeSegment(QStringLiteral("2"), QStringLiteral("spk-0"), QStringLiteral("Speaker A"), 1000, 2000),
        // A later label of the same speaker does not count.
        makeSegment(QStringLiteral("3"), QStringLiteral("spk-1"), QStringLiteral("Bee"), 2000, 3000),
        makeSegment(QStringLiteral("4"), QStringLiteral("spk-2"), QStringLiteral("Speaker C"), 3000, 4000),
    };
    // The first entry overrides the label Speaker C; the second names someone without a segment,
    // who must not turn up in the list.
    transcript.speakerNames = {{QStringLiteral("spk-2"), QStringLiteral("Cecilia")},
                               {QStringLiteral("spk-9"), QStringLiteral("Nobody")}};

    const QList<MeetingSpeakerInfo> speakers = speakersFromTranscript(transcript);
    const QList<MeetingSpeakerInfo> expected = {
        {QStringLiteral("spk-1"), QStringLiteral("Speaker B"), QStringLiteral("spk-1")},
        {QStringLiteral("spk-0"), QStringLiteral("Speaker A"), QStringLiteral("spk-0")},
        {QStringLiteral("spk-2"), QStringLiteral("Cecilia"), QStringLiteral("spk-2")},
    };
    EXPECT_EQ(speakers, expected);
    EXPECT_TRUE(speakersFromTranscript(Transcript{}).isEmpty());
}

// A segment cut down to what the shares depend on; the speaker serves as both id and label.
struct Span
{
    const char* speaker;
    qint64 startMs;
    qint64 endMs;
};

struct ShareCase
{
    const char* name;
    std::vector<Span> spans;
    std::vector<std::pair<const char*, double>> shares;
};

class TalkPercentages : public ::testing::TestWithParam<ShareCase>
{};

TEST_P(TalkPercentages, ShareOfTheSummedLengthsUnroundedInOrderOfFirstAppearance)
{
    Transcript transcript;
    int id = 0;
    for (const Span& span : GetParam().spans) {
        const QString speaker = QString::fromUtf8(span.speaker);
        transcript.segments.append(
            makeSegment(QString::number(id++), speaker, speaker, span.startMs, span.endMs));
    }
    const QList<std::pair<QString, double>> shares = speakerTalkPercentages(transcript);
    // Stops here on a wrong count, as the loop indexes both lists by the same position.
    ASSERT_EQ(shares.size(), qsizetype(GetParam().shares.size()));
    for (qsizetype i = 0; i < shares.size(); ++i) {
        EXPECT_EQ(shares.at(i).first, QString::fromUtf8(GetParam().shares.at(std::size_t(i)).first));
        // Allows just a few units of rounding error in the last place, so 0.4 cut to a whole
        // percent would fail.
        EXPECT_DOUBLE_EQ(shares.at(i).second, GetParam().shares.at(std::size_t(i)).second);
    }
}

// Each share is the speaker's summed length over the total. In SummedPerSpeaker, A has 1000 + 2000
// of 4000 ms, which is 75 percent. In BackwardSegmentSubtracts, B adds 300 - 500 = -200, so the
// total is 800 and the shares are 1000 / 800 = 125 and -200 / 800 = -25 percent.
INSTANTIATE_TEST_SUITE_P(
    Transcripts, TalkPercentages,
    ::testing::Values(
        ShareCase{"NoSegments", {}, {}},
        ShareCase{"TwoSpeakers", {{"B", 0, 1000}, {"A", 1000, 4000}}, {{"B", 25.0}, {"A", 75.0}}},
        ShareCase{"SummedPerSpeaker",
                  {{"A", 0, 1000}, {"B", 1000, 2000}, {"A", 2000, 4000}},
                  {{"A", 75.0}, {"B", 25.0}}},
        ShareCase{"SmallShareKeptUnrounded", {{"A", 0, 4}, {"B", 4, 1000}}, {{"A", 0.4}, {"B", 99.6}}},
        ShareCase{"AllZeroLength", {{"A", 1000, 1000}, {"B", 2000, 2000}}, {}},
        ShareCase{
            "ZeroLengthSpeakerKeepsItsPlace", {{"A", 5, 5}, {"B", 0, 1000}}, {{"A", 0.0}, {"B", 100.0}}},
        // Lengths are not clamped: a segment that ends before it starts subtracts.
        ShareCase{
            "BackwardSegmentSubtracts", {{"A", 0, 1000}, {"B", 500, 300}}, {{"A", 125.0}, {"B", -25.0}}},
        ShareCase{"NegativeTotal", {{"A", 1000, 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TimeCase
{
    qint64 ms;
    const char* text;
};

class SegmentTime : public ::testing::TestWithParam<TimeCase>
{};

TEST_P(SegmentTime, MinutesUnpaddedAndSecondsInTwoDigits)
{
    EXPECT_EQ(formatSegmentTime(GetParam().ms), QString::fromUtf8(GetParam().text));
}

// Parts of a second are cut off and minutes run on past an hour: 4'559'999 ms are 4559 whole
// seconds, or 75 minutes and 59 seconds.
INSTANTIATE_TEST_SUITE_P(Times, SegmentTime,
                         ::testing::Values(TimeCase{0, "0:00"}, TimeCase{999, "0:00"}, TimeCase{5000, "0:05"},
                                           TimeCase{59'999, "0:59"}, TimeCase{60'000, "1:00"},
                                           TimeCase{65'000, "1:05"}, TimeCase{3'600'000, "60:00"},
                                           TimeCase{4'500'000, "75:00"}, TimeCase{4'559'999, "75:59"},
                                           // Seconds are never negative.
                                           TimeCase{-1000, "0:59"}));

} // namespace
} // namespace vorlen::test
