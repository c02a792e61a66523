#pragma once

#include "vorlen_client/services/recording/audio_input_device.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <chrono>

namespace vorlen {

struct CaptureConfig;

// The platform microphone recorder the capture session works on. One stream at a time; all signals
// are emitted on the recorder's thread.
class MicrophoneRecorder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts a stream of raw PCM chunks in the configured format. Throws std::runtime_error when no
    // device can be opened.
    virtual void startStream(const CaptureConfig& config) = 0;
    // Ends the running stream, first handing over what is still buffered through chunkReceived();
    // emits stopped() once it has ended (possibly before returning).
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // True while a stream runs, paused or not.
    virtual bool isRecording() const = 0;
    virtual QList<AudioInputDevice> listInputDevices() = 0;
    // Emits amplitudeRead() every `interval` until stopAmplitude().
    virtual void startAmplitude(std::chrono::milliseconds interval) = 0;
    virtual void stopAmplitude() = 0;
    // After the machine woke up: a recorder that follows the sound server makes sure it still
    // records. Returns at once.
    virtual void recheck() {}

signals:
    void chunkReceived(const QByteArray& pcm);
    void streamFailed(const QString& message);
    void amplitudeRead(double currentDbfs);
    void stopped();
    // A recorder that follows the sound server reports what it recovered from; chunks go on through
    // chunkReceived(). The chosen input went and another one (its description) stands in:
    void inputSwitched(const QString& device);
    // No input is left; chunks stop until one appears.
    void inputLost();
    // Chunks flow again after `gapMs` without any, which are not in the chunks; `serverRestarted`
    // when the sound server itself went away.
    void streamResumed(qint64 gapMs, bool serverRestarted);
};

} // namespace vorlen
