#include "host/system_audio/pulse_system_audio_backend.h"

#include "vorlen_pulse/pulse_capture_stream.h"

namespace vorlen {

PulseSystemAudioBackend::PulseSystemAudioBackend()
    : m_stream(std::make_unique<PulseCaptureStream>(PulseCaptureStream::Format{kSampleRate, kChannels}))
{}

PulseSystemAudioBackend::~PulseSystemAudioBackend()
{
    stop();
}

void PulseSystemAudioBackend::setSourceEvents(SourceEvents events)
{
    m_events = std::move(events);
}

void PulseSystemAudioBackend::start(DataCallback onData, StartedCallback onStarted, FailedCallback onFailed)
{
    PulseCaptureStream::Callbacks callbacks;
    callbacks.onData = std::move(onData);
    callbacks.onStarted =
        [onStarted = std::move(onStarted)](const std::optional<PulseCaptureStream::StartFailure>& failure) {
            if (!failure) {
                onStarted(std::nullopt);
                return;
            }
            StartFailure reported;
            reported.noOutputDevice = failure->noDevice;
            reported.description = failure->description;
            onStarted(reported);
        };
    callbacks.onFailed = std::move(onFailed);
    callbacks.onSwitched = m_events.onSwitched;
    callbacks.onInterrupted = m_events.onInterrupted;
    if (m_events.onResumed)
        callbacks.onResumed = [onResumed = m_events.onResumed](std::int64_t gapMs, bool) {
            onResumed(gapMs);
        };
    m_stream->start(PulseCaptureStream::Target{}, std::move(callbacks));
}

void PulseSystemAudioBackend::stop()
{
    m_stream->stop();
}

void PulseSystemAudioBackend::recheck()
{
    m_stream->recheck();
}

} // namespace vorlen
