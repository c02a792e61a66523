#pragma once

#include "server/processing/audio_reader.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlen::server {

class WavError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct WavFormat
{
    std::uint16_t encoding = 0; // 1 integer PCM, 3 IEEE float (after resolving WAVE_FORMAT_EXTENSIBLE)
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataSize = 0;
};

// Streams the samples of a RIFF or RF64 WAVE file. The header is read by walking its chunks,
// so extra chunks (LIST, fact, JUNK) and an unfinished size field left by an interrupted
// recorder are handled: the data then runs to the end of the file.
class WavReader : public AudioReader
{
public:
    explicit WavReader(const std::string& path); // throws WavError
    const WavFormat& format() const { return m_format; }
    std::uint64_t frameCount() const;
    std::uint32_t sampleRate() const override { return m_format.sampleRate; }
    std::int64_t durationMs() const override;
    size_t readMono(std::vector<float>& out, size_t maxFrames) override;

private:
    std::ifstream m_in;
    WavFormat m_format;
    std::uint64_t m_framesRead = 0;
    std::vector<char> m_buffer;
};

} // namespace vorlen::server
