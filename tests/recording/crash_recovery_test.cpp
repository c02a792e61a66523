/*
 * Kills a recording process with SIGKILL while a tone plays into its microphone, then checks that
 * the file left behind has a consistent WAV header and plays. The numbers rest on 44.1 kHz 16-bit
 * mono: 88200 bytes a second after a 44-byte header.
 */
#include "audio_test_support.h"
#include "wav_test_support.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vorlen {
namespace {

TEST(CrashRecovery, RecordingKilledMidwayPlaysUpToTheLastHeaderRefresh)
{
    QTemporaryDir dir;
    const QString tone = test::makeToneFile(dir.path(), 44100, 1, 60, 0.5);
    const QString path = dir.filePath("killed.wav");
    test::SinkPlayer player(tone, "micsink");

    QProcess probe;
    probe.start(VORLEN_RECORD_PROBE, {path});
    ASSERT_TRUE(probe.waitForStarted(30000));
    // Also ends when the probe exits, so an early failure does not cost the full 60 s.
    ASSERT_TRUE(
        test::waitFor([&] { return probe.canReadLine() || probe.state() != QProcess::Running; }, 60s));
    ASSERT_EQ(probe.readLine().trimmed(), "recording");
    // Several header refreshes' worth of audio (one every 2 s).
    ASSERT_TRUE(test::waitFor([&] { return QFile(path).size() >= 44 + 5 * 88200; }, 60s));
    ::kill(static_cast<pid_t>(probe.processId()), SIGKILL);
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);

    // Samples written after the last refresh are on disk but not yet counted in the header.
    const qint64 onDisk = QFile(path).size() - 44;
    const test::WavHeader h = test::readWavHeader(path);
    EXPECT_EQ(h.riff, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    EXPECT_EQ(h.riffSize, h.dataLength + 36);
    EXPECT_LE(qint64(h.dataLength), onDisk);
    // Within the 2-second refresh interval (plus a slow machine's slack) of what was recorded.
    EXPECT_GE(qint64(h.dataLength), onDisk - 4 * 88200);
    EXPECT_GE(h.dataLength, 2u * 88200);

    const double seconds = test::soxDurationSeconds(path);
    EXPECT_NEAR(seconds, h.dataLength / 88200.0, 1e-3);
    QString stats;
    ASSERT_EQ(test::runProgram("sox", {path, "-n", "stat"}, &stats), 0) << stats.toStdString();
    // The tone was made at volume 0.5, so a peak just below it, such as 0.49, passes too.
    EXPECT_TRUE(stats.contains(QRegularExpression("Maximum amplitude:\\s+0\\.[45]"))) << stats.toStdString();
}

} // namespace
} // namespace vorlen
