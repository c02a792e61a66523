#include "vorlen_client/screens/record/record_screen_state.h"

#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/framework/with_timeout.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/screens/record/kept_recording.h"
#include "vorlen_client/screens/record/record_footer_status.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/services/camera/camera_directory.h"
#include "vorlen_client/services/camera/camera_failure_message.h"
#include "vorlen_client/services/desktop/sleep_inhibitor.h"
#include "vorlen_client/services/recording/amplitude_stream.h"
#include "vorlen_client/services/recording/audio_recording_session.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_client/services/recording/prepared_upload.h"
#include "vorlen_client/services/recording/recording_failure_messages.h"
#include "vorlen_client/services/recording/recording_prerequisites.h"
#include "vorlen_client/services/recording/recording_upload_preparation.h"
#include "vorlen_client/services/recording/system_audio_capture.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/processing_start_result.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace vorlen {

namespace {

using namespace std::chrono_literals;

constexpr qint64 kEmptyRecordingMs = 1000;
// Past the controller's own bounds (5 s to drain, 3 s to tear down): it is never deleted mid-stop.
constexpr auto kCameraStopLimit = 10s;
constexpr auto kCameraDisposeLimit = 3s;
constexpr int kProcessingAttempts = 3;

QString audioOnlyText()
{
    return QStringLiteral("Audio only — camera is off");
}

QString cameraFailureText(const QString& error)
{
    return cameraFailureMessage(std::runtime_error(error.toStdString()));
}

// The name a new take will get: the path itself, or the first free per-take name after it, as
// the recorders choose it. Known up front, so that every message names the file really written.
QString freeTakePath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString stem = info.dir().filePath(info.completeBaseName());
    const QString suffix = QLatin1Char('.') + info.suffix();
    for (int take = 2; take <= kMaxTakeNumber; ++take) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(stem).arg(take).arg(suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return path;
}

// For requests whose failure changes nothing here (saving a name or a folder).
template <typename T> QCoro::Task<void> ignoringFailure(QCoro::Task<T> task)
{
    co_await succeeded(std::move(task));
}

QCoro::Task<bool> completed(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// The finished video's path lands in `out`: values handed through several nested tasks here came
// back damaged with GCC 12, so the one that matters takes the short way.
QCoro::Task<void> stopVideoInto(CameraController* camera, std::shared_ptr<std::optional<QString>> out)
{
    const QString path = co_await camera->stopVideoRecording();
    *out = path;
}

QCoro::Task<void> stopMicrophoneInto(AudioRecordingSession* session,
                                     std::shared_ptr<std::optional<QString>> out)
{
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

// Deletes the controller only once it has finished disposing, however long that takes.
QCoro::Task<bool> disposeThenDelete(CameraController* camera)
{
    co_await succeeded(camera->dispose());
    camera->deleteLater();
    co_return true;
}

// Owns the camera until it has stopped: a flow whose owner went on meanwhile still ends it.
// The finished video's path goes to `out`; none when there was none or stopping failed.
QCoro::Task<void> finishCamera(std::unique_ptr<CameraController> camera,
                               std::shared_ptr<std::optional<QString>> out)
{
    if (camera->isRecordingVideo())
        co_await valueOrNone(withTimeout(completed(stopVideoInto(camera.get(), out)), kCameraStopLimit));
    // Past the limit the flow goes on; the controller goes when its pipeline has.
    co_await valueOrNone(withTimeout(disposeThenDelete(camera.release()), kCameraDisposeLimit));
}

// Moves a finished file into the kept folder; its path where it now lies.
std::optional<QString> keepFile(const std::optional<QString>& path)
{
    if (!path || !QFileInfo(*path).isFile() || QFileInfo(*path).size() == 0)
        return path;
    try {
        return keepRecording(*path);
    } catch (const std::system_error&) {
        return path;
    }
}

// A screen closed while it records: the sources stop cleanly (complete files), the files are kept
// for "Upload saved recording", and everything is released. Owns what it stops.
QCoro::Task<void> abandonRecording(std::unique_ptr<AudioRecordingSession> session,
                                   std::unique_ptr<SystemAudioCapture> systemAudio,
                                   std::unique_ptr<CameraController> camera,
                                   std::unique_ptr<CameraController> openingCamera, bool micRunning,
                                   bool systemRunning, std::optional<QString> systemPath,
                                   std::optional<QString> cameraPath)
{
    if (camera) {
        auto finished = std::make_shared<std::optional<QString>>();
        co_await finishCamera(std::move(camera), finished);
        if (*finished)
            cameraPath = *finished;
    }
    if (openingCamera)
        co_await finishCamera(std::move(openingCamera), std::make_shared<std::optional<QString>>());
    auto micPath = std::make_shared<std::optional<QString>>();
    if (micRunning)
        co_await succeeded(stopMicrophoneInto(session.get(), micPath));
    if (systemAudio && systemRunning) {
        auto stopped = std::make_shared<std::optional<QString>>();
        co_await succeeded(stopMeetingAudioInto(systemAudio.get(), stopped));
        if (*stopped)
            systemPath = *stopped;
    }
    if (micRunning) {
        keepFile(*micPath);
        if (systemRunning)
            keepFile(systemPath);
        keepFile(cameraPath);
    }
    if (systemAudio)
        co_await succeeded(systemAudio->dispose());
    co_await succeeded(session->dispose());
}

} // namespace

RecordScreenState::RecordScreenState(ProviderContainer& container, Inputs inputs, QObject* parent)
    : QObject(parent), m_container(container), m_inputs(std::move(inputs)),
      m_now([] { return QDateTime::currentMSecsSinceEpoch(); }), m_elapsedTimer(new QTimer(this)),
      m_nameDebounce(new QTimer(this))
{
    m_currentMeetingId = m_inputs.meetingId;
    m_includeCamera = m_inputs.settings ? m_inputs.settings->includeCamera : m_inputs.startWithCamera;
    m_includeSystemAudio = m_inputs.settings && m_inputs.settings->includeSystemAudio;
    m_folderId = m_inputs.settings ? m_inputs.settings->folderId : std::nullopt;
    m_meetingName = m_inputs.settings ? m_inputs.settings->meetingName : QString();

    m_session = createAudioRecordingSession();
    m_elapsedTimer->setInterval(kElapsedTickMs);
    connect(m_elapsedTimer, &QTimer::timeout, this, &RecordScreenState::syncElapsed);
    m_nameDebounce->setSingleShot(true);
    connect(this, &RecordScreenState::changed, this, [this] {
        if (m_isRecording && !m_sleepInhibit)
            m_sleepInhibit = SleepInhibitor::inhibitSleep(QStringLiteral("Recording a meeting"));
        else if (!m_isRecording)
            m_sleepInhibit.reset();
    });
    m_nameDebounce->setInterval(kNameSaveDelayMs);
    connect(m_nameDebounce, &QTimer::timeout, this, [this] { runOwned(this, persistMeetingName()); });
    // Back from sleep or another app: the clock counted on, the display catches up.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_isRecording)
            syncElapsed();
    });
}

