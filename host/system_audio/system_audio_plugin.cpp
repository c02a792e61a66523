#include "host/system_audio/system_audio_plugin.h"

#include "host/system_audio/pulse_system_audio_backend.h"
#include "vorlen_channels/method_call.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/method_result.h"
#include "vorlen_media/wav_file_writer.h"

#include <QFileInfo>
#include <QVariantMap>
#include <mutex>
#include <system_error>

namespace vorlen {

const QString SystemAudioPlugin::kChannelName = QStringLiteral("vorlen/system_audio");

// Shared with the capture thread's callbacks.
struct SystemAudioPlugin::State
{
    std::mutex mutex;
    std::unique_ptr<SystemAudioBackend> backend;
    std::unique_ptr<WavFileWriter> writer;
    QString outputPath;
    bool capturing = false; // cleared by a start that failed
};

SystemAudioPlugin::SystemAudioPlugin(BinaryMessenger& messenger, BackendFactory backendFactory)
    : m_channel(std::make_unique<MethodChannel>(kChannelName, messenger)),
      m_backendFactory(std::move(backendFactory)), m_state(std::make_shared<State>())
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
    std::unique_ptr<WavFileWriter> writer;
    {
        std::lock_guard lock(m_state->mutex);
        backend = std::move(m_state->backend);
        writer = std::move(m_state->writer);
    }
    if (backend)
        backend->stop();
    if (writer) {
        try {
            writer->finish();
        } catch (const std::system_error&) {
        }
    }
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
    } else {
        result.notImplemented();
    }
}

void SystemAudioPlugin::startCapture(const QString& path, const MethodResult& result)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->backend && m_state->capturing) {
        // Two captures would write into one file; the running one is left alone.
        result.error(QStringLiteral("capture_error"), QStringLiteral("A capture is already running"));
        return;
    }
    if (m_state->backend) {
        // What remains of a failed start; its thread no longer takes the lock.
        m_state->backend->stop();
        m_state->backend.reset();
    }
    m_state->outputPath = path;
    auto writer =
        std::make_unique<WavFileWriter>(SystemAudioBackend::kSampleRate, SystemAudioBackend::kChannels);
    try {
        writer->open(path);
    } catch (const std::system_error& failure) {
        result.error(QStringLiteral("file_error"), QString::fromLocal8Bit(failure.what()));
        return;
    }
    WavFileWriter* target = writer.get();
    m_state->writer = std::move(writer);
    m_state->backend = m_backendFactory();
    m_state->capturing = true;

    std::weak_ptr<State> weakState = m_state;
    auto onData = [target](const char* data, std::int64_t size) {
        try {
            target->write(data, size);
        } catch (const std::system_error&) {
            // A lost block is skipped; the writer counts only what reached the file.
        }
    };
    auto onStarted = [weakState, target,
                      result](const std::optional<SystemAudioBackend::StartFailure>& failure) {
        if (!failure) {
            result.success();
            return;
        }
        if (auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            if (state->writer.get() == target) {
                try {
                    state->writer->finish();
                } catch (const std::system_error&) {
                }
                state->writer.reset();
                state->capturing = false;
            }
        }
        if (failure->noOutputDevice)
            result.error(QStringLiteral("no_display"), QStringLiteral("no output device to capture"));
        else
            result.error(QStringLiteral("capture_error"), failure->description);
    };
    m_state->backend->start(std::move(onData), std::move(onStarted));
}

void SystemAudioPlugin::stopCapture(const MethodResult& result)
{
    std::unique_ptr<SystemAudioBackend> backend;
    std::unique_ptr<WavFileWriter> writer;
    QString path;
    {
        std::lock_guard lock(m_state->mutex);
        backend = std::move(m_state->backend);
        writer = std::move(m_state->writer);
        path = m_state->outputPath;
    }
    // Joins the capture thread, so no block is written after this.
    if (backend)
        backend->stop();
    if (!writer || !QFileInfo::exists(path)) {
        result.success();
        return;
    }
    try {
        writer->finish();
    } catch (const std::system_error&) {
        // The reply still names the file: the data on disk is what can be saved.
    }
    result.success(path);
}

} // namespace vorlen
