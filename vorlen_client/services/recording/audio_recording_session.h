#pragma once

#include "vorlen_client/services/recording/audio_input_device.h"

#include <QCoro/QCoroFwd>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

namespace vorlen {

class AmplitudeStream;

// Records the microphone into a 44.1 kHz mono 16-bit WAV file and, between recordings, keeps it
// open for a live level (input monitoring). Everything runs on the app thread.
//
// Failures: stop() throws StateError "Recording was not started" or "Recording file is empty", or
// TimeoutError when the recorder does not stop in time; recorder and file-system errors pass
// through unchanged. A stream that fails while recording is reported by recordingStreamFailed()
// with "Recording stream failed: " and the reason.
class AudioRecordingSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<void> start(QString path) = 0;
    // Completes with the finished file's path.
    virtual QCoro::Task<QString> stop() = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> resume() = 0;
    // The same stream on every call.
    virtual AmplitudeStream* amplitudeStream() = 0;
    virtual QCoro::Task<QList<AudioInputDevice>> listInputDevices() = 0;
    virtual QCoro::Task<void> setInputDevice(AudioInputDevice device) = 0;
    virtual QCoro::Task<void> startInputMonitoring() = 0;
    virtual QCoro::Task<void> stopInputMonitoring() = 0;
    virtual bool isMonitoring() const = 0;
    virtual QCoro::Task<void> disposeInputMonitoring() = 0;
    virtual QCoro::Task<void> disposeAmplitude() = 0;
    virtual QCoro::Task<void> dispose() = 0;
    // After the machine woke up: makes sure the microphone still records, reopening what the sound
    // server dropped. Returns at once; what follows is reported through the signals below.
    virtual void recheckInput() {}
    // Before the machine sleeps: flushes what the file has to the disk now. Returns at once.
    virtual void syncFile() {}

signals:
    void recordingStreamFailed(const QString& message);
    // While recording, into the same file: the chosen input went and `device` stands in.
    void inputSwitched(const QString& device);
    // No input is left; nothing is written until one appears.
    void inputLost();
    // Audio flows again after `gapMs` without any, which the file leaves out.
    void streamResumed(qint64 gapMs, bool serverRestarted);
};

std::unique_ptr<AudioRecordingSession> createAudioRecordingSession();

} // namespace vorlen
