#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

namespace vorlen {

// Streams 16-bit linear PCM into a WAV file without holding it in memory.
//
// The file carries a valid header from the moment it is opened, and the header's length fields are
// refreshed at most every `refreshInterval` while data arrives, so a process that dies mid-recording
// leaves a file that plays up to the last refresh. Up to 4 GiB of data the header is the canonical
// 44-byte RIFF header with the data at offset 44. When the data outgrows the 32-bit length fields
// the header becomes RF64 (with a ds64 chunk); the RF64 header needs 36 more bytes, which take the
// place of the first 36 data bytes (under a millisecond of audio at the start of the recording), so
// that nothing already on disk has to move.
//
// Failures throw std::system_error whose what() ends with the system's description. Not
// thread-safe: use one writer from one thread at a time.
class WavFileWriter
{
public:
    static constexpr int kHeaderSize = 44;
    static constexpr std::chrono::milliseconds kDefaultRefreshInterval{2000};

    // The most data a RIFF header can describe (its size field holds data length + 36).
    static constexpr std::int64_t kMaxRiffData = 0xFFFFFFFFll - 36;

    // `rf64Threshold` is the data length past which the header becomes RF64; anything lower than
    // kMaxRiffData only serves to try the RF64 layout on a small file.
    WavFileWriter(std::uint32_t sampleRate, std::uint16_t channels,
                  std::chrono::milliseconds refreshInterval = kDefaultRefreshInterval,
                  std::int64_t rf64Threshold = kMaxRiffData);
    ~WavFileWriter(); // finishes an open file
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates the file as a new private file (an existing file or a link at `path` is an error,
    // EEXIST or ELOOP), writes a header for no data and positions at the data. The parent folder
    // must exist.
    void open(const QString& path);
    // As open(), but an existing file is kept and the take goes to the next free per-take name
    // (see private_recording_files.h); returns the path written to.
    QString openTake(const QString& path);
    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    // Appends the bytes. Only bytes that reached the file are counted; on a failure the count
    // includes the part written before it, and the error is thrown.
    void write(const char* data, std::int64_t size);
    // Appends `size` bytes of silence as a hole in the file, which costs no disk space.
    void appendSilence(std::int64_t size);

    std::int64_t dataBytes() const { return m_dataBytes; }
    // The data the header describes: dataBytes() less a partial frame left by a failed write.
    std::int64_t recordedBytes() const { return wholeFrames(m_dataBytes); }
    bool isRf64() const { return m_rf64; }

    // Writes the header for the data counted so far; after a failed write, for its whole frames
    // (finish() then also cuts the partial frame off the file).
    void refreshHeader();
    // Writes the header for the data so far, then flushes data and header to the disk: the file on
    // disk is valid up to here even if the machine goes down.
    void sync();
    // Writes the final header and closes the file. Does nothing when no file is open.
    void finish();

private:
    void start(int fd, const QString& path);
    std::int64_t wholeFrames(std::int64_t bytes) const;
    void refreshIfDue();
    void writeHeaderBytes(const char* bytes, int size);

    std::uint32_t m_sampleRate;
    std::uint16_t m_channels;
    std::chrono::milliseconds m_refreshInterval;
    std::int64_t m_rf64Threshold;
    std::chrono::steady_clock::time_point m_lastRefresh;
    QString m_path;
    int m_fd = -1;
    std::int64_t m_dataBytes = 0;
    bool m_rf64 = false;
    bool m_cutShort = false; // a failed write may have left a partial frame
};

} // namespace vorlen
