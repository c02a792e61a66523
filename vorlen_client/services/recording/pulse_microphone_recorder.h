#pragma once

#include "vorlen_client/services/recording/microphone_recorder.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <mutex>

namespace vorlen {

class PulseCaptureStream;

// The microphone recorder over the sound server's own protocol (PulseAudio, or PipeWire's
// PulseAudio server), which follows the server as vorlen_pulse/pulse_capture_stream.h describes:
// a chosen input that disappears gives way to the default input, a restarted server is connected
// again, and both are reported (inputSwitched(), inputLost(), streamResumed()). Qt's audio input
// loses its connection to the server for good when the server restarts, and reports neither.
// Levels are the peak of the PCM delivered since the previous reading, in dBFS, as the Qt recorder
// reads them.
class PulseMicrophoneRecorder : public MicrophoneRecorder
{
    Q_OBJECT
public:
    // How much audio the server gathers before handing it over: what a killed program loses at
    // most on top of the file's header refresh, against the wake-ups per second.
    static constexpr std::chrono::milliseconds kBufferTime{100};

    explicit PulseMicrophoneRecorder(QObject* parent = nullptr,
                                     std::chrono::milliseconds bufferTime = kBufferTime);
    ~PulseMicrophoneRecorder() override;

    void startStream(const CaptureConfig& config) override;
    void stop() override;
    void pause() override;
    void resume() override;
    bool isRecording() const override;
    QList<AudioInputDevice> listInputDevices() override;
    void startAmplitude(std::chrono::milliseconds interval) override;
    void stopAmplitude() override;

    void recheck() override;

    struct Inbox;

private:
    void drain();
    void emitAmplitude();

    std::chrono::milliseconds m_bufferTime;
    std::unique_ptr<PulseCaptureStream> m_stream;
    // Filled on the capture thread, emptied on this object's thread.
    std::shared_ptr<Inbox> m_inbox;
    bool m_recording = false;
    bool m_paused = false;
    int m_peak = -1; // highest absolute sample since the last reading; -1: nothing arrived
    double m_lastDbfs = -160.0;
    QTimer m_amplitudeTimer;
    QElapsedTimer m_sinceData;
};

} // namespace vorlen
