#pragma once

#include "server/processing/voice_activity.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlen::server {

struct AnalysedTrack
{
    std::int64_t durationMs = 0;
    std::vector<SpeechSpan> speech;
    std::string speechWavPath; // 16 kHz mono 16-bit copy for the recogniser
};

// Reads a WAV or MP3 recording once, in blocks: mixes it down to mono, resamples it to 16 kHz
// (libsoxr) into `speechWavPath` and finds its speech spans. Throws WavError for files it cannot
// read.
class TrackAnalysis
{
public:
    static constexpr int kSpeechRate = 16000;
    static AnalysedTrack analyse(const std::string& wavPath, const std::string& speechWavPath);
};

} // namespace vorlen::server
