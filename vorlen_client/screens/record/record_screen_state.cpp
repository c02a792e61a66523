/*
 * Runs a take from microphone setup to a processed meeting, as coroutines that move m_phase
 * through enter(). initialize() either prepares the devices or uploads a kept recording; start()
 * makes the meeting and the sources; stop() finishes and uploads; leave() stops without uploading.
 * If the server is unreachable the take runs under m_localTakeId and later gets a meeting or joins
 * the upload queue. A record on disk describes the take, so that a killed app can offer it again.
 * The destructor hands a running take to abandonTake(), which outlives the object.
 */
#include "vorlen_client/screens/record/record_screen_state.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/providers/take_running.h"
#include "vorlen_client/screens/record/camera_slot.h"
#include "vorlen_client/screens/record/kept_recording.h"
#include "vorlen_client/screens/record/record_footer_status.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/recording_finisher.h"
#include "vorlen_client/screens/record/recording_recovery.h"
#include "vorlen_client/screens/record/recording_sources.h"
#include "vorlen_client/screens/record/take_uploader.h"
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/services/camera/camera_failure_message.h"
#include "vorlen_client/services/desktop/inhibit_lock.h"
#include "vorlen_client/services/desktop/sleep_inhibitor.h"
#include "vorlen_client/services/recording/amplitude_stream.h"
#include "vorlen_client/services/recording/audio_recording_session.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_client/services/recording/recording_prerequisites.h"
#include "vorlen_client/services/recording/system_audio_capture.h"
#include "vorlen_client/services/recording/take_records.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/user.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUuid>
#include <stdexcept>
#include <system_error>

namespace vorlen {

namespace {

// A take whose clock shows less than this counts as empty in finishSteps(): at 999 ms it is
// discarded, at 1000 ms it is uploaded.
constexpr qint64 kEmptyRecordingMs = 1000;

// The folders a take's number must be free in: where it records, and where a failed finish keeps it.
QStringList takeFolders()
{
    // If the folder of kept recordings cannot be had, the number is checked against the recording
    // folder alone, so that this does not stop a take from starting.
    QStringList folders{privateRecordingsFolder()};
    try {
        folders << keptRecordingsDirectory();
    } catch (const std::system_error&) {
    }
    return folders;
}

// For requests whose failure changes nothing here (saving a name or a folder).
template <typename T> QCoro::Task<void> ignoringFailure(QCoro::Task<T> task)
{
    co_await succeeded(std::move(task));
}

// The meeting, or none when the server cannot be reached; any other failure is thrown.
QCoro::Task<std::optional<Meeting>> meetingUnlessUnreachable(QCoro::Task<Meeting> creating)
{
    try {
        Meeting meeting = co_await std::move(creating);
        co_return meeting;
    } catch (const VorlenApiException& failure) {
        // Only an unreachable server turns into "none", which lets the take start locally. A
        // server that answers with a refusal must stop the start, so that failure travels on to
        // startFlow().
        if (!failure.isUnreachable())
            throw;
    }
    co_return std::nullopt;
}

// Rewrites just the state in an existing record and leaves its other fields alone. Without a path
// or a readable record there is nothing to do, and if writing fails the old state stays on disk.
void setRecordState(const std::optional<QString>& recordPath, LocalTakeState state)
{
    if (!recordPath)
        return;
    std::optional<LocalTake> take = readTakeRecord(*recordPath);
    if (!take)
        return;
    take->state = state;
    try {
        writeTakeRecord(*recordPath, *take);
    } catch (const std::system_error&) {
    }
}

// What a closed screen leaves of its take: a take with a meeting is finished (its files are kept
// for "Upload saved recording"); one without joins the upload queue.
struct AbandonedTake
{
    std::optional<QString> recordPath;
    bool local = false;
    ProviderContainer* container = nullptr;
};

// A screen closed while it records: the sources stop cleanly (complete files), the files of a
// take that ran are kept for "Upload saved recording", and everything is released. Owns what it
// stops.
QCoro::Task<void> abandonTake(std::unique_ptr<RecordingSources> sources, std::unique_ptr<CameraSlot> camera,
                              std::unique_ptr<AudioRecordingSession> session, AbandonedTake take)
{
    // No sources means that no take was running; then only the camera and the session are left to
    // release.
    if (sources) {
        const RecordingSources::Stopped stopped = co_await sources->stop();
        // A local take needs a microphone that really started to be worth queueing. If it did not
        // start, the record is left as it is and nothing is queued or kept.
        if (take.local && stopped.microphoneStarted && take.recordPath) {
            try {
                enqueueTake(*take.recordPath, LocalTakeState::waiting);
                take.container->read(takeUploaderProvider).reload();
            } catch (const std::system_error&) {
                // The record stays unfinished: the next start offers the take.
            }
        } else if (stopped.microphoneStarted) {
            setRecordState(take.recordPath, LocalTakeState::finished);
            TakeFiles ran = stopped.files;
            // The path of the meeting audio is planned before its source starts, so it is dropped
            // here when that source never ran and there is no recording behind it.
            if (!stopped.systemAudioStarted)
                ran.systemAudioPath.reset();
            RecordingFinisher::keep(ran);
        }
    }
    // The camera's file is finished by the sources' stop; the slot only disposes it.
    camera.reset();
    if (sources)
        co_await sources->dispose();
    // The session goes last because the sources were built on a reference to it.
    co_await succeeded(session->dispose());
}

} // namespace

RecordScreenState::RecordScreenState(ProviderContainer& container, Inputs inputs, QObject* parent)
    : QObject(parent), m_container(container), m_takeRunning(&container.read(takeRunningProvider)),
      m_inputs(std::move(inputs)), m_now([] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_camera(std::make_unique<CameraSlot>(this)),
      m_finisher(std::make_unique<RecordingFinisher>(
          container, this,
          [this](RecordingStopStage stage, const QString& text) { setStopStage(stage, text); })),
      m_elapsedTimer(new QTimer(this)), m_nameDebounce(new QTimer(this))
{
    // Settings, when given, win over the plain camera flag. Without them the take has no meeting
    // audio, no folder and an empty name.
    m_currentMeetingId = m_inputs.meetingId;
    m_includeCamera = m_inputs.settings ? m_inputs.settings->includeCamera : m_inputs.startWithCamera;
    m_includeSystemAudio = m_inputs.settings && m_inputs.settings->includeSystemAudio;
    m_folderId = m_inputs.settings ? m_inputs.settings->folderId : std::nullopt;
    m_meetingName = m_inputs.settings ? m_inputs.settings->meetingName : QString();

    m_session = createAudioRecordingSession();
    RecordingRecovery::Hooks recoveryHooks;
    recoveryHooks.tell = [this](const QString& text) { m_container.read(messageBarProvider).show(text); };
    // The clock is a value, replaced by a copy that leaves the gap out; syncing right away shows
    // the corrected time without waiting for the next tick.
    recoveryHooks.leaveOutOfClock = [this](qint64 ms) {
        m_clock = m_clock.withGap(ms);
        syncElapsed();
    };
    // togglePause() works in both directions, so the check is needed: on a take already paused it
    // would resume recording from the lost input.
    recoveryHooks.pauseForLostInput = [this] {
        if (isRecording() && !isPaused())
            togglePause();
    };
    recoveryHooks.isRecording = [this] { return isRecording(); };
    // A child, so that tests find its sleep watcher; deleted first all the same.
    m_recovery = new RecordingRecovery(
        *m_session, std::move(recoveryHooks), [this] { return m_now(); }, nullptr, this);
    // The timer only refreshes the display. The time itself is worked out from the clock, so late
    // or missed ticks lose nothing.
    m_elapsedTimer->setInterval(kElapsedTickMs);
    connect(m_elapsedTimer, &QTimer::timeout, this, &RecordScreenState::syncElapsed);
    // Each edit restarts this single-shot timer, so a name is sent once typing has rested and not
    // for each letter.
    m_nameDebounce->setSingleShot(true);
    m_nameDebounce->setInterval(kNameSaveDelayMs);
    connect(m_nameDebounce, &QTimer::timeout, this, [this] { runOwned(this, persistMeetingName()); });
    // Back from sleep or another app: the clock counted on, the display catches up.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isRecording())
            syncElapsed();
    });
}

