#include "vorlen_media/wav_file_reader.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlen {

namespace {

[[noreturn]] void refuse(const char* reason)
{
    throw std::runtime_error(std::string("The recording cannot be read: ") + reason);
}

bool readAt(int fd, std::int64_t offset, void* into, std::size_t size)
{
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = ::pread(fd, at, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        offset += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

WavFileReader::WavFileReader(const QString& path)
{
    m_fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (m_fd < 0)
        refuse(std::strerror(errno));
    struct stat info = {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        refuse("it is not a regular file");
    }
    const std::int64_t fileSize = info.st_size;
    try {
        unsigned char riff[12];
        if (!readAt(m_fd, 0, riff, sizeof riff) ||
            (std::memcmp(riff, "RIFF", 4) != 0 && std::memcmp(riff, "RF64", 4) != 0) ||
            std::memcmp(riff + 8, "WAVE", 4) != 0)
            refuse("it is not a WAV file");
        const bool rf64 = std::memcmp(riff, "RF64", 4) == 0;
        std::int64_t rf64Data = -1;
        std::int64_t dataSize = -1;
        bool haveFormat = false;
        std::int64_t position = 12;
        while (position + 8 <= fileSize) {
            unsigned char chunk[8];
            if (!readAt(m_fd, position, chunk, sizeof chunk))
                refuse("its header is damaged");
            const std::uint32_t length = qFromLittleEndian<std::uint32_t>(chunk + 4);
            if (std::memcmp(chunk, "ds64", 4) == 0 && length >= 16) {
                unsigned char ds64[16];
                if (!readAt(m_fd, position + 8, ds64, sizeof ds64))
                    refuse("its RF64 header is damaged");
                rf64Data = static_cast<std::int64_t>(qFromLittleEndian<std::uint64_t>(ds64 + 8));
            } else if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
                unsigned char format[16];
                if (!readAt(m_fd, position + 8, format, sizeof format))
                    refuse("its format chunk is damaged");
                const std::uint16_t encoding = qFromLittleEndian<std::uint16_t>(format);
                m_channels = qFromLittleEndian<std::uint16_t>(format + 2);
                m_sampleRate = qFromLittleEndian<std::uint32_t>(format + 4);
                const std::uint16_t bits = qFromLittleEndian<std::uint16_t>(format + 14);
                if ((encoding != 1 && encoding != 0xFFFE) || bits != 16)
                    refuse("it is not 16-bit PCM");
                if (m_channels < 1 || m_channels > 8 || m_sampleRate < 1000 || m_sampleRate > 384000)
                    refuse("its format fields are out of range");
                haveFormat = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (!haveFormat)
                    refuse("its data comes before its format");
                m_dataOffset = position + 8;
                const std::int64_t onDisk = fileSize - m_dataOffset;
                dataSize = rf64 && length == 0xFFFFFFFFu && rf64Data >= 0 ? rf64Data : length;
                // An unfinished header (zero, a placeholder or more than the file holds): the
                // samples run to the end of the file.
                if (dataSize == 0 || dataSize > onDisk)
                    dataSize = onDisk;
                break;
            }
            position += 8 + static_cast<std::int64_t>(length) + (length & 1);
        }
        if (!haveFormat || dataSize < 0)
            refuse("it has no audio data");
        m_frames = dataSize / (2 * m_channels);
    } catch (...) {
        ::close(m_fd);
        throw;
    }
}

WavFileReader::~WavFileReader()
{
    ::close(m_fd);
}

std::size_t WavFileReader::readMono(std::vector<float>& out, std::size_t maxFrames)
{
    const std::int64_t left = m_frames - m_framesRead;
    const std::size_t frames =
        static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(maxFrames)));
    if (frames == 0)
        return 0;
    m_buffer.resize(frames * static_cast<std::size_t>(m_channels));
    if (!readAt(m_fd, m_dataOffset + m_framesRead * 2 * m_channels, m_buffer.data(), m_buffer.size() * 2))
        refuse("the file ended early");
    m_framesRead += static_cast<std::int64_t>(frames);
    const float scale = 1.0f / (32768.0f * static_cast<float>(m_channels));
    const std::size_t start = out.size();
    out.resize(start + frames);
    const std::int16_t* in = m_buffer.data();
    for (std::size_t i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < m_channels; ++c)
            sum += qFromLittleEndian(*in++);
        out[start + i] = static_cast<float>(sum) * scale;
    }
    return frames;
}

} // namespace vorlen
