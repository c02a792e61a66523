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
    // Called at most once, from the capture thread, when a running capture ends on an error it
    // cannot recover from; no block follows it.
    using FailedCallback = std::function<void(const QString& description)>;

    // What a running capture went through and recovered from, reported on the capture thread.
    // Blocks keep arriving through the same `onData` afterwards.
    struct SourceEvents
    {
        // The default output changed and the capture now records the new one (its description).
        std::function<void(const QString& output)> onSwitched;
        // The sound server went away or dropped the stream; the capture waits for it to return.
        std::function<void()> onInterrupted;
        // Audio flows again after an interruption that lasted `gapMs` of wall time, none of which
        // reached the data.
        std::function<void(std::int64_t gapMs)> onResumed;
    };

    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    virtual ~SystemAudioBackend() = default;

    // Begins capturing; `onStarted` reports the outcome, then `onData` receives the blocks until
    // stop() or a failure reported through `onFailed`.
    virtual void start(DataCallback onData, StartedCallback onStarted, FailedCallback onFailed) = 0;
    // Ends the capture and returns after the last `onData` call has finished. May block as long as
    // a read from the sound server does; callers that must not wait bound it themselves.
    virtual void stop() = 0;

    // Set before start(); a backend that cannot recover reports nothing here.
    virtual void setSourceEvents(SourceEvents events) { (void)events; }
    // Asks a running capture to make sure it still receives audio (after the machine woke up) and to
    // reopen its stream when the sound server dropped it. Returns at once.
    virtual void recheck() {}
};

} // namespace vorlen
