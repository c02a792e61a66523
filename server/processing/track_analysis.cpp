/*
 * Turns a recording into a 16 kHz mono 16-bit WAV file and a list of speech spans in a single
 * pass. Blocks from the reader go through convert, which resamples them, and then emit, which
 * writes the samples and feeds frame energies to the voice detector. The resampler must be drained
 * and the last partial frame added before the header is rewritten and the spans are read.
 */
#include "server/processing/track_analysis.h"

#include "server/processing/audio_reader.h"
#include "server/processing/wav_reader.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <soxr.h>

namespace vorlen::server {

namespace {

// Writes the lowest byte first, as WAV requires: 16000 is 0x3E80, so two bytes come out as 80 3E.
void writeLe(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void writeHeader(std::ofstream& out, std::uint32_t dataBytes)
{
    out.seekp(0);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header contributes 36.
    writeLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    writeLe(out, 16, 4);
    writeLe(out, 1, 2);
    writeLe(out, 1, 2);
    writeLe(out, TrackAnalysis::kSpeechRate, 4);
    // Bytes per second: 16000 samples of 2 bytes make 32000.
    writeLe(out, TrackAnalysis::kSpeechRate * 2, 4);
    writeLe(out, 2, 2);
    writeLe(out, 16, 2);
    out.write("data", 4);
    writeLe(out, dataBytes, 4);
}

} // namespace

AnalysedTrack TrackAnalysis::analyse(const std::string& wavPath, const std::string& speechWavPath)
{
    const std::unique_ptr<AudioReader> reader = AudioReader::open(wavPath);
    AnalysedTrack track;
    track.durationMs = reader->durationMs();
    track.speechWavPath = speechWavPath;
    std::ofstream out(speechWavPath, std::ios::binary | std::ios::trunc);
    if (!out)
        throw WavError("the work file cannot be written");
    // Reserves the header's 44 bytes with a data size of 0; the real size is filled in once all
    // samples are written.
    writeHeader(out, 0);

    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const std::unique_ptr<soxr, void (*)(soxr_t)> resampler(
        soxr_create(reader->sampleRate(), kSpeechRate, 1, &error, &io, &quality, nullptr), soxr_delete);
    if (error)
        throw WavError("the resampler could not start");
    const double ratio = static_cast<double>(kSpeechRate) / reader->sampleRate();

    std::vector<float> block, resampled;
    std::uint64_t written = 0;
    VoiceActivity vad;
    // 16000 * 30 / 1000 gives 480 samples per frame.
    const int frameSamples = kSpeechRate * VoiceActivity::kFrameMs / 1000;
    double frameEnergy = 0;
    int frameFill = 0;
    std::vector<std::int16_t> pcm;
    // The frame sum and fill live outside this lambda, so a frame can span several resampler
    // outputs. Clamping prevents overflow in the 16-bit conversion: 1.2 becomes 1.0 and is stored
    // as 32767.
    const auto emit = [&](const float* samples, size_t count) {
        pcm.clear();
        for (size_t i = 0; i < count; ++i) {
            const double clamped = std::max(-1.0, std::min(1.0, static_cast<double>(samples[i])));
            pcm.push_back(static_cast<std::int16_t>(std::lround(clamped * 32767.0)));
            frameEnergy += clamped * clamped;
            if (++frameFill == frameSamples) {
                vad.addFrameEnergy(frameEnergy / frameSamples);
                frameEnergy = 0;
                frameFill = 0;
            }
        }
        for (std::int16_t s : pcm) {
            out.put(static_cast<char>(s & 0xFF));
            out.put(static_cast<char>((s >> 8) & 0xFF));
        }
        written += pcm.size() * 2;
    };
    // A null input ends the stream: soxr then hands out the filter's tail until it has none left.
    const auto convert = [&](const float* in, size_t count) {
        size_t consumed = 0;
        for (;;) {
            // Room for the expected output plus slack: 65536 samples at 48 kHz need 21846, so
            // 25942 are reserved. When draining, count is 0 and the slack alone is used.
            const size_t room = static_cast<size_t>(std::ceil(static_cast<double>(count) * ratio)) + 4096;
            resampled.resize(room);
            size_t used = 0, produced = 0;
            if (soxr_process(resampler.get(), in ? in + consumed : nullptr, in ? count - consumed : 0, &used,
                             resampled.data(), room, &produced))
                throw WavError("the resampler failed");
            consumed += used;
            emit(resampled.data(), produced);
            if (in ? consumed >= count : produced == 0)
                return;
        }
    };

    for (;;) {
        block.clear();
        const size_t got = reader->readMono(block, 65536);
        if (got == 0)
            break;
        convert(block.data(), block.size());
    }
    convert(nullptr, 0);
    // The last frame is averaged over the samples it has, so a short one is not made to look
    // quieter.
    if (frameFill > 0)
        vad.addFrameEnergy(frameEnergy / frameFill);
    writeHeader(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(written, 0xFFFFFFF0u)));
    // Stream errors persist, so this also catches any write that failed earlier.
    if (!out.flush())
        throw WavError("the work file cannot be written");
    track.speech = vad.spans();
    // Frames are 30 ms long, so a span can run past the recording: an end at 1020 ms in a 1000 ms
    // track becomes 1000. The end is not moved before the span's start.
    for (auto& span : track.speech)
        span.endMs = std::min(span.endMs, std::max(track.durationMs, span.startMs));
    return track;
}

} // namespace vorlen::server
