/*
 * Moves audio bytes from a producing thread into a file through a ring buffer guarded by one
 * mutex. append() copies a block in and wakes the writer; run() takes the longest contiguous
 * piece, writes it outside the lock and then frees its space. A close, an overflow or a failed
 * write or flush ends the loop, after which run() finishes the file, marks the state done and
 * calls the finish handler. The thread holds the shared state through its own shared_ptr, so a
 * writer that wait() has detached can still finish after the owner is gone.
 */
#include "vorlen_media/wav_writer_thread.h"

#include "vorlen_media/wav_file_writer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vorlen {

struct WavWriterThread::Shared
{
    // The ring has at least one byte, since positions are reduced modulo its size.
    Shared(std::unique_ptr<WavFileWriter> file, std::int64_t capacity, std::chrono::milliseconds syncInterval)
        : file(std::move(file)), ring(static_cast<std::size_t>(std::max<std::int64_t>(capacity, 1))),
          syncInterval(syncInterval)
    {}

    void run();
    void fail(const QString& message);

    // Touched by the writer thread only (and by nobody once it ends).
    std::unique_ptr<WavFileWriter> file;

    // The buffer: bytes [readPos, writePos) of the stream wait in the ring; both only grow.
    std::mutex mutex;
    // Serves both directions: the writer waits on it for work and wait() waits on it for `done`.
    std::condition_variable changed;
    std::vector<char> ring;
    std::int64_t readPos = 0;
    std::int64_t writePos = 0;
    bool closing = false;
    bool refused = false; // the file has ended early: no more data is taken
    bool overflowed = false;
    bool syncRequested = false;
    bool done = false;
    QString finishError;

    // Held while a handler runs, so that disarming them waits for a running one.
    std::mutex handlerMutex;
    FailureHandler onFailure;
    FinishedHandler onFinished;

    const std::chrono::milliseconds syncInterval;
    std::atomic<std::int64_t> written{0};
    std::atomic_bool failed{false};
    std::thread thread;
};

// `failed` is set first, so hasFailed() is already true inside the handler. The two mutexes are
// taken one after the other, not nested, because close() takes handlerMutex first and then mutex.
// Emptying the handler before calling it limits it to one report. A handler must not call close()
// or wait(), which lock the handlerMutex held here.
void WavWriterThread::Shared::fail(const QString& message)
{
    failed = true;
    {
        std::lock_guard lock(mutex);
        refused = true;
    }
    std::lock_guard lock(handlerMutex);
    if (onFailure)
        std::exchange(onFailure, {})(message);
}

void WavWriterThread::Shared::run()
{
    using Clock = std::chrono::steady_clock;
    auto lastSync = Clock::now();
    bool unsynced = false;
    bool ended = false;
    while (!ended) {
        std::int64_t from = 0;
        std::int64_t count = 0;
        bool overflow = false;
        bool syncNow = false;
        {
            std::unique_lock lock(mutex);
            const auto ready = [this] {
                return writePos > readPos || closing || overflowed || syncRequested;
            };
            // Written but unflushed data puts a deadline on the wait, so it is flushed on time
            // even when the producer pauses.
            if (unsynced)
                changed.wait_until(lock, lastSync + syncInterval, ready);
            else
                changed.wait(lock, ready);
            const auto capacity = static_cast<std::int64_t>(ring.size());
            from = readPos;
            // One pass stops at the end of the ring. With capacity 10, readPos 8 and writePos 13
            // it takes 2 bytes, and the next pass takes the other 3 from the start; a requested
            // flush waits for that second pass.
            count = std::min(writePos - readPos, capacity - readPos % capacity);
            // What was queued before an overflow or a close is still written.
            ended = count == 0 && (closing || overflowed);
            overflow = ended && overflowed;
            // Once what is queued now has been written.
            syncNow = syncRequested && count == writePos - readPos;
            if (syncNow)
                syncRequested = false;
        }
        if (count > 0) {
            try {
                // Read without the lock: append() cannot reuse these bytes until readPos moves
                // past them below.
                file->write(ring.data() + from % static_cast<std::int64_t>(ring.size()), count);
            } catch (const std::system_error& error) {
                written = file->recordedBytes();
                fail(QString::fromLocal8Bit(error.what()));
                break;
            }
            written = file->dataBytes();
            std::lock_guard lock(mutex);
            readPos += count;
            unsynced = true;
        }
        if (overflow) {
            fail(QStringLiteral("Recording to %1 could not keep up with the audio").arg(file->path()));
            break;
        }
        // A requested flush goes ahead even when nothing new was written, and the last pass of a
        // close flushes the rest without waiting for the interval.
        if ((unsynced || syncNow) && (ended || syncNow || Clock::now() - lastSync >= syncInterval)) {
            try {
                file->sync();
            } catch (const std::system_error& error) {
                fail(QString::fromLocal8Bit(error.what()));
                break;
            }
            lastSync = Clock::now();
            unsynced = false;
        }
    }
    QString error;
    try {
        file->finish();
    } catch (const std::system_error& failure) {
        error = QString::fromLocal8Bit(failure.what());
    }
    written = file->recordedBytes();
    {
        std::lock_guard lock(mutex);
        refused = true;
        // An error that fail() has already reported is not repeated here.
        if (!failed)
            finishError = error;
        done = true;
    }
    changed.notify_all();
    std::lock_guard lock(handlerMutex);
    if (onFinished)
        std::exchange(onFinished, {})();
}

