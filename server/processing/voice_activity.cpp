/*
 * Stores one decibel value per frame, then derives speech spans from the whole recording on
 * request. Because the threshold comes from the distribution of all frames, spans() gives its
 * final answer only after the last frame is added. Frames above the threshold are joined over
 * short gaps, brief bursts are dropped, and the rest is padded and cut to a maximum length.
 */
#include "server/processing/voice_activity.h"

#include <algorithm>
#include <cmath>

namespace vorlen::server {

namespace {
constexpr std::int64_t kMergeGapMs = 500;
constexpr std::int64_t kMinSpanMs = 250;
constexpr std::int64_t kPadMs = 120;
constexpr std::int64_t kMaxSpanMs = 30000;
} // namespace

void VoiceActivity::addFrameEnergy(double meanSquare)
{
    // The small offset keeps the logarithm finite: digital silence becomes -120 dB.
    m_decibels.push_back(static_cast<float>(10.0 * std::log10(meanSquare + 1e-12)));
}

std::vector<SpeechSpan> VoiceActivity::spans() const
{
    std::vector<SpeechSpan> result;
    if (m_decibels.empty())
        return result;
    std::vector<float> sorted = m_decibels;
    std::sort(sorted.begin(), sorted.end());
    // The 10th and 95th percentiles keep a few extreme frames from setting the range.
    const float floor = sorted[sorted.size() / 10];
    const float loud = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    if (loud < -50.0f)
        return result; // silence throughout
    // With floor -60 and loud -20 the margin is 12, giving -48.
    const float threshold = std::max(-50.0f, floor + std::max(6.0f, 0.3f * (loud - floor)));

    std::vector<SpeechSpan> raw;
    for (size_t i = 0; i < m_decibels.size(); ++i) {
        if (m_decibels[i] < threshold)
            continue;
        const std::int64_t start = static_cast<std::int64_t>(i) * kFrameMs;
        if (!raw.empty() && start - raw.back().endMs <= kMergeGapMs)
            raw.back().endMs = start + kFrameMs;
        else
            raw.push_back({start, start + kFrameMs});
    }
    const std::int64_t total = static_cast<std::int64_t>(m_decibels.size()) * kFrameMs;
    for (const auto& span : raw) {
        // Length is tested before padding, which would otherwise lift short clicks over the
        // minimum.
        if (span.endMs - span.startMs < kMinSpanMs)
            continue;
        SpeechSpan padded{std::max<std::int64_t>(0, span.startMs - kPadMs),
                          std::min(total, span.endMs + kPadMs)};
        if (!result.empty() && padded.startMs < result.back().endMs)
            padded.startMs = result.back().endMs;
        // A 70 s span becomes pieces of 30, 30 and 10 s.
        for (std::int64_t at = padded.startMs; at < padded.endMs; at += kMaxSpanMs)
            result.push_back({at, std::min(padded.endMs, at + kMaxSpanMs)});
    }
    return result;
}

} // namespace vorlen::server
