#include "host/system_audio/system_audio_level_meter.h"

#include <gtest/gtest.h>
#include <vector>

using vorlen::SystemAudioLevelMeter;

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kFramesPerReading = kRate / 10;
constexpr int kReadings = 8;

// Stereo audio of known readings: reading k peaks on one channel at a level of its own, negative
// every other time (the sign sits in the second byte), one at full negative scale; the last two
// readings are digital silence.
std::vector<std::int16_t> knownAudio()
{
    std::vector<std::int16_t> samples(static_cast<size_t>(kReadings * kFramesPerReading * kChannels), 0);
    for (int k = 0; k < kReadings - 2; ++k) {
        const size_t first = static_cast<size_t>(k * kFramesPerReading * kChannels);
        for (size_t i = 0; i < static_cast<size_t>(kFramesPerReading * kChannels); ++i)
            samples[first + i] = static_cast<std::int16_t>((i % 7) * 10 - 30);
        const int peak = k == 3 ? -32768 : (k % 2 ? -1 : 1) * (k + 1) * 3000;
        samples[first + 1001 + static_cast<size_t>(k % 2)] = static_cast<std::int16_t>(peak);
    }
    return samples;
}

double expectedPeak(int k)
{
    if (k >= kReadings - 2)
        return 0;
    return k == 3 ? 1.0 : (k + 1) * 3000 / 32767.0;
}

class LevelMeterBlocksTest : public ::testing::TestWithParam<int>
{};

TEST_P(LevelMeterBlocksTest, ReadingsDoNotDependOnWhereTheBlocksEnd)
{
    const std::vector<std::int16_t> audio = knownAudio();
    const auto* bytes = reinterpret_cast<const char*>(audio.data());
    const auto size = static_cast<std::int64_t>(audio.size() * 2);
    SystemAudioLevelMeter meter(kRate, kChannels, kFramesPerReading);
    std::vector<SystemAudioLevelMeter::Reading> readings;
    // Blocks shorter than a reading, so that none completes two.
    for (std::int64_t at = 0; at < size; at += GetParam())
        if (const auto reading = meter.add(bytes + at, std::min<std::int64_t>(GetParam(), size - at)))
            readings.push_back(*reading);

    ASSERT_EQ(readings.size(), static_cast<size_t>(kReadings));
    for (int k = 0; k < kReadings; ++k) {
        EXPECT_DOUBLE_EQ(readings[static_cast<size_t>(k)].peak, expectedPeak(k)) << "reading " << k;
        const std::int64_t silentMs = k < kReadings - 2 ? 0 : (k - (kReadings - 3)) * 100;
        EXPECT_EQ(readings[static_cast<size_t>(k)].silentMs, silentMs) << "reading " << k;
    }
}

// Odd sizes split samples and frames between blocks.
INSTANTIATE_TEST_SUITE_P(BlockBytes, LevelMeterBlocksTest, ::testing::Values(1, 3, 6, 1001, 3840, 19199));

} // namespace
