#include "vorlen_client/services/recording/desktop_stream_audio_recording_session.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/recording/capture_config.h"
#include "vorlen_client/services/recording/microphone_recorder.h"
#include "vorlen_client/services/recording/pulse_microphone_recorder.h"
#include "vorlen_client/services/recording/recorder_stop.h"
#include "vorlen_client/utils/state_error.h"
#include "vorlen_client/utils/timeout_error.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_media/wav_file_writer.h"
#include "vorlen_media/wav_writer_thread.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace vorlen {

namespace {

// What may wait for the disk before the session reports that it cannot keep up: 10 s of audio.
constexpr std::int64_t kBufferedBytes = 10LL * CaptureConfig::kSampleRate * CaptureConfig::kChannels * 2;

// Finishes the file and waits at most `limit` for it; true when it is finished. Holds the writer
// itself, so that a session that goes meanwhile leaves nothing half done.
QCoro::Task<bool> finishFile(std::shared_ptr<WavWriterThread> writer, std::chrono::milliseconds limit)
{
    SignalGate finished;
    SignalGate* gate = &finished;
    writer->close([gate] { QMetaObject::invokeMethod(gate, &SignalGate::open, Qt::QueuedConnection); });
    co_await qCoro(gate, &SignalGate::opened, limit);
    // Also after the limit: the writer then no longer reports to the gate, which goes now.
    co_return writer->wait(std::chrono::milliseconds(0));
}

} // namespace

std::unique_ptr<AudioRecordingSession> createAudioRecordingSession()
{
    return std::make_unique<DesktopStreamAudioRecordingSession>(std::make_unique<PulseMicrophoneRecorder>());
}

DesktopStreamAudioRecordingSession::DesktopStreamAudioRecordingSession(
    std::unique_ptr<MicrophoneRecorder> recorder, std::chrono::milliseconds stopLimit,
    std::chrono::milliseconds headerRefresh, std::chrono::milliseconds syncInterval)
    : m_recorder(std::move(recorder)), m_amplitude(*m_recorder), m_inputDevices(*m_recorder),
      m_stopLimit(stopLimit), m_headerRefresh(headerRefresh), m_syncInterval(syncInterval)
{}

DesktopStreamAudioRecordingSession::~DesktopStreamAudioRecordingSession()
{
    cancelDataSubscription();
    // Bounded: a writer held up by the disk finishes the file on its own.
    if (m_writer)
        m_writer->wait(m_stopLimit);
    m_amplitude.disposeAmplitude();
    m_recorder->stop();
}

void DesktopStreamAudioRecordingSession::ensureNotDisposed() const
{
    if (m_disposed)
        throw StateError(QString::fromUtf8("Recording session was disposed"));
}

QCoro::Task<void> DesktopStreamAudioRecordingSession::start(QString path)
{
    ensureNotDisposed();
    co_await m_inputDevices.stopInputMonitoring();
    if (!path.endsWith(QLatin1String(".wav")))
        path += QLatin1String(".wav");
    m_bytesWritten = 0;
    m_isPaused = false;
    m_writeFailed = false;

    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir()) {
        // Only the recording's own folder has to be private; its parents are ordinary folders.
        if (!QDir().mkpath(folder.absolutePath()))
            throw std::runtime_error(
                QString::fromUtf8("Cannot create the folder %1").arg(folder.absolutePath()).toStdString());
        ensurePrivateFolder(folder.absoluteFilePath());
    }

    // A take never replaces an earlier one: an existing file sends it to the next per-take name.
    auto file = std::make_unique<WavFileWriter>(CaptureConfig::kSampleRate, CaptureConfig::kChannels,
                                                m_headerRefresh);
    m_outputPath = file->openTake(path);
    const int take = ++m_take;
    // On the writer thread. The session outlives the report: its writer is waited for, which
    // disarms the handler, before the session goes.
    auto onFailure = [this, take](const QString& message) {
        QMetaObject::invokeMethod(
            this, [this, take, message] { onWriteFailed(take, message); }, Qt::QueuedConnection);
    };
    if (m_writer)
        m_writer->wait(m_stopLimit); // what remains of a take whose recorder did not stop
    m_writer = std::make_shared<WavWriterThread>(std::move(file), kBufferedBytes, std::move(onFailure),
                                                 m_syncInterval);

    m_recorder->startStream(m_inputDevices.configWithDevice());
    m_dataSubscription = connect(m_recorder.get(), &MicrophoneRecorder::chunkReceived, this,
                                 &DesktopStreamAudioRecordingSession::writeChunk);
    m_errorSubscription =
        connect(m_recorder.get(), &MicrophoneRecorder::streamFailed, this, [this](const QString& reason) {
            emit recordingStreamFailed(l10n().recordingStreamFailed() + reason);
        });
    m_recoverySubscriptions = {
        connect(m_recorder.get(), &MicrophoneRecorder::inputSwitched, this,
                &AudioRecordingSession::inputSwitched),
        connect(m_recorder.get(), &MicrophoneRecorder::inputLost, this, &AudioRecordingSession::inputLost),
        connect(m_recorder.get(), &MicrophoneRecorder::streamResumed, this,
                &AudioRecordingSession::streamResumed)};
}

