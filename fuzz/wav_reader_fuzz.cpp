// The server's WAV reader and track analysis on arbitrary files: they fail only with WavError,
// never read more frames than the header allows, and integer samples stay within [-1, 1].
#include "fuzz_files.h"
#include "fuzz_input.h"
#include "server/processing/track_analysis.h"
#include "server/processing/wav_reader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

using vorlen::fuzz::require;
using vorlen::server::WavError;

// The reader takes a path, so the input goes to a file first. Two separate passes follow:
// WavReader alone, then TrackAnalysis on the same file. A WavError in the first does not skip the
// second, while any other exception leaves the function and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = vorlen::fuzz::scratchFolder() + "/input.wav";
    const std::string speech = vorlen::fuzz::scratchFolder() + "/speech.wav";
    {
        // The inner block destroys the stream, which flushes and closes it, so the reader below
        // opens a complete file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        vorlen::server::WavReader reader(path);
        const auto& format = reader.format();
        require(format.dataOffset + format.dataSize <= size, "the data runs past the end of the file");
        require(format.blockAlign > 0 && format.channels > 0, "a format without frames was accepted");
        // readMono appends to the vector instead of replacing its contents, so after the loop its
        // size must equal the sum of the returned counts.
        std::vector<float> samples;
        std::uint64_t total = 0;
        // Small blocks, so that reads cross block boundaries.
        for (std::size_t got; (got = reader.readMono(samples, 37)) > 0;)
            total += got;
        require(total <= reader.frameCount(), "more frames read than the header holds");
        require(samples.size() == total, "readMono's count differs from what it appended");
        // Only integer samples have a fixed full scale; a float file can store values beyond it.
        // The check also rejects NaN, since both comparisons are then false.
        if (format.encoding == 1)
            for (const float s : samples)
                require(s >= -1.0f && s <= 1.0f, "an integer sample outside [-1, 1]");
    } catch (const WavError&) {
    }
    try {
        const auto track = vorlen::server::TrackAnalysis::analyse(path, speech);
        require(track.durationMs >= 0, "a negative duration");
        // A span whose start equals its end passes; only a reversed or negative one fails.
        for (const auto& span : track.speech)
            require(span.startMs >= 0 && span.startMs <= span.endMs, "a speech span out of order");
        vorlen::server::WavReader resampled(track.speechWavPath);
        require(resampled.format().sampleRate == vorlen::server::TrackAnalysis::kSpeechRate &&
                    resampled.format().channels == 1,
                "the speech copy is not 16 kHz mono");
    } catch (const WavError&) {
    }
    // Removing the copy keeps one input's result from being there for the next. The error_code
    // overload does not throw, also when the analysis stopped before there was a file.
    std::error_code ignored;
    std::filesystem::remove(speech, ignored);
    return 0;
}
