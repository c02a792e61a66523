/*
 * Checks the two steps of finding an echo's delay on made-up data. The first measures the delay
 * between one microphone window and the meeting sound around it, or reports that there is no echo;
 * the second fits a start delay and a drift through many such measurements. The fit gets its
 * windows directly, so a fault in one step does not hide in the other. Fixed seeds keep the noise
 * the same from run to run.
 */
#include "vorlen_echo/echo_alignment.h"

#include <gtest/gtest.h>
#include <random>

using vorlen::EchoAlignment;
using vorlen::EchoAlignmentEstimator;
using vorlen::EchoDelayRange;

namespace {

constexpr int kRate = EchoAlignmentEstimator::kRate;

class WindowDelayTest : public ::testing::TestWithParam<double>
{};

TEST_P(WindowDelayTest, TheDelayOfAnEchoIsFoundToTheSample)
{
    // Noise-like speech stand-in; the microphone hears it delayed, quieter and with a reflection.
    const double delay = GetParam();
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    const int micLength = 4 * kRate;
    // The meeting sound begins `max` seconds before the microphone window, so sample i with no
    // delay matches meeting sample lead + i. The length adds the whole range, leaving room for
    // negative delays after the window.
    const int lead = static_cast<int>(EchoDelayRange{}.max * kRate);
    const int length = micLength + static_cast<int>((EchoDelayRange{}.max - EchoDelayRange{}.min) * kRate);
    std::vector<float> meeting(static_cast<size_t>(length));
    for (auto& s : meeting)
        s = noise(random);
    std::vector<float> microphone(static_cast<size_t>(micLength));
    const int shift = static_cast<int>(std::lround(delay * kRate));
    for (int i = 0; i < micLength; ++i) {
        const int source = lead + i - shift;
        // The reflection reads 37 samples further back, so a tested delay must stay at least that
        // far below the range's maximum.
        microphone[static_cast<size_t>(i)] = 0.3f * meeting[static_cast<size_t>(source)] +
                                             0.1f * meeting[static_cast<size_t>(source - 37)] +
                                             0.01f * noise(random);
    }
    double found = 0;
    ASSERT_TRUE(EchoAlignmentEstimator::measureWindow(microphone, meeting, found));
    // Half a sample: a result one whole sample off fails.
    EXPECT_NEAR(found, delay, 0.5 / kRate);
}

INSTANTIATE_TEST_SUITE_P(Delays, WindowDelayTest,
                         ::testing::Values(-2.6, -1.5, -0.4, -0.05, 0.0, 0.12, 0.35, 0.95, 2.4));

TEST(WindowDelayTest, UnrelatedSoundIsNoEcho)
{
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> microphone(4 * kRate), meeting(static_cast<size_t>(5.5 * kRate));
    for (auto& s : microphone)
        s = noise(random);
    for (auto& s : meeting)
        s = noise(random);
    double found = 0;
    EXPECT_FALSE(EchoAlignmentEstimator::measureWindow(microphone, meeting, found));
    // Silence has no energy to compare with, and that must count as no echo too.
    std::vector<float> silence(meeting.size(), 0.0f);
    EXPECT_FALSE(EchoAlignmentEstimator::measureWindow(microphone, silence, found));
}

TEST(AlignmentFitTest, DriftIsFollowedAndStrayWindowsAreLeftOut)
{
    std::vector<EchoAlignmentEstimator::Window> windows;
    for (int i = 0; i < 60; ++i) {
        const double at = i * 60.0; // an hour
        // A start of 150 ms, a drift of 80 millionths and a jitter of -0.2, 0 or +0.2 ms in turn.
        windows.push_back({at, 0.150 + 80e-6 * at + ((i % 3) - 1) * 0.0002});
    }
    windows[5].delaySeconds = 0.9;    // a near-end voice that happened to correlate
    windows[40].delaySeconds = 0.162; // a window off the line by a few ms
    const EchoAlignment alignment = EchoAlignmentEstimator::fit(windows);
    EXPECT_NEAR(alignment.delaySeconds, 0.150, 0.0005);
    EXPECT_NEAR(alignment.drift, 80e-6, 1e-6);
    // 60 windows less the two changed ones: both strays are left out and no jittered window is
    // lost with them.
    EXPECT_EQ(alignment.measurements, 58);
    // 80e-6 times 3600 s is 0.288 s of drift after an hour.
    EXPECT_NEAR(alignment.delayAt(3600), 0.150 + 0.288, 0.001);
}

TEST(AlignmentFitTest, TwoWindowsThatAgreeGiveAFixedDelayAndOneAloneIsNoEcho)
{
    EXPECT_EQ(EchoAlignmentEstimator::fit({}).measurements, 0);
    EXPECT_EQ(EchoAlignmentEstimator::fit({{10.0, 0.2}}).measurements, 0);
    // 50 ms apart, the two do not support each other, so neither counts.
    EXPECT_EQ(EchoAlignmentEstimator::fit({{10.0, 0.2}, {40.0, 0.25}}).measurements, 0);
    const EchoAlignment two = EchoAlignmentEstimator::fit({{10.0, 0.200}, {40.0, 0.202}});
    EXPECT_EQ(two.measurements, 2);
    // The mean of the two; a pair 2 ms apart agrees but gives no drift.
    EXPECT_NEAR(two.delaySeconds, 0.201, 1e-9);
    EXPECT_DOUBLE_EQ(two.drift, 0.0);
    // Windows that overlap hear the same sound, so their agreeing proves nothing.
    EXPECT_EQ(EchoAlignmentEstimator::fit({{10.0, 0.200}, {12.0, 0.201}}).measurements, 0);
    EXPECT_EQ(EchoAlignmentEstimator::fit({{10.0, 0.200}, {11.0, 0.201}, {12.0, 0.200}}).measurements, 0);
    // A slope no pair of sound cards has is not believed.
    const EchoAlignment wild =
        EchoAlignmentEstimator::fit({{0.0, 0.1}, {10.0, 0.12}, {20.0, 0.14}, {30.0, 0.16}});
    // 20 ms in 10 s is a slope of 0.002, 25 times the drift accepted above.
    EXPECT_DOUBLE_EQ(wild.drift, 0.0);
}

} // namespace
