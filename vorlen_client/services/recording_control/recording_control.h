#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"

#include <QCoro/QCoroFwd>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

namespace vorlen {

class RecordScreenState;
class Router;

enum class RecordingActivity { Idle, Recording, Paused };

struct StartRequest
{
    // Records the computer's sound too (the meeting audio switch on).
    bool meetingAudio = false;
};

struct ControlResult
{
    bool ok = false;
    // On failure why, in the display language; on success what happened.
    QString reason;
};

// The one way for everything outside the recording screen (the tray, the command line, a global
// shortcut, call detection) to drive it: opens the screen through the router, starts, pauses and
// stops the take it shows, and says what the recording is doing. The recording screen registers
// its state here while it is open.
class RecordingControl : public ProviderNode
{
    Q_OBJECT
public:
    // How long an operation waits for the screen (devices listed, the meeting created).
    static constexpr int kDefaultPatienceMs = 60000;

    explicit RecordingControl(ProviderContainer& container);
    ~RecordingControl() override;

    RecordingActivity activity() const { return m_activity; }
    bool signedIn() const;

    // Opens the recording screen when it is not shown and starts a take there.
    QCoro::Task<ControlResult> start(StartRequest request = {});
    // Ends the take (it is then finished and handed to processing as from the screen's Stop).
    QCoro::Task<ControlResult> stop();
    QCoro::Task<ControlResult> togglePause();
    // Starts when nothing records, stops otherwise.
    QCoro::Task<ControlResult> toggle();
    // Opens the review of meeting `id`.
    QCoro::Task<ControlResult> openMeeting(QString id);

    // The state of the open recording screen; nullptr when none is open.
    RecordScreenState* currentTake() const;

    // The recording screen's state, while the screen is open.
    void registerTake(RecordScreenState* take);
    void unregisterTake(RecordScreenState* take);

    // The routed app's router (rebuilt at each sign-in and sign-out).
    void setRouter(Router* router);
    // Tests: how long operations wait for the screen.
    void setPatience(int milliseconds) { m_patienceMs = milliseconds; }

    // A meeting id as the server hands them out: letters, digits, '-' and '_' only, so that it
    // can go into a location (and a file name) as one component.
    static bool isPlainMeetingId(const QString& id);

signals:
    void activityChanged();
    // Another screen's state became the current take, or the last one went.
    void currentTakeChanged();

private:
    QCoro::Task<ControlResult> startSteps(StartRequest request);
    QCoro::Task<ControlResult> stopSteps();
    QCoro::Task<ControlResult> togglePauseSteps();
    // Waits until `done` holds for `take`, rechecked after each of its changes; false when the
    // take goes or the patience runs out first.
    QCoro::Task<bool> waitForTake(QPointer<RecordScreenState> take,
                                  std::function<bool(const RecordScreenState&)> done);
    void followTakes();
    void syncActivity();

    ProviderContainer& m_container;
    QPointer<Router> m_router;
    // Oldest first; the last one is the current take.
    QList<QPointer<RecordScreenState>> m_takes;
    QPointer<RecordScreenState> m_followed;
    QMetaObject::Connection m_followConnection;
    RecordingActivity m_activity = RecordingActivity::Idle;
    int m_patienceMs = kDefaultPatienceMs;
};

inline const ProviderDefinition<RecordingControl> recordingControlProvider{
    [](ProviderContainer& container) { return std::make_unique<RecordingControl>(container); }};

} // namespace vorlen