RecordScreenState::~RecordScreenState()
{
    m_nameDebounce->stop();
    m_elapsedTimer->stop();
    cancelLevelSubscription();
    // The clients outlive this object while they stop: nothing of theirs may call back here.
    if (m_systemAudioCapture)
        m_systemAudioCapture->setLevelHandler({});
    if (m_cameraController)
        disconnect(m_cameraController.get(), nullptr, this, nullptr);
    abandonRecording(std::move(m_session), std::move(m_systemAudioCapture), std::move(m_cameraController),
                     std::move(m_openingCamera), m_micStarted, m_systemStarted, m_systemAudioPath,
                     m_cameraPath);
}

void RecordScreenState::setClock(Clock clock)
{
    m_now = std::move(clock);
}

void RecordScreenState::setProcessingRetryDelays(std::chrono::milliseconds first,
                                                 std::chrono::milliseconds second)
{
    m_retryDelays[0] = first;
    m_retryDelays[1] = second;
}

void RecordScreenState::initialize()
{
    if (m_inputs.uploadSavedRecording && m_currentMeetingId) {
        if (const std::optional<KeptRecording> kept = findKeptRecording(*m_currentMeetingId)) {
            m_micPath = kept->micPath;
            m_systemAudioPath = kept->systemAudioPath;
            m_cameraPath = kept->cameraPath;
            m_keptPaths = kept->paths();
            m_isStopping = true;
            m_stopStage = RecordingStopStage::compressingMicrophone;
            m_stopStatus = QStringLiteral("Compressing audio…");
            emit changed();
            runOwned(this, uploadSavedFlow());
            return;
        }
    }
    m_isLoadingDevices = true;
    emit changed();
    runOwned(this, prepare());
}