RecordScreenState::~RecordScreenState()
{
    // Recovery refers to the session and calls back into this object. Left to QObject it would be
    // deleted as a child, after the members it uses are gone, so it is deleted by hand before the
    // session is moved away.
    delete m_recovery;
    m_recovery = nullptr;
    m_nameDebounce->stop();
    m_elapsedTimer->stop();
    cancelLevelSubscription();
    // The clients outlive this object while they stop: nothing of theirs may call back here.
    if (m_sources && m_sources->systemAudio())
        m_sources->systemAudio()->setLevelHandler({});
    if (CameraController* camera = m_camera->controller())
        disconnect(camera, nullptr, this, nullptr);
    // Noted before the moves below, which leave m_sources empty. The record path is passed on only
    // for a running take, so that an earlier take's record is not touched.
    const bool running = m_sources != nullptr;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on by itself.
    // It gets everything by value or by ownership, since this object is gone before it ends.
    abandonTake(std::move(m_sources), std::move(m_camera), std::move(m_session),
                AbandonedTake{running ? m_takeRecordPath : std::nullopt, m_takeBeganLocally, &m_container});
    if (m_takeRunning && m_takeRunning->value())
        m_takeRunning->set(false);
}

void RecordScreenState::setClock(Clock clock)
{
    // The elapsed time and the recovery both read the time through m_now, so replacing it here
    // reaches both.
    m_now = std::move(clock);
}

void RecordScreenState::setProcessingRetryDelays(std::chrono::milliseconds first,
                                                 std::chrono::milliseconds second)
{
    m_finisher->setProcessingRetryDelays(first, second);
}

CameraController* RecordScreenState::cameraController() const
{
    // The slot is null once the destructor has handed it over.
    return m_camera ? m_camera->controller() : nullptr;
}

// The phase is set first and the signal comes last, so whoever reacts to changed finds the sleep
// lock and the running flag already following the new phase. A slot may itself change the phase,
// so callers check the phase again where that matters.
void RecordScreenState::enter(RecordPhase phase)
{
    m_phase = phase;
    syncSleepLock();
    if (m_takeRunning)
        m_takeRunning->set(isRecording() || isStopping());
    emit changed();
}

