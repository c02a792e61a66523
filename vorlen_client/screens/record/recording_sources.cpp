/*
 * Starts, pauses and stops the microphone, meeting audio and camera of one take, and settles what
 * happens when these calls overlap. The flags and gates in Shared carry the coordination: start
 * and switch raise a flag while they run and open a gate when they end, and stop waits on those
 * gates before it touches a source. Each started flag is set only after that source's start has
 * succeeded, and stop reads them to know what to stop. Each flow holds its own reference to
 * Shared, so it can finish its bookkeeping after the object is gone.
 */
#include "vorlen_client/screens/record/recording_sources.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/framework/with_timeout.h"
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/services/recording/audio_recording_session.h"
#include "vorlen_client/services/recording/system_audio_capture.h"

#include <QCoroTask>

namespace vorlen {

// Kept apart from the object: a flow that is still stopping when its take is abandoned reads and
// opens these, never a destroyed object.
struct RecordingSources::Shared
{
    bool starting = false;
    // Set by stop() and not cleared again, so a set of sources cannot be started once it has been
    // stopped.
    bool stopRequested = false;
    bool stopping = false;
    bool stopped = false;
    bool micStarted = false;
    bool systemStarted = false;
    bool cameraStarted = false;
    bool switching = false;
    SignalGate startEnded;
    SignalGate switchEnded;
    SignalGate stopEnded;
    // Valid once stopped is true; later calls of stop() return this same result.
    Stopped result;
};

namespace {

// Paths come back through `out`: values handed through several nested tasks came back damaged
// with GCC 12.
QCoro::Task<void> stopMicrophoneInto(AudioRecordingSession* session,
                                     std::shared_ptr<std::optional<QString>> out)
{
    // If the stop throws, the slot stays empty, and stop() keeps the planned path.
    const QString path = co_await session->stop();
    *out = path;
}

QCoro::Task<void> stopMeetingAudioInto(SystemAudioCapture* capture,
                                       std::shared_ptr<std::optional<QString>> out)
{
    const std::optional<QString> path = co_await capture->stop();
    if (path && !path->isEmpty())
        *out = *path;
}

// The coroutine shares ownership of the slot, so a stop that ends after its waiter gave up still
// writes to valid memory.
QCoro::Task<bool> stopVideoInto(CameraController* camera, std::shared_ptr<std::optional<QString>> out)
{
    const QString path = co_await camera->stopVideoRecording();
    *out = path;
    co_return true;
}

} // namespace

RecordingSources::RecordingSources(AudioRecordingSession& session,
                                   std::unique_ptr<SystemAudioCapture> systemAudio, CameraController* camera,
                                   TakeFiles planned)
    : m_session(session), m_systemAudio(std::move(systemAudio)), m_camera(camera),
      m_files(std::move(planned)), m_shared(std::make_shared<Shared>())
{
    // A planned path without its source is dropped, so the files name nothing that could not have
    // been recorded.
    if (!m_systemAudio)
        m_files.systemAudioPath.reset();
    if (!m_camera)
        m_files.cameraPath.reset();
}

RecordingSources::~RecordingSources() = default;

QCoro::Task<void> RecordingSources::start()
{
    std::shared_ptr<Shared> shared = m_shared;
    // Stopped before it began: nothing may start after the stop.
    if (shared->stopRequested)
        co_return;
    shared->starting = true;
    // Held as a value so that the flag is cleared and the gate opened on failure too; otherwise a
    // stop waiting for this start would not resume.
    const TaskFailure failure = co_await failureOf(startSteps());
    shared->starting = false;
    shared->startEnded.open();
    failure.rethrowIfAny();
}

QCoro::Task<void> RecordingSources::startSteps()
{
    std::shared_ptr<Shared> shared = m_shared;
    // The planned files must hold a microphone path; it is read without a check.
    co_await m_session.start(*m_files.micPath);
    shared->micStarted = true;
    // A stop asked for during the await ends the start quietly. The microphone's flag is already
    // set, so the waiting stop ends that source.
    if (shared->stopRequested)
        co_return;
    if (m_systemAudio && m_files.systemAudioPath) {
        co_await m_systemAudio->start(*m_files.systemAudioPath);
        shared->systemStarted = true;
        if (shared->stopRequested)
            co_return;
    }
    // A camera that is missing or not ready is no failure: the take goes on without video, and
    // cameraStarted stays false.
    if (m_camera && m_camera->isInitialized() && m_files.cameraPath) {
        co_await m_camera->startVideoRecording(*m_files.cameraPath);
        shared->cameraStarted = true;
    }
}

QCoro::Task<void> RecordingSources::waitForStart()
{
    std::shared_ptr<Shared> shared = m_shared;
    if (shared->starting)
        co_await gateOpened(shared->startEnded);
}

QCoro::Task<void> RecordingSources::pause()
{
    co_await switchTo(true);
}

QCoro::Task<void> RecordingSources::resume()
{
    co_await switchTo(false);
}

QCoro::Task<void> RecordingSources::switchTo(bool paused)
{
    std::shared_ptr<Shared> shared = m_shared;
    co_await waitForStart();
    shared->switching = true;
    const TaskFailure failure = co_await failureOf(switchSteps(paused));
    shared->switching = false;
    // Last: a stop waiting for this may destroy the object.
    shared->switchEnded.open();
    failure.rethrowIfAny();
}

// The microphone goes first, and a failure there leaves before the camera is touched, so only a
// camera failure needs undoing.
QCoro::Task<void> RecordingSources::switchSteps(bool paused)
{
    if (paused)
        co_await m_session.pause();
    else
        co_await m_session.resume();
    if (!m_camera || !m_shared->cameraStarted || !m_camera->isRecordingVideo())
        co_return;
    // The failure is kept as a value because co_await is not allowed inside a catch block, and
    // putting the microphone back has to be awaited.
    TaskFailure failure;
    if (paused)
        failure = co_await failureOf(m_camera->pauseVideoRecording());
    else
        failure = co_await failureOf(m_camera->resumeVideoRecording());
    if (!failure)
        co_return;
    // Put the microphone back, so both sources stay as they were.
    if (paused)
        co_await succeeded(m_session.resume());
    else
        co_await succeeded(m_session.pause());
    // The caller gets the camera's failure even though the microphone was put back.
    failure.rethrowIfAny();
}

QCoro::Task<RecordingSources::Stopped> RecordingSources::stop()
{
    std::shared_ptr<Shared> shared = m_shared;
    // Set before the first await, so a start under way sees it after its current step and goes no
    // further.
    shared->stopRequested = true;
    if (shared->stopped)
        co_return shared->result;
    if (shared->stopping) {
        // A second caller waits for the first stop and shares its result, so the sources are
        // stopped once.
        co_await gateOpened(shared->stopEnded);
        co_return shared->result;
    }
    shared->stopping = true;
    // The start is waited for before the switch, since a switch itself waits for the start before
    // raising its flag.
    if (shared->starting)
        co_await gateOpened(shared->startEnded);
    if (shared->switching)
        co_await gateOpened(shared->switchEnded);

    Stopped result;
    // Begins with the planned paths; each is replaced only where the source hands back one of its
    // own.
    result.files = m_files;
    result.microphoneStarted = shared->micStarted;
    result.systemAudioStarted = shared->systemStarted;
    if (shared->cameraStarted && m_camera && m_camera->isRecordingVideo()) {
        auto video = std::make_shared<std::optional<QString>>();
        // Past the controller's own bound to drain (5 s): a camera that hangs cannot hold the take.
        co_await valueOrNone(withTimeout(stopVideoInto(m_camera, video), std::chrono::seconds(10)));
        if (*video)
            result.files.cameraPath = *video;
    }
    if (shared->micStarted) {
        auto mic = std::make_shared<std::optional<QString>>();
        const TaskFailure failure = co_await failureOf(stopMicrophoneInto(&m_session, mic));
        // Recorded and not thrown, so the meeting audio is still stopped and the caller still gets
        // the files.
        result.microphoneFailure = failure.error;
        if (*mic)
            result.files.micPath = *mic;
    }
    if (shared->systemStarted) {
        auto system = std::make_shared<std::optional<QString>>();
        co_await succeeded(stopMeetingAudioInto(m_systemAudio.get(), system));
        if (*system)
            result.files.systemAudioPath = *system;
    }
    // The result and the flags are in place before the gate opens, because a waiter reads them as
    // soon as it resumes.
    shared->result = result;
    shared->stopped = true;
    shared->stopping = false;
    // Last: a waiter resumes inside this and may destroy this object.
    shared->stopEnded.open();
    co_return result;
}

QCoro::Task<void> RecordingSources::dispose()
{
    // The capture is still needed to stop the meeting audio, so its client is released after that.
    co_await stop();
    if (m_systemAudio)
        co_await succeeded(m_systemAudio->dispose());
}

} // namespace vorlen
