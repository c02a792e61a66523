#pragma once

#include "host/system_audio/system_audio_backend.h"

#include <atomic>
#include <thread>

namespace vorlen {

// Records the default output's monitor through PulseAudio (or PipeWire's PulseAudio server).
class PulseSystemAudioBackend : public SystemAudioBackend
{
public:
    PulseSystemAudioBackend() = default;
    ~PulseSystemAudioBackend() override;

    void start(DataCallback onData, StartedCallback onStarted, FailedCallback onFailed) override;
    void stop() override;

private:
    void run(const DataCallback& onData, const StartedCallback& onStarted, const FailedCallback& onFailed);

    std::thread m_thread;
    std::atomic_bool m_stopRequested{false};
};

} // namespace vorlen
