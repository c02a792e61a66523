#pragma once

#include "vorlen_client/framework/latest_flow_runner.h"
#include "vorlen_client/screens/record/record_phase.h"
#include "vorlen_client/screens/record/recording_clock.h"
#include "vorlen_client/screens/record/take_files.h"
#include "vorlen_client/screens/record_settings.h"
#include "vorlen_client/services/recording/audio_input_device.h"
#include "vorlen_client/services/recording/recording_stop_stage.h"
#include "vorlen_client/services/recording/system_audio_level.h"

#include <QCoro/QCoroFwd>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace vorlen {

class AudioRecordingSession;
class CameraController;
class CameraSlot;
class InhibitLock;
enum class LocalTakeState;
class ProviderContainer;
template <typename T> class StateProvider;
class RecordingFinisher;
class RecordingRecovery;
class RecordingSources;

// The extra value of "/record/:id" that asks the screen to finish the meeting from the files kept
// after a failed finish, instead of recording.
struct UploadSavedRecordingRequest
{};

// Everything a recording needs while the recording screen is open, as a machine over one
// RecordPhase: the microphone session (which also drives the level meter between takes), the
// camera slot, the sources of the current take, the meeting on the server, the clock, and the
// finisher. Every flow is bound to this object: it ends quietly when the object goes. Widgets read
// the fields and update in place on changed() (levelChanged() and elapsedChanged() for the
// frequent ones).
class RecordScreenState : public QObject
{
    Q_OBJECT
public:
    struct Inputs
    {
        std::optional<QString> meetingId;
        std::optional<RecordSettings> settings;
        bool startWithCamera = false;
        bool uploadSavedRecording = false;
    };

    // Milliseconds since the epoch; the elapsed time follows it (wall time: sleep counts).
    using Clock = std::function<qint64()>;
    // Shows the "Meeting not finished" text and completes when the user has closed it.
    using FailureDialog = std::function<QCoro::Task<void>(QString text)>;

    static constexpr int kElapsedTickMs = 1000;
    static constexpr int kNameSaveDelayMs = 500;

    RecordScreenState(ProviderContainer& container, Inputs inputs, QObject* parent = nullptr);
    // Stops running sources cleanly (files complete) and keeps their files, without waiting.
    ~RecordScreenState() override;

