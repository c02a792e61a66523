#pragma once

#include "vorlen_client/screens/record_settings.h"
#include "vorlen_client/services/recording/audio_input_device.h"
#include "vorlen_client/services/recording/recording_stop_stage.h"
#include "vorlen_client/services/recording/system_audio_level.h"

#include <QCoro/QCoroFwd>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace vorlen {

class AudioRecordingSession;
class CameraController;
class InhibitLock;
class ProviderContainer;
class SystemAudioCapture;
struct KeptRecording;

// The extra value of "/record/:id" that asks the screen to finish the meeting from the files kept
// after a failed finish, instead of recording.
struct UploadSavedRecordingRequest
{};

// Everything a recording needs while the recording screen is open: the microphone session, the
// meeting-audio capture, the camera, the meeting on the server, the local files, the clock, and the
// finishing sequence (stop the sources, upload, start processing). Every flow is bound to this
// object: it ends quietly when the object goes. Widgets read the fields and update in place on
// changed() (levelChanged() and elapsedChanged() for the frequent ones).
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

    bool isRecording() const { return m_isRecording; }
    bool isPaused() const { return m_isPaused; }
    bool isStopping() const { return m_isStopping; }
    bool isStarting() const { return m_isStarting; }
    bool isLoadingDevices() const { return m_isLoadingDevices; }
    bool isCameraStarting() const { return m_isCameraStarting; }
    bool isLeaving() const { return m_isLeaving; }
    qint64 elapsedMs() const { return m_elapsedMs; }
    double inputLevel() const { return m_inputLevel; }
    // While meeting audio is captured and its service reports levels.
    const std::optional<SystemAudioLevel>& systemAudioLevel() const { return m_systemAudioLevel; }
    const QList<AudioInputDevice>& inputDevices() const { return m_inputDevices; }
    const std::optional<QString>& selectedDeviceId() const { return m_selectedDeviceId; }
    const std::optional<QString>& micPath() const { return m_micPath; }
    const std::optional<QString>& systemAudioPath() const { return m_systemAudioPath; }
    const std::optional<QString>& cameraPath() const { return m_cameraPath; }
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
    std::optional<QString> activeMeetingId() const;
    CameraController* cameraController() const { return m_cameraController.get(); }
    bool canStart() const { return !m_isStopping && !m_isStarting && !m_isLoadingDevices && !m_isLeaving; }
    // The close button may leave at once (true) or must ask first (recording or paused).
    bool closeNeedsConfirmation() const { return m_isRecording; }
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
    QCoro::Task<void> prepare();
    QCoro::Task<void> prepareSteps();
    QCoro::Task<void> setupInputMonitoring();
    QCoro::Task<void> setupInputMonitoringSteps();
    QCoro::Task<void> startFlow();
    QCoro::Task<QString> meetingAndPaths();
    QCoro::Task<void> startSources();
    QCoro::Task<void> recoverFromFailedStart(std::exception_ptr error);
    QCoro::Task<QString> ensureMeetingCreated();
    QCoro::Task<void> prepareRecordingPaths(QString meetingId);
    QCoro::Task<void> stopFlow();
    QCoro::Task<void> finishSteps(QString meetingId);
    QCoro::Task<void> stopMeetingAudio();
    QCoro::Task<void> uploadSteps(QString meetingId);
    QCoro::Task<void> uploadSavedFlow();
    QCoro::Task<void> startProcessingWithRetry();
    QCoro::Task<void> handleStopFailure(std::exception_ptr error, std::optional<QString> localPath);
    QCoro::Task<void> discardEmptyMeeting();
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
    qint64 computeElapsed() const;
    void setStopStage(RecordingStopStage stage, const QString& text);
    QString nameForServer() const;

    ProviderContainer& m_container;
    // Held exactly while recording (paused included), so the computer does not sleep mid-meeting.
    std::unique_ptr<InhibitLock> m_sleepInhibit;
    Inputs m_inputs;
    Clock m_now;
    std::chrono::milliseconds m_retryDelays[2] = {std::chrono::seconds(2), std::chrono::seconds(4)};
    FailureDialog m_failureDialog;

    std::unique_ptr<AudioRecordingSession> m_session;
    std::unique_ptr<SystemAudioCapture> m_systemAudioCapture;
    std::unique_ptr<CameraController> m_cameraController;
    // A controller being opened; becomes m_cameraController once initialised.
    std::unique_ptr<CameraController> m_openingCamera;

    bool m_isRecording = false;
    bool m_isPaused = false;
    bool m_isStopping = false;
    bool m_isStarting = false;
    bool m_isLoadingDevices = false;
    bool m_isCameraStarting = false;
    bool m_isLeaving = false;
    bool m_micStarted = false;
    bool m_systemStarted = false;
    bool m_pauseBusy = false;
    // Where a failed finish says the recording lies.
    std::optional<QString> m_failurePath;
    qint64 m_elapsedMs = 0;
    QTimer* m_elapsedTimer;
    QMetaObject::Connection m_levelSubscription;
    double m_inputLevel = 0;
    std::optional<SystemAudioLevel> m_systemAudioLevel;
    QList<AudioInputDevice> m_inputDevices;
    std::optional<QString> m_selectedDeviceId;
    std::optional<QString> m_micPath;
    std::optional<QString> m_systemAudioPath;
    std::optional<QString> m_cameraPath;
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
    QTimer* m_nameDebounce;
    std::optional<qint64> m_recordingStartedAt;
    std::optional<qint64> m_pausedAt;
    qint64 m_pausedTotal = 0;
};

} // namespace vorlen
