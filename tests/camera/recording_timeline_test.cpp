#include "vorlen_client/services/camera/recording_timeline.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace vorlen {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint64_t kFrame = 33 * kMs;

// A camera delivering a frame every 33 ms on one clock; run() hands the frames of the next
// `ms` milliseconds to the timeline and returns the stamps of those it placed.
struct Camera
{
    std::uint64_t now = 0;
    std::uint64_t nextPts = 0;

    std::vector<std::uint64_t> run(RecordingTimeline& timeline, std::uint64_t ms)
    {
        std::vector<std::uint64_t> stamps;
        const std::uint64_t end = now + ms * kMs;
        for (; nextPts < end; nextPts += kFrame) {
            if (const std::optional<std::uint64_t> stamp = timeline.place(nextPts, kFrame))
                stamps.push_back(*stamp);
        }
        now = end;
        return stamps;
    }
};

TEST(RecordingTimeline, TheFileStartsAtTheFirstFrame)
{
    RecordingTimeline timeline;
    EXPECT_EQ(timeline.place(5000 * kMs, kFrame), 0u);
    EXPECT_EQ(timeline.place(5000 * kMs + kFrame, kFrame), kFrame);
    // A frame older than the recording is left out.
    EXPECT_EQ(timeline.place(4990 * kMs, kFrame), std::nullopt);
}

TEST(RecordingTimeline, TheFirstFrameGoesToTheStartOfTheStreamsSegment)
{
    RecordingTimeline timeline;
    EXPECT_EQ(timeline.place(5000 * kMs, kFrame, 1000 * kMs), 1000 * kMs);
    EXPECT_EQ(timeline.place(5033 * kMs, kFrame, 1000 * kMs), 1033 * kMs);
    // A segment that starts after the frame: the frame goes to 0.
    RecordingTimeline late;
    EXPECT_EQ(late.place(500 * kMs, kFrame, 1000 * kMs), 500 * kMs);
}

TEST(RecordingTimeline, FramesWhilePausedAreLeftOutAndTheNextFollowsTheLastBeforeThePause)
{
    RecordingTimeline timeline;
    ASSERT_EQ(timeline.place(0, kFrame), 0u);
    ASSERT_EQ(timeline.place(kFrame, kFrame), kFrame);
    timeline.pause();
    EXPECT_TRUE(timeline.paused);
    EXPECT_EQ(timeline.place(2 * kFrame, kFrame), std::nullopt);
    EXPECT_EQ(timeline.place(700 * kMs, kFrame), std::nullopt);
    timeline.resume();
    EXPECT_FALSE(timeline.paused);
    EXPECT_EQ(timeline.place(1000 * kMs, kFrame), 2 * kFrame);
    EXPECT_EQ(timeline.place(1000 * kMs + kFrame, kFrame), 3 * kFrame);
    // Decoding times move with the frames, never below the start.
    EXPECT_EQ(timeline.shift(1000 * kMs + kFrame), 3 * kFrame);
    EXPECT_EQ(timeline.shift(0), 0u);
}

TEST(RecordingTimeline, AFrameWithoutDurationCountsAsOneAtThirtyFramesASecond)
{
    RecordingTimeline timeline;
    ASSERT_EQ(timeline.place(100 * kMs, std::nullopt), 0u);
    timeline.pause();
    timeline.resume();
    EXPECT_EQ(timeline.place(900 * kMs, kFrame), RecordingTimeline::kFallbackFrameDuration);
}

TEST(RecordingTimeline, ResumeWithoutPauseKeepsTheCamerasOwnGap)
{
    RecordingTimeline timeline;
    ASSERT_EQ(timeline.place(0, kFrame), 0u);
    timeline.resume();
    EXPECT_FALSE(timeline.afterPause);
    EXPECT_EQ(timeline.place(500 * kMs, kFrame), 500 * kMs);
}

TEST(RecordingTimeline, PausesAddUp)
{
    RecordingTimeline timeline;
    Camera camera;
    const auto first = camera.run(timeline, 1000);
    timeline.pause();
    camera.run(timeline, 500);
    timeline.resume();
    const auto second = camera.run(timeline, 1000);
    timeline.pause();
    camera.run(timeline, 1500);
    timeline.resume();
    const auto third = camera.run(timeline, 1000);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(second.front(), first.back() + kFrame);
    EXPECT_EQ(third.front(), second.back() + kFrame);
    // Everything but the placed frames is taken off.
    EXPECT_EQ(timeline.offset, camera.nextPts - (first.size() + second.size() + third.size()) * kFrame);
}

class PauseOfMs : public ::testing::TestWithParam<std::uint64_t>
{};

// Two seconds, a pause of N ms, one second: about three seconds in the file whatever N was,
// with every frame after the other.
TEST_P(PauseOfMs, LeavesNoGapInTheFile)
{
    const std::uint64_t pauseMs = GetParam();
    RecordingTimeline timeline;
    Camera camera{10'000 * kMs, 10'000 * kMs};
    std::vector<std::uint64_t> stamps = camera.run(timeline, 2000);
    timeline.pause();
    EXPECT_TRUE(camera.run(timeline, pauseMs).empty());
    timeline.resume();
    const auto after = camera.run(timeline, 1000);
    stamps.insert(stamps.end(), after.begin(), after.end());

    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(stamps.front(), 0u);
    for (std::size_t i = 1; i < stamps.size(); ++i)
        ASSERT_EQ(stamps[i] - stamps[i - 1], kFrame) << "frame " << i;
    const std::uint64_t recorded = stamps.back() + kFrame;
    EXPECT_NEAR(double(recorded) / kMs, 3000.0, 40.0);
}

INSTANTIATE_TEST_SUITE_P(Spans, PauseOfMs, ::testing::Values(0u, 10u, 33u, 1000u, 10'000u, 3'600'000u));

} // namespace
} // namespace vorlen
