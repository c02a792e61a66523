#include "host/system_audio/system_audio_plugin.h"

#include "host/system_audio/pulse_system_audio_backend.h"
#include "host/system_audio/system_audio_level_meter.h"
#include "vorlen_channels/method_call.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/method_result.h"
#include "vorlen_media/wav_file_writer.h"
#include "vorlen_media/wav_writer_thread.h"

#include <QVariantMap>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace vorlen {

const QString SystemAudioPlugin::kChannelName = QStringLiteral("vorlen/system_audio");

namespace {

// What waits for the disk: the writer thread takes up to this much audio before it refuses more.
constexpr std::int64_t kBufferedBytes =
    10 * SystemAudioBackend::kSampleRate * SystemAudioBackend::kChannels * 2;
// One level event per 100 ms of captured audio.
constexpr std::int64_t kFramesPerLevel = SystemAudioBackend::kSampleRate / 10;

QVariantMap streamFailedEvent(const QString& message)
{
    return {{QStringLiteral("event"), QStringLiteral("streamFailed")}, {QStringLiteral("message"), message}};
}

QVariantMap levelEvent(const SystemAudioLevelMeter::Reading& reading)
{
    return {{QStringLiteral("event"), QStringLiteral("level")},
            {QStringLiteral("peak"), reading.peak},
            {QStringLiteral("silentMs"), qint64(reading.silentMs)}};
}

} // namespace

// One capture's file, shared with the capture thread's callbacks. Once closed (stopped or failed)
// it takes no more data, so a capture thread that outlives its stop cannot touch the file.
struct SystemAudioPlugin::Sink
{
    std::mutex mutex;
    std::shared_ptr<WavWriterThread> writer;
    bool closed = false;
    SystemAudioLevelMeter meter{SystemAudioBackend::kSampleRate, SystemAudioBackend::kChannels,
                                kFramesPerLevel};

    // The first end of the capture; false when the sink was already closed.
    bool markClosed()
    {
        std::lock_guard lock(mutex);
        if (closed || !writer)
            return false;
        closed = true;
        return true;
    }

    // The capture failed: the file ends with what was handed over. False when already closed.
    bool closeOnFailure()
    {
        std::shared_ptr<WavWriterThread> ending;
        {
            std::lock_guard lock(mutex);
            if (closed || !writer)
                return false;
            closed = true;
            ending = writer;
        }
        ending->close();
        return true;
    }

    std::shared_ptr<WavWriterThread> takeWriter()
    {
        std::lock_guard lock(mutex);
        closed = true;
        return std::move(writer);
    }
};

struct SystemAudioPlugin::State
{
    std::mutex mutex;
    std::unique_ptr<SystemAudioBackend> backend;
    std::shared_ptr<Sink> sink;
    QString outputPath;
    bool capturing = false; // cleared by a start that failed
    std::optional<MethodResult> waitingForEvent;
    std::optional<QString> unreportedFailure;
    std::optional<QVariantMap> unreportedLevel; // only the newest one waits
    std::deque<QVariantMap> unreportedNotices;  // every one is told, in order

    void reportNotice(const std::shared_ptr<Sink>& from, const QVariantMap& notice)
    {
        std::optional<MethodResult> waiting;
        {
            std::lock_guard lock(mutex);
            if (sink != from || unreportedFailure)
                return;
            if (!waitingForEvent) {
                unreportedNotices.push_back(notice);
                return;
            }
            waiting.swap(waitingForEvent);
        }
        waiting->success(notice);
    }

    void reportFailure(const std::shared_ptr<Sink>& from, const QString& message)
    {
        std::optional<MethodResult> waiting;
        {
            std::lock_guard lock(mutex);
            if (sink != from)
                return;              // a capture already stopped
            unreportedLevel.reset(); // the failure says more than any level before it
            unreportedNotices.clear();
            if (!waitingForEvent) {
                unreportedFailure = message;
                return;
            }
            waiting.swap(waitingForEvent);
        }
        waiting->success(streamFailedEvent(message));
    }

    void reportLevel(const std::shared_ptr<Sink>& from, const SystemAudioLevelMeter::Reading& reading)
    {
        std::optional<MethodResult> waiting;
        {
            std::lock_guard lock(mutex);
            if (sink != from || unreportedFailure)
                return;
            if (!waitingForEvent) {
                unreportedLevel = levelEvent(reading);
                return;
            }
            waiting.swap(waitingForEvent);
        }
        waiting->success(levelEvent(reading));
    }
};

