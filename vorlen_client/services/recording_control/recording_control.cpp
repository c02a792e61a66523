/*
 * Carries out recording commands by acting on the record screens' states registered here.
 * followTakes() picks the newest registered take and listens to its changes, and syncActivity()
 * reduces that take to idle, recording or paused. Starting, stopping and pausing work alike: check
 * the sign-in and the take, call the take, then let waitForTake() watch until its state shows the
 * outcome or the time is up. Outcomes and refusals both come back as a ControlResult with a text.
 */
#include "vorlen_client/services/recording_control/recording_control.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/framework/state_provider.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record_settings.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

namespace vorlen {

namespace {

constexpr qsizetype kMaxMeetingIdLength = 128;

ControlResult failed(QString reason)
{
    return ControlResult{false, std::move(reason)};
}

ControlResult succeeded(QString what)
{
    return ControlResult{true, std::move(what)};
}

} // namespace

RecordingControl::RecordingControl(ProviderContainer& container) : m_container(container) {}

RecordingControl::~RecordingControl() = default;

bool RecordingControl::signedIn() const
{
    const std::optional<QString>& token = m_container.read(authTokenProvider).value();
    return token && !token->isEmpty();
}

bool RecordingControl::isPlainMeetingId(const QString& id)
{
    // openMeeting() puts the id into a route, so characters with a meaning there are kept out:
    // `abc_12-x` passes, `a/b` does not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return !id.isEmpty() && id.size() <= kMaxMeetingIdLength && plain.match(id).hasMatch();
}

RecordScreenState* RecordingControl::currentTake() const
{
    // Searched from the end, so the take registered last wins; null entries are passed over.
    for (auto it = m_takes.crbegin(); it != m_takes.crend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

void RecordingControl::registerTake(RecordScreenState* take)
{
    if (!take || m_takes.contains(take))
        return;
    m_takes.append(take);
    // Covers a take destroyed without being unregistered: it is dropped, and the newest one left
    // becomes current.
    connect(take, &QObject::destroyed, this, [this] { followTakes(); });
    followTakes();
}

void RecordingControl::unregisterTake(RecordScreenState* take)
{
    m_takes.removeAll(take);
    followTakes();
}

void RecordingControl::setRouter(Router* router)
{
    m_router = router;
}

void RecordingControl::followTakes()
{
    m_takes.removeAll(nullptr);
    RecordScreenState* current = currentTake();
    if (current != m_followed) {
        // Cut first, so that a take which is no longer current stops driving the activity.
        disconnect(m_followConnection);
        m_followed = current;
        if (current)
            m_followConnection =
                connect(current, &RecordScreenState::changed, this, &RecordingControl::syncActivity);
        emit currentTakeChanged();
    }
    // Worked out at once rather than at the next change: a new take may already be recording, and
    // with no take left the activity must fall back to idle.
    syncActivity();
}

void RecordingControl::syncActivity()
{
    RecordingActivity activity = RecordingActivity::Idle;
    if (const RecordScreenState* take = m_followed.data()) {
        // Paused is tested first because a paused take still counts as recording.
        if (take->isPaused())
            activity = RecordingActivity::Paused;
        else if (take->isRecording())
            activity = RecordingActivity::Recording;
    }
    if (activity == m_activity)
        return;
    m_activity = activity;
    emit activityChanged();
}

// Tests `done` at once and again after each wake-up, which comes from a change of the take, its
// destruction or the deadline. True means that the condition held and the take was alive at that
// moment. False means that the take is gone or `m_patienceMs` ran out, so callers must test the
// take again before using it.
QCoro::Task<bool> RecordingControl::waitForTake(QPointer<RecordScreenState> take,
                                                std::function<bool(const RecordScreenState&)> done)
{
    SignalGate gate;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool expired = false;
    // The gate is the context of these connections, so they end with this call and cannot reach
    // its locals later.
    connect(&deadline, &QTimer::timeout, &gate, [&] {
        expired = true;
        gate.open();
    });
    if (take) {
        // Queued: the take's change is over before anything here calls it again.
        connect(take, &RecordScreenState::changed, &gate, &SignalGate::open, Qt::QueuedConnection);
        connect(take, &QObject::destroyed, &gate, &SignalGate::open, Qt::QueuedConnection);
    }
    deadline.start(m_patienceMs);
    while (take && !expired) {
        if (done(*take))
            co_return true;
        co_await whileAlive(this, gateOpened(gate));
    }
    co_return false;
}

QCoro::Task<ControlResult> RecordingControl::start(StartRequest request)
{
    co_return co_await startSteps(request);
}

QCoro::Task<ControlResult> RecordingControl::startSteps(StartRequest request)
{
    if (!signedIn())
        co_return failed(l10n().controlNotSignedIn());
    // Held as a QPointer because the screen may be closed during the waits below.
    QPointer<RecordScreenState> take = currentTake();
    if (take && take->isRecording())
        co_return failed(l10n().controlAlreadyRecording());
    if (take && take->isStopping())
        co_return failed(l10n().controlStillFinishing());
    // A screen under another page (a review pushed over it) is not the one the person sees.
    const bool shown = take && m_router && take->parent() == m_router->currentPage();
    if (!shown) {
        if (!m_router)
            co_return failed(l10n().controlRecordingNotStarted());
        RecordSettings settings;
        settings.includeSystemAudio = request.meetingAudio;
        m_router->push(QStringLiteral("/record"), settings);
        // The pushed screen must have registered its take by the time push() returns; if there is
        // no take at all, the command fails here.
        take = currentTake();
        if (!take)
            co_return failed(l10n().controlRecordingNotStarted());
    } else if (request.meetingAudio) {
        // Meeting audio is only ever switched on here: a request without it leaves the choice on
        // the shown screen alone.
        take->onIncludeSystemAudioChanged(true);
    }

    // The screen lists the devices first; a start asked for meanwhile waits for it.
    const bool ready = co_await waitForTake(take, [](const RecordScreenState& s) { return s.canStart(); });
    if (!ready)
        co_return failed(l10n().controlRecordingNotStarted());
    // The take may have begun recording during the wait.
    if (take->isRecording())
        co_return failed(l10n().controlAlreadyRecording());
    take->start();
    // A failed start ends this wait too, so success is read from isRecording() and not from the
    // wait alone.
    const bool settled =
        co_await waitForTake(take, [](const RecordScreenState& s) { return !s.isStarting(); });
    if (settled && take->isRecording())
        co_return succeeded(l10n().controlRecordingStarted());
    // The take can be null here, as the wait also ends when it is destroyed.
    if (take && take->errorMessage())
        co_return failed(*take->errorMessage());
    co_return failed(l10n().controlRecordingNotStarted());
}

QCoro::Task<ControlResult> RecordingControl::stop()
{
    co_return co_await stopSteps();
}

QCoro::Task<ControlResult> RecordingControl::stopSteps()
{
    if (!signedIn())
        co_return failed(l10n().controlNotSignedIn());
    QPointer<RecordScreenState> take = currentTake();
    if (!take || !take->isRecording())
        co_return failed(l10n().controlNothingRecording());
    take->stop();
    // Stopped once the screen finishes the take: the upload and processing go on there.
    const bool finishing =
        co_await waitForTake(take, [](const RecordScreenState& s) { return !s.isRecording(); });
    // Reached when the take is still recording at the deadline, and also when it was destroyed
    // before it was seen to stop.
    if (!finishing)
        co_return failed(l10n().controlRecordingNotStopped());
    co_return succeeded(l10n().controlRecordingStopped());
}

QCoro::Task<ControlResult> RecordingControl::togglePause()
{
    co_return co_await togglePauseSteps();
}

QCoro::Task<ControlResult> RecordingControl::togglePauseSteps()
{
    if (!signedIn())
        co_return failed(l10n().controlNotSignedIn());
    QPointer<RecordScreenState> take = currentTake();
    if (!take || !take->isRecording())
        co_return failed(l10n().controlNothingRecording());
    // One change at a time, as from the screen's own button.
    if (!co_await waitForTake(take, [](const RecordScreenState& s) { return !s.isPauseBusy(); }))
        co_return failed(l10n().controlNothingRecording());
    // The recording may have ended while an earlier pause change was being finished.
    if (!take->isRecording())
        co_return failed(l10n().controlNothingRecording());
    const bool wasPaused = take->isPaused();
    take->togglePause();
    const bool settled =
        co_await waitForTake(take, [](const RecordScreenState& s) { return !s.isPauseBusy(); });
    if (!settled || !take->isRecording())
        co_return failed(l10n().controlNothingRecording());
    // The end of the busy phase does not tell whether the change worked, so the states are
    // compared: a take that was paused and still is was not resumed.
    if (take->isPaused() == wasPaused)
        co_return failed(wasPaused ? l10n().controlNotResumed() : l10n().controlNotPaused());
    co_return succeeded(take->isPaused() ? l10n().controlRecordingPaused()
                                         : l10n().controlRecordingResumed());
}

QCoro::Task<ControlResult> RecordingControl::toggle()
{
    // There is no wait between the lookup and its use, so a plain pointer is enough. A paused take
    // counts as recording and is stopped; one that has ended but is still finishing goes to
    // startSteps(), which refuses it.
    const RecordScreenState* take = currentTake();
    const bool recording = take && take->isRecording();
    if (recording)
        co_return co_await stopSteps();
    co_return co_await startSteps(StartRequest{});
}

QCoro::Task<ControlResult> RecordingControl::openMeeting(QString id)
{
    if (!isPlainMeetingId(id))
        co_return failed(l10n().controlNotAMeetingId());
    if (!signedIn())
        co_return failed(l10n().controlNotSignedIn());
    const RecordScreenState* take = currentTake();
    // A take that is still being finished blocks this as well, so the review page is not pushed
    // over it.
    if (take && (take->isRecording() || take->isStopping()))
        co_return failed(l10n().controlBusyRecording());
    if (!m_router)
        co_return failed(l10n().controlNotSignedIn());
    m_router->push(QStringLiteral("/review/") + id);
    co_return succeeded(l10n().controlMeetingOpened());
}

} // namespace vorlen
