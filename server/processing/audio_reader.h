#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorlen::server {

// A recording's samples, streamed block by block and mixed down to mono. Failures throw
// WavError (the analysis's one error type, whatever the format).
class AudioReader
{
public:
    virtual ~AudioReader() = default;
    virtual std::uint32_t sampleRate() const = 0;
    virtual std::int64_t durationMs() const = 0;
    // Appends up to maxFrames frames, mixed down to mono in [-1, 1]; returns how many were read.
    virtual size_t readMono(std::vector<float>& out, size_t maxFrames) = 0;

    // A WAV or MP3 reader, chosen by the file's first bytes.
    static std::unique_ptr<AudioReader> open(const std::string& path);
};

} // namespace vorlen::server