namespace {

// Stops the backend on a thread of its own and waits at most `limit`; a backend stuck in a read
// ends (and is destroyed) whenever the read returns.
void stopWithin(std::unique_ptr<SystemAudioBackend> backend, std::chrono::milliseconds limit)
{
    if (!backend)
        return;
    auto stopped = std::make_shared<std::promise<void>>();
    std::future<void> done = stopped->get_future();
    std::thread([backend = std::move(backend), stopped]() mutable {
        backend->stop();
        backend.reset();
        stopped->set_value();
    }).detach();
    done.wait_for(limit);
}

// Finishes the file within `limit`; a writer held up by the disk finishes it on its own later.
void finishWithin(const std::shared_ptr<WavWriterThread>& writer, std::chrono::milliseconds limit)
{
    if (writer)
        writer->wait(limit);
}

} // namespace

SystemAudioPlugin::SystemAudioPlugin(BinaryMessenger& messenger, BackendFactory backendFactory,
                                     std::chrono::milliseconds stopLimit,
                                     std::chrono::milliseconds headerRefresh,
                                     std::chrono::milliseconds syncInterval)
    : m_channel(std::make_unique<MethodChannel>(kChannelName, messenger)),
      m_backendFactory(std::move(backendFactory)), m_stopLimit(stopLimit), m_headerRefresh(headerRefresh),
      m_syncInterval(syncInterval), m_state(std::make_shared<State>())
{
    if (!m_backendFactory)
        m_backendFactory = [] { return std::make_unique<PulseSystemAudioBackend>(); };
    m_channel->setMethodCallHandler(
        [this](const MethodCall& call, const MethodResult& result) { handle(call, result); });
}

SystemAudioPlugin::~SystemAudioPlugin()
{
    m_channel->setMethodCallHandler({});
    std::unique_ptr<SystemAudioBackend> backend;
    std::shared_ptr<Sink> sink;
    std::optional<MethodResult> waiting;
    {
        std::lock_guard lock(m_state->mutex);
        backend = std::move(m_state->backend);
        sink = std::move(m_state->sink);
        waiting.swap(m_state->waitingForEvent);
    }
    if (waiting)
        waiting->success();
    stopWithin(std::move(backend), m_stopLimit);
    if (sink)
        finishWithin(sink->takeWriter(), m_stopLimit);
}

void SystemAudioPlugin::handle(const MethodCall& call, const MethodResult& result)
{
    if (call.method == QLatin1String("start")) {
        const QVariant path = call.arguments.typeId() == QMetaType::QVariantMap
                                  ? call.arguments.toMap().value(QStringLiteral("path"))
                                  : QVariant();
        if (path.typeId() != QMetaType::QString) {
            result.error(QStringLiteral("invalid_args"), QStringLiteral("Missing path"));
            return;
        }
        startCapture(path.toString(), result);
    } else if (call.method == QLatin1String("stop")) {
        stopCapture(result);
    } else if (call.method == QLatin1String("nextEvent")) {
        nextEvent(result);
    } else if (call.method == QLatin1String("sync")) {
        std::shared_ptr<Sink> sink;
        {
            std::lock_guard lock(m_state->mutex);
            sink = m_state->sink;
        }
        if (sink) {
            std::lock_guard lock(sink->mutex);
            if (sink->writer && !sink->closed)
                sink->writer->requestSync();
        }
        result.success();
    } else if (call.method == QLatin1String("recheck")) {
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->backend && m_state->capturing)
                m_state->backend->recheck();
        }
        result.success();
    } else {
        result.notImplemented();
    }
}

