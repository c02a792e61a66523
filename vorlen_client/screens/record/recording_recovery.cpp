/*
 * Turns signals of the microphone session, the sleep watcher and the meeting-audio capture into
 * calls on the hooks, which tell the user, pause the take or correct its clock. Sleep and
 * microphone gaps reach the clock by separate routes, so the last sleep is remembered and its
 * overlap is taken off a gap reported later. The handlers act on the take only while isRecording
 * says that there is one.
 */
#include "vorlen_client/screens/record/recording_recovery.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/desktop/sleep_watcher.h"
#include "vorlen_client/services/recording/audio_recording_session.h"
#include "vorlen_client/services/recording/system_audio_capture.h"
#include "vorlen_client/services/recording/system_audio_notice.h"

#include <QCoro/QCoroTask>
#include <algorithm>

namespace vorlen {

namespace {

// A failed call is no reason to stop recording: the capture reports its own failures.
QCoro::Task<void> quietly(QCoro::Task<void> call)
{
    try {
        co_await std::move(call);
    } catch (const std::exception&) {
    }
}

} // namespace

RecordingRecovery::RecordingRecovery(AudioRecordingSession& session, Hooks hooks, Clock now,
                                     SleepWatcher* sleep, QObject* parent)
    : QObject(parent), m_session(session), m_hooks(std::move(hooks)), m_now(std::move(now)),
      m_sleep(sleep ? sleep : new SleepWatcher())
{
    // Takes over a watcher that was passed in as well, so it is deleted with this object.
    m_sleep->setParent(this);
    connect(&m_session, &AudioRecordingSession::inputSwitched, this, [this](const QString& device) {
        if (m_hooks.isRecording())
            m_hooks.tell(l10n().microphoneSwitchedTo(device));
    });
    connect(&m_session, &AudioRecordingSession::inputLost, this, [this] {
        if (!m_hooks.isRecording())
            return;
        m_hooks.pauseForLostInput();
        m_hooks.tell(l10n().microphoneGoneRecordingPaused());
    });
    connect(&m_session, &AudioRecordingSession::streamResumed, this, &RecordingRecovery::onMicrophoneResumed);
    connect(m_sleep, &SleepWatcher::aboutToSleep, this, &RecordingRecovery::onAboutToSleep);
    connect(m_sleep, &SleepWatcher::wokeUp, this, &RecordingRecovery::onWokeUp);
}

RecordingRecovery::~RecordingRecovery()
{
    // The capture's handler holds this object's pointer, so it must be cleared before the object
    // goes.
    setSystemAudio(nullptr);
}

void RecordingRecovery::setSystemAudio(SystemAudioCapture* capture)
{
    // The earlier capture is called here, so it must still exist when it is replaced or cleared.
    if (m_systemAudio)
        m_systemAudio->setNoticeHandler({});
    m_systemAudio = capture;
    if (m_systemAudio)
        m_systemAudio->setNoticeHandler(
            [this](const SystemAudioNotice& notice) { onSystemAudioNotice(notice); });
}

void RecordingRecovery::onSystemAudioNotice(const SystemAudioNotice& notice)
{
    // A restart of the server is told (and left out of the clock) by the microphone, which both
    // captures share it with.
    if (notice.kind == SystemAudioNotice::Kind::switched && m_hooks.isRecording())
        m_hooks.tell(l10n().meetingAudioSwitchedTo(notice.output));
}

void RecordingRecovery::onMicrophoneResumed(qint64 gapMs, bool serverRestarted)
{
    if (!m_hooks.isRecording())
        return;
    // The clock follows the microphone's file: what it missed is not in it. A gap that spans a
    // sleep has had the sleep left out already.
    const qint64 now = m_now();
    const qint64 gapStart = now - gapMs;
    // With now at 100000, a gap of 30000 starts at 70000. A sleep from 75000 to 95000 overlaps it
    // by 20000, so 10000 is left out. A sleep wholly before the gap gives a negative overlap,
    // raised to 0.
    const qint64 overlap =
        std::max<qint64>(0, std::min(now, m_lastSleepEnd) - std::max(gapStart, m_lastSleepStart));
    m_hooks.leaveOutOfClock(std::max<qint64>(0, gapMs - overlap));
    if (serverRestarted)
        m_hooks.tell(l10n().soundServerRestartedGap(gapMs));
}

void RecordingRecovery::onAboutToSleep()
{
    if (!m_hooks.isRecording())
        return;
    // Marks the sleep as one that began during a take; without it onWokeUp does nothing.
    m_sleptAt = m_now();
    m_session.syncFile();
    if (m_systemAudio)
        runOwned(this, quietly(m_systemAudio->sync()));
}

void RecordingRecovery::onWokeUp()
{
    if (!m_sleptAt)
        return;
    const qint64 now = m_now();
    // Stored before the check for a running take, so the interval is there for any gap reported
    // later.
    m_lastSleepStart = *m_sleptAt;
    m_lastSleepEnd = now;
    m_sleptAt.reset();
    if (!m_hooks.isRecording())
        return;
    // Wall time can be set back during the sleep; the clock is then left alone rather than moved
    // the wrong way.
    m_hooks.leaveOutOfClock(std::max<qint64>(0, now - m_lastSleepStart));
    m_session.recheckInput();
    if (m_systemAudio)
        runOwned(this, quietly(m_systemAudio->recheck()));
}

} // namespace vorlen
