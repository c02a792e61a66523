#pragma once

#include <cstdint>
#include <vector>

namespace vorlen::server {

struct SpeechSpan
{
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
};

// Energy-based voice-activity detection over 30 ms frames. The threshold adapts to the
// recording: it sits between the quiet floor and the loud frames, never below -50 dBFS.
class VoiceActivity
{
public:
    static constexpr int kFrameMs = 30;

    void addFrameEnergy(double meanSquare); // one call per 30 ms frame
    std::vector<SpeechSpan> spans() const;

private:
    std::vector<float> m_decibels;
};

} // namespace vorlen::server
