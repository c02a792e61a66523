// The microphone session on the recorder the app uses, through changes of the sound server while
// it records: the chosen microphone removed, every microphone removed, the server restarted. Each
// test runs a server of its own, since it changes it.
#include "audio_test_support.h"
#include "child_program.h"
#include "own_sound_server.h"
#include "run_task.h"
#include "vorlen_client/services/recording/desktop_stream_audio_recording_session.h"
#include "vorlen_client/services/recording/pulse_microphone_recorder.h"
#include "wav_test_support.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vorlen {
namespace {

// The two tones are told apart by their index in the list that tonesOf() passes on: kToneA is tone
// 0 and kToneB is tone 1 in the counts below.
constexpr double kToneA = 440;
constexpr double kToneB = 1000;
// One second holds 1000 / 50 = 20 windows, and one window covers 88200 * 50 / 1000 = 4410 bytes of
// audio.
constexpr int kWindowMs = 50;
constexpr qint64 kSecond = 88200; // bytes of one second at 44.1 kHz mono

QString toneFile(const QString& folder, double frequency)
{
    // The frequency is part of the name, so both tones can lie side by side in one folder.
    const QString path = QDir(folder).filePath(QStringLiteral("mic-tone-%1.wav").arg(frequency));
    // The 120 s of tone outlast the waits of a test, which add up to at most 30 + 20 + 30 s.
    test::ChildProgram(QStringLiteral("sox"), {"-n", "-b", "16", "-r", "44100", "-c", "1", path, "synth",
                                               "120", "sine", QString::number(frequency), "vol", "0.5"})
        .finish();
    return path;
}

class MicrophoneRecoveryTest : public ::testing::Test
{
protected:
    // Derived fixtures pass `bare` on to get a server without devices; the session is made only in
    // the body, once the server member has been started and PULSE_SERVER names it.
    explicit MicrophoneRecoveryTest(bool bare = false) : server(bare)
    {
        session =
            std::make_unique<DesktopStreamAudioRecordingSession>(std::make_unique<PulseMicrophoneRecorder>());
    }

    // Asks the session itself, so the device carries exactly the values the session lists. A
    // missing id throws, which fails the test that asked.
    AudioInputDevice device(const QString& id)
    {
        for (const AudioInputDevice& candidate : test::runTask(session->listInputDevices()))
            if (candidate.id == id)
                return candidate;
        throw std::runtime_error("no such device");
    }

    std::vector<int> tonesOf(const QString& path)
    {
        return test::dominantTones(path, {kToneA, kToneB}, kWindowMs);
    }

    // Declared first so that it is built before the session and destroyed after it: members go in
    // reverse order, and the session still has its server while it shuts down.
    test::OwnSoundServer server;
    QTemporaryDir dir;
    std::unique_ptr<DesktopStreamAudioRecordingSession> session;
};

// Counts the windows in [from, to) where `tone` dominates. Both ends are clamped to the list, so a
// range past the end of a short recording counts 0 instead of reading outside it.
qsizetype countOf(const std::vector<int>& tones, int tone, qsizetype from, qsizetype to)
{
    from = std::clamp<qsizetype>(from, 0, qsizetype(tones.size()));
    to = std::clamp<qsizetype>(to, from, qsizetype(tones.size()));
    return std::count(tones.begin() + from, tones.begin() + to, tone);
}

TEST_F(MicrophoneRecoveryTest, ARemovedMicrophoneGivesWayToTheDefaultInputInTheSameFile)
{
    ASSERT_TRUE(server.isRunning());
    test::SinkPlayer defaultInput(toneFile(dir.path(), kToneA), "micsink");
    test::SinkPlayer chosenInput(toneFile(dir.path(), kToneB), "micsink2");
    // Chosen before the start, so the recording opens on the second microphone while the default
    // one plays the other tone.
    test::runTask(session->setInputDevice(device("virtmic2")));
    // Both spies are attached before the recording starts, so no signal sent during it can be
    // missed.
    QSignalSpy switched(session.get(), &AudioRecordingSession::inputSwitched);
    QSignalSpy lost(session.get(), &AudioRecordingSession::inputLost);
    test::runTask(session->start(dir.filePath("take")));
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= 2 * kSecond; }, 30s));

    ASSERT_TRUE(test::unloadModuleWith("source_name=virtmic2"));
    ASSERT_TRUE(test::waitFor([&] { return switched.count() == 1; }, 20s));
    EXPECT_FALSE(switched.first().first().toString().isEmpty());
    // Read after the switch was reported, so it marks the change of microphones only roughly; the
    // checks on the tones below leave room for that.
    const qint64 atSwitch = session->bytesWritten();
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= atSwitch + 2 * kSecond; }, 30s));
    const QString path = test::runTask(session->stop());
    EXPECT_EQ(lost.count(), 0);

    const test::WavHeader header = test::readWavHeader(path);
    test::expectPcmHeader(header, 1, 44100);
    EXPECT_EQ(QFile(path).size(), 44 + qint64(header.dataLength));
    // The chosen microphone's tone, then the default one's, in the one file.
    const std::vector<int> tones = tonesOf(path);
    // Turns the byte count into a window index: 220500 bytes / 4410 give window 50, that is 2.5 s
    // into the file.
    const qsizetype split = qsizetype(atSwitch / (kSecond * kWindowMs / 1000));
    // At least two seconds were written on each side of the split; more than one second of the
    // right tone is asked for, which leaves the rest for the transition.
    EXPECT_GT(countOf(tones, 1, 0, split), 1000 / kWindowMs);
    EXPECT_GT(countOf(tones, 0, split, qsizetype(tones.size())), 1000 / kWindowMs);
    // From one second (20 windows) after the split on, the removed microphone's tone must not
    // appear at all.
    EXPECT_EQ(countOf(tones, 1, split + 1000 / kWindowMs, qsizetype(tones.size())), 0);
}