    // Tests: set before initialize().
    void setClock(Clock clock);
    void setProcessingRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds second);
    void setFailureDialog(FailureDialog dialog) { m_failureDialog = std::move(dialog); }
    QTimer* elapsedTimer() const { return m_elapsedTimer; }
    QTimer* nameDebounce() const { return m_nameDebounce; }

    // Prepares the microphone (and camera), or finishes a kept recording when asked to.
    void initialize();

    RecordPhase phase() const { return m_phase; }
    bool isRecording() const { return m_phase == RecordPhase::recording || m_phase == RecordPhase::paused; }
    bool isPaused() const { return m_phase == RecordPhase::paused; }
    bool isStopping() const { return m_phase == RecordPhase::finishing; }
    bool isStarting() const { return m_phase == RecordPhase::starting; }
    bool isLoadingDevices() const { return m_phase == RecordPhase::preparing; }
    bool isCameraStarting() const { return m_cameraStarting; }
    // A pause or resume is under way.
    bool isPauseBusy() const { return m_pauseBusy; }
    bool isLeaving() const { return m_phase == RecordPhase::finishing && m_leaving; }
    // The computer is kept awake from the start of a recording until its finish has ended.
    bool holdsSleepLock() const { return m_sleepInhibit != nullptr; }
    qint64 elapsedMs() const { return m_elapsedMs; }
    double inputLevel() const { return m_inputLevel; }
    // While meeting audio is captured and its service reports levels.
    const std::optional<SystemAudioLevel>& systemAudioLevel() const { return m_systemAudioLevel; }
    const QList<AudioInputDevice>& inputDevices() const { return m_inputDevices; }
    const std::optional<QString>& selectedDeviceId() const { return m_selectedDeviceId; }
    const std::optional<QString>& micPath() const { return m_files.micPath; }
    const std::optional<QString>& systemAudioPath() const { return m_files.systemAudioPath; }
    const std::optional<QString>& cameraPath() const { return m_files.cameraPath; }
    // Where the files of the last failed finish (or of a recording left) were kept.
    const QStringList& keptPaths() const { return m_keptPaths; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& cameraMessage() const { return m_cameraMessage; }
    const QString& stopStatus() const { return m_stopStatus; }
    RecordingStopStage stopStage() const { return m_stopStage; }
    bool includeCamera() const { return m_includeCamera; }
    bool includeSystemAudio() const { return m_includeSystemAudio; }
    const QString& meetingName() const { return m_meetingName; }
    const std::optional<QString>& folderId() const { return m_folderId; }
    const std::optional<QString>& currentMeetingId() const { return m_currentMeetingId; }
    // The take records without a meeting: the server could not be reached when it started.
    bool recordsLocally() const { return m_localTakeId.has_value(); }
    // The record kept beside the current take's files, while there is one.
    const std::optional<QString>& takeRecordPath() const { return m_takeRecordPath; }
    // The route's meeting counts only until it is discarded: a trashed meeting is never recorded into.
    std::optional<QString> activeMeetingId() const { return m_currentMeetingId; }
    CameraController* cameraController() const;
    bool canStart() const
    {
        return m_phase != RecordPhase::preparing && m_phase != RecordPhase::starting &&
               m_phase != RecordPhase::finishing;
    }
    // The close button may leave at once (false) or must ask first (recording or paused).
    bool closeNeedsConfirmation() const { return isRecording(); }
    QString footerStatus() const;

    void start();
    void togglePause();
    void stop();
    void setMeetingName(const QString& name);
    void onIncludeCameraChanged(bool value);
    void onIncludeSystemAudioChanged(bool value);
    void onFolderChanged(std::optional<QString> folderId);
    void selectInputDevice(std::optional<AudioInputDevice> device);
    void startCamera();
    // Stops a running recording cleanly, keeps its files and leaves; the meeting stays recording.
    void leave();
    // For the service's level reports while meeting audio is captured.
    void onSystemAudioLevel(const SystemAudioLevel& level);

signals:
    void changed();
    void levelChanged();
    void elapsedChanged();
    // Leave for the home screen.
    void navigateHome();

private:
    void enter(RecordPhase phase);
    void syncSleepLock();
    QCoro::Task<void> prepare();
    QCoro::Task<void> prepareSteps();
    QCoro::Task<void> setupInputMonitoring();
    QCoro::Task<void> setupInputMonitoringSteps();
    QCoro::Task<void> startFlow();
    QCoro::Task<QString> meetingAndSources();
    QCoro::Task<QString> ensureMeetingCreated();
    QCoro::Task<void> prepareSources(QString meetingId);
    QCoro::Task<void> recoverFromFailedStart(std::exception_ptr error);
    QCoro::Task<void> stopFlow();
    QCoro::Task<void> finishSteps();
    QCoro::Task<void> stopSources();
    QCoro::Task<void> uploadSavedFlow();
    QCoro::Task<void> showFailure(std::exception_ptr error, std::optional<QString> localPath);
    QCoro::Task<void> discardEmptyMeeting();
    QCoro::Task<bool> createMeetingForLocalTake();
    void beginTakeRecord();
    void writeCurrentTakeRecord(LocalTakeState state);
    void forgetTakeRecord(bool withFiles);
    bool enqueueCurrentTake();
    QCoro::Task<void> releaseCamera();
    QCoro::Task<void> startCameraFlow();
    QCoro::Task<void> openCameraSteps();
    QCoro::Task<void> switchCameraOff();
    QCoro::Task<void> togglePauseFlow();
    QCoro::Task<void> selectInputDeviceFlow(AudioInputDevice device);
    QCoro::Task<void> leaveFlow();
    QCoro::Task<void> restartMonitoringQuietly();
    QCoro::Task<void> persistMeetingName();
    void keepCurrentFiles();
    void subscribeToLevels();
    void cancelLevelSubscription();
    void syncElapsed();
    void setStopStage(RecordingStopStage stage, const QString& text);
    QString nameForServer() const;

    ProviderContainer& m_container;
    // Held rather than read again: the screen may outlive its provider while the app closes.
    QPointer<StateProvider<bool>> m_takeRunning;
    // Held from the start of a recording until its upload has ended, so the computer does not
    // sleep mid-meeting; taken without blocking, by a flow that a release cancels.
    std::unique_ptr<InhibitLock> m_sleepInhibit;
    LatestFlowRunner m_sleepLockFlow{this};
    Inputs m_inputs;
    Clock m_now;
    FailureDialog m_failureDialog;

    std::unique_ptr<AudioRecordingSession> m_session;
    std::unique_ptr<CameraSlot> m_camera;
    // The sources of the take being recorded; none between takes.
    std::unique_ptr<RecordingSources> m_sources;
    std::unique_ptr<RecordingFinisher> m_finisher;
    // Keeps a take going through device changes, sleep and sound-server restarts, and tells of them.
    RecordingRecovery* m_recovery = nullptr;

    RecordPhase m_phase = RecordPhase::idle;
    // The finish under way is a leave: the files are kept, nothing is uploaded.
    bool m_leaving = false;
    bool m_cameraStarting = false;
    bool m_pauseBusy = false;
    RecordingClock m_clock;
    qint64 m_elapsedMs = 0;
    QTimer* m_elapsedTimer;
    QMetaObject::Connection m_levelSubscription;
    double m_inputLevel = 0;
    std::optional<SystemAudioLevel> m_systemAudioLevel;
    QList<AudioInputDevice> m_inputDevices;
    std::optional<QString> m_selectedDeviceId;
    TakeFiles m_files;
    QStringList m_keptPaths;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_cameraMessage;
    QString m_stopStatus;
    RecordingStopStage m_stopStage = RecordingStopStage::stoppingRecording;
    bool m_includeCamera = false;
    bool m_includeSystemAudio = false;
    QString m_meetingName;
    std::optional<QString> m_folderId;
    std::optional<QString> m_currentMeetingId;
    // The id that names a take begun without the server; it reaches the queue when the server
    // stays away.
    std::optional<QString> m_localTakeId;
    bool m_takeBeganLocally = false;
    std::optional<QString> m_takeRecordPath;
    qint64 m_takeStartedAtMs = 0;
    QTimer* m_nameDebounce;
};

} // namespace vorlen