std::optional<QString> RecordScreenState::activeMeetingId() const
{
    // The route's meeting counts only until it is discarded: a trashed meeting is never recorded into.
    return m_currentMeetingId;
}

QString RecordScreenState::footerStatus() const
{
    RecordStatusFacts facts;
    facts.finishing = m_isStopping;
    facts.stopStatus = m_stopStatus;
    facts.recording = m_isRecording;
    facts.paused = m_isPaused;
    facts.meetingAudioSilentMs =
        m_systemAudioLevel ? std::optional<qint64>(m_systemAudioLevel->silentMs) : std::nullopt;
    facts.errorMessage = m_errorMessage;
    facts.checkingMicrophone = m_isLoadingDevices || m_isStarting;
    return recordFooterStatus(facts);
}

QString RecordScreenState::nameForServer() const
{
    const QString trimmed = m_meetingName.trimmed();
    return trimmed.isEmpty() ? l10n().untitledMeeting() : trimmed;
}

// ---- preparing

QCoro::Task<void> RecordScreenState::prepare()
{
    const TaskFailure failure = co_await failureOf(prepareSteps());
    if (isOwnerGone(failure.error))
        co_return;
    if (failure) {
        m_isLoadingDevices = false;
        m_errorMessage = QStringLiteral("Microphone setup failed: ") + failureText(failure.error);
        emit changed();
    }
}

QCoro::Task<void> RecordScreenState::prepareSteps()
{
    co_await whileAlive(this, cleanupExpiredLocalRecordings());
    co_await whileAlive(this, requestMicrophonePermission());
    co_await whileAlive(this, verifyDesktopRecordingDependencies());
    if (m_includeCamera) {
        co_await startCameraFlow();
    } else {
        m_cameraMessage = audioOnlyText();
        emit changed();
    }
    co_await setupInputMonitoring();
}

QCoro::Task<void> RecordScreenState::setupInputMonitoring()
{
    m_isLoadingDevices = true;
    emit changed();
    const TaskFailure failure = co_await failureOf(setupInputMonitoringSteps());
    if (isOwnerGone(failure.error))
        co_return;
    if (failure) {
        m_isLoadingDevices = false;
        emit changed();
    }
}

QCoro::Task<void> RecordScreenState::setupInputMonitoringSteps()
{
    const QList<AudioInputDevice> devices = co_await whileAlive(this, m_session->listInputDevices());
    m_inputDevices = devices;
    m_selectedDeviceId = devices.isEmpty() ? std::nullopt : std::optional<QString>(devices.first().id);
    m_isLoadingDevices = false;
    emit changed();
    if (!devices.isEmpty())
        co_await whileAlive(this, m_session->setInputDevice(devices.first()));
    co_await whileAlive(this, m_session->startInputMonitoring());
    subscribeToLevels();
}

void RecordScreenState::subscribeToLevels()
{
    if (m_levelSubscription)
        return;
    m_levelSubscription =
        connect(m_session->amplitudeStream(), &AmplitudeStream::levelChanged, this, [this](double level) {
            m_inputLevel = level;
            emit levelChanged();
        });
}

void RecordScreenState::cancelLevelSubscription()
{
    disconnect(m_levelSubscription);
    m_levelSubscription = {};
}

QCoro::Task<void> RecordScreenState::restartMonitoringQuietly()
{
    // The chosen device stays chosen.
    co_await whileAlive(this, succeeded(m_session->startInputMonitoring()));
    subscribeToLevels();
}

// ---- starting

