// A take through sleep and the sound server's changes: the recording screen's recovery over a real
// microphone session and meeting-audio capture on a sound server of the test's own, with a
// stand-in logind on a private bus in the place of the system bus.
#include "audio_test_support.h"
#include "fake_desktop_services.h"
#include "host/system_audio/system_audio_plugin.h"
#include "own_sound_server.h"
#include "private_bus.h"
#include "run_task.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/record/recording_recovery.h"
#include "vorlen_client/services/desktop/sleep_watcher.h"
#include "vorlen_client/services/recording/desktop_stream_audio_recording_session.h"
#include "vorlen_client/services/recording/pulse_microphone_recorder.h"
#include "vorlen_client/services/recording/system_audio_capture.h"
#include "wav_test_support.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vorlen {
namespace {

// Long enough that only a sync brings a header up to date within a test.
constexpr std::chrono::milliseconds kNever = std::chrono::hours(1);

// Members are destroyed in reverse order, so the servers and buses at the top outlive the session,
// capture and recovery that use them. The tests move `now` by hand, and the hooks only record what
// the recovery asks for.
class RecordingRecoveryTest : public ::testing::Test
{
protected:
    // The body runs after the member initialisers, so the fake logind has been started before the
    // watcher connects to its bus.
    RecordingRecoveryTest()
    {
        RecordingRecovery::Hooks hooks;
        hooks.tell = [this](const QString& text) { told.append(text); };
        hooks.leaveOutOfClock = [this](qint64 ms) { leftOut.append(ms); };
        hooks.pauseForLostInput = [this] { ++pausesForLostInput; };
        // A take counts as running in each test, even in those that emit the session's signals
        // without starting it.
        hooks.isRecording = [] { return true; };
        // Qt keeps connections by name for the whole process. A fresh name keeps this fixture from
        // getting a connection an earlier one made.
        watcher = new SleepWatcher(systemBus.connect(QStringLiteral("app-system-") +
                                                     QUuid::createUuid().toString(QUuid::WithoutBraces)));
        // The tests assert this first, as a watcher that is not listening would show only as a
        // wait that runs out.
        watching = watcher->isWatching();
        // The clock lambda reads `now` at each call, so adding to it is all a test does to let
        // time pass.
        recovery = std::make_unique<RecordingRecovery>(
            session, std::move(hooks), [this] { return now; }, watcher);
    }
    // The recovery goes first because it was given the session and the capture. A test that ended
    // at a failed ASSERT may leave the capture active, so it is stopped here while the sound
    // server still runs.
    ~RecordingRecoveryTest() override
    {
        recovery.reset();
        if (systemAudio.isActive())
            test::runTask(systemAudio.stop());
    }

    // The session gets a path without an ending and its file is read as mic.wav; the capture gets
    // the full file name. The recovery learns of the capture only once it has started.
    void startBoth()
    {
        test::runTask(session.start(dir.filePath("mic")));
        test::runTask(systemAudio.start(dir.filePath("system.wav")));
        recovery->setSystemAudio(&systemAudio);
    }

    static quint32 headerLength(const QString& path) { return test::readWavHeader(path).dataLength; }
    // Bytes behind the 44-byte header, whatever the header itself says. A file not there yet has
    // size 0 and gives -44, which stays below the thresholds waited for.
    static qint64 onDisk(const QString& path) { return QFile(path).size() - 44; }