// Keeps the computer awake while recording, paused or finishing, uploads included. It is called at
// each phase change, and the second check makes repeated calls harmless: a lock held or on its way
// is not asked for again.
void RecordScreenState::syncSleepLock()
{
    if (!isRecording() && !isStopping()) {
        // Cancelled before the lock is dropped, because a request still waiting for its answer
        // could otherwise store a lock after the take has ended.
        m_sleepLockFlow.cancel();
        m_sleepInhibit.reset();
        return;
    }
    if (m_sleepInhibit || m_sleepLockFlow.isRunning())
        return;
    m_sleepLockFlow.run([this](QObject* scope) -> QCoro::Task<void> {
        std::unique_ptr<InhibitLock> lock =
            co_await whileAlive(scope, SleepInhibitor::takeSleepLock(QStringLiteral("Recording a meeting")));
        m_sleepInhibit = std::move(lock);
    });
}

// A request to upload a saved recording goes straight to finishing, without touching microphone or
// camera. When no kept files are found for the meeting, it falls through to the normal setup.
void RecordScreenState::initialize()
{
    if (m_inputs.uploadSavedRecording && m_currentMeetingId) {
        if (const std::optional<KeptRecording> kept = findKeptRecording(*m_currentMeetingId)) {
            m_files = TakeFiles{kept->micPath, kept->systemAudioPath, kept->cameraPath};
            m_keptPaths = kept->paths();
            // The stage is set before the phase because a failure's text names the stage reached,
            // and the footer shows the status as soon as changed goes out.
            m_stopStage = RecordingStopStage::compressingMicrophone;
            m_stopStatus = l10n().compressingAudio();
            enter(RecordPhase::finishing);
            runOwned(this, uploadSavedFlow());
            return;
        }
    }
    enter(RecordPhase::preparing);
    runOwned(this, prepare());
}

QString RecordScreenState::footerStatus() const
{
    RecordStatusFacts facts;
    facts.finishing = isStopping();
    facts.stopStatus = m_stopStatus;
    facts.recording = isRecording();
    facts.paused = isPaused();
    facts.meetingAudioSilentMs =
        m_systemAudioLevel ? std::optional<qint64>(m_systemAudioLevel->silentMs) : std::nullopt;
    facts.errorMessage = m_errorMessage;
    // Creating the meeting and its files is shown with the same text as listing the devices.
    facts.checkingMicrophone = isLoadingDevices() || isStarting();
    facts.recordingLocally = m_localTakeId.has_value();
    return recordFooterStatus(facts);
}

// Surrounding blanks are cut: "  Budget " is sent as "Budget", and a name of blanks alone becomes
// the untitled text.
QString RecordScreenState::nameForServer() const
{
    const QString trimmed = m_meetingName.trimmed();
    return trimmed.isEmpty() ? l10n().untitledMeeting() : trimmed;
}

// ---- preparing

QCoro::Task<void> RecordScreenState::prepare()
{
    // failureOf() hands back a thrown error as a value. An "owner gone" error means this object
    // was destroyed during the wait, so the flow has to return before it touches a member. The
    // other flows here follow the same pattern.
    const TaskFailure failure = co_await failureOf(prepareSteps());
    if (isOwnerGone(failure.error))
        co_return;
    if (failure) {
        m_errorMessage = l10n().microphoneSetupFailed() + failureText(failure.error);
        // Only a screen still preparing falls back to idle. If a take has begun meanwhile, its
        // phase must not be overwritten, and just the message is shown.
        if (m_phase == RecordPhase::preparing)
            enter(RecordPhase::idle);
        else
            emit changed();
    }
}

// Strictly one after the other: permission is asked for before the camera and the microphones are
// opened. A camera that fails does not end the steps, because startCameraFlow() turns the failure
// into a message and the microphone setup still runs.
QCoro::Task<void> RecordScreenState::prepareSteps()
{
    co_await whileAlive(this, cleanupExpiredLocalRecordings());
    co_await whileAlive(this, requestMicrophonePermission());
    co_await whileAlive(this, verifyDesktopRecordingDependencies());
    if (m_includeCamera) {
        co_await startCameraFlow();
    } else {
        m_cameraMessage = l10n().audioOnlyCameraOff();
        emit changed();
    }
    co_await setupInputMonitoring();
}

QCoro::Task<void> RecordScreenState::setupInputMonitoring()
{
    const TaskFailure failure = co_await failureOf(setupInputMonitoringSteps());
    if (isOwnerGone(failure.error))
        co_return;
    // A failure here leaves no message. It only frees the screen from preparing, so that the
    // controls do not stay locked for want of a device list or a level meter.
    if (failure && m_phase == RecordPhase::preparing)
        enter(RecordPhase::idle);
}

QCoro::Task<void> RecordScreenState::setupInputMonitoringSteps()
{
    const QList<AudioInputDevice> devices = co_await whileAlive(this, m_session->listInputDevices());
    m_inputDevices = devices;
    // The first device listed is preselected. With none listed nothing is selected, yet monitoring
    // is still tried, without choosing a device.
    m_selectedDeviceId = devices.isEmpty() ? std::nullopt : std::optional<QString>(devices.first().id);
    // The screen turns idle as soon as the devices are known, before the meter runs. A take may
    // therefore start during the waits below, and nothing after this point may set the phase.
    if (m_phase == RecordPhase::preparing)
        enter(RecordPhase::idle);
    else
        emit changed();
    if (!devices.isEmpty())
        co_await whileAlive(this, m_session->setInputDevice(devices.first()));
    co_await whileAlive(this, m_session->startInputMonitoring());
    subscribeToLevels();
}