void RecordScreenState::start()
{
    if (m_isStarting || m_isRecording || m_isStopping)
        return;
    m_isStarting = true;
    m_errorMessage.reset();
    emit changed();
    // A name typed just before starting reaches an existing meeting too.
    if (m_nameDebounce->isActive()) {
        m_nameDebounce->stop();
        if (const std::optional<QString> id = activeMeetingId())
            runOwned(this, ignoringFailure(apiClient(m_container).updateMeeting(*id, nameForServer())));
    }
    runOwned(this, startFlow());
}

QCoro::Task<QString> RecordScreenState::ensureMeetingCreated()
{
    if (const std::optional<QString> id = activeMeetingId())
        co_return *id;
    const Meeting meeting = co_await whileAlive(
        this, apiClient(m_container)
                  .createMeeting(nameForServer(), m_folderId, m_includeCamera, m_includeSystemAudio));
    m_currentMeetingId = meeting.id;
    co_return meeting.id;
}

QCoro::Task<void> RecordScreenState::prepareRecordingPaths(QString meetingId)
{
    if (!isRecordingMeetingId(meetingId))
        throw std::runtime_error("The meeting id cannot name a local file");
    const QDir folder(privateRecordingsFolder());
    m_micPath = freeTakePath(folder.filePath(meetingId + QStringLiteral("-mic.wav")));
    m_systemAudioPath.reset();
    m_cameraPath.reset();
    m_systemAudioCapture.reset();
    if (m_includeSystemAudio) {
        m_systemAudioPath = freeTakePath(folder.filePath(meetingId + QStringLiteral("-system.wav")));
        BinaryMessenger* messenger = m_container.read(hostMessengerProvider).value();
        if (!messenger)
            throw std::runtime_error("Meeting audio cannot be recorded on this computer");
        m_systemAudioCapture = co_await whileAlive(this, createSystemAudioCapture(*messenger));
    }
}

QCoro::Task<QString> RecordScreenState::meetingAndPaths()
{
    const QString id = co_await ensureMeetingCreated();
    co_await prepareRecordingPaths(id);
    co_await whileAlive(this, m_session->stopInputMonitoring());
    co_return id;
}

QCoro::Task<void> RecordScreenState::startFlow()
{
    const TaskFailure failure = co_await failureOf(meetingAndPaths());
    if (isOwnerGone(failure.error))
        co_return;
    if (failure) {
        m_isStarting = false;
        m_errorMessage = QStringLiteral("Failed to start meeting: ") + failureText(failure.error);
        emit changed();
        co_await restartMonitoringQuietly();
        co_return;
    }
    m_isStarting = false;
    m_isRecording = true;
    m_isPaused = false;
    m_elapsedMs = 0;
    m_errorMessage.reset();
    m_keptPaths.clear();
    m_recordingStartedAt = m_now();
    m_pausedAt.reset();
    m_pausedTotal = 0;
    m_systemAudioLevel.reset();
    emit changed();
    emit elapsedChanged();
    m_elapsedTimer->start();
    subscribeToLevels();

    const TaskFailure sourceFailure = co_await failureOf(startSources());
    if (isOwnerGone(sourceFailure.error))
        co_return;
    if (sourceFailure)
        co_await recoverFromFailedStart(sourceFailure.error);
}

QCoro::Task<void> RecordScreenState::startSources()
{
    m_micStarted = false;
    m_systemStarted = false;
    co_await whileAlive(this, m_session->start(*m_micPath));
    m_micStarted = true;
    if (m_systemAudioCapture && m_systemAudioPath) {
        // The handler goes with the capture client, which this object owns.
        m_systemAudioCapture->setLevelHandler(
            [this](const SystemAudioLevel& level) { onSystemAudioLevel(level); });
        co_await whileAlive(this, m_systemAudioCapture->start(*m_systemAudioPath));
        m_systemStarted = true;
    }
    if (m_includeCamera && m_cameraController && m_cameraController->isInitialized()) {
        const QString id = activeMeetingId().value_or(QString());
        m_cameraPath =
            freeTakePath(QDir(privateRecordingsFolder()).filePath(id + QStringLiteral("-cam.mp4")));
        co_await whileAlive(this, m_cameraController->startVideoRecording(*m_cameraPath));
    }
}

