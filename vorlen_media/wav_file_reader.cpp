/*
 * Reads 16-bit PCM from WAV and RF64 files, as raw frames or mixed down to mono floats. The
 * constructor walks the chunks up to the audio data and leaves the file at its first frame. After
 * that, reads advance a frame position, seeks move it, and the frame count marks the end; that
 * count shrinks if the file stops early.
 */
#include "vorlen_media/wav_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace vorlen {

namespace {

// The top byte is widened before the shift, since 0x80 or more moved up 24 bits does not fit in a
// signed int.
std::uint32_t le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t le64(const unsigned char* p)
{
    return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

WavFileReader::WavFileReader(const std::string& path) : m_path(path)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        throw std::runtime_error("Cannot open " + path + ": " + std::strerror(errno));
    struct stat st
    {};
    fstat(fileno(m_file), &st);
    const std::int64_t fileSize = st.st_size;

    // Closes the file itself, because the destructor does not run when the constructor throws.
    auto fail = [&](const char* why) {
        std::fclose(m_file);
        m_file = nullptr;
        throw std::runtime_error(path + " is not a 16-bit PCM WAV file (" + why + ")");
    };
    unsigned char riff[12];
    if (std::fread(riff, 1, 12, m_file) != 12)
        fail("too short");
    const bool rf64 = std::memcmp(riff, "RF64", 4) == 0;
    if ((!rf64 && std::memcmp(riff, "RIFF", 4) != 0) || std::memcmp(riff + 8, "WAVE", 4) != 0)
        fail("no RIFF header");
    std::uint64_t rf64Data = 0;
    bool haveFormat = false;
    int bits = 0;
    std::int64_t offset = 12;
    for (;;) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, 8, m_file) != 8)
            fail("no data chunk");
        offset += 8;
        const std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            m_dataOffset = offset;
            // A size of 0, 0xFFFFFFFF or more than the file holds is replaced by the rest of the
            // file: with data at byte 44 of a 96044-byte file that is 96000 bytes, or 48000 mono
            // frames. RF64 takes its size from a ds64 chunk, which has to come before the data.
            std::int64_t bytes = rf64 ? static_cast<std::int64_t>(rf64Data) : size;
            if (bytes == 0 || bytes == 0xFFFFFFFFll || m_dataOffset + bytes > fileSize)
                bytes = fileSize - m_dataOffset;
            if (!haveFormat)
                fail("data before format");
            m_frames = bytes / (2 * m_channels);
            break;
        }
        std::vector<unsigned char> body(size);
        if (size && std::fread(body.data(), 1, size, m_file) != size)
            fail("truncated header");
        // Chunks are padded to an even length, so a body of 5 bytes takes up 6.
        if (size & 1)
            std::fseek(m_file, 1, SEEK_CUR);
        offset += size + (size & 1);
        if (std::memcmp(chunk, "ds64", 4) == 0 && size >= 16) {
            rf64Data = le64(body.data() + 8);
        } else if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const int tag = le16(body.data());
            m_channels = le16(body.data() + 2);
            m_sampleRate = static_cast<int>(le32(body.data() + 4));
            bits = le16(body.data() + 14);
            // Tag 0xFFFE marks the extensible format, whose actual sample type starts at byte 24.
            const bool pcm = tag == 1 || (tag == 0xFFFE && size >= 40 && le16(body.data() + 24) == 1);
            if (!pcm || bits != 16 || m_channels < 1 || m_sampleRate < 1000)
                fail("unsupported sample format");
            haveFormat = true;
        }
    }
}

WavFileReader::~WavFileReader()
{
    if (m_file)
        std::fclose(m_file);
}

void WavFileReader::seek(std::int64_t frame)
{
    // Positions outside the audio are clamped. Frame 100 of a stereo file with its data at byte 44
    // lies at byte 444.
    frame = std::max<std::int64_t>(0, std::min(frame, m_frames));
    if (fseeko(m_file, m_dataOffset + frame * 2 * m_channels, SEEK_SET) != 0)
        throw std::runtime_error("Cannot seek in " + m_path);
    m_position = frame;
}

std::int64_t WavFileReader::read(std::int16_t* samples, std::int64_t frames)
{
    frames = std::min(frames, m_frames - m_position);
    if (frames <= 0)
        return 0;
    const size_t want = static_cast<size_t>(frames * m_channels);
    const size_t got = std::fread(samples, 2, want, m_file);
    if (got < want && std::ferror(m_file))
        throw std::runtime_error("Cannot read " + m_path + ": " + std::strerror(errno));
    // Only whole frames count: 7 stereo samples make 3. After a short read the lowered frame count
    // makes the next read return 0.
    const std::int64_t whole = static_cast<std::int64_t>(got) / m_channels;
    m_position += whole;
    if (whole < frames)
        m_frames = m_position; // the file is shorter than it said
    return whole;
}

std::int64_t WavFileReader::readMono(float* samples, std::int64_t frames)
{
    m_buffer.resize(static_cast<size_t>(frames * m_channels));
    std::int16_t* pcm = m_buffer.data();
    const std::int64_t got = read(pcm, frames);
    // Averages the channels: for stereo the scale is 1/65536, so two samples of -32768 give
    // exactly -1.0.
    const float scale = 1.0f / (32768.0f * static_cast<float>(m_channels));
    for (std::int64_t i = 0; i < got; ++i) {
        int sum = 0;
        for (int c = 0; c < m_channels; ++c)
            sum += pcm[i * m_channels + c];
        samples[i] = static_cast<float>(sum) * scale;
    }
    return got;
}

} // namespace vorlen