// Can be called repeatedly: setup, start and a device change all do so, and the check keeps one
// connection, so that a level is not reported twice.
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
    // Clearing the handle lets subscribeToLevels() connect again later.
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
    // The phase becomes starting before the first wait, so a second press, or the tray at the same
    // moment, is turned away here and cannot create a second meeting.
    if (m_phase == RecordPhase::starting || isRecording() || isStopping())
        return;
    m_errorMessage.reset();
    enter(RecordPhase::starting);
    // A name typed just before starting reaches an existing meeting too.
    if (m_nameDebounce->isActive()) {
        m_nameDebounce->stop();
        // Without a meeting there is nothing to update; ensureMeetingCreated() sends the name with
        // the new one.
        if (const std::optional<QString> id = activeMeetingId())
            runOwned(this, ignoringFailure(apiClient(m_container).updateMeeting(*id, nameForServer())));
    }
    runOwned(this, startFlow());
}

QCoro::Task<QString> RecordScreenState::ensureMeetingCreated()
{
    // Yields the id the take is filed under: that of the existing meeting, that of a newly made
    // one, or a random local one when the server cannot be reached. The local id of an earlier
    // attempt is cleared first, since its presence is what marks a take as local.
    m_localTakeId.reset();
    if (const std::optional<QString> id = activeMeetingId())
        co_return *id;
    const std::optional<Meeting> meeting = co_await whileAlive(
        this, meetingUnlessUnreachable(
                  apiClient(m_container)
                      .createMeeting(nameForServer(), m_folderId, m_includeCamera, m_includeSystemAudio)));
    if (!meeting) {
        // No server now: the recording goes on under an id of its own, and the meeting is made
        // when the server answers again.
        m_localTakeId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A copy: QCoro's co_return of a non-const lvalue moves from it.
        const QString id = *m_localTakeId;
        co_return id;
    }
    m_currentMeetingId = meeting->id;
    co_return meeting->id;
}

QCoro::Task<void> RecordScreenState::prepareSources(QString meetingId)
{
    // The id becomes part of the file names, so one that cannot serve as such is refused before a
    // path is built from it.
    if (!isRecordingMeetingId(meetingId))
        throw std::runtime_error(l10n().meetingIdNotAFileName().toStdString());
    const QDir folder(privateRecordingsFolder());
    // One number for every file of the take, known up front, so that every message names the file
    // really written and a kept take never mixes with another.
    const int take = freeTakeNumber(meetingId, takeFolders());
    const auto fileOf = [&](const char* kind) {
        return folder.filePath(takeFileName(meetingId, QLatin1String(kind), take));
    };
    TakeFiles planned;
    planned.micPath = fileOf("mic");
    std::unique_ptr<SystemAudioCapture> systemAudio;
    if (m_includeSystemAudio) {
        planned.systemAudioPath = fileOf("system");
        BinaryMessenger* messenger = m_container.read(hostMessengerProvider).value();
        // Meeting audio was asked for but no host can deliver it. Failing now is better than a
        // take that turns out to lack the other voices.
        if (!messenger)
            throw std::runtime_error(l10n().meetingAudioUnavailable().toStdString());
        systemAudio = co_await whileAlive(this, createSystemAudioCapture(*messenger));
    }
    CameraController* camera = m_camera->controller();
    // A camera that is switched on but not ready does not hold up the take. It gets neither a path
    // nor a place among the sources, and the take is recorded as audio only.
    if (m_includeCamera && camera && camera->isInitialized())
        planned.cameraPath = fileOf("cam");
    else
        camera = nullptr;
    m_sources = std::make_unique<RecordingSources>(*m_session, std::move(systemAudio), camera, planned);
    m_files = m_sources->files();
}

QCoro::Task<QString> RecordScreenState::meetingAndSources()
{
    // The order matters: the files are named after the id, so that comes first, and monitoring
    // stops last, directly before the same session is asked to record.
    const QString id = co_await ensureMeetingCreated();
    co_await prepareSources(id);
    co_await whileAlive(this, m_session->stopInputMonitoring());
    co_return id;
}

QCoro::Task<void> RecordScreenState::startFlow()
{
    const TaskFailure failure = co_await failureOf(meetingAndSources());
    if (isOwnerGone(failure.error))
        co_return;
    if (failure) {
        // Nothing was recorded yet. A meeting that was already created keeps its id in
        // m_currentMeetingId, so the next attempt uses it again instead of making another.
        m_sources.reset();
        m_localTakeId.reset();
        m_errorMessage = l10n().failedToStartMeeting() + failureText(failure.error);
        enter(RecordPhase::idle);
        co_await restartMonitoringQuietly();
        co_return;
    }
    m_elapsedMs = 0;
    m_errorMessage.reset();
    m_keptPaths.clear();
    // The clock and the record on disk begin before the sources do, so an app that dies while they
    // start still leaves a trace of the take.
    m_clock = RecordingClock::startedAt(m_now());
    m_takeStartedAtMs = m_now();
    // Remembered apart from m_localTakeId, which is cleared as soon as the take gets a meeting. A
    // failure after that, during the upload for instance, must still send the take to the queue.
    m_takeBeganLocally = m_localTakeId.has_value();
    beginTakeRecord();
    m_systemAudioLevel.reset();
    if (SystemAudioCapture* systemAudio = m_sources->systemAudio()) {
        // The handler goes with the capture client, which the sources own.
        systemAudio->setLevelHandler([this](const SystemAudioLevel& level) { onSystemAudioLevel(level); });
        m_recovery->setSystemAudio(systemAudio);
    }
    enter(RecordPhase::recording);
    emit elapsedChanged();
    m_elapsedTimer->start();
    subscribeToLevels();
    // A stop asked for as the recording began has the take already (and may have let it go).
    if (!isRecording() || !m_sources)
        co_return;
    const TaskFailure sourceFailure = co_await whileAlive(this, failureOf(m_sources->start()));
    // A stop asked for meanwhile has the take: it stops what started.
    if (sourceFailure && isRecording())
        co_await recoverFromFailedStart(sourceFailure.error);
}