QCoro::Task<void> RecordScreenState::recoverFromFailedStart(std::exception_ptr error)
{
    m_elapsedTimer->stop();
    m_isRecording = false;
    m_isPaused = false;
    m_errorMessage = QStringLiteral("Failed to start recording: ") + failureText(error);
    emit changed();
    // What did start stops here, its file closed and left whole (retention's to clear): the
    // recorder must not run on unseen, and monitoring can only resume once it has stopped.
    if (m_systemStarted) {
        m_systemStarted = false;
        co_await whileAlive(this,
                            succeeded(stopMeetingAudioInto(m_systemAudioCapture.get(),
                                                           std::make_shared<std::optional<QString>>())));
    }
    if (m_micStarted) {
        m_micStarted = false;
        auto written = std::make_shared<std::optional<QString>>();
        co_await whileAlive(this, succeeded(stopMicrophoneInto(m_session.get(), written)));
        if (*written)
            m_micPath = *written;
    }
    if (const std::optional<QString> id = activeMeetingId()) {
        if (co_await whileAlive(this, succeeded(apiClient(m_container).deleteMeeting(*id))))
            m_currentMeetingId.reset();
    }
    emit changed();
    co_await restartMonitoringQuietly();
}

// ---- elapsed time and pause

qint64 RecordScreenState::computeElapsed() const
{
    if (!m_recordingStartedAt)
        return 0;
    const qint64 now = m_now();
    const qint64 pausing = m_isPaused && m_pausedAt ? now - *m_pausedAt : 0;
    return std::max<qint64>(0, now - *m_recordingStartedAt - m_pausedTotal - pausing);
}

void RecordScreenState::syncElapsed()
{
    if (!m_isRecording)
        return;
    const qint64 elapsed = computeElapsed();
    if (elapsed == m_elapsedMs)
        return;
    m_elapsedMs = elapsed;
    emit elapsedChanged();
}

void RecordScreenState::togglePause()
{
    if (!m_isRecording || m_isStopping || m_pauseBusy)
        return;
    runOwned(this, togglePauseFlow());
}

QCoro::Task<void> RecordScreenState::togglePauseFlow()
{
    m_pauseBusy = true;
    const bool resuming = m_isPaused;
    // No task temporaries in conditional expressions here: GCC 12 destroys them wrongly.
    if (resuming)
        co_await whileAlive(this, succeeded(m_session->resume()));
    else
        co_await whileAlive(this, succeeded(m_session->pause()));
    if (m_cameraController && m_cameraController->isRecordingVideo()) {
        if (resuming)
            co_await whileAlive(this, succeeded(m_cameraController->resumeVideoRecording()));
        else
            co_await whileAlive(this, succeeded(m_cameraController->pauseVideoRecording()));
    }
    m_pauseBusy = false;
    if (!m_isRecording)
        co_return;
    const qint64 now = m_now();
    if (resuming) {
        m_pausedTotal += now - m_pausedAt.value_or(now);
        m_pausedAt.reset();
        m_isPaused = false;
    } else {
        m_pausedAt = now;
        m_isPaused = true;
    }
    emit changed();
}

// ---- stopping

void RecordScreenState::stop()
{
    if (!activeMeetingId() || !m_isRecording || m_isStopping)
        return;
    runOwned(this, stopFlow());
}

void RecordScreenState::setStopStage(RecordingStopStage stage, const QString& text)
{
    m_stopStage = stage;
    m_stopStatus = text;
    emit changed();
}

QCoro::Task<void> RecordScreenState::stopFlow()
{
    const QString meetingId = *activeMeetingId();
    m_isRecording = false;
    m_isPaused = false;
    m_isStopping = true;
    m_stopStage = RecordingStopStage::stoppingRecording;
    m_stopStatus = QStringLiteral("Stopping meeting…");
    m_errorMessage.reset();
    emit changed();
    m_elapsedTimer->stop();
    cancelLevelSubscription();
    m_failurePath = m_micPath;

    const TaskFailure failure = co_await failureOf(finishSteps(meetingId));
    if (isOwnerGone(failure.error))
        co_return;
    if (failure)
        co_await handleStopFailure(failure.error, m_failurePath);
    m_isStopping = false;
    m_stopStatus.clear();
    emit changed();
}

