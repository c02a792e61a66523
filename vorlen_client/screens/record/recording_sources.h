#pragma once

#include "vorlen_client/screens/record/take_files.h"

#include <QCoro/QCoroFwd>
#include <QPointer>
#include <exception>
#include <memory>

namespace vorlen {

class AudioRecordingSession;
class CameraController;
class SignalGate;
class SystemAudioCapture;

// The sources of one take (the microphone session, the meeting-audio capture, the camera)
// started, paused and stopped together. Stopping is written once, here: it waits for a start
// still under way, skips what that start had not reached yet, and stops what runs, so that no
// source outlives the take and no stop overlaps a start. A stop asked for twice is done once.
class RecordingSources
{
public:
    struct Stopped
    {
        // The files written; a source that never started leaves its planned path.
        TakeFiles files;
        // The microphone's stop failed: its file may be incomplete.
        std::exception_ptr microphoneFailure;
        bool microphoneStarted = false;
        bool systemAudioStarted = false;
    };

    // Borrows the session and the camera (their owners keep them until the take is stopped).
    RecordingSources(AudioRecordingSession& session, std::unique_ptr<SystemAudioCapture> systemAudio,
                     CameraController* camera, TakeFiles planned);
    ~RecordingSources();
    RecordingSources(const RecordingSources&) = delete;
    RecordingSources& operator=(const RecordingSources&) = delete;

    SystemAudioCapture* systemAudio() const { return m_systemAudio.get(); }
    const TakeFiles& files() const { return m_files; }

    // In order: microphone, meeting audio, camera. Throws the first failure; what had started
    // runs on until stop().
    QCoro::Task<void> start();
    // The microphone and the camera; meeting audio records on through pauses. A camera that
    // fails to follow puts the microphone back, so both stay as they were.
    QCoro::Task<void> pause();
    QCoro::Task<void> resume();
    QCoro::Task<Stopped> stop();
    // Stops (if not yet) and releases the meeting-audio client.
    QCoro::Task<void> dispose();

private:
    struct Shared;
    QCoro::Task<void> startSteps();
    QCoro::Task<void> waitForStart();
    QCoro::Task<void> switchTo(bool paused);
    QCoro::Task<void> switchSteps(bool paused);

    AudioRecordingSession& m_session;
    std::unique_ptr<SystemAudioCapture> m_systemAudio;
    // The camera slot may release its camera first: then there is none to stop.
    QPointer<CameraController> m_camera;
    TakeFiles m_files;
    std::shared_ptr<Shared> m_shared;
};

} // namespace vorlen
