/*
 * Parses a WAVE header into a format description, then decodes the samples as mono floats in
 * successive blocks. The constructor walks the chunks up to the audio data, rejects formats the
 * decoder cannot handle, and leaves the stream at the first sample. Reading continues from that
 * stream position, with a frame counter marking how much is left, so a reader makes one forward
 * pass. The constructor's checks are what the later divisions and byte steps rely on.
 */
#include "server/processing/wav_reader.h"

#include <cstring>
#include <filesystem>

namespace vorlen::server {

namespace {

// Assembles little-endian bytes by shifting, so the result does not depend on the host's byte
// order or on alignment.
std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint64_t le64(const unsigned char* p)
{
    return static_cast<std::uint64_t>(le32(p)) | static_cast<std::uint64_t>(le32(p + 4)) << 32;
}

} // namespace

WavReader::WavReader(const std::string& path) : m_in(path, std::ios::binary)
{
    if (!m_in)
        throw WavError("the file cannot be opened");
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(path, ec);
    if (ec)
        throw WavError("the file cannot be opened");
    unsigned char header[12];
    if (!m_in.read(reinterpret_cast<char*>(header), 12) ||
        (std::memcmp(header, "RIFF", 4) != 0 && std::memcmp(header, "RF64", 4) != 0) ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        throw WavError("it is not a WAV file");
    const bool rf64 = std::memcmp(header, "RF64", 4) == 0;

    bool haveFormat = false, haveData = false;
    std::uint64_t ds64DataSize = 0;
    // The first chunk follows the 12-byte RIFF header. Every chunk is then reached by an absolute
    // seek, so it does not matter how much of the previous body was read.
    std::uint64_t position = 12;
    while (!haveData && position + 8 <= fileSize) {
        unsigned char chunk[8];
        m_in.seekg(static_cast<std::streamoff>(position));
        if (!m_in.read(reinterpret_cast<char*>(chunk), 8))
            break;
        const std::string id(reinterpret_cast<char*>(chunk), 4);
        std::uint64_t size = le32(chunk + 4);
        const std::uint64_t body = position + 8;
        if (id == "ds64") {
            unsigned char ds64[24];
            if (size < 24 || !m_in.read(reinterpret_cast<char*>(ds64), 24))
                throw WavError("its RF64 header is damaged");
            // The 64-bit data size follows the 64-bit RIFF size, hence offset 8.
            ds64DataSize = le64(ds64 + 8);
        } else if (id == "fmt ") {
            // Between 16 and 40 bytes are read; a longer chunk is cut off here and its rest
            // skipped by the next seek.
            unsigned char fmt[40] = {};
            if (size < 16 || !m_in.read(reinterpret_cast<char*>(fmt),
                                        static_cast<std::streamsize>(std::min<std::uint64_t>(size, 40))))
                throw WavError("its format chunk is damaged");
            m_format.encoding = le16(fmt);
            m_format.channels = le16(fmt + 2);
            m_format.sampleRate = le32(fmt + 4);
            m_format.blockAlign = le16(fmt + 12);
            m_format.bitsPerSample = le16(fmt + 14);
            // 0xFFFE is the extensible marker, which moves the real encoding into the sub-format
            // and therefore needs the full 40-byte chunk.
            if (m_format.encoding == 0xFFFE) {
                if (size < 40)
                    throw WavError("its format chunk is damaged");
                m_format.encoding = le16(fmt + 24); // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                throw WavError("its data comes before its format");
            m_format.dataOffset = body;
            const std::uint64_t available = fileSize - body;
            // RF64 puts this marker in the 32-bit field when the real size is in the ds64 chunk,
            // which has to come earlier in the file.
            if (rf64 && size == 0xFFFFFFFFu)
                size = ds64DataSize;
            // A recorder that stopped early leaves 0 or a placeholder: take what is there.
            if (size == 0 || size > available)
                size = available;
            m_format.dataSize = size;
            haveData = true;
        }
        // Chunks are padded to even length: a body at 20 with size 5 is followed by a chunk at 26.
        position = body + size + (size & 1);
    }
    if (!haveFormat)
        throw WavError("it has no format chunk");
    if (!haveData)
        throw WavError("it has no audio data");
    const auto& f = m_format;
    const bool intPcm = f.encoding == 1 && (f.bitsPerSample == 8 || f.bitsPerSample == 16 ||
                                            f.bitsPerSample == 24 || f.bitsPerSample == 32);
    const bool floatPcm = f.encoding == 3 && f.bitsPerSample == 32;
    if (!intPcm && !floatPcm)
        throw WavError("its sample encoding is not supported (use 8, 16, 24 or 32-bit PCM)");
    // The exact blockAlign match guarantees a non-zero divisor for frameCount() and a frame that
    // the channel loop consumes completely; 16-bit stereo must have 4.
    if (f.channels == 0 || f.channels > 16 || f.sampleRate < 1000 || f.sampleRate > 384000 ||
        f.blockAlign != f.channels * (f.bitsPerSample / 8))
        throw WavError("its format fields are inconsistent");
    // Clears any stream error state first, since a failed stream would ignore the seek.
    m_in.clear();
    m_in.seekg(static_cast<std::streamoff>(f.dataOffset));
}

std::uint64_t WavReader::frameCount() const
{
    // Integer division leaves out an incomplete frame at the end.
    return m_format.dataSize / m_format.blockAlign;
}

std::int64_t WavReader::durationMs() const
{
    // Multiplying first keeps the milliseconds: 66150 frames at 44100 Hz give 1500. Fractions are
    // cut off.
    return static_cast<std::int64_t>(frameCount() * 1000 / m_format.sampleRate);
}

// Continues where the last call stopped and appends to out without clearing it. Zero means the end
// of the data or a maxFrames of zero.
size_t WavReader::readMono(std::vector<float>& out, size_t maxFrames)
{
    const std::uint64_t left = frameCount() - m_framesRead;
    const size_t frames = static_cast<size_t>(std::min<std::uint64_t>(left, maxFrames));
    if (frames == 0)
        return 0;
    const auto& f = m_format;
    m_buffer.resize(frames * f.blockAlign);
    m_in.read(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    // A short read counts only its whole frames.
    const size_t got = static_cast<size_t>(m_in.gcount()) / f.blockAlign;
    const int bytes = f.bitsPerSample / 8;
    const auto* p = reinterpret_cast<const unsigned char*>(m_buffer.data());
    for (size_t i = 0; i < got; ++i) {
        float sum = 0;
        for (int c = 0; c < f.channels; ++c, p += bytes) {
            float v = 0;
            if (f.encoding == 3) {
                // The bits are copied instead of converted, as they already form an IEEE float.
                std::uint32_t bits = le32(p);
                std::memcpy(&v, &bits, 4);
            } else if (bytes == 1) {
                // 8-bit WAV samples are unsigned with silence at 128; wider ones are signed.
                v = (static_cast<int>(p[0]) - 128) / 128.0f;
            } else if (bytes == 2) {
                v = static_cast<std::int16_t>(le16(p)) / 32768.0f;
            } else if (bytes == 3) {
                // The three bytes go into the upper part of the word so that their top bit becomes
                // the sign: FF FF FF gives -256, which scales to just below zero.
                const std::int32_t s = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                                 static_cast<std::uint32_t>(p[1]) << 16 |
                                                                 static_cast<std::uint32_t>(p[2]) << 24);
                v = static_cast<float>(s / 2147483648.0);
            } else {
                v = static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
            }
            sum += v;
        }
        // Averaging instead of summing keeps integer input within range however many channels
        // there are.
        out.push_back(sum / f.channels);
    }
    m_framesRead += got;
    // Marks everything as consumed so the next call returns 0 instead of trying again.
    if (got < frames)
        m_framesRead = frameCount(); // the file ended early
    return got;
}

} // namespace vorlen::server