QCoro::Task<void> RecordScreenState::finishSteps(QString meetingId)
{
    if (m_cameraController) {
        m_stopStatus = QStringLiteral("Stopping camera…");
        emit changed();
        co_await releaseCamera();
    }
    const QString micFile = co_await whileAlive(this, m_session->stop());
    m_micStarted = false;
    m_micPath = micFile;
    m_failurePath = micFile;

    if (m_elapsedMs < kEmptyRecordingMs) {
        co_await stopMeetingAudio();
        co_await discardEmptyMeeting();
        invalidateAllMeetings(m_container);
        emit navigateHome();
        co_return;
    }
    co_await stopMeetingAudio();
    co_await uploadSteps(meetingId);
    invalidateAllMeetings(m_container);
    emit navigateHome();
}

QCoro::Task<void> RecordScreenState::stopMeetingAudio()
{
    if (!m_systemAudioCapture || !m_systemStarted)
        co_return;
    const std::optional<QString> written = co_await whileAlive(this, m_systemAudioCapture->stop());
    m_systemStarted = false;
    if (written && !written->isEmpty())
        m_systemAudioPath = written;
}

QCoro::Task<void> RecordScreenState::uploadSteps(QString meetingId)
{
    VorlenApiClient& api = apiClient(m_container);
    setStopStage(RecordingStopStage::compressingMicrophone, QStringLiteral("Compressing audio…"));
    const PreparedUpload mic = co_await whileAlive(this, prepareMicrophoneUpload(*m_micPath));
    setStopStage(RecordingStopStage::uploadingMicrophone, QStringLiteral("Uploading audio…"));
    co_await whileAlive(
        this, api.uploadMedia(mic.filePath, mic.fileName, MediaKind::microphone, meetingId, mic.contentType));
    if (m_systemAudioPath && QFileInfo::exists(*m_systemAudioPath)) {
        setStopStage(RecordingStopStage::compressingSystem, QStringLiteral("Compressing meeting audio…"));
        const PreparedUpload system = co_await whileAlive(this, prepareSystemUpload(*m_systemAudioPath));
        setStopStage(RecordingStopStage::uploadingSystem, QStringLiteral("Uploading meeting audio…"));
        co_await whileAlive(this, api.uploadMedia(system.filePath, system.fileName, MediaKind::system,
                                                  meetingId, system.contentType));
    }
    if (m_cameraPath && QFileInfo::exists(*m_cameraPath)) {
        setStopStage(RecordingStopStage::uploadingVideo, QStringLiteral("Uploading video…"));
        co_await whileAlive(this, api.uploadMedia(*m_cameraPath, QStringLiteral("webcam.mp4"),
                                                  MediaKind::webcam, meetingId, QStringLiteral("video/mp4")));
    }
    setStopStage(RecordingStopStage::startingProcessing,
                 QStringLiteral("Handing the meeting to cloud processing…"));
    co_await startProcessingWithRetry();
}

QCoro::Task<void> RecordScreenState::startProcessingWithRetry()
{
    for (int attempt = 1; attempt <= kProcessingAttempts; ++attempt) {
        const std::optional<QString> id = activeMeetingId();
        if (!id)
            co_return;
        const TaskFailure failure =
            co_await whileAlive(this, failureOf(meeting_actions::startProcessing(m_container, *id)));
        if (!failure)
            co_return;
        if (attempt == kProcessingAttempts)
            failure.rethrowIfAny();
        m_stopStatus = QStringLiteral("Retrying transcription request…");
        emit changed();
        co_await whileAlive(this, QCoro::sleepFor(m_retryDelays[attempt - 1]));
    }
}

void RecordScreenState::keepCurrentFiles()
{
    // Out of retention's reach until uploaded: a failed finish must not lose the meeting.
    m_keptPaths.clear();
    for (std::optional<QString>* path : {&m_micPath, &m_systemAudioPath, &m_cameraPath}) {
        const std::optional<QString> kept = keepFile(*path);
        if (kept && kept != *path)
            m_keptPaths << *kept;
        *path = kept;
    }
}

