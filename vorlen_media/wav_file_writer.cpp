/*
 * Appends samples to a file behind a header that is rewritten in place as the data grows. open()
 * and openTake() finish a previous file, create the new one and pass its descriptor to start();
 * write() and appendSilence() then extend the data at the descriptor's own position. Header writes
 * give their offset explicitly, so appending and refreshing can alternate freely. The header's
 * lengths derive from m_dataBytes, which keeps its value after finish() until the next file
 * starts.
 */
#include "vorlen_media/wav_file_writer.h"

#include "vorlen_media/private_recording_files.h"

#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace vorlen {

namespace {

// 12 bytes of RIFF preamble, 36 of ds64 chunk, 24 of fmt chunk and the 8-byte header of the data
// chunk.
constexpr int kRf64HeaderSize = 80;

[[noreturn]] void throwErrno(int error, const QString& what)
{
    throw std::system_error(error, std::generic_category(), what.toStdString());
}

void put32(char* at, std::uint32_t value)
{
    qToLittleEndian(value, at);
}
void put16(char* at, std::uint16_t value)
{
    qToLittleEndian(value, at);
}
void put64(char* at, std::uint64_t value)
{
    qToLittleEndian(value, at);
}

// Fills 24 bytes at `at`: the chunk's 8-byte header and 16 bytes of fields for 16-bit PCM. At
// 48000 Hz in stereo the byte rate is 48000 * 2 * 2 = 192000 and the block align 2 * 2 = 4.
void putFormat(char* at, std::uint32_t sampleRate, std::uint16_t channels)
{
    std::memcpy(at, "fmt ", 4);
    put32(at + 4, 16);
    put16(at + 8, 1);
    put16(at + 10, channels);
    put32(at + 12, sampleRate);
    put32(at + 16, sampleRate * channels * 2);
    put16(at + 20, static_cast<std::uint16_t>(channels * 2));
    put16(at + 22, 16);
}

} // namespace

WavFileWriter::WavFileWriter(std::uint32_t sampleRate, std::uint16_t channels,
                             std::chrono::milliseconds refreshInterval, std::int64_t rf64Threshold)
    : m_sampleRate(sampleRate), m_channels(channels), m_refreshInterval(refreshInterval),
      m_rf64Threshold(std::min(rf64Threshold, kMaxRiffData))
{}

WavFileWriter::~WavFileWriter()
{
    try {
        finish();
    } catch (const std::system_error&) {
        // A destructor cannot report; the data written so far stays on disk.
    }
}

// The previous file is finished first, so an error in finishing it is thrown before the new file
// is created.
void WavFileWriter::open(const QString& path)
{
    finish();
    start(createPrivateFile(path), path);
}

QString WavFileWriter::openTake(const QString& path)
{
    finish();
    const CreatedFile created = createPrivateTakeFile(path);
    start(created.fd, created.path);
    return created.path;
}

// Owns `fd` from here on: when the header or the seek fails, it is closed and m_fd reset before
// the error leaves, so the writer counts as not open.
void WavFileWriter::start(int fd, const QString& path)
{
    m_fd = fd;
    m_path = path;
    m_dataBytes = 0;
    m_rf64 = false;
    m_cutShort = false;
    try {
        refreshHeader();
    } catch (const std::system_error&) {
        ::close(m_fd);
        m_fd = -1;
        throw;
    }
    // Writing the header did not move the file position, so it has to be put behind the header
    // before the first samples arrive.
    if (::lseek(m_fd, kHeaderSize, SEEK_SET) < 0) {
        // Saved before close(), which may change errno.
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        throwErrno(error, QStringLiteral("Cannot position %1").arg(path));
    }
}

// Rounds down to whole frames, but only after a failed write. In stereo, 1027 bytes then become
// 1027 - 1027 % 4 = 1024; without a failure the count passes through unchanged.
std::int64_t WavFileWriter::wholeFrames(std::int64_t bytes) const
{
    if (!m_cutShort)
        return bytes;
    const std::int64_t frame = static_cast<std::int64_t>(m_channels) * 2;
    return bytes - bytes % frame;
}

void WavFileWriter::write(const char* data, std::int64_t size)
{
    if (m_fd < 0)
        throwErrno(EBADF, QStringLiteral("Recording file is not open"));
    // The system may take fewer bytes than asked, so the rest is offered again. Counting each
    // piece as it lands keeps m_dataBytes equal to what the file holds, even when a later piece
    // fails.
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            m_cutShort = true;
            throwErrno(error, QStringLiteral("Cannot write %1").arg(m_path));
        }
        m_dataBytes += written;
        data += written;
        size -= written;
    }
    refreshIfDue();
}

