#pragma once

#include "host/system_audio/system_audio_backend.h"

#include <memory>

namespace vorlen {

class PulseCaptureStream;

// Records the default output's monitor through PulseAudio (or PipeWire's PulseAudio server),
// following the default output as it changes and reconnecting after the server restarts
// (vorlen_pulse/pulse_capture_stream.h).
class PulseSystemAudioBackend : public SystemAudioBackend
{
public:
    PulseSystemAudioBackend();
    ~PulseSystemAudioBackend() override;

    void start(DataCallback onData, StartedCallback onStarted, FailedCallback onFailed) override;
    void stop() override;
    void setSourceEvents(SourceEvents events) override;
    void recheck() override;

private:
    std::unique_ptr<PulseCaptureStream> m_stream;
    SourceEvents m_events;
};

} // namespace vorlen