// Undoes a start after the screen already showed recording. The phase goes back to idle before the
// first wait, so the controls do not claim to record while the sources are being stopped.
QCoro::Task<void> RecordScreenState::recoverFromFailedStart(std::exception_ptr error)
{
    m_elapsedTimer->stop();
    m_errorMessage = l10n().failedToStartRecording() + failureText(error);
    enter(RecordPhase::idle);
    // What did start stops here, its file closed and left whole (retention's to clear): the
    // recorder must not run on unseen, and monitoring can only resume once it has stopped.
    co_await whileAlive(this, succeeded(stopSources()));
    // Removes the record but not the audio files. With the record left in place, the next start of
    // the app would offer this failed take.
    forgetTakeRecord(false);
    m_localTakeId.reset();
    if (const std::optional<QString> id = activeMeetingId()) {
        // The id is forgotten only when the deletion worked. Otherwise the meeting still exists on
        // the server, and the next start records into it.
        const bool trashed = co_await whileAlive(this, succeeded(apiClient(m_container).deleteMeeting(*id)));
        if (trashed)
            m_currentMeetingId.reset();
    }
    emit changed();
    co_await restartMonitoringQuietly();
}

// Stops the take's sources (the one way they are stopped) and forgets them; the files written
// become the take's files. Throws the microphone's failure to stop, after the rest has stopped.
QCoro::Task<void> RecordScreenState::stopSources()
{
    // Repeated calls are harmless, since the sources are forgotten after the first.
    if (!m_sources)
        co_return;
    // Handler and recovery let go before the first wait, so that no level or recovery step arrives
    // for a capture that is shutting down.
    if (m_sources->systemAudio())
        m_sources->systemAudio()->setLevelHandler({});
    m_recovery->setSystemAudio(nullptr);
    const RecordingSources::Stopped stopped = co_await whileAlive(this, m_sources->stop());
    co_await whileAlive(this, m_sources->dispose());
    m_sources.reset();
    // Set before the microphone's failure is thrown on, so that callers can keep or queue what was
    // written even then.
    m_files = stopped.files;
    if (stopped.microphoneFailure)
        std::rethrow_exception(stopped.microphoneFailure);
}

// ---- elapsed time and pause

void RecordScreenState::syncElapsed()
{
    // Outside a take the last value stays. finishSteps() relies on that when it judges the length
    // after the phase has changed.
    if (!isRecording())
        return;
    const qint64 elapsed = m_clock.elapsedAt(m_now());
    if (elapsed == m_elapsedMs)
        return;
    m_elapsedMs = elapsed;
    emit elapsedChanged();
}

void RecordScreenState::togglePause()
{
    // m_pauseBusy swallows further presses while the sources are still switching; two overlapping
    // switches could leave the clock and the sources disagreeing.
    if (!isRecording() || m_pauseBusy || !m_sources)
        return;
    runOwned(this, togglePauseFlow());
}

QCoro::Task<void> RecordScreenState::togglePauseFlow()
{
    m_pauseBusy = true;
    // The direction is fixed before the wait, since the phase may change during it.
    const bool resuming = isPaused();
    TaskFailure failure;
    // No task temporaries in conditional expressions here: GCC 12 destroys them wrongly.
    if (resuming)
        failure = co_await whileAlive(this, failureOf(m_sources->resume()));
    else
        failure = co_await whileAlive(this, failureOf(m_sources->pause()));
    m_pauseBusy = false;
    // A stop that came during the wait has the take now. Entering paused or recording here would
    // pull it back out of finishing.
    if (!isRecording())
        co_return;
    if (failure) {
        // The sources stayed as they were: so do the clock and the controls.
        const QString prefix = resuming ? l10n().couldNotResumeRecording() : l10n().couldNotPauseRecording();
        m_container.read(messageBarProvider).show(prefix + failureText(failure.error));
        emit changed();
        co_return;
    }
    // The time is read after the sources have switched, so the clock turns when the recording did
    // and not when the button was pressed.
    const qint64 now = m_now();
    m_clock = resuming ? m_clock.resumedAt(now) : m_clock.pausedAt(now);
    enter(resuming ? RecordPhase::recording : RecordPhase::paused);
}

// ---- stopping

void RecordScreenState::stop()
{
    // A take carries a meeting id or a local id. With neither, there is nothing that could be
    // finished.
    if ((!activeMeetingId() && !m_localTakeId) || !isRecording())
        return;
    runOwned(this, stopFlow());
}

