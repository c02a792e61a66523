#pragma once

#include "vorlen_client/services/recording/microphone_recorder.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class QAudioSource;
class QIODevice;

namespace vorlen {

// The microphone recorder over Qt Multimedia. Levels are the peak of the PCM delivered since the
// previous reading, in dBFS; a reading without new data repeats the previous one unless the stream
// has been silent for half a second (then -160). A stream that stays active without data
// for a few seconds (a device that was unplugged or moved) is reported through streamFailed().
class QtMicrophoneRecorder : public MicrophoneRecorder
{
    Q_OBJECT
public:
    // How much audio the sound server gathers before handing it over: what a killed program loses
    // at most on top of the file's header refresh, against the wake-ups per second.
    static constexpr std::chrono::milliseconds kBufferTime{100};

    explicit QtMicrophoneRecorder(QObject* parent = nullptr,
                                  std::chrono::milliseconds bufferTime = kBufferTime);
    ~QtMicrophoneRecorder() override;

    void startStream(const CaptureConfig& config) override;
    void stop() override;
    void pause() override;
    void resume() override;
    bool isRecording() const override;
    QList<AudioInputDevice> listInputDevices() override;
    void startAmplitude(std::chrono::milliseconds interval) override;
    void stopAmplitude() override;

private:
    void readAvailable();
    void emitAmplitude();
    void checkForSilence();
    void onStateChanged();

    std::chrono::milliseconds m_bufferTime;
    QAudioSource* m_source = nullptr;
    QPointer<QIODevice> m_input;
    bool m_paused = false;
    int m_peak = -1; // highest absolute sample since the last reading; -1: nothing arrived
    double m_lastDbfs = -160.0;
    QTimer m_amplitudeTimer;
    QTimer m_stallTimer;
    QElapsedTimer m_sinceData;
    bool m_stallReported = false;
};

} // namespace vorlen
