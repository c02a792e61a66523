#pragma once

#include "vorlen_client/services/recording/audio_input_device.h"

#include <optional>

namespace vorlen {

// The one capture configuration the microphone session uses: 16-bit linear PCM, 44100 Hz, mono,
// 128 kbit/s, no automatic gain, echo cancellation or noise suppression, paused on interruptions.
struct CaptureConfig
{
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 1;
    static constexpr int kBitRate = 128000;
    static constexpr bool kAutoGain = false;
    static constexpr bool kEchoCancel = false;
    static constexpr bool kNoiseSuppress = false;
    static constexpr bool kPauseOnInterruption = true;

    std::optional<AudioInputDevice> device; // none: the system's default input
};

} // namespace vorlen
