#include "vorlen_echo/webrtc_echo_canceller.h"

#include <algorithm>
#include <stdexcept>
#include <webrtc/modules/audio_processing/include/audio_processing.h>

namespace vorlen {

WebRtcEchoCanceller::WebRtcEchoCanceller(int sampleRate, int leadMs)
    : m_sampleRate(sampleRate), m_leadMs(leadMs), m_ref(static_cast<size_t>(frameSize()))
{
    // The delay is known (the files were lined up before), so the canceller need not search for
    // it; the extended filter covers a room's tail. Low suppression keeps the near end's level
    // while both sides talk, and still takes the echo down by more than 30 dB.
    webrtc::Config config;
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(false));
    m_apm.reset(webrtc::AudioProcessing::Create(config));
    if (!m_apm)
        throw std::runtime_error("Cannot set up the echo canceller");
    m_apm->echo_cancellation()->enable_drift_compensation(false);
    m_apm->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kLowSuppression);
    m_apm->echo_cancellation()->Enable(true);
}

WebRtcEchoCanceller::~WebRtcEchoCanceller() = default;

void WebRtcEchoCanceller::process(const float* microphone, const float* reference, float* out)
{
    const webrtc::StreamConfig mono(m_sampleRate, 1);
    std::copy(reference, reference + frameSize(), m_ref.begin());
    float* ref = m_ref.data();
    m_apm->ProcessReverseStream(&ref, mono, mono, &ref);
    m_apm->set_stream_delay_ms(m_leadMs);
    std::copy(microphone, microphone + frameSize(), out);
    m_apm->ProcessStream(&out, mono, mono, &out);
}

} // namespace vorlen
