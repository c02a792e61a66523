// A recording killed with SIGKILL (power cut, crash) leaves files that play up to about the moment
// of the kill: both WAV files and the camera's MP4.

#include "audio_test_support.h"
#include "video_file_probe.h"
#include "wav_test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vorlen {
namespace {

TEST(RecordKill, EveryFileOfARecordingKilledMidwayStaysReadable)
{
    QTemporaryDir dir;
    const QString tone = test::makeToneFile(dir.path(), 48000, 2, 120, 0.5);
    test::SinkPlayer mic(tone, "micsink");
    test::SinkPlayer speaker(tone, "spk");

    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VORLEN_TEST_CAMERA_SOURCE", "videotestsrc is-live=true");
    probe.setProcessEnvironment(env);
    probe.start(VORLEN_RECORD_KILL_PROBE, {dir.path()});
    ASSERT_TRUE(probe.waitForStarted(30000));
    ASSERT_TRUE(
        test::waitFor([&] { return probe.canReadLine() || probe.state() != QProcess::Running; }, 60s));
    ASSERT_EQ(probe.readLine().trimmed(), "recording") << probe.readAllStandardError().toStdString();
    const QString micPath = dir.filePath("mic.wav");
    const QString systemPath = dir.filePath("system.wav");
    const QString camPath = dir.filePath("cam.mp4");
    // Several seconds on every source (and several header refreshes and video fragments).
    ASSERT_TRUE(test::waitFor(
        [&] {
            return QFile(micPath).size() >= 44 + 6 * 88200 && QFile(systemPath).size() >= 44 + 6 * 192000 &&
                   QFile(camPath).size() > 0;
        },
        90s));
    ::kill(static_cast<pid_t>(probe.processId()), SIGKILL);
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);

    const double micSeconds = test::soxDurationSeconds(micPath);
    const double systemSeconds = test::soxDurationSeconds(systemPath);
    const test::VideoFileFacts video = test::probeVideoFile(camPath);
    const double videoSeconds = video.decodedSeconds;
    const double micOnDisk = (QFile(micPath).size() - 44) / 88200.0;
    const double systemOnDisk = (QFile(systemPath).size() - 44) / 192000.0;
    for (const QString& wav : {micPath, systemPath}) {
        const test::WavHeader h = test::readWavHeader(wav);
        EXPECT_EQ(h.riffSize, h.dataLength + 36) << wav.toStdString();
    }
    // Each within a few seconds (header refresh, video fragment, start order) of what was written.
    EXPECT_GE(micSeconds, micOnDisk - 4);
    EXPECT_GE(micSeconds, 2.0);
    EXPECT_GE(systemSeconds, systemOnDisk - 4);
    EXPECT_GE(systemSeconds, 2.0);
    EXPECT_GE(videoSeconds, 2.0) << "cam.mp4 unreadable: " << video.decodeError.toStdString();
    EXPECT_NEAR(systemSeconds, micSeconds, 5.0);
    EXPECT_NEAR(videoSeconds, micSeconds, 5.0);
}

} // namespace
} // namespace vorlen
