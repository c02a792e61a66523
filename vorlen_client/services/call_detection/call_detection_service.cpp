/*
 * Connects calls, recordings and desktop notifications. Streams seen by the watcher become started
 * and ended calls in the detector; these, the recording control's activity, the take's levels and
 * the notification buttons arrive as signals and change a small shared state: a prompt, a stop
 * notice, the recording's call and the deadlines. The deadlines share one single-shot timer, which
 * rearm sets for the nearest and checkDeadlines answers. stopRecording only asks for the stop;
 * onActivityChanged clears what belonged to the recording once the control is idle.
 */
#include "vorlen_client/services/call_detection/call_detection_service.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/services/call_detection/call_detector.h"
#include "vorlen_client/services/call_detection/capture_stream_watcher.h"
#include "vorlen_client/services/call_detection/desktop_notifications.h"
#include "vorlen_client/services/recording_control/recording_control.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace vorlen {

namespace {

const QString kRecordAction = QStringLiteral("record");
const QString kNotNowAction = QStringLiteral("not-now");
const QString kStopAction = QStringLiteral("stop");
const QString kKeepAction = QStringLiteral("keep");

qint64 steadyNow()
{
    // Started by the first call and shared by the later ones, so times count milliseconds from
    // that call. They mean nothing in another run and must not be stored.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

void raiseFirstWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Passes over hidden windows, dialogs that belong to another window, and popups or tool
        // windows. Only the minimized bit is cleared below, so a maximized window stays maximized.
        if (window->isVisible() && !window->transientParent() && window->type() == Qt::Window) {
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

} // namespace

CallDetectionService::CallDetectionService(ProviderContainer& container)
    : CallDetectionService(container, QDBusConnection::sessionBus())
{}

CallDetectionService::CallDetectionService(ProviderContainer& container, const QDBusConnection& bus,
                                           Clock clock)
    : m_container(container), m_now(clock ? std::move(clock) : Clock(&steadyNow)),
      m_watcher(std::make_unique<CaptureStreamWatcher>()), m_detector(std::make_unique<CallDetector>()),
      m_notifications(std::make_unique<DesktopNotifications>(bus, nullptr)),
      m_deadlineTimer(new QTimer(this)), m_raiseWindow(&raiseFirstWindow)
{
    m_deadlineTimer->setSingleShot(true);
    connect(m_deadlineTimer, &QTimer::timeout, this, &CallDetectionService::checkDeadlines);
    // The detector is wired up before applyMode can start the watcher, so no stream report finds
    // it without a listener.
    m_detector->watch(m_watcher.get());
    connect(m_detector.get(), &CallDetector::callStarted, this, &CallDetectionService::onCallStarted);
    connect(m_detector.get(), &CallDetector::callEnded, this, &CallDetectionService::onCallEnded);
    connect(m_notifications.get(), &DesktopNotifications::actionInvoked, this,
            &CallDetectionService::onAction);
    connect(m_notifications.get(), &DesktopNotifications::closed, this, &CallDetectionService::onClosed);

    RecordingControl& control = container.read(recordingControlProvider);
    connect(&control, &RecordingControl::activityChanged, this, &CallDetectionService::onActivityChanged);
    connect(&control, &RecordingControl::currentTakeChanged, this, &CallDetectionService::followTake);

    CallDetectionModeController& mode = container.read(callDetectionModeProvider);
    connect(&mode, &CallDetectionModeController::modeChanged, this, &CallDetectionService::applyMode);
    // Until the stored choice is read, nothing is watched: a stored Off never connects.
    if (mode.isLoaded())
        applyMode();
    else
        connect(&mode, &StoredChoice::loaded, this, &CallDetectionService::applyMode);
    // Picks up a take that exists already, for which currentTakeChanged would not come again.
    followTake();
}

CallDetectionService::~CallDetectionService()
{
    // Done while m_notifications still exists: a notice left on the desktop would have buttons
    // that nobody answers.
    withdrawPrompt();
    withdrawStopNotice();
    m_watcher->stop();
}

qint64 CallDetectionService::now() const
{
    return m_now();
}

bool CallDetectionService::isRecording() const
{
    // Every activity other than Idle counts as recording, whatever its name.
    return m_container.read(recordingControlProvider).activity() != RecordingActivity::Idle;
}

std::optional<QString> CallDetectionService::promptedApplication() const
{
    if (!m_prompt)
        return std::nullopt;
    return m_prompt->application;
}

bool CallDetectionService::isQuiet(const QString& application) const
{
    // The end is exclusive. "Not now" at 10000 stores 310000: at 309999 the application is still
    // quiet, at 310000 it may be asked about again. Old entries stay in the hash until a new "Not
    // now" overwrites them.
    const auto until = m_quietUntil.constFind(application);
    return until != m_quietUntil.constEnd() && now() < *until;
}

void CallDetectionService::applyMode()
{
    CallDetectionModeController& mode = m_container.read(callDetectionModeProvider);
    if (!mode.isLoaded())
        return;
    if (mode.mode() == CallDetectionMode::off) {
        // Stopped before the detector is cleared: reports still queued from the watcher are
        // ignored after stop, so none can fill the detector again.
        m_watcher->stop();
        // Calls going on now are no longer followed; when watching starts again, they are seen
        // anew.
        m_detector->clear();
        withdrawPrompt();
        withdrawStopNotice();
        m_recordingCall.reset();
        m_autoStopAt.reset();
        m_lastHeard.reset();
        rearm();
        return;
    }
    m_watcher->start();
    followTake();
}

void CallDetectionService::onCallStarted(const QString& application)
{
    const CallDetectionMode mode = m_container.read(callDetectionModeProvider).mode();
    if (mode == CallDetectionMode::off)
        return;
    // A start under way counts as a recording, since the control may still be idle until it
    // completes. Without this, a second call in that gap would start or offer another one.
    if (isRecording() || m_startPending) {
        // The call of this recording is back: nothing to stop any more.
        if (m_recordingCall == application && m_stopNotice && m_stopNotice->kind != NoticeKind::silence) {
            withdrawStopNotice();
            m_autoStopAt.reset();
            rearm();
        }
        return;
    }
    // Signed out, nothing can be recorded: an offer would lead nowhere.
    if (!m_container.read(recordingControlProvider).signedIn())
        return;
    if (mode == CallDetectionMode::automatic) {
        startRecording(application);
        return;
    }
    // The quiet time holds back questions only; in automatic mode the recording has started above
    // without looking at it. While one prompt is up, another application's call gets none, and it
    // is not asked about later in the same call.
    if (isQuiet(application) || m_prompt)
        return;
    // The notice comes before its deadline: showNotice withdraws the previous prompt, which resets
    // m_promptUntil, and would wipe a deadline set earlier.
    showNotice(NoticeKind::prompt, application);
    m_promptUntil = now() + kPromptLifetimeMs;
    rearm();
}

void CallDetectionService::onCallEnded(const QString& application)
{
    if (m_prompt && m_prompt->application == application)
        withdrawPrompt();
    // Only the call that started this recording may end it. With a recording begun by hand
    // m_recordingCall is empty, so no call's end leads to a stop.
    if (!isRecording() || m_recordingCall != application)
        return;
    if (m_container.read(callDetectionModeProvider).mode() == CallDetectionMode::automatic) {
        showNotice(NoticeKind::autoStop, application);
        // A call that ends at 100000 is stopped at 120000, unless "Keep recording" or the call's
        // return clears this first.
        m_autoStopAt = now() + kAutoStopDelayMs;
    } else {
        showNotice(NoticeKind::callEnded, application);
    }
    rearm();
}

void CallDetectionService::onActivityChanged()
{
    if (isRecording()) {
        // A recording that began in any way answers the prompt, also one started by hand.
        withdrawPrompt();
        m_startPending = false;
        // Set only when empty, so a change of activity within a recording does not restart the
        // stretch of silence. A new recording begins as if just heard and gets the full time
        // before the question.
        if (!m_lastHeard)
            m_lastHeard = now();
        followTake();
    } else if (!m_startPending) {
        // The recording ended (whoever stopped it): what was told about it no longer holds.
        withdrawStopNotice();
        m_recordingCall.reset();
        m_autoStopAt.reset();
        m_lastHeard.reset();
        m_silenceAsked = false;
    }
    rearm();
}

void CallDetectionService::followTake()
{
    RecordScreenState* take = m_container.read(recordingControlProvider).currentTake();
    // Without this return, a repeated report of the same take would disconnect and connect again
    // for nothing. For a new take the old connection must go first, or both takes would feed
    // onLevels.
    if (take == m_take)
        return;
    QObject::disconnect(m_levelConnection);
    m_take = take;
    if (take)
        m_levelConnection =
            connect(take, &RecordScreenState::levelChanged, this, &CallDetectionService::onLevels);
}

void CallDetectionService::onLevels()
{
    if (!m_take || !isRecording())
        return;
    // The microphone's level is dB-scaled (0 at -60 dBFS, 1 at full scale); the meeting audio's
    // peak is linear.
    constexpr double kMicrophoneSilent = (kSilenceDbfs + 60.0) / 60.0;
    // At -45 dBFS the microphone's limit is (-45 + 60) / 60 = 0.25, while the linear limit here is
    // 10^(-2.25), about 0.0056. The two scales must not be mixed.
    const double meetingSilent = std::pow(10.0, kSilenceDbfs / 20.0);
    // May be empty, when there is no meeting audio level; then the microphone alone decides.
    const auto& meeting = m_take->systemAudioLevel();
    if (m_take->inputLevel() > kMicrophoneSilent || (meeting && meeting->peak > meetingSilent)) {
        m_lastHeard = now();
        // Sound answers the silence question by itself. A notice about an ended call stays, as
        // sound says nothing about that.
        if (m_silenceAsked && m_stopNotice && m_stopNotice->kind == NoticeKind::silence)
            withdrawStopNotice();
        m_silenceAsked = false;
    }
    // Levels do not move a running timer. If it was set for minute 30 and sound came at minute 29,
    // it still fires at 30, finds one minute of silence, and rearm sets it for minute 59.
    if (!m_deadlineTimer->isActive())
        rearm();
}

void CallDetectionService::checkDeadlines()
{
    const qint64 current = now();
    if (m_promptUntil && current >= *m_promptUntil)
        withdrawPrompt();
    if (m_autoStopAt && current >= *m_autoStopAt) {
        // Cleared before the stop is asked for, so the rearm below does not schedule the same stop
        // again while the recording is still ending.
        m_autoStopAt.reset();
        withdrawStopNotice();
        stopRecording();
    }
    if (m_lastHeard && !m_silenceAsked && isRecording() &&
        m_container.read(callDetectionModeProvider).mode() != CallDetectionMode::off &&
        current - *m_lastHeard >= kSilenceMs) {
        // Asked once per stretch: the flag stays set until sound is heard, "Keep recording" is
        // chosen or the recording ends.
        m_silenceAsked = true;
        showNotice(NoticeKind::silence, QString());
    }
    rearm();
}

void CallDetectionService::rearm()
{
    // Finds the earliest of up to three deadlines: the prompt's, the automatic stop's and the
    // silence question's. With none, the timer stops.
    std::optional<qint64> next;
    const auto consider = [&next](std::optional<qint64> at) {
        if (at)
            next = next ? std::min(*next, *at) : *at;
    };
    consider(m_promptUntil);
    consider(m_autoStopAt);
    if (m_lastHeard && !m_silenceAsked && isRecording())
        consider(*m_lastHeard + kSilenceMs);
    if (!next) {
        m_deadlineTimer->stop();
        return;
    }
    // An overdue deadline gives 0 and is handled on the next turn of the event loop. The upper
    // bound of a day, 86400000 ms, fits the timer's int; waking too early does no harm, since
    // checkDeadlines compares with the clock again.
    const qint64 wait = std::clamp<qint64>(*next - now(), 0, 24 * 60 * 60 * 1000);
    m_deadlineTimer->start(static_cast<int>(wait));
}

void CallDetectionService::showNotice(NoticeKind kind, const QString& application)
{
    const VorlenL10n texts = l10n();
    QString summary;
    QString body;
    QList<DesktopNotifications::Action> actions;
    switch (kind) {
    case NoticeKind::prompt:
        summary = texts.callPromptTitle();
        body = texts.callPromptBody(application);
        actions = {{kRecordAction, texts.callPromptRecord()}, {kNotNowAction, texts.callPromptNotNow()}};
        break;
    case NoticeKind::callEnded:
        summary = texts.callEndedTitle();
        body = texts.callEndedBody(application);
        actions = {{kStopAction, texts.callStopRecording()}, {kKeepAction, texts.callKeepRecording()}};
        break;
    case NoticeKind::autoStop:
        summary = texts.callEndedTitle();
        // The texts take seconds here (20000 / 1000 = 20) and minutes for silence (1800000 / 60000
        // = 30).
        body = texts.callEndedAutoStopBody(application, kAutoStopDelayMs / 1000);
        actions = {{kKeepAction, texts.callKeepRecording()}};
        break;
    case NoticeKind::silence:
        summary = texts.callSilenceTitle();
        body = texts.callSilenceBody(kSilenceMs / 60000);
        actions = {{kStopAction, texts.callStopRecording()}, {kKeepAction, texts.callKeepRecording()}};
        break;
    }
    // Shared by the slot and the callback below, so the id can still be noted after the slot has
    // let go of the notice.
    auto notice = std::make_shared<Notice>(Notice{kind, application});
    if (kind == NoticeKind::prompt) {
        withdrawPrompt();
        m_prompt = notice;
    } else {
        // The three kinds about a running recording share one slot, so a new one replaces the old
        // on the desktop. A prompt has a slot of its own.
        withdrawStopNotice();
        m_stopNotice = notice;
    }
    m_notifications->post(summary, body, actions, [this, notice](uint id) {
        notice->id = id;
        // Withdrawn before the service answered: withdrawn now.
        if (notice->withdrawn)
            m_notifications->withdraw(id);
        emit noticesChanged();
    });
}

void CallDetectionService::withdraw(std::shared_ptr<Notice>& notice)
{
    if (!notice)
        return;
    // An id of 0 means the notification service has not answered yet. The mark then makes the
    // callback in showNotice withdraw the notice as soon as its id is known.
    notice->withdrawn = true;
    if (notice->id != 0)
        m_notifications->withdraw(notice->id);
    notice.reset();
    emit noticesChanged();
}

void CallDetectionService::forget(std::shared_ptr<Notice>& notice)
{
    if (!notice)
        return;
    notice.reset();
    emit noticesChanged();
}

void CallDetectionService::withdrawPrompt()
{
    m_promptUntil.reset();
    withdraw(m_prompt);
}

void CallDetectionService::withdrawStopNotice()
{
    // Leaves m_autoStopAt alone, so replacing an automatic stop's notice with the silence question
    // does not cancel the stop. Callers that mean to cancel it reset it themselves.
    withdraw(m_stopNotice);
}

void CallDetectionService::onAction(uint id, const QString& actionKey)
{
    // Answered: the server closes it itself.
    if (m_prompt && m_prompt->id == id) {
        // Copied first, because forget empties m_prompt and the name is needed after it.
        const QString application = m_prompt->application;
        m_promptUntil.reset();
        forget(m_prompt);
        // A key other than these two just ends the question, without a recording or a quiet time.
        if (actionKey == kRecordAction)
            startRecording(application);
        else if (actionKey == kNotNowAction)
            m_quietUntil.insert(application, now() + kQuietMs);
        rearm();
        return;
    }
    if (m_stopNotice && m_stopNotice->id == id) {
        // Read before forget empties the slot, because "Keep recording" means something different
        // for silence than for an ended call.
        const NoticeKind kind = m_stopNotice->kind;
        forget(m_stopNotice);
        if (actionKey == kStopAction) {
            stopRecording();
        } else if (actionKey == kKeepAction) {
            if (kind == NoticeKind::silence) {
                // Asked again after another stretch of silence.
                m_lastHeard = now();
                m_silenceAsked = false;
            } else {
                // The person carries on without the call: nothing stops this recording by itself.
                m_recordingCall.reset();
                m_autoStopAt.reset();
            }
        }
        rearm();
    }
}

void CallDetectionService::onClosed(uint id)
{
    // Dismissed on the desktop: the question is gone, whatever it was; an automatic stop still
    // comes (only "Keep recording" keeps).
    if (m_prompt && m_prompt->id == id) {
        m_promptUntil.reset();
        forget(m_prompt);
    } else if (m_stopNotice && m_stopNotice->id == id) {
        forget(m_stopNotice);
    }
    rearm();
}

void CallDetectionService::startRecording(const QString& application)
{
    // Both are set before the start is asked for: the control may report activity before it
    // returns, and onActivityChanged and onCallEnded rely on them by then.
    m_recordingCall = application;
    m_startPending = true;
    if (m_raiseWindow)
        m_raiseWindow();
    // The coroutine takes self and the name as parameters, not captures. Parameters are copied
    // into its frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    runOwned(
        this,
        [](CallDetectionService* self, QString application) -> QCoro::Task<void> {
            StartRequest request;
            request.meetingAudio = true;
            const ControlResult result =
                co_await whileAlive(self, self->m_container.read(recordingControlProvider).start(request));
            self->m_startPending = false;
            // Forgets the call only if it is still the one this start was for and nothing records,
            // so a recording begun in another way meanwhile is not disturbed.
            if (!result.ok && self->m_recordingCall == application && !self->isRecording())
                self->m_recordingCall.reset();
            // Called by hand because onActivityChanged skips its cleanup while a start is pending;
            // an idle report that came in that time is made up for here.
            self->onActivityChanged();
        }(this, application),
        [this](std::exception_ptr) {
            m_startPending = false;
            if (!isRecording())
                m_recordingCall.reset();
        });
}

void CallDetectionService::stopRecording()
{
    runOwned(
        this,
        [](CallDetectionService* self) -> QCoro::Task<void> {
            co_await whileAlive(self, self->m_container.read(recordingControlProvider).stop());
        }(this),
        [](std::exception_ptr) {});
}

} // namespace vorlen