// The finisher reports its progress through this, and showFailure() reads the stage to say how far
// the finish got.
void RecordScreenState::setStopStage(RecordingStopStage stage, const QString& text)
{
    m_stopStage = stage;
    m_stopStatus = text;
    emit changed();
}

QCoro::Task<void> RecordScreenState::stopFlow()
{
    // All of this runs before the first wait, so a second stop already finds the finishing phase
    // and returns.
    m_stopStage = RecordingStopStage::stoppingRecording;
    m_stopStatus = l10n().stoppingMeeting();
    m_errorMessage.reset();
    enter(RecordPhase::finishing);
    m_elapsedTimer->stop();
    cancelLevelSubscription();

    const TaskFailure failure = co_await failureOf(finishSteps());
    if (isOwnerGone(failure.error))
        co_return;
    // A take begun without the server goes to the queue whatever failed: the uploader carries on.
    if (failure && m_takeBeganLocally && enqueueCurrentTake()) {
        invalidateAllMeetings(m_container);
        emit navigateHome();
    } else if (failure) {
        // Kept first, shown second: keeping gives the files their new place in m_files, and the
        // dialog must name that path and not the old one.
        keepCurrentFiles();
        co_await showFailure(failure.error, m_files.micPath);
    }
    m_takeBeganLocally = false;
    m_stopStatus.clear();
    enter(RecordPhase::idle);
}

QCoro::Task<void> RecordScreenState::finishSteps()
{
    if (m_camera->controller()) {
        m_stopStatus = l10n().stoppingCamera();
        emit changed();
    }
    // The camera is released after the sources have stopped, because their stop is what completes
    // its file.
    co_await stopSources();
    co_await releaseCamera();
    // An empty take leaves nothing behind on the library's side. A local one is removed with its
    // files; one with a meeting loses its record, and the meeting is deleted on the server.
    if (m_elapsedMs < kEmptyRecordingMs) {
        const bool local = m_localTakeId.has_value();
        forgetTakeRecord(local);
        m_localTakeId.reset();
        m_takeBeganLocally = false;
        if (!local)
            co_await discardEmptyMeeting();
    } else {
        if (m_localTakeId) {
            // The server gets another chance now that the take is over. If it answers, the take
            // goes on like one that had a meeting from the beginning.
            const bool created = co_await createMeetingForLocalTake();
            if (!created) {
                // Still no server: the take waits in the queue and the library shows it.
                if (!enqueueCurrentTake())
                    throw std::runtime_error(l10n().failedToStartMeeting().toStdString());
                invalidateAllMeetings(m_container);
                emit navigateHome();
                co_return;
            }
        }
        // The record names the meeting, and says the take is not done until its upload is: an
        // app killed while it uploads offers the take again.
        writeCurrentTakeRecord(LocalTakeState::recording);
        co_await m_finisher->uploadAndProcess(*activeMeetingId(), m_files);
        writeCurrentTakeRecord(LocalTakeState::finished);
    }
    m_takeBeganLocally = false;
    // Reached by uploaded and by empty takes alike, since in both cases the list of meetings may
    // have changed.
    invalidateAllMeetings(m_container);
    emit navigateHome();
}

// The camera and meeting audio flags come from the files the take really has, not from the
// switches. Unlike at the start, a refusal by the server also counts as "no meeting" here, because
// the audio already exists and can wait in the queue.
QCoro::Task<bool> RecordScreenState::createMeetingForLocalTake()
{
    const std::optional<Meeting> meeting = co_await whileAlive(
        this, valueOrNone(apiClient(m_container)
                              .createMeeting(nameForServer(), m_folderId, m_files.cameraPath.has_value(),
                                             m_files.systemAudioPath.has_value())));
    if (!meeting)
        co_return false;
    m_currentMeetingId = meeting->id;
    m_localTakeId.reset();
    co_return true;
}

// ---- the take's record

void RecordScreenState::beginTakeRecord()
{
    // Cleared first, so that a take without a microphone file cannot write into the record of the
    // one before.
    m_takeRecordPath.reset();
    if (!m_files.micPath)
        return;
    const QString path = takeRecordPathFor(*m_files.micPath);
    m_takeRecordPath = path;
    writeCurrentTakeRecord(LocalTakeState::recording);
}

void RecordScreenState::writeCurrentTakeRecord(LocalTakeState state)
{
    if (!m_takeRecordPath || !m_files.micPath)
        return;
    LocalTake take;
    // A local take is filed under its own id and has no meeting id yet. Once the meeting exists
    // both fields carry the meeting's id, and a rewrite is enough to link record and meeting.
    take.id = m_localTakeId ? *m_localTakeId : m_currentMeetingId.value_or(QString());
    take.meetingId = m_currentMeetingId;
    take.name = nameForServer();
    take.folderId = m_folderId;
    take.startedAtMs = m_takeStartedAtMs;
    take.includeCamera = m_files.cameraPath.has_value();
    take.includeSystemAudio = m_files.systemAudioPath.has_value();
    // Only the names of the files are stored, not their folders.
    take.micFile = QFileInfo(*m_files.micPath).fileName();
    if (m_files.systemAudioPath)
        take.systemAudioFile = QFileInfo(*m_files.systemAudioPath).fileName();
    if (m_files.cameraPath)
        take.cameraFile = QFileInfo(*m_files.cameraPath).fileName();
    take.state = state;
    if (const std::optional<User>& user = m_container.read(authUserProvider).value())
        take.userId = user->id;
    try {
        writeTakeRecord(*m_takeRecordPath, take);
    } catch (const std::system_error&) {
        // The recording matters more than its record; only a crash would miss it.
    }
}