QCoro::Task<void> RecordScreenState::handleStopFailure(std::exception_ptr error,
                                                       std::optional<QString> localPath)
{
    const bool namesMicrophone = localPath && localPath == m_micPath;
    keepCurrentFiles();
    if (namesMicrophone)
        localPath = m_micPath;
    const QString text = formatRecordingFailure(error, localPath, activeMeetingId(), m_stopStage);
    m_errorMessage = text;
    emit changed();
    if (m_failureDialog)
        co_await whileAlive(this, m_failureDialog(text));
}

QCoro::Task<void> RecordScreenState::discardEmptyMeeting()
{
    if (const std::optional<QString> id = activeMeetingId())
        co_await whileAlive(this, succeeded(apiClient(m_container).deleteMeeting(*id)));
    m_currentMeetingId.reset();
}

QCoro::Task<void> RecordScreenState::uploadSavedFlow()
{
    const QString meetingId = *activeMeetingId();
    const QStringList kept = m_keptPaths;
    const TaskFailure failure = co_await failureOf(uploadSteps(meetingId));
    if (isOwnerGone(failure.error))
        co_return;
    if (!failure) {
        // Processing has the meeting: the kept copies are no longer needed.
        for (const QString& path : kept)
            QFile::remove(path);
        m_keptPaths.clear();
        invalidateAllMeetings(m_container);
        emit navigateHome();
    } else {
        const QString text = formatRecordingFailure(failure.error, m_micPath, meetingId, m_stopStage);
        m_errorMessage = text;
        emit changed();
        if (m_failureDialog)
            co_await whileAlive(this, m_failureDialog(text));
    }
    m_isStopping = false;
    m_stopStatus.clear();
    emit changed();
}

// ---- leaving

void RecordScreenState::leave()
{
    if (m_isStopping)
        return;
    if (!m_isRecording) {
        emit navigateHome();
        return;
    }
    runOwned(this, leaveFlow());
}

QCoro::Task<void> RecordScreenState::leaveFlow()
{
    m_isRecording = false;
    m_isPaused = false;
    m_isStopping = true;
    m_isLeaving = true;
    m_stopStage = RecordingStopStage::stoppingRecording;
    m_stopStatus = QStringLiteral("Stopping meeting…");
    emit changed();
    m_elapsedTimer->stop();
    cancelLevelSubscription();
    if (m_cameraController)
        co_await releaseCamera();
    if (m_micStarted) {
        m_micStarted = false;
        auto written = std::make_shared<std::optional<QString>>();
        co_await whileAlive(this, succeeded(stopMicrophoneInto(m_session.get(), written)));
        if (*written)
            m_micPath = *written;
    }
    co_await whileAlive(this, succeeded(stopMeetingAudio()));
    keepCurrentFiles();
    emit navigateHome();
    m_isStopping = false;
    m_isLeaving = false;
    m_stopStatus.clear();
    emit changed();
}

// ---- camera

QCoro::Task<void> RecordScreenState::releaseCamera()
{
    std::unique_ptr<CameraController> camera = std::move(m_cameraController);
    if (!camera)
        co_return;
    emit changed();
    auto finished = std::make_shared<std::optional<QString>>();
    co_await whileAlive(this, finishCamera(std::move(camera), finished));
    if (*finished && m_cameraPath)
        m_cameraPath = *finished;
}

void RecordScreenState::startCamera()
{
    if (m_isCameraStarting || m_isRecording || m_isStopping)
        return;
    runOwned(this, startCameraFlow());
}

QCoro::Task<void> RecordScreenState::startCameraFlow()
{
    m_isCameraStarting = true;
    m_cameraMessage.reset();
    emit changed();
    const TaskFailure failure = co_await failureOf(openCameraSteps());
    if (isOwnerGone(failure.error))
        co_return;
    if (failure) {
        m_includeCamera = false;
        m_cameraMessage = cameraFailureText(failureText(failure.error));
        if (m_openingCamera)
            finishCamera(std::move(m_openingCamera), std::make_shared<std::optional<QString>>());
    }
    m_isCameraStarting = false;
    emit changed();
}

