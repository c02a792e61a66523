#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"
#include "vorlen_client/services/call_detection/call_detection_mode.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDBusConnection;
class QTimer;

namespace vorlen {

class CallDetector;
class CaptureStreamWatcher;
class DesktopNotifications;
class RecordScreenState;
class RecordingControl;

// What Vorlen does about calls, by the chosen mode (Off, Suggest, Record automatically):
//  - a call starting while nothing records: Suggest asks "Record this meeting?" in a desktop
//    notification (withdrawn after kPromptLifetimeMs unanswered; "Not now" quiets that application
//    for kQuietMs); Record automatically starts at once. Either way the recording screen opens and
//    records with meeting audio.
//  - the call of a recording started that way ending: Suggest offers to stop; Record automatically
//    stops after kAutoStopDelayMs unless the person keeps recording (or the call comes back).
//  - any recording in which both tracks stayed silent for kSilenceMs: asks whether to stop.
// The capture streams are watched only while the mode is not Off.
class CallDetectionService : public ProviderNode
{
    Q_OBJECT
public:
    // Milliseconds on any steady scale; deadlines follow it (tests move it by hand).
    using Clock = std::function<qint64()>;

    static constexpr qint64 kQuietMs = 5 * 60 * 1000;
    static constexpr qint64 kPromptLifetimeMs = 30 * 1000;
    static constexpr qint64 kAutoStopDelayMs = 20 * 1000;
    static constexpr qint64 kSilenceMs = 30 * 60 * 1000;
    // A track quieter than this (dBFS) counts as silent: a room's hum, not a voice.
    static constexpr double kSilenceDbfs = -45.0;

    // Posts on the session bus.
    explicit CallDetectionService(ProviderContainer& container);
    // Posts on the given bus, on the given clock (tests use a private bus and a test clock).
    CallDetectionService(ProviderContainer& container, const QDBusConnection& bus, Clock clock = {});
    ~CallDetectionService() override;

    CallDetector& detector() const { return *m_detector; }
    CaptureStreamWatcher& watcher() const { return *m_watcher; }

    // Acts on every deadline that the clock has passed (the service's own timer calls it when the
    // nearest one is due; tests call it after moving their clock).
    void checkDeadlines();

    // The application asked about by the notification shown now.
    std::optional<QString> promptedApplication() const;
    // The application whose call started the recording running now.
    std::optional<QString> recordingCall() const { return m_recordingCall; }
    bool isQuiet(const QString& application) const;
    // The recording stops by itself at this time (Record automatically, after its call ended).
    std::optional<qint64> autoStopAt() const { return m_autoStopAt; }

    // Raises the app's window when a notification starts a recording; by default the first
    // visible top-level window is raised.
    void setWindowRaiser(std::function<void()> raise) { m_raiseWindow = std::move(raise); }

signals:
    // The shown notification changed (for tests and the bench: posted, withdrawn, answered).
    void noticesChanged();

private:
    enum class NoticeKind {
        prompt,
        callEnded,
        autoStop,
        silence,
    };
    struct Notice
    {
        NoticeKind kind;
        QString application;
        uint id = 0;
        bool withdrawn = false;
    };

    void applyMode();
    void onCallStarted(const QString& application);
    void onCallEnded(const QString& application);
    void onActivityChanged();
    void onAction(uint id, const QString& actionKey);
    void onClosed(uint id);
    void followTake();
    void onLevels();

    void showNotice(NoticeKind kind, const QString& application);
    void withdrawPrompt();
    void withdrawStopNotice();
    // Takes it off the screen; forget() lets go of one the server closed already.
    void withdraw(std::shared_ptr<Notice>& notice);
    void forget(std::shared_ptr<Notice>& notice);
    void startRecording(const QString& application);
    void stopRecording();
    void rearm();
    bool isRecording() const;
    qint64 now() const;

    ProviderContainer& m_container;
    Clock m_now;
    std::unique_ptr<CaptureStreamWatcher> m_watcher;
    std::unique_ptr<CallDetector> m_detector;
    std::unique_ptr<DesktopNotifications> m_notifications;
    QTimer* m_deadlineTimer;
    std::function<void()> m_raiseWindow;

    // Asked while nothing records; told while something records. One of each at a time.
    std::shared_ptr<Notice> m_prompt;
    std::optional<qint64> m_promptUntil;
    std::shared_ptr<Notice> m_stopNotice;
    QHash<QString, qint64> m_quietUntil;
    std::optional<QString> m_recordingCall;
    std::optional<qint64> m_autoStopAt;
    bool m_startPending = false;

    QPointer<RecordScreenState> m_take;
    QMetaObject::Connection m_levelConnection;
    // When either track was last heard, while a recording runs.
    std::optional<qint64> m_lastHeard;
    bool m_silenceAsked = false;
};

inline const ProviderDefinition<CallDetectionService> callDetectionServiceProvider{
    [](ProviderContainer& container) { return std::make_unique<CallDetectionService>(container); }};

} // namespace vorlen