// With files, the record is read before it is removed, as it is what lists them. If the record has
// already gone by then, the final removal simply reports false.
void RecordScreenState::forgetTakeRecord(bool withFiles)
{
    if (!m_takeRecordPath)
        return;
    if (withFiles) {
        if (const std::optional<LocalTake> take = readTakeRecord(*m_takeRecordPath))
            removeStoredTake(StoredTake{*m_takeRecordPath, *take});
    }
    QFile::remove(*m_takeRecordPath);
    m_takeRecordPath.reset();
}

// Moves the current take into the upload queue and says whether that worked. On failure the ids
// and the record path stay as they are, so the caller can still keep the files by another way.
bool RecordScreenState::enqueueCurrentTake()
{
    if (!m_takeRecordPath)
        return false;
    // Written once more before queueing, so that the queue gets the name, folder and meeting id as
    // they are now and not as they were at the start.
    writeCurrentTakeRecord(LocalTakeState::recording);
    try {
        const StoredTake queued = enqueueTake(*m_takeRecordPath, LocalTakeState::waiting);
        m_files = TakeFiles{queued.micPath(), queued.systemAudioPath(), queued.cameraPath()};
    } catch (const std::system_error&) {
        return false;
    }
    // From here on the queue owns the take. Forgetting the path keeps later writes and the
    // destructor from changing a record the uploader may be working on.
    m_takeRecordPath.reset();
    m_localTakeId.reset();
    m_takeBeganLocally = false;
    m_container.read(takeUploaderProvider).reload();
    return true;
}

void RecordScreenState::keepCurrentFiles()
{
    // Out of retention's reach until uploaded: a failed finish must not lose the meeting. The
    // meeting's own "Upload saved recording" offers them; the record no longer holds them.
    writeCurrentTakeRecord(LocalTakeState::finished);
    m_keptPaths.clear();
    m_files = RecordingFinisher::keep(m_files, &m_keptPaths);
}

// The message is stored and announced before the dialog opens, so it is also there when no dialog
// was set. Error and path are taken by value because they are used inside a coroutine.
QCoro::Task<void> RecordScreenState::showFailure(std::exception_ptr error, std::optional<QString> localPath)
{
    const QString text = RecordingFinisher::failureText(error, localPath, activeMeetingId(), m_stopStage);
    m_errorMessage = text;
    emit changed();
    if (m_failureDialog)
        co_await whileAlive(this, m_failureDialog(text));
}

QCoro::Task<void> RecordScreenState::discardEmptyMeeting()
{
    if (const std::optional<QString> id = activeMeetingId())
        co_await whileAlive(this, succeeded(apiClient(m_container).deleteMeeting(*id)));
    // Forgotten even if the deletion failed, so that the next take gets a meeting of its own.
    m_currentMeetingId.reset();
}

QCoro::Task<void> RecordScreenState::uploadSavedFlow()
{
    // initialize() starts this flow only when a meeting id was given. On failure the kept files
    // stay where they are and the upload can be asked for again.
    const QString meetingId = *activeMeetingId();
    const TaskFailure failure = co_await failureOf(m_finisher->uploadAndProcess(meetingId, m_files));
    if (isOwnerGone(failure.error))
        co_return;
    if (!failure) {
        // Processing has the meeting: none of its kept takes is needed any more.
        removeKeptRecordings(meetingId);
        m_keptPaths.clear();
        invalidateAllMeetings(m_container);
        emit navigateHome();
    } else {
        co_await showFailure(failure.error, m_files.micPath);
    }
    m_stopStatus.clear();
    enter(RecordPhase::idle);
}

// ---- leaving

void RecordScreenState::leave()
{
    // A finish under way is not interrupted. Without a running take there is nothing to stop, and
    // leaving is just going home.
    if (isStopping())
        return;
    if (!isRecording()) {
        emit navigateHome();
        return;
    }
    runOwned(this, leaveFlow());
}

// Stops like stopFlow() but uploads nothing and shows no failure dialog. A failure to stop is
// passed over, and whatever was written is still queued or kept.
QCoro::Task<void> RecordScreenState::leaveFlow()
{
    m_leaving = true;
    m_stopStage = RecordingStopStage::stoppingRecording;
    m_stopStatus = l10n().stoppingMeeting();
    enter(RecordPhase::finishing);
    m_elapsedTimer->stop();
    cancelLevelSubscription();
    co_await whileAlive(this, succeeded(stopSources()));
    co_await releaseCamera();
    // A local take goes to the queue. One with a meeting, or a local one that could not be queued,
    // is kept for a later upload, so leaving does not discard the recording.
    if (!m_takeBeganLocally || !enqueueCurrentTake())
        keepCurrentFiles();
    m_takeBeganLocally = false;
    emit navigateHome();
    m_leaving = false;
    m_stopStatus.clear();
    enter(RecordPhase::idle);
}

// ---- camera

