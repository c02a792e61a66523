// The recorded time: wall time since the start less every pause, never negative.

#include "vorlen_client/screens/record/recording_clock.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

struct ClockCase
{
    const char* name;
    std::function<RecordingClock()> clock;
    qint64 readAt;
    qint64 expected;
};

class RecordingClockReads : public ::testing::TestWithParam<ClockCase>
{};

TEST_P(RecordingClockReads, WallTimeLessPauses)
{
    EXPECT_EQ(GetParam().clock().elapsedAt(GetParam().readAt), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, RecordingClockReads,
    ::testing::Values(
        ClockCase{"NotStarted", [] { return RecordingClock(); }, 5000, 0},
        ClockCase{"Running", [] { return RecordingClock::startedAt(1000); }, 4500, 3500},
        ClockCase{"InAPause", [] { return RecordingClock::startedAt(0).pausedAt(2000); }, 9000, 2000},
        ClockCase{"AfterAPause", [] { return RecordingClock::startedAt(0).pausedAt(2000).resumedAt(12000); },
                  15000, 5000},
        ClockCase{
            "TwoPauses",
            [] {
                return RecordingClock::startedAt(0).pausedAt(1000).resumedAt(2000).pausedAt(3000).resumedAt(
                    6000);
            },
            7000, 3000},
        // A second pause request while paused keeps the first pause's start.
        ClockCase{"PauseTwice", [] { return RecordingClock::startedAt(0).pausedAt(1000).pausedAt(4000); },
                  5000, 1000},
        ClockCase{"ResumeWithoutPause", [] { return RecordingClock::startedAt(0).resumedAt(3000); }, 4000,
                  4000},
        ClockCase{"WallClockSetBack", [] { return RecordingClock::startedAt(10000); }, 4000, 0},
        // Time in which nothing was recorded (asleep, the sound server gone) is left out...
        ClockCase{"AGap", [] { return RecordingClock::startedAt(0).withGap(1500); }, 5000, 3500},
        // ...but not twice in a pause, which leaves it out already.
        ClockCase{"AGapInAPause", [] { return RecordingClock::startedAt(0).pausedAt(1000).withGap(5000); },
                  9000, 1000},
        ClockCase{"AGapBeforeTheStart", [] { return RecordingClock().withGap(5000); }, 9000, 0},
        ClockCase{"ResumedBeforeItsPauseBegan",
                  [] { return RecordingClock::startedAt(0).pausedAt(5000).resumedAt(3000); }, 6000, 6000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingClockTest, PausingAStoppedClockLeavesItStopped)
{
    const RecordingClock clock = RecordingClock().pausedAt(100);
    EXPECT_FALSE(clock.isStarted());
    EXPECT_FALSE(clock.isPaused());
    EXPECT_TRUE(RecordingClock::startedAt(0).pausedAt(1).isPaused());
    EXPECT_FALSE(RecordingClock::startedAt(0).pausedAt(1).resumedAt(2).isPaused());
}

} // namespace
} // namespace vorlen
