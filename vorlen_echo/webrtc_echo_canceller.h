#pragma once

#include <memory>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

namespace vorlen {

// WebRTC's audio processing module: its extended-filter echo canceller, 10 ms at a time. The
// meeting audio is handed over already lined up so that its echo arrives a little after it, which
// is what a live call reports as the stream delay.
class WebRtcEchoCanceller
{
public:
    WebRtcEchoCanceller(int sampleRate, int leadMs);
    ~WebRtcEchoCanceller();
    WebRtcEchoCanceller(const WebRtcEchoCanceller&) = delete;
    WebRtcEchoCanceller& operator=(const WebRtcEchoCanceller&) = delete;

    int frameSize() const { return m_sampleRate / 100; }
    // `microphone`, `reference` and `out` each hold frameSize() samples in [-1, 1]; `out` may be
    // `microphone`.
    void process(const float* microphone, const float* reference, float* out);

private:
    std::unique_ptr<webrtc::AudioProcessing> m_apm;
    int m_sampleRate;
    int m_leadMs;
    std::vector<float> m_ref;
};

} // namespace vorlen
