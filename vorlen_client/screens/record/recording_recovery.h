#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace vorlen {

class AudioRecordingSession;
class SleepWatcher;
class SystemAudioCapture;
struct SystemAudioNotice;

// What a take does when the world changes under it, so that the recording goes on and the screen
// tells what happened once: the microphone given way to another input, no input left (the take
// pauses rather than writing silence), the meeting audio following another output, the sound
// server restarted, the machine asleep. Before sleep the files are flushed to the disk; after it
// the sources are checked and reopened where the sound server dropped them. Time in which nothing
// was recorded (asleep, the server gone) is left out of the clock, which stays true to the audio.
class RecordingRecovery : public QObject
{
    Q_OBJECT
public:
    // Milliseconds of wall time (sleep counts), as the screen's clock reads them.
    using Clock = std::function<qint64()>;
    struct Hooks
    {
        std::function<void(const QString& text)> tell;
        std::function<void(qint64 ms)> leaveOutOfClock;
        std::function<void()> pauseForLostInput;
        // Whether a take is being recorded (paused or not) right now.
        std::function<bool()> isRecording;
    };

    // Listens to the session for the life of this object, and to `sleep` (owned here; none: the
    // system's logind).
    RecordingRecovery(AudioRecordingSession& session, Hooks hooks, Clock now, SleepWatcher* sleep = nullptr,
                      QObject* parent = nullptr);
    ~RecordingRecovery() override;

    // The take's meeting-audio client while it runs; null between takes.
    void setSystemAudio(SystemAudioCapture* capture);

private:
    void onSystemAudioNotice(const SystemAudioNotice& notice);
    void onMicrophoneResumed(qint64 gapMs, bool serverRestarted);
    void onAboutToSleep();
    void onWokeUp();

    AudioRecordingSession& m_session;
    Hooks m_hooks;
    Clock m_now;
    SleepWatcher* m_sleep;
    SystemAudioCapture* m_systemAudio = nullptr;
    std::optional<qint64> m_sleptAt;
    // The last sleep, so that a gap reported after waking is not left out twice.
    qint64 m_lastSleepStart = 0;
    qint64 m_lastSleepEnd = 0;
};

} // namespace vorlen
