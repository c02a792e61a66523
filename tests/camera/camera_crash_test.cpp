/*
 * Kills a separate recording process and checks that the fragments it had written still play.
 * SIGKILL cannot be caught, so no destructor or closing step runs in the child, and the test
 * itself has to live on to probe the file. The child's first line tells that recording has begun;
 * from then on the file is polled.
 */
#include "video_file_probe.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

TEST(CameraCrashRecovery, KilledRecordingKeepsItsWholeFragments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("killed.mp4");
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORLEN_TEST_CAMERA_SOURCE"),
                       QStringLiteral("videotestsrc is-live=true pattern=ball"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(VORLEN_CAMERA_PROBE), {path});
    ASSERT_TRUE(probe.waitForStarted(30000));
    ASSERT_TRUE(probe.waitForReadyRead(60000)) << "the probe said nothing";
    // A probe that could not start prints its reason instead, which then appears in the failure
    // text.
    ASSERT_EQ(probe.readLine().trimmed(), QByteArray("recording"));

    // Three whole fragments in the file: at least two seconds of video are behind the last one.
    QElapsedTimer patience;
    patience.start();
    // Also ends when the child has died or a minute has passed, so a broken recorder fails the
    // assertion below instead of hanging the test.
    while (test::countCompleteBoxes(path, "moof") < 3 && probe.state() == QProcess::Running &&
           patience.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_GE(test::countCompleteBoxes(path, "moof"), 3);
    ::kill(static_cast<pid_t>(probe.processId()), SIGKILL);
    ASSERT_TRUE(probe.waitForFinished(30000));
    // Qt reports death by a signal as CrashExit; a normal exit would mean the probe had ended by
    // itself before the kill.
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);

    const test::VideoFileFacts facts = test::probeVideoFile(path);
    EXPECT_EQ(facts.codec, QStringLiteral("video/x-h264")) << facts.discoverError.toStdString();
    EXPECT_EQ(facts.width, 1280);
    EXPECT_GE(facts.decodedFrames, 30) << facts.decodeError.toStdString();
    EXPECT_GE(facts.decodedSeconds, 1.0);
}

} // namespace
} // namespace vorlen
