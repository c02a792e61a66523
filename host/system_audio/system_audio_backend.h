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
    // Called at most once, from the capture thread, when a running capture ends on an error (the
    // sound server went away, the device failed); no block follows it.
    using FailedCallback = std::function<void(const QString& description)>;

    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    virtual ~SystemAudioBackend() = default;

    // Begins capturing; `onStarted` reports the outcome, then `onData` receives the blocks until
    // stop() or a failure reported through `onFailed`.
    virtual void start(DataCallback onData, StartedCallback onStarted, FailedCallback onFailed) = 0;
    // Ends the capture and returns after the last `onData` call has finished. May block as long as
    // a read from the sound server does; callers that must not wait bound it themselves.
    virtual void stop() = 0;
};

} // namespace vorlen