TEST_F(MicrophoneRecoveryTest, ARestartedSoundServerIsReconnectedAndTheFileGoesOn)
{
    ASSERT_TRUE(server.isRunning());
    const QString tone = toneFile(dir.path(), kToneA);
    auto player = std::make_unique<test::SinkPlayer>(tone, "micsink");
    QSignalSpy resumed(session.get(), &AudioRecordingSession::streamResumed);
    test::runTask(session->start(dir.filePath("take")));
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= 2 * kSecond; }, 30s));

    // The player plays into the server that is about to stop, so it is released first and a new
    // one is made once the server runs again.
    player.reset();
    ASSERT_TRUE(server.stop());
    // Taken while no server runs: what is counted beyond it was captured after the restart.
    const qint64 whileGone = session->bytesWritten();
    ASSERT_TRUE(server.start());
    player = std::make_unique<test::SinkPlayer>(tone, "micsink");
    ASSERT_TRUE(test::waitFor([&] { return resumed.count() == 1; }, 20s));
    EXPECT_GT(resumed.first().at(0).toLongLong(), 0);
    EXPECT_TRUE(resumed.first().at(1).toBool());
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= whileGone + 2 * kSecond; }, 30s));
    const QString path = test::runTask(session->stop());

    const test::WavHeader header = test::readWavHeader(path);
    test::expectPcmHeader(header, 1, 44100);
    EXPECT_EQ(QFile(path).size(), 44 + qint64(header.dataLength));
    EXPECT_NEAR(test::soxDurationSeconds(path), header.dataLength / double(kSecond), 1e-3);
    const std::vector<int> tones = tonesOf(path);
    const qsizetype split = qsizetype(whileGone / (kSecond * kWindowMs / 1000));
    // The same tone plays before and after the restart, so it is the split that proves sound was
    // recorded on both sides of it.
    EXPECT_GT(countOf(tones, 0, 0, split), 1000 / kWindowMs);
    EXPECT_GT(countOf(tones, 0, split, qsizetype(tones.size())), 1000 / kWindowMs);
}

// A server with one microphone and nothing else to fall back to.
class LastMicrophoneTest : public MicrophoneRecoveryTest
{
protected:
    LastMicrophoneTest() : MicrophoneRecoveryTest(/*bare=*/true) {}
};

TEST_F(LastMicrophoneTest, RemovingTheOnlyMicrophoneIsToldAndTheFileStaysValid)
{
    ASSERT_TRUE(server.isRunning());
    // Both branches must end with "virtmic" as the only microphone, otherwise the session would
    // have another one to switch to.
    if (server.isPipeWire()) {
        // PipeWire's fixture always brings both microphones.
        ASSERT_TRUE(test::unloadModuleWith("source_name=virtmic2"));
    } else {
        // The order matters: the remapped source names the sink's monitor as its master, so the
        // sink has to exist first, and the source has to exist before it can become the default.
        ASSERT_EQ(test::pactl({"load-module", "module-null-sink", "sink_name=micsink", "channels=1"}), 0);
        ASSERT_EQ(test::pactl({"load-module", "module-remap-source", "master=micsink.monitor",
                               "source_name=virtmic"}),
                  0);
        ASSERT_EQ(test::pactl({"set-default-source", "virtmic"}), 0);
    }
    test::SinkPlayer player(toneFile(dir.path(), kToneA), "micsink");
    QSignalSpy lost(session.get(), &AudioRecordingSession::inputLost);
    test::runTask(session->start(dir.filePath("take")));
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= kSecond; }, 30s));

    // Only the source goes; the sink stays loaded, so the player can go on.
    ASSERT_TRUE(test::unloadModuleWith("source_name=virtmic"));
    // What is left is the output's monitor, which is no microphone.
    ASSERT_TRUE(test::waitFor([&] { return lost.count() == 1; }, 20s));
    const QString path = test::runTask(session->stop());
    const test::WavHeader header = test::readWavHeader(path);
    test::expectPcmHeader(header, 1, 44100);
    EXPECT_EQ(QFile(path).size(), 44 + qint64(header.dataLength));
    // The second recorded before the removal must still be in the file.
    EXPECT_GE(qint64(header.dataLength), kSecond);
}

} // namespace
} // namespace vorlen
