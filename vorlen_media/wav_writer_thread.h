#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace vorlen {

class WavFileWriter;

// Writes PCM into a WAV file on a thread of its own, so that the thread that captures never waits
// for the disk. The capturing thread hands blocks over through a bounded buffer; the writer thread
// writes them in order and every `syncInterval` brings the header up to date and flushes the file
// to the disk, so the file is valid at each flush.
//
// Nothing is dropped silently: a block that does not fit (the disk is slower than the capture for
// longer than the buffer lasts) and a failed write both end the file at what was written before,
// with whole frames and a matching header, and are reported once through `onFailure`, on the writer
// thread. Later blocks are refused.
//
// append() is for one producing thread at a time; the other calls belong to the owner's thread.
class WavWriterThread
{
public:
    using FailureHandler = std::function<void(const QString& message)>;
    using FinishedHandler = std::function<void()>;

    static constexpr std::chrono::milliseconds kDefaultSyncInterval{2000};

    // Takes an open file. `capacityBytes` bounds the audio waiting for the disk.
    WavWriterThread(std::unique_ptr<WavFileWriter> file, std::int64_t capacityBytes, FailureHandler onFailure,
                    std::chrono::milliseconds syncInterval = kDefaultSyncInterval);
    // Closes and waits for the writer as wait() does, without a limit; a writer that is stuck finishes
    // the file on its own later.
    ~WavWriterThread();
    WavWriterThread(const WavWriterThread&) = delete;
    WavWriterThread& operator=(const WavWriterThread&) = delete;

    // Queues a copy of the bytes; false when they were refused (the file has ended).
    bool append(const char* data, std::int64_t size);

    // Asks the writer to write what is queued and finish the file; `onFinished` is called on the
    // writer thread once it has (at once, on this thread, when it already has). Takes no more data.
    void close(FinishedHandler onFinished = {});
    // Waits at most `limit` for the writer to finish the file (a negative limit: no limit). True when
    // it has. Either way no handler is called once this returns.
    bool wait(std::chrono::milliseconds limit);

    // Asks the writer to flush what it has to the disk now rather than at the next interval (the
    // machine is about to sleep). Returns at once.
    void requestSync();

    // Bytes that reached the file.
    std::int64_t bytesWritten() const;
    // Whether the file ended early; the failure has been (or is being) reported.
    bool hasFailed() const;
    // The description of a failure to finish the file (its final header or close) that was not
    // reported as a failure before; empty when there was none. Valid after wait() returned true.
    QString finishError() const;
    const QString& path() const { return m_path; }

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    QString m_path;
    bool m_waited = false;
};

} // namespace vorlen
