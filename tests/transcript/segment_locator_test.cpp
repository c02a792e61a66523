/*
 * Compares the segment locator with a plain linear search that spells out the rule it must follow.
 * Hand-picked transcripts cover boundaries, gaps, nesting and disorder, and random ones then look
 * for disagreements around the positions where an answer can change. The search is the reference
 * in both tests, so a change of rule starts there.
 */
#include "transcript_fixture.h"
#include "vorlen_client/screens/review/transcript/segment_locator.h"

#include <gtest/gtest.h>
#include <random>

namespace vorlen::test {
namespace {

QList<TranscriptSegment> segmentsOf(const std::vector<std::pair<qint64, qint64>>& ranges)
{
    QList<TranscriptSegment> segments;
    for (const auto& [start, end] : ranges)
        segments.append(makeSegment(QString::number(segments.size()), QStringLiteral("A"),
                                    QStringLiteral("A"), start, end));
    return segments;
}

// The rule itself: the first segment in order whose closed range holds the position.
std::optional<int> firstHolding(const QList<TranscriptSegment>& segments, qint64 position)
{
    // Backward ranges hold nothing: for 100 to 50, a position of 75 fails the first comparison.
    for (int i = 0; i < segments.size(); ++i) {
        if (segments.at(i).startMs <= position && position <= segments.at(i).endMs)
            return i;
    }
    return std::nullopt;
}

struct LocatorCase
{
    const char* name;
    std::vector<std::pair<qint64, qint64>> ranges;
    qint64 position;
    // Index into the ranges as listed, not as sorted by time; empty when none holds the position.
    std::optional<int> expected;
};

class SegmentLocatorCases : public ::testing::TestWithParam<LocatorCase>
{};

TEST_P(SegmentLocatorCases, FindsTheFirstSegmentHoldingThePosition)
{
    const QList<TranscriptSegment> segments = segmentsOf(GetParam().ranges);
    // Checks the table itself first, so that a wrong expectation is not blamed on the locator.
    ASSERT_EQ(firstHolding(segments, GetParam().position), GetParam().expected)
        << "the case contradicts the rule";
    EXPECT_EQ(SegmentLocator(segments).segmentAt(GetParam().position), GetParam().expected);
}

// Overlaps are the hard part. With 0-5000, 1000-2000 and 3000-8000, position 4000 lies in the
// first and third, and index 0 wins although the third starts closer to it. At 6000 the first has
// ended and index 2 is left. In the unsorted 5000-6000, 0-1000, 500-5500, position 5200 gives 0
// because list order decides, not start time.
INSTANTIATE_TEST_SUITE_P(
    Transcripts, SegmentLocatorCases,
    ::testing::Values(
        LocatorCase{"Empty", {}, 0, std::nullopt},
        LocatorCase{"BeforeTheFirst", {{100, 200}}, 99, std::nullopt},
        LocatorCase{"OnTheStart", {{100, 200}}, 100, 0}, LocatorCase{"OnTheEnd", {{100, 200}}, 200, 0},
        LocatorCase{"AfterTheLast", {{100, 200}}, 201, std::nullopt},
        LocatorCase{"SharedBoundaryGoesToTheEarlier", {{0, 1000}, {1000, 2000}}, 1000, 0},
        LocatorCase{"JustAfterTheBoundary", {{0, 1000}, {1000, 2000}}, 1001, 1},
        LocatorCase{"InAGap", {{0, 1000}, {2000, 3000}}, 1500, std::nullopt},
        LocatorCase{"AfterAGap", {{0, 1000}, {2000, 3000}}, 2000, 1},
        LocatorCase{"InsideALongEarlierSegment", {{0, 5000}, {1000, 2000}, {3000, 8000}}, 4000, 0},
        LocatorCase{"OverlapGoesToTheEarlier", {{0, 5000}, {1000, 2000}, {3000, 8000}}, 1500, 0},
        LocatorCase{"PastTheLongOne", {{0, 5000}, {1000, 2000}, {3000, 8000}}, 6000, 2},
        LocatorCase{"ShortOneInsideThenALaterLongOne", {{0, 1000}, {500, 600}, {800, 5000}}, 1500, 2},
        LocatorCase{"NestedPastTheMiddleOne", {{0, 100}, {200, 900}, {300, 400}, {350, 1000}}, 950, 3},
        LocatorCase{"NestedInTheMiddleOne", {{0, 100}, {200, 900}, {300, 400}, {350, 1000}}, 380, 1},
        LocatorCase{"ZeroLengthOnItsInstant", {{0, 500}, {700, 700}, {900, 1000}}, 700, 1},
        LocatorCase{"ZeroLengthMissed", {{0, 500}, {700, 700}, {900, 1000}}, 701, std::nullopt},
        LocatorCase{"ZeroLengthOnABoundary", {{0, 1000}, {1000, 1000}, {1000, 2000}}, 1000, 0},
        LocatorCase{"EndsBeforeItStarts", {{100, 50}, {0, 200}}, 75, 1},
        LocatorCase{"UnsortedFirstInOrderWins", {{5000, 6000}, {0, 1000}, {500, 5500}}, 5200, 0},
        LocatorCase{"UnsortedEarlyPosition", {{5000, 6000}, {0, 1000}, {500, 5500}}, 700, 1},
        LocatorCase{"UnsortedOnlyTheLastHolds", {{5000, 6000}, {0, 1000}, {500, 5500}}, 3000, 2},
        LocatorCase{"UnsortedNothingHolds", {{5000, 6000}, {0, 1000}}, 3000, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Random transcripts with overlaps, touching ends, zero lengths and gaps, in order and shuffled,
// against the rule at every position of interest.
TEST(SegmentLocator, AgreesWithTheRuleOnRandomTranscripts)
{
    // A fixed seed repeats the same transcripts on each run, so a reported round can be looked at
    // again.
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        const int count = int(random() % 40);
        std::vector<std::pair<qint64, qint64>> ranges;
        qint64 start = 0;
        for (int i = 0; i < count; ++i) {
            // Starts advance by 0 to 699 while lengths reach 1499, so neighbours often overlap:
            // 300-1200 followed by a step of 200 gives a start at 500.
            start += qint64(random() % 700);
            const qint64 length = random() % 5 == 0 ? 0 : qint64(random() % 1500);
            ranges.emplace_back(start, start + length);
        }
        if (round % 2 == 1)
            std::shuffle(ranges.begin(), ranges.end(), random);
        const QList<TranscriptSegment> segments = segmentsOf(ranges);
        const SegmentLocator locator(segments);
        for (const auto& [from, to] : ranges) {
            // Answers change at a start or just past an end, so both sides of each are probed.
            for (const qint64 position : {from - 1, from, from + 1, to - 1, to, to + 1})
                ASSERT_EQ(locator.segmentAt(position), firstHolding(segments, position))
                    << "round " << round << ", position " << position;
        }
    }
}

} // namespace
} // namespace vorlen::test
