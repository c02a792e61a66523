#pragma once

#include "host/system_audio/system_audio_backend.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

struct pa_mainloop;

namespace vorlen {

// Records the default output's monitor through PulseAudio (or PipeWire's PulseAudio server).
//
// The capture follows the sound server rather than one device: it listens for the server's change
// events, and when the default output changes it moves to the new output's monitor; when the
// server goes away (restarted, or a stream dropped) it connects again every `retryInterval` until
// the server answers, and goes on delivering into the same callback. Only a first connection that
// fails is an error.
class PulseSystemAudioBackend : public SystemAudioBackend
{
public:
    static constexpr std::chrono::milliseconds kRetryInterval{100};

    explicit PulseSystemAudioBackend(std::chrono::milliseconds retryInterval = kRetryInterval);
    ~PulseSystemAudioBackend() override;

    void start(DataCallback onData, StartedCallback onStarted, FailedCallback onFailed) override;
    void stop() override;
    void setSourceEvents(SourceEvents events) override;
    void recheck() override;

    class Capture;

private:
    void wake();

    std::chrono::milliseconds m_retryInterval;
    SourceEvents m_events;
    std::thread m_thread;
    std::mutex m_loopMutex;
    pa_mainloop* m_loop = nullptr;
    std::atomic_bool m_stopRequested{false};
    std::atomic_bool m_recheckRequested{false};
};

} // namespace vorlen
