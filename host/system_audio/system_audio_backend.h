#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace vorlen {

// The platform part of the system-audio service: captures what the computer plays as interleaved
// signed 16-bit little-endian PCM at 48000 Hz, 2 channels, on a thread of its own.
class SystemAudioBackend
{
public:
    // Why a capture could not start. `noOutputDevice` means there is nothing to capture from.
    struct StartFailure
    {
        bool noOutputDevice = false;
        QString description;
    };
    // Called on the capture thread for each block, in delivery order.
    using DataCallback = std::function<void(const char* data, std::int64_t size)>;
    // Called once, from the capture thread: no value when the capture runs.
    using StartedCallback = std::function<void(const std::optional<StartFailure>& failure)>;

    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    virtual ~SystemAudioBackend() = default;

    // Begins capturing; `onStarted` reports the outcome, then `onData` receives the blocks.
    virtual void start(DataCallback onData, StartedCallback onStarted) = 0;
    // Ends the capture and returns after the last `onData` call has finished.
    virtual void stop() = 0;
};

} // namespace vorlen
