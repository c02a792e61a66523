#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vorlen {

// Reads 16-bit PCM WAV files (RIFF or RF64) in blocks. A header whose data length is unset or runs
// past the end of the file (a recording cut short) reads the data that is there.
// Failures throw std::runtime_error with a readable text.
class WavFileReader
{
public:
    explicit WavFileReader(const std::string& path);
    ~WavFileReader();
    WavFileReader(const WavFileReader&) = delete;
    WavFileReader& operator=(const WavFileReader&) = delete;

    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    std::int64_t frames() const { return m_frames; }
    std::int64_t position() const { return m_position; }

    void seek(std::int64_t frame);
    // Reads up to `frames` frames of interleaved samples; returns the frames read (0 at the end).
    std::int64_t read(std::int16_t* samples, std::int64_t frames);
    // As read(), mixed down to one channel as floats in [-1, 1].
    std::int64_t readMono(float* samples, std::int64_t frames);

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
    int m_sampleRate = 0;
    int m_channels = 0;
    std::int64_t m_dataOffset = 0;
    std::int64_t m_frames = 0;
    std::int64_t m_position = 0;
    std::vector<std::int16_t> m_buffer;
};

} // namespace vorlen
