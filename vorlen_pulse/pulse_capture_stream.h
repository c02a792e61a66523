#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

struct pa_mainloop;

namespace vorlen {

// Records signed 16-bit little-endian PCM from the sound server (PulseAudio, or PipeWire's PulseAudio
// server) on a thread of its own, following the server rather than one device:
//  - what it records is a role: the default output's monitor, or a chosen input that gives way to
//    the default input when it goes;
//  - it listens for the server's change events (nothing is polled) and moves to the new default
//    output, or to the default input when the chosen one disappears;
//  - when the server goes away (restarted) or drops the stream, it connects again every
//    `retryInterval` until the server answers and goes on delivering into the same callback.
// Only a first connection that fails is an error. Streams are never moved by the server itself, so
// the capture decides where it records. Callbacks are called on the capture thread.
class PulseCaptureStream
{
public:
    static constexpr std::chrono::milliseconds kRetryInterval{100};
    // A server that has just come back answers before its devices are there again: for this long
    // after a reconnection no input is not yet "no input left".
    static constexpr std::chrono::milliseconds kDevicesGrace{2000};

    struct Target
    {
        bool outputMonitor = true;
        QByteArray source; // with outputMonitor false: the chosen input; empty for the default one
    };
    struct Format
    {
        int sampleRate = 48000;
        int channels = 2;
        std::chrono::milliseconds fragment{20}; // how much audio the server gathers per delivery
    };
    struct StartFailure
    {
        bool noDevice = false; // nothing to record from
        QString description;
    };
    struct Callbacks
    {
        // Each block, in delivery order.
        std::function<void(const char* data, std::int64_t size)> onData;
        // Once: no value when the capture runs.
        std::function<void(const std::optional<StartFailure>& failure)> onStarted;
        // At most once, when a running capture ends on an error it cannot recover from.
        std::function<void(const QString& description)> onFailed;
        // The capture now records another device than before (its description).
        std::function<void(const QString& device)> onSwitched;
        // The server went away or dropped the stream; the capture waits for it to return.
        std::function<void()> onInterrupted;
        // Audio flows again after an interruption of `gapMs` (wall time) that is not in the data;
        // `serverRestarted` when the connection to the server itself was lost.
        std::function<void(std::int64_t gapMs, bool serverRestarted)> onResumed;
        // An input was wanted and none is left (monitors of outputs do not count); the capture
        // waits for one to appear.
        std::function<void()> onNoInput;
    };

    explicit PulseCaptureStream(Format format, std::chrono::milliseconds retryInterval = kRetryInterval);
    ~PulseCaptureStream();
    PulseCaptureStream(const PulseCaptureStream&) = delete;
    PulseCaptureStream& operator=(const PulseCaptureStream&) = delete;

    void start(Target target, Callbacks callbacks);
    // Ends the capture and returns after the last callback has finished.
    void stop();
    // Asks a running capture to make sure it still records what it should (after the machine woke
    // up), reopening what the server dropped. Returns at once.
    void recheck();

    class Capture;

private:
    void wake();

    Format m_format;
    std::chrono::milliseconds m_retryInterval;
    std::thread m_thread;
    std::mutex m_loopMutex;
    pa_mainloop* m_loop = nullptr;
    std::atomic_bool m_stopRequested{false};
    std::atomic_bool m_recheckRequested{false};
};

} // namespace vorlen