    test::OwnSoundServer server;
    test::PrivateBus systemBus;
    test::FakeServiceHost logind{systemBus.address()};
    test::FakeLogin1* login1 = logind.startLogin1();
    QTemporaryDir dir;
    InProcessMessenger messenger;
    SystemAudioPlugin plugin{messenger, {}, SystemAudioPlugin::kStopLimit, kNever, kNever};
    SystemAudioCapture systemAudio{messenger};
    DesktopStreamAudioRecordingSession session{std::make_unique<PulseMicrophoneRecorder>(),
                                               DesktopStreamAudioRecordingSession::kStopLimit, kNever,
                                               kNever};
    // Milliseconds, like the gaps and the entries of `leftOut`.
    qint64 now = 1'000'000;
    QStringList told;
    QList<qint64> leftOut;
    int pausesForLostInput = 0;
    bool watching = false;
    SleepWatcher* watcher = nullptr; // the recovery's
    std::unique_ptr<RecordingRecovery> recovery;
};

TEST_F(RecordingRecoveryTest, SleepFlushesBothFilesAndWakingLeavesTheSleepOutAndRecordsOn)
{
    ASSERT_TRUE(server.isRunning());
    ASSERT_NE(login1, nullptr);
    ASSERT_TRUE(watching);
    test::SinkPlayer mic(test::makeToneFile(dir.path(), 44100, 1, 60, 0.5), "micsink");
    test::SinkPlayer speaker(test::makeToneFile(dir.path(), 48000, 2, 60, 0.5), "spk");
    startBoth();
    const QString micPath = dir.filePath("mic.wav");
    const QString systemPath = dir.filePath("system.wav");
    // At 16 bits a sample, 88200 bytes are one second of 44100 Hz mono and 192000 are one second
    // of 48000 Hz stereo.
    ASSERT_TRUE(test::waitFor([&] { return onDisk(micPath) >= 88200 && onDisk(systemPath) >= 192000; }, 60s))
        << "microphone " << onDisk(micPath) << " B, system " << onDisk(systemPath) << " B";
    // Nothing has brought the headers up to date yet.
    EXPECT_EQ(headerLength(micPath), 0u);
    EXPECT_EQ(headerLength(systemPath), 0u);

    logind.announceSleep(true);
    // The flush writes the header for what was on disk when it ran.
    ASSERT_TRUE(test::waitFor(
        [&] { return headerLength(micPath) >= 88200 && headerLength(systemPath) >= 192000; }, 20s));
    // How long the sleep lasts is known only on waking, so nothing may be left out yet.
    EXPECT_TRUE(leftOut.isEmpty());

    // The clock moves before the wake signal; after it, the sleep could be measured as 0 ms.
    now += 90'000;
    logind.announceSleep(false);
    ASSERT_TRUE(test::waitFor([&] { return !leftOut.isEmpty(); }, 20s));
    EXPECT_EQ(leftOut, QList<qint64>{90'000});
    // Sizes after waking are the new baseline: another second on top of them shows that both
    // streams still write.
    const qint64 micAfter = onDisk(micPath);
    const qint64 systemAfter = onDisk(systemPath);
    ASSERT_TRUE(test::waitFor(
        [&] { return onDisk(micPath) >= micAfter + 88200 && onDisk(systemPath) >= systemAfter + 192000; },
        30s));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    test::runTask(session.stop());
    EXPECT_TRUE(test::runTask(systemAudio.stop()).has_value());
    // Stopping must bring each header level with its file, with no bytes beyond the length it
    // states.
    EXPECT_EQ(QFile(micPath).size(), 44 + qint64(headerLength(micPath)));
    EXPECT_EQ(QFile(systemPath).size(), 44 + qint64(headerLength(systemPath)));
}

TEST_F(RecordingRecoveryTest, AServerRestartIsToldWithItsGapAndAGapSpanningASleepIsNotLeftOutTwice)
{
    ASSERT_TRUE(watching);
    // Asleep from 1,000,000 to 1,060,000; the microphone then reports 61 s without audio.
    QSignalSpy asleep(watcher, &SleepWatcher::aboutToSleep);
    logind.announceSleep(true);
    // The signal crosses the bus, so the clock waits for it. Moved earlier, the sleep could seem
    // to start at 1,060,000 and last nothing.
    ASSERT_TRUE(test::waitFor([&] { return asleep.count() == 1; }, 20s));
    now += 60'000;
    logind.announceSleep(false);
    ASSERT_TRUE(test::waitFor([&] { return leftOut.size() == 1; }, 20s));
    now += 1'000;
    // The gap ends at 1,061,000 and so began at 1,000,000. The sleep already took out 60,000 of
    // its 61,000 ms, which leaves 1,000.
    emit session.streamResumed(61'000, true);
    ASSERT_EQ(leftOut.size(), 2);
    EXPECT_EQ(leftOut.at(1), 1'000);
    // Well after the sleep: all of it.
    now += 10'000;
    // Now at 1,071,000, the gap began at 1,068,500, after the sleep's end at 1,060,000, so nothing
    // is taken off.
    emit session.streamResumed(2'500, true);
    EXPECT_EQ(leftOut.at(2), 2'500);
    // One notice for each restart and none for the sleep.
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.at(1), l10n().soundServerRestartedGap(2'500));
    // The literal pins the wording and the rounding, which the comparison with l10n() alone would
    // let change unnoticed.
    EXPECT_EQ(told.at(1), QStringLiteral("Sound server restarted: 2.5 s gap"));
}

TEST_F(RecordingRecoveryTest, ALostMicrophonePausesTheTakeAndEachSwitchIsToldOnce)
{
    emit session.inputLost();
    // The hook only counts, so this shows that the pause was asked for once, not that a stream
    // stopped.
    EXPECT_EQ(pausesForLostInput, 1);
    emit session.inputSwitched(QStringLiteral("Headset Microphone"));
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.at(0), QStringLiteral("Microphone gone, recording paused"));
    EXPECT_EQ(told.at(1), QStringLiteral("Microphone switched to Headset Microphone"));
}

} // namespace
} // namespace vorlen