QCoro::Task<void> RecordScreenState::releaseCamera()
{
    if (!m_camera->controller())
        co_return;
    // Disconnected first, so that an error reported while the camera closes does not come back as
    // a camera failure and start a second release.
    disconnect(m_camera->controller(), nullptr, this, nullptr);
    // The release is begun, then announced, and awaited only at the end, so the views can let go
    // of the camera without waiting until it has closed.
    auto released = m_camera->release();
    emit changed();
    co_await whileAlive(this, std::move(released));
}

void RecordScreenState::startCamera()
{
    if (m_cameraStarting || isRecording() || isStopping())
        return;
    runOwned(this, startCameraFlow());
}

// Opens the camera and turns a failure into a message with the camera switched off, so callers see
// no exception except the one for a destroyed screen. m_cameraStarting blocks a further
// startCamera() meanwhile.
QCoro::Task<void> RecordScreenState::startCameraFlow()
{
    m_cameraStarting = true;
    m_cameraMessage.reset();
    emit changed();
    const TaskFailure failure = co_await failureOf(openCameraSteps());
    // The screen went while the camera opened: whoever awaits this flow must stop too.
    if (isOwnerGone(failure.error))
        throw OwnerGone{};
    if (failure) {
        m_includeCamera = false;
        m_cameraMessage = cameraFailureMessage(failure.error);
    }
    m_cameraStarting = false;
    emit changed();
}

QCoro::Task<void> RecordScreenState::openCameraSteps()
{
    co_await whileAlive(this, requestMicrophonePermission());
    CameraDirectory& directory = m_container.read(cameraDirectoryProvider).directory();
    // Trying again may replace a controller that is still there; its signals must not reach the
    // handler for the new one.
    if (m_camera->controller())
        disconnect(m_camera->controller(), nullptr, this, nullptr);
    const bool opened = co_await m_camera->open(directory);
    // Having no camera at all is not treated as an error: the take falls back to audio only, with
    // a message of its own.
    if (!opened) {
        m_includeCamera = false;
        m_cameraMessage = l10n().noCameraFound();
        co_return;
    }
    // A camera that goes away before recording: back to audio only, with the reason shown.
    connect(m_camera->controller(), &CameraController::failedWithKind, this,
            [this](CameraErrorKind kind, const QString&) {
                // During a take the sources hold a pointer to this controller, so it must not be
                // released from here.
                if (isRecording() || isStopping())
                    return;
                m_includeCamera = false;
                m_cameraMessage = cameraFailureMessage(kind);
                runOwned(this, releaseCamera());
            });
    m_includeCamera = true;
    m_cameraMessage.reset();
    emit changed();
}

void RecordScreenState::onIncludeCameraChanged(bool value)
{
    if (isRecording() || isStopping())
        return;
    // The switch shows its new value at once. If the camera then fails to open, startCameraFlow()
    // sets it back and gives the reason.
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
    m_cameraMessage = l10n().audioOnlyCameraOff();
    emit changed();
}

// ---- settings

void RecordScreenState::onIncludeSystemAudioChanged(bool value)
{
    if (isRecording() || isStopping())
        return;
    m_includeSystemAudio = value;
    emit changed();
}

void RecordScreenState::onFolderChanged(std::optional<QString> folderId)
{
    if (isRecording() || isStopping())
        return;
    m_folderId = folderId;
    emit changed();
    // Before a meeting exists the choice just waits in m_folderId, which is sent along when the
    // meeting is created.
    const std::optional<QString> id = activeMeetingId();
    if (folderId && id)
        runOwned(this, ignoringFailure(apiClient(m_container).updateMeeting(*id, std::nullopt, *folderId)));
}

void RecordScreenState::setMeetingName(const QString& name)
{
    // Accepted in every phase. While a take runs, the delayed save does nothing, but later writes
    // of the take's record pick the new name up.
    m_meetingName = name;
    m_nameDebounce->start();
}

QCoro::Task<void> RecordScreenState::persistMeetingName()
{
    const std::optional<QString> id = activeMeetingId();
    if (isRecording() || isStopping() || !id)
        co_return;
    co_await whileAlive(this, succeeded(apiClient(m_container).updateMeeting(*id, nameForServer())));
}

void RecordScreenState::selectInputDevice(std::optional<AudioInputDevice> device)
{
    if (!device || isRecording())
        return;
    // The choice is shown before the session has switched, so the list reacts at once.
    m_selectedDeviceId = device->id;
    emit changed();
    runOwned(this, selectInputDeviceFlow(*device));
}

QCoro::Task<void> RecordScreenState::selectInputDeviceFlow(AudioInputDevice device)
{
    const TaskFailure failure = co_await whileAlive(this, failureOf(m_session->setInputDevice(device)));
    // A meter that is still running after the switch needs nothing more. It is started only when
    // it had stopped or never ran, for example after a setup that failed.
    if (!failure && !m_session->isMonitoring()) {
        const TaskFailure monitoring =
            co_await whileAlive(this, failureOf(m_session->startInputMonitoring()));
        if (monitoring) {
            m_errorMessage = l10n().couldNotSwitchMicrophone() + failureText(monitoring.error);
            emit changed();
        }
        subscribeToLevels();
        co_return;
    }
    if (failure) {
        m_errorMessage = l10n().couldNotSwitchMicrophone() + failureText(failure.error);
        emit changed();
    }
}

// Levels arrive often, so the full refresh is sent only when the silence crosses the warning
// threshold, in either direction, as that is when the footer's text changes. The old side of the
// threshold has to be read before the level is replaced.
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