void DesktopStreamAudioRecordingSession::recheckInput()
{
    if (m_outputPath)
        m_recorder->recheck();
}

void DesktopStreamAudioRecordingSession::syncFile()
{
    if (m_writer && m_outputPath)
        m_writer->requestSync();
}

void DesktopStreamAudioRecordingSession::writeChunk(const QByteArray& pcm)
{
    if (m_isPaused || !m_writer || m_writeFailed)
        return;
    // A refused chunk is reported by the writer, with the reason.
    if (m_writer->append(pcm.constData(), pcm.size()))
        m_bytesWritten += pcm.size();
}

void DesktopStreamAudioRecordingSession::onWriteFailed(int take, const QString& message)
{
    if (take != m_take || m_writeFailed || !m_writer)
        return;
    // Reported once; later chunks are dropped so that the file ends cleanly at what was written,
    // and its header says so.
    m_writeFailed = true;
    m_bytesWritten = m_writer->bytesWritten();
    emit recordingStreamFailed(l10n().recordingStreamFailed() + message);
}

void DesktopStreamAudioRecordingSession::cancelDataSubscription()
{
    disconnect(m_dataSubscription);
    disconnect(m_errorSubscription);
    m_dataSubscription = {};
    m_errorSubscription = {};
    for (const QMetaObject::Connection& connection : std::as_const(m_recoverySubscriptions))
        disconnect(connection);
    m_recoverySubscriptions.clear();
}

QCoro::Task<QString> DesktopStreamAudioRecordingSession::stop()
{
    ensureNotDisposed();
    // Still subscribed while the recorder stops: the chunks it hands over on the way out (the
    // tail still buffered) belong to the take.
    const bool stopped = co_await whileAlive(this, stopRecorder(*m_recorder, m_stopLimit));
    cancelDataSubscription();
    if (!stopped)
        throw TimeoutError(l10n().microphoneStopTimedOut(
            std::chrono::duration_cast<std::chrono::seconds>(m_stopLimit).count()));
    if (!m_writer || !m_outputPath)
        throw StateError(l10n().recordingNotStarted());

    const QString path = *m_outputPath;
    m_outputPath.reset();
    // A session that goes meanwhile still finishes the file; this take's caller went with it.
    const bool finished = co_await whileAlive(this, finishFile(m_writer, m_stopLimit));
    const std::shared_ptr<WavWriterThread> writer = std::move(m_writer);
    if (!finished)
        throw TimeoutError(l10n().recordingFinishTimedOut(
            std::chrono::duration_cast<std::chrono::seconds>(m_stopLimit).count()));
    m_bytesWritten = writer->bytesWritten();
    if (!writer->finishError().isEmpty())
        throw std::runtime_error(writer->finishError().toStdString());
    if (m_bytesWritten > 0)
        co_return path;
    throw StateError(l10n().recordingFileEmpty());
}

QCoro::Task<void> DesktopStreamAudioRecordingSession::pause()
{
    ensureNotDisposed();
    m_isPaused = true;
    m_recorder->pause();
    co_return;
}

QCoro::Task<void> DesktopStreamAudioRecordingSession::resume()
{
    ensureNotDisposed();
    m_isPaused = false;
    m_recorder->resume();
    co_return;
}

AmplitudeStream* DesktopStreamAudioRecordingSession::amplitudeStream()
{
    return m_amplitude.amplitudeStream();
}

QCoro::Task<QList<AudioInputDevice>> DesktopStreamAudioRecordingSession::listInputDevices()
{
    ensureNotDisposed();
    co_return m_inputDevices.listInputDevices();
}

QCoro::Task<void> DesktopStreamAudioRecordingSession::setInputDevice(AudioInputDevice device)
{
    ensureNotDisposed();
    co_await m_inputDevices.setInputDevice(std::move(device));
}

QCoro::Task<void> DesktopStreamAudioRecordingSession::startInputMonitoring()
{
    ensureNotDisposed();
    m_inputDevices.startInputMonitoring();
    co_return;
}

QCoro::Task<void> DesktopStreamAudioRecordingSession::stopInputMonitoring()
{
    co_await m_inputDevices.stopInputMonitoring();
}

bool DesktopStreamAudioRecordingSession::isMonitoring() const
{
    return m_inputDevices.isMonitoring();
}

QCoro::Task<void> DesktopStreamAudioRecordingSession::disposeInputMonitoring()
{
    co_await m_inputDevices.disposeInputMonitoring();
}

QCoro::Task<void> DesktopStreamAudioRecordingSession::disposeAmplitude()
{
    m_amplitude.disposeAmplitude();
    co_return;
}

QCoro::Task<void> DesktopStreamAudioRecordingSession::dispose()
{
    if (m_disposed)
        co_return;
    m_disposed = true;
    cancelDataSubscription();
    if (m_writer) {
        // The header is written so that what was recorded stays playable, also when the session
        // goes before the file is finished.
        m_outputPath.reset();
        co_await whileAlive(this, finishFile(m_writer, m_stopLimit));
        m_writer.reset();
    }
    co_await whileAlive(this, m_inputDevices.disposeInputMonitoring());
    m_amplitude.disposeAmplitude();
    m_recorder->stop();
}

} // namespace vorlen