QCoro::Task<void> RecordScreenState::openCameraSteps()
{
    co_await whileAlive(this, requestMicrophonePermission());
    CameraDirectory& directory = m_container.read(cameraDirectoryProvider).directory();
    const QList<CameraDescription> cameras = co_await whileAlive(this, directory.availableCameras());
    if (cameras.isEmpty()) {
        m_includeCamera = false;
        m_cameraMessage = QStringLiteral("No camera found. Recording audio only.");
        co_return;
    }
    if (m_openingCamera || m_cameraController)
        co_await releaseCamera();
    m_openingCamera = directory.createController(cameras.first());
    if (!m_openingCamera)
        throw std::runtime_error("Camera unavailable");
    co_await whileAlive(this, m_openingCamera->initialize());
    m_cameraController = std::move(m_openingCamera);
    // A camera that goes away before recording: back to audio only, with the reason shown.
    connect(m_cameraController.get(), &CameraController::failed, this, [this](const QString& message) {
        if (m_isRecording || m_isStopping)
            return;
        m_includeCamera = false;
        m_cameraMessage = cameraFailureText(message);
        runOwned(this, releaseCamera());
    });
    m_includeCamera = true;
    m_cameraMessage.reset();
    emit changed();
}

void RecordScreenState::onIncludeCameraChanged(bool value)
{
    if (m_isRecording || m_isStopping)
        return;
    m_includeCamera = value;
    emit changed();
    if (value)
        startCamera();
    else
        runOwned(this, switchCameraOff());
}

QCoro::Task<void> RecordScreenState::switchCameraOff()
{
    co_await releaseCamera();
    m_cameraMessage = audioOnlyText();
    emit changed();
}

// ---- settings

void RecordScreenState::onIncludeSystemAudioChanged(bool value)
{
    if (m_isRecording || m_isStopping)
        return;
    m_includeSystemAudio = value;
    emit changed();
}

void RecordScreenState::onFolderChanged(std::optional<QString> folderId)
{
    if (m_isRecording || m_isStopping)
        return;
    m_folderId = folderId;
    emit changed();
    const std::optional<QString> id = activeMeetingId();
    if (folderId && id)
        runOwned(this, ignoringFailure(apiClient(m_container).updateMeeting(*id, std::nullopt, *folderId)));
}

void RecordScreenState::setMeetingName(const QString& name)
{
    m_meetingName = name;
    m_nameDebounce->start();
}

QCoro::Task<void> RecordScreenState::persistMeetingName()
{
    const std::optional<QString> id = activeMeetingId();
    if (m_isRecording || m_isStopping || !id)
        co_return;
    co_await whileAlive(this, succeeded(apiClient(m_container).updateMeeting(*id, nameForServer())));
}

void RecordScreenState::selectInputDevice(std::optional<AudioInputDevice> device)
{
    if (!device || m_isRecording)
        return;
    m_selectedDeviceId = device->id;
    emit changed();
    runOwned(this, selectInputDeviceFlow(*device));
}

QCoro::Task<void> RecordScreenState::selectInputDeviceFlow(AudioInputDevice device)
{
    const TaskFailure failure = co_await whileAlive(this, failureOf(m_session->setInputDevice(device)));
    if (!failure && !m_session->isMonitoring()) {
        const TaskFailure monitoring =
            co_await whileAlive(this, failureOf(m_session->startInputMonitoring()));
        if (monitoring) {
            m_errorMessage = QStringLiteral("Could not switch microphone: ") + failureText(monitoring.error);
            emit changed();
        }
        subscribeToLevels();
        co_return;
    }
    if (failure) {
        m_errorMessage = QStringLiteral("Could not switch microphone: ") + failureText(failure.error);
        emit changed();
    }
}

void RecordScreenState::onSystemAudioLevel(const SystemAudioLevel& level)
{
    const auto silent = [](const std::optional<SystemAudioLevel>& l) {
        return l && l->silentMs >= kMeetingAudioSilenceWarningMs;
    };
    const bool wasSilent = silent(m_systemAudioLevel);
    m_systemAudioLevel = level;
    emit levelChanged();
    if (silent(m_systemAudioLevel) != wasSilent)
        emit changed();
}

} // namespace vorlen