void SystemAudioPlugin::startCapture(const QString& path, const MethodResult& result)
{
    std::unique_ptr<SystemAudioBackend> leftover;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->backend && m_state->capturing) {
            // Two captures would write into one file; the running one is left alone.
            result.error(QStringLiteral("capture_error"), QStringLiteral("A capture is already running"));
            return;
        }
        // What remains of a failed start; its thread no longer takes the lock.
        leftover = std::move(m_state->backend);
    }
    stopWithin(std::move(leftover), m_stopLimit);

    auto writer = std::make_unique<WavFileWriter>(SystemAudioBackend::kSampleRate,
                                                  SystemAudioBackend::kChannels, m_headerRefresh);
    QString takePath;
    try {
        // Never truncates: an earlier take at this path is kept.
        takePath = writer->openTake(path);
    } catch (const std::system_error& failure) {
        result.error(QStringLiteral("file_error"), QString::fromLocal8Bit(failure.what()));
        return;
    }
    auto sink = std::make_shared<Sink>();
    std::weak_ptr<State> weakState = m_state;
    std::weak_ptr<Sink> weakSink = sink;
    // On the writer thread: the disk refused data or fell behind; the writer has ended the file.
    auto onWriteFailed = [weakState, weakSink](const QString& description) {
        const auto failedSink = weakSink.lock();
        if (!failedSink || !failedSink->markClosed())
            return;
        if (auto state = weakState.lock())
            state->reportFailure(failedSink, description);
    };
    sink->writer = std::make_shared<WavWriterThread>(std::move(writer), kBufferedBytes,
                                                     std::move(onWriteFailed), m_syncInterval);
    SystemAudioBackend* backend = nullptr;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->outputPath = takePath;
        m_state->sink = sink;
        m_state->unreportedFailure.reset();
        m_state->unreportedLevel.reset();
        m_state->unreportedNotices.clear();
        m_state->backend = m_backendFactory();
        m_state->capturing = true;
        backend = m_state->backend.get();
    }

    auto onFailed = [weakState, sink](const QString& description) {
        if (!sink->closeOnFailure())
            return;
        if (auto state = weakState.lock())
            state->reportFailure(sink, description);
    };
    // On the capture thread, which only hands the block over and never waits for the disk.
    auto onData = [weakState, sink](const char* data, std::int64_t size) {
        std::optional<SystemAudioLevelMeter::Reading> reading;
        {
            std::lock_guard lock(sink->mutex);
            if (!sink->writer || sink->closed || !sink->writer->append(data, size))
                return; // a refused block is reported by the writer
            reading = sink->meter.add(data, size);
        }
        if (!reading)
            return;
        if (auto state = weakState.lock())
            state->reportLevel(sink, *reading);
    };
    auto onStarted = [weakState, sink, result,
                      limit = m_stopLimit](const std::optional<SystemAudioBackend::StartFailure>& failure) {
        if (!failure) {
            result.success();
            return;
        }
        if (auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            if (state->sink == sink) {
                state->sink.reset();
                state->capturing = false;
            }
        }
        finishWithin(sink->takeWriter(), limit);
        if (failure->noOutputDevice)
            result.error(QStringLiteral("no_display"), QStringLiteral("no output device to capture"));
        else
            result.error(QStringLiteral("capture_error"), failure->description);
    };
    SystemAudioBackend::SourceEvents events;
    events.onSwitched = [weakState, sink](const QString& output) {
        if (auto state = weakState.lock())
            state->reportNotice(sink, {{QStringLiteral("event"), QStringLiteral("switched")},
                                       {QStringLiteral("output"), output}});
    };
    events.onInterrupted = [weakState, sink] {
        if (auto state = weakState.lock())
            state->reportNotice(sink, {{QStringLiteral("event"), QStringLiteral("interrupted")}});
    };
    events.onResumed = [weakState, sink](std::int64_t gapMs) {
        if (auto state = weakState.lock())
            state->reportNotice(sink, {{QStringLiteral("event"), QStringLiteral("resumed")},
                                       {QStringLiteral("gapMs"), qint64(gapMs)}});
    };
    backend->setSourceEvents(std::move(events));
    // Outside the lock: a backend may report from within start(). Calls arrive on one thread, so
    // no stop can take the backend away meanwhile.
    backend->start(std::move(onData), std::move(onStarted), std::move(onFailed));
}

void SystemAudioPlugin::stopCapture(const MethodResult& result)
{
    std::unique_ptr<SystemAudioBackend> backend;
    std::shared_ptr<Sink> sink;
    std::optional<MethodResult> waiting;
    QString path;
    {
        std::lock_guard lock(m_state->mutex);
        backend = std::move(m_state->backend);
        sink = std::move(m_state->sink);
        waiting.swap(m_state->waitingForEvent);
        m_state->unreportedLevel.reset();
        m_state->unreportedNotices.clear();
        m_state->capturing = false;
        path = m_state->outputPath;
    }
    if (waiting)
        waiting->success();
    stopWithin(std::move(backend), m_stopLimit);
    // Taking the writer closes the sink: a capture thread still in a read writes nothing after this.
    std::shared_ptr<WavWriterThread> writer = sink ? sink->takeWriter() : nullptr;
    if (!writer) {
        result.success();
        return;
    }
    finishWithin(writer, m_stopLimit);
    result.success(path);
}

void SystemAudioPlugin::nextEvent(const MethodResult& result)
{
    std::optional<MethodResult> replaced;
    std::optional<QString> failure;
    std::optional<QVariantMap> level;
    bool waits = false;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->unreportedFailure) {
            failure.swap(m_state->unreportedFailure);
        } else if (!m_state->unreportedNotices.empty()) {
            level = m_state->unreportedNotices.front();
            m_state->unreportedNotices.pop_front();
        } else if (m_state->unreportedLevel) {
            level.swap(m_state->unreportedLevel);
        } else if (m_state->backend && m_state->capturing) {
            replaced.swap(m_state->waitingForEvent);
            m_state->waitingForEvent = result;
            waits = true;
        }
    }
    if (replaced)
        replaced->success();
    if (failure)
        result.success(streamFailedEvent(*failure));
    else if (level)
        result.success(*level);
    else if (!waits)
        result.success();
}

} // namespace vorlen