WavWriterThread::WavWriterThread(std::unique_ptr<WavFileWriter> file, std::int64_t capacityBytes,
                                 FailureHandler onFailure, std::chrono::milliseconds syncInterval)
    : m_path(file->path())
{
    m_shared = std::make_shared<Shared>(std::move(file), capacityBytes, syncInterval);
    m_shared->onFailure = std::move(onFailure);
    m_shared->thread = std::thread([shared = m_shared] { shared->run(); });
}

WavWriterThread::~WavWriterThread()
{
    // After a wait() that timed out the thread is already detached, so destruction does not block
    // on it.
    if (!m_waited)
        wait(std::chrono::milliseconds(-1));
}

bool WavWriterThread::append(const char* data, std::int64_t size)
{
    Shared& shared = *m_shared;
    bool taken = false;
    {
        std::lock_guard lock(shared.mutex);
        if (shared.closing || shared.refused)
            return false;
        const auto capacity = static_cast<std::int64_t>(shared.ring.size());
        // A block that does not fit is refused whole. `refused` stops later blocks at once, while
        // `overflowed` lets the writer drain the queue before it reports.
        if (size > capacity - (shared.writePos - shared.readPos)) {
            shared.refused = true;
            shared.overflowed = true;
        } else {
            taken = true;
            // Copied under the lock: a block is a few milliseconds of audio, and the writer holds
            // the lock only to move the positions.
            const std::int64_t at = shared.writePos % capacity;
            // The copy may wrap: with capacity 10 and writePos 8, a block of 5 puts 2 bytes at the
            // end and 3 at the start. Without a wrap the second copy has length 0.
            const std::int64_t first = std::min(size, capacity - at);
            std::memcpy(shared.ring.data() + at, data, static_cast<std::size_t>(first));
            std::memcpy(shared.ring.data(), data + first, static_cast<std::size_t>(size - first));
            shared.writePos += size;
        }
    }
    shared.changed.notify_all();
    return taken;
}

void WavWriterThread::close(FinishedHandler onFinished)
{
    Shared& shared = *m_shared;
    bool alreadyDone = false;
    {
        // Holding both mutexes ties the check of `done` to storing the handler: either the writer
        // has yet to look for it and will find it, or `done` is set and it is called below, after
        // both locks are released.
        std::lock_guard handlers(shared.handlerMutex);
        std::lock_guard lock(shared.mutex);
        shared.closing = true;
        alreadyDone = shared.done;
        if (!alreadyDone)
            shared.onFinished = std::move(onFinished);
    }
    shared.changed.notify_all();
    if (alreadyDone && onFinished)
        onFinished();
}

bool WavWriterThread::wait(std::chrono::milliseconds limit)
{
    Shared& shared = *m_shared;
    bool finished = false;
    {
        std::unique_lock lock(shared.mutex);
        shared.closing = true;
        shared.changed.notify_all();
        const auto done = [&shared] { return shared.done; };
        if (limit.count() < 0) {
            shared.changed.wait(lock, done);
            finished = true;
        } else {
            finished = shared.changed.wait_for(lock, limit, done);
        }
    }
    {
        // Taking handlerMutex waits for a running handler to return; one that has not started by
        // now is dropped, even if the file is finished.
        std::lock_guard handlers(shared.handlerMutex);
        shared.onFailure = {};
        shared.onFinished = {};
    }
    if (!m_waited && shared.thread.joinable()) {
        if (finished)
            shared.thread.join();
        else
            shared.thread.detach(); // it finishes the file whenever the disk lets it
    }
    m_waited = true;
    return finished;
}

void WavWriterThread::requestSync()
{
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->done || m_shared->refused)
            return;
        m_shared->syncRequested = true;
    }
    m_shared->changed.notify_all();
}

std::int64_t WavWriterThread::bytesWritten() const
{
    return m_shared->written;
}

bool WavWriterThread::hasFailed() const
{
    return m_shared->failed;
}

QString WavWriterThread::finishError() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->finishError;
}

} // namespace vorlen
