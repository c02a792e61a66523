#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace vorlen {

// Reads the 16-bit PCM WAV files the recorders write (RIFF or RF64), block by block, mixed down
// to mono. A header whose lengths were never finished (a recorder that died) is read up to the
// end of the file. Failures throw std::runtime_error naming the reason.
class WavFileReader
{
public:
    explicit WavFileReader(const QString& path);
    ~WavFileReader();
    WavFileReader(const WavFileReader&) = delete;
    WavFileReader& operator=(const WavFileReader&) = delete;

    int sampleRate() const { return static_cast<int>(m_sampleRate); }
    int channels() const { return m_channels; }
    std::int64_t frameCount() const { return m_frames; }

    // Appends up to `maxFrames` mono samples in [-1, 1]; returns how many, 0 at the end.
    std::size_t readMono(std::vector<float>& out, std::size_t maxFrames);

private:
    int m_fd = -1;
    std::uint32_t m_sampleRate = 0;
    int m_channels = 0;
    std::int64_t m_dataOffset = 0;
    std::int64_t m_frames = 0;
    std::int64_t m_framesRead = 0;
    std::vector<std::int16_t> m_buffer;
};

} // namespace vorlen
