#pragma once

#include "vorlen_client/services/recording/amplitude_mixin.h"
#include "vorlen_client/services/recording/audio_recording_session.h"
#include "vorlen_client/services/recording/input_device_mixin.h"

#include <QMetaObject>
#include <chrono>
#include <memory>
#include <optional>

namespace vorlen {

class MicrophoneRecorder;
class WavWriterThread;

// The microphone capture session: hands the recorder's PCM chunk by chunk to a writer thread, so
// the app thread never waits for the disk. The file has a valid header from the start, brought up
// to date every `headerRefresh` and flushed to the disk every `syncInterval` while recording, so a
// crash or a dispose() mid-recording leaves a playable file. start(path) never replaces a file: an existing
// one sends the take to the next per-take name (private_recording_files.h), which stop() returns. A missing
// folder is created private. A write failure (disk full) or a disk too slow for the audio is
// reported once through recordingStreamFailed(); the file keeps what was written, with a matching
// header. stop() waits at most `stopLimit` for the recorder and as long again for the file.
class DesktopStreamAudioRecordingSession : public AudioRecordingSession
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kStopLimit{30};
    // A program that is killed leaves what the header counts; the header costs one small write,
    // so it follows the audio closely. The flush to the disk only matters when the machine goes
    // down, and costs more.
    static constexpr std::chrono::milliseconds kHeaderRefresh{100};
    static constexpr std::chrono::milliseconds kSyncInterval{2000};

    explicit DesktopStreamAudioRecordingSession(std::unique_ptr<MicrophoneRecorder> recorder,
                                                std::chrono::milliseconds stopLimit = kStopLimit,
                                                std::chrono::milliseconds headerRefresh = kHeaderRefresh,
                                                std::chrono::milliseconds syncInterval = kSyncInterval);
    ~DesktopStreamAudioRecordingSession() override;

    QCoro::Task<void> start(QString path) override;
    QCoro::Task<QString> stop() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> resume() override;
    AmplitudeStream* amplitudeStream() override;
    QCoro::Task<QList<AudioInputDevice>> listInputDevices() override;
    QCoro::Task<void> setInputDevice(AudioInputDevice device) override;
    QCoro::Task<void> startInputMonitoring() override;
    QCoro::Task<void> stopInputMonitoring() override;
    bool isMonitoring() const override;
    QCoro::Task<void> disposeInputMonitoring() override;
    QCoro::Task<void> disposeAmplitude() override;
    QCoro::Task<void> dispose() override;
    void recheckInput() override;
    void syncFile() override;

    // Bytes taken for the file while recording; once stopped, the bytes that reached it.
    qint64 bytesWritten() const { return m_bytesWritten; }
    bool isPaused() const { return m_isPaused; }

private:
    void writeChunk(const QByteArray& pcm);
    void onWriteFailed(int take, const QString& message);
    void cancelDataSubscription();
    void ensureNotDisposed() const;

    std::unique_ptr<MicrophoneRecorder> m_recorder;
    AmplitudeMixin m_amplitude;
    InputDeviceMixin m_inputDevices;
    std::chrono::milliseconds m_stopLimit;
    std::chrono::milliseconds m_headerRefresh;
    std::chrono::milliseconds m_syncInterval;
    // Shared with a finish that is under way, which outlives the session when it must.
    std::shared_ptr<WavWriterThread> m_writer;
    QMetaObject::Connection m_dataSubscription;
    QMetaObject::Connection m_errorSubscription;
    QList<QMetaObject::Connection> m_recoverySubscriptions;
    std::optional<QString> m_outputPath;
    qint64 m_bytesWritten = 0;
    int m_take = 0; // counts the starts, so that a late report of an earlier take is ignored
    bool m_isPaused = false;
    bool m_writeFailed = false;
    bool m_disposed = false;
};

} // namespace vorlen