void WavFileWriter::appendSilence(std::int64_t size)
{
    if (m_fd < 0)
        throwErrno(EBADF, QStringLiteral("Recording file is not open"));
    // With 1000 data bytes and 400 of silence the file grows to 44 + 1000 + 400 = 1444. ftruncate
    // does not move the position, so without the seek the next write() would land inside the
    // silence.
    const off_t end = static_cast<off_t>(kHeaderSize + m_dataBytes + size);
    if (::ftruncate(m_fd, end) < 0 || ::lseek(m_fd, end, SEEK_SET) < 0)
        throwErrno(errno, QStringLiteral("Cannot extend %1").arg(m_path));
    m_dataBytes += size;
    refreshIfDue();
}

void WavFileWriter::refreshIfDue()
{
    const auto now = std::chrono::steady_clock::now();
    // Passing the threshold cannot wait for the interval: the switch to RF64 happens with the
    // write that crosses it.
    if (m_dataBytes > m_rf64Threshold && !m_rf64) {
        refreshHeader();
        return;
    }
    if (now - m_lastRefresh >= m_refreshInterval)
        refreshHeader();
}

void WavFileWriter::refreshHeader()
{
    if (m_fd < 0)
        return;
    // Set before the header is written, so that after a failure the next timed attempt also waits
    // a full interval.
    m_lastRefresh = std::chrono::steady_clock::now();
    if (m_dataBytes <= m_rf64Threshold && !m_rf64) {
        // A write cut short mid-frame leaves a partial frame, which the header does not count.
        const std::int64_t data = wholeFrames(m_dataBytes);
        char header[kHeaderSize];
        std::memcpy(header, "RIFF", 4);
        // The size field leaves out the first 8 bytes of the file: 44 - 8 = 36. The cap on
        // m_rf64Threshold keeps this sum within 32 bits.
        put32(header + 4, static_cast<std::uint32_t>(data + 36));
        std::memcpy(header + 8, "WAVE", 4);
        putFormat(header + 12, m_sampleRate, m_channels);
        std::memcpy(header + 36, "data", 4);
        put32(header + 40, static_cast<std::uint32_t>(data));
        writeHeaderBytes(header, kHeaderSize);
        return;
    }
    // Once RF64, the file stays RF64: its data now starts at offset 80.
    m_rf64 = true;
    // The longer header covers the first 36 data bytes. With m_dataBytes at 1036 the file is 1080
    // long, `data` is 1000 and the RIFF size below is 1000 + 80 - 8 = 1072.
    const std::uint64_t data = static_cast<std::uint64_t>(m_dataBytes - (kRf64HeaderSize - kHeaderSize));
    const std::uint64_t blockAlign = static_cast<std::uint64_t>(m_channels) * 2;
    char header[kRf64HeaderSize];
    std::memcpy(header, "RF64", 4);
    // All ones in a 32-bit size sends readers to the 64-bit size in ds64; the data chunk does the
    // same.
    put32(header + 4, 0xFFFFFFFFu);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "ds64", 4);
    put32(header + 16, 28);
    put64(header + 20, data + kRf64HeaderSize - 8);
    put64(header + 28, data);
    put64(header + 36, data / blockAlign);
    put32(header + 44, 0);
    putFormat(header + 48, m_sampleRate, m_channels);
    std::memcpy(header + 72, "data", 4);
    put32(header + 76, 0xFFFFFFFFu);
    writeHeaderBytes(header, kRf64HeaderSize);
}

void WavFileWriter::sync()
{
    if (m_fd < 0)
        return;
    // The header goes first, so that one flush covers both the samples and the lengths that
    // describe them.
    refreshHeader();
    while (::fdatasync(m_fd) < 0) {
        if (errno != EINTR)
            throwErrno(errno, QStringLiteral("Cannot save %1").arg(m_path));
    }
}

void WavFileWriter::writeHeaderBytes(const char* bytes, int size)
{
    // pwrite keeps the append position where it is.
    off_t offset = 0;
    // A short write continues at the offset reached.
    while (offset < size) {
        const ssize_t written = ::pwrite(m_fd, bytes + offset, static_cast<size_t>(size - offset), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(errno, QStringLiteral("Cannot write the header of %1").arg(m_path));
        }
        offset += written;
    }
}

void WavFileWriter::finish()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    try {
        refreshHeader();
    } catch (const std::system_error&) {
        ::close(fd);
        m_fd = -1;
        throw;
    }
    // Cleared before the last steps, so that a failing close() is not tried again by the
    // destructor or a second finish().
    m_fd = -1;
    if (!m_rf64 && wholeFrames(m_dataBytes) != m_dataBytes) {
        // Drops the partial frame so that players read whole frames to the end; a failure only
        // leaves a few trailing bytes that the header does not count.
        if (::ftruncate(fd, static_cast<off_t>(kHeaderSize + wholeFrames(m_dataBytes))) != 0) {
        }
    }
    if (::close(fd) < 0)
        throwErrno(errno, QStringLiteral("Cannot close %1").arg(m_path));
}

} // namespace vorlen
