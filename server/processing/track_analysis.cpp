/*
 * Streams a recording through smoothing, resampling and 16-bit output while feeding the energy of
 * the same samples to the voice detector. The smoothing window, the read position and the
 * part-filled frame all live outside the block loop, so block borders leave no gap in sound or
 * timing. The header is written twice: first to reserve its space, then with the real size once
 * all samples are out.
 */
#include "server/processing/track_analysis.h"

#include "server/processing/wav_reader.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace vorlen::server {

namespace {

// Puts the lowest byte first whatever the machine's own byte order, as WAV requires.
void writeLe(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void writeHeader(std::ofstream& out, std::uint32_t dataBytes)
{
    out.seekp(0);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes, so a 44-byte header adds 36 to the data size.
    writeLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    writeLe(out, 16, 4);
    writeLe(out, 1, 2);
    writeLe(out, 1, 2);
    writeLe(out, TrackAnalysis::kSpeechRate, 4);
    writeLe(out, TrackAnalysis::kSpeechRate * 2, 4);
    writeLe(out, 2, 2);
    writeLe(out, 16, 2);
    out.write("data", 4);
    writeLe(out, dataBytes, 4);
}

} // namespace

AnalysedTrack TrackAnalysis::analyse(const std::string& wavPath, const std::string& speechWavPath)
{
    WavReader reader(wavPath);
    AnalysedTrack track;
    track.durationMs = reader.durationMs();
    track.speechWavPath = speechWavPath;
    std::ofstream out(speechWavPath, std::ios::binary | std::ios::trunc);
    if (!out)
        throw WavError("the work file cannot be written");
    writeHeader(out, 0);

    const double step = static_cast<double>(reader.format().sampleRate) / kSpeechRate;
    // A short moving average before linear interpolation keeps most aliasing out of the band.
    const int smoothing = std::max(1, static_cast<int>(std::lround(step)));
    std::vector<float> block, history(static_cast<size_t>(smoothing), 0.0f);
    size_t historyPos = 0;
    float historySum = 0;
    std::vector<float> filtered;
    double position = 0; // in input samples, relative to filtered[0]
    std::uint64_t written = 0;
    VoiceActivity vad;
    const int frameSamples = kSpeechRate * VoiceActivity::kFrameMs / 1000;
    double frameEnergy = 0;
    int frameFill = 0;
    std::vector<std::int16_t> pcm;

    for (;;) {
        block.clear();
        const size_t got = reader.readMono(block, 65536);
        if (got == 0)
            break;
        for (float v : block) {
            // A running sum over a ring buffer: the new sample replaces the oldest, so the cost
            // does not grow with the window.
            historySum += v - history[historyPos];
            history[historyPos] = v;
            historyPos = (historyPos + 1) % history.size();
            filtered.push_back(historySum / static_cast<float>(smoothing));
        }
        pcm.clear();
        // Interpolation needs the sample after position too, so the loop stops one short and the
        // rest waits for the next block.
        while (position + 1 < static_cast<double>(filtered.size())) {
            const size_t i = static_cast<size_t>(position);
            const double frac = position - static_cast<double>(i);
            const double sample = filtered[i] * (1.0 - frac) + filtered[i + 1] * frac;
            const double clamped = std::max(-1.0, std::min(1.0, sample));
            pcm.push_back(static_cast<std::int16_t>(std::lround(clamped * 32767.0)));
            frameEnergy += clamped * clamped;
            if (++frameFill == frameSamples) {
                vad.addFrameEnergy(frameEnergy / frameSamples);
                frameEnergy = 0;
                frameFill = 0;
            }
            position += step;
        }
        // Keeps at least one sample for the next block. With step 3 and 11 samples, position ends
        // at 12; 10 are dropped and position becomes 2, the same point in time.
        const size_t consumed = std::min(filtered.size() - 1, static_cast<size_t>(position));
        filtered.erase(filtered.begin(), filtered.begin() + static_cast<std::ptrdiff_t>(consumed));
        position -= static_cast<double>(consumed);
        for (std::int16_t s : pcm) {
            out.put(static_cast<char>(s & 0xFF));
            out.put(static_cast<char>((s >> 8) & 0xFF));
        }
        written += pcm.size() * 2;
    }
    // The last frame is averaged over the samples it really has, so a short one does not look
    // quieter.
    if (frameFill > 0)
        vad.addFrameEnergy(frameEnergy / frameFill);
    writeHeader(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(written, 0xFFFFFFF0u)));
    // Stream errors stick, so this check also catches a write that failed earlier in the loop.
    if (!out.flush())
        throw WavError("the work file cannot be written");
    track.speech = vad.spans();
    // Cuts a span that runs past the recording, such as one ending at 10030 ms in a 10010 ms file,
    // but does not move its end before its start.
    for (auto& span : track.speech)
        span.endMs = std::min(span.endMs, std::max(track.durationMs, span.startMs));
    return track;
}

} // namespace vorlen::server
