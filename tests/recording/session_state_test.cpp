/*
 * Checks the recording session's own rules without any sound device. A scripted recorder, owned by
 * the session and steered by the tests through a raw pointer, hands over chunks of known size,
 * fails or hangs on demand; the tests then compare the session's byte count, signals and errors
 * with the WAV file on disk. Sizes follow from a 44-byte header plus the delivered bytes, with
 * 88200 bytes to a second. The last part checks the level readings and how decibels map to levels.
 */
#include "audio_test_support.h"
#include "run_task.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/services/recording/amplitude_mixin.h"
#include "vorlen_client/services/recording/amplitude_stream.h"
#include "vorlen_client/services/recording/capture_config.h"
#include "vorlen_client/services/recording/desktop_stream_audio_recording_session.h"
#include "vorlen_client/services/recording/microphone_recorder.h"
#include "vorlen_client/utils/state_error.h"
#include "vorlen_client/utils/timeout_error.h"
#include "wav_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>

namespace vorlen {
namespace {

// A recorder whose stream the test drives by hand, for the session's own rules.
class ScriptedRecorder : public MicrophoneRecorder
{
public:
    void startStream(const CaptureConfig& config) override
    {
        // Thrown before any state changes, so a failed start leaves the recorder not running and
        // uncounted.
        if (failToStart)
            throw std::runtime_error("The microphone could not be opened");
        running = true;
        ++starts;
        lastDevice = config.device;
    }
    void stop() override
    {
        // With hangOnStop set, stopped() is never emitted, which leaves a session that waits for
        // it to its time limit.
        if (hangOnStop || !running)
            return;
        // The tail goes out before stopped(), so the session must still accept chunks after it has
        // asked for the stop.
        if (tailBytes > 0)
            deliver(tailBytes);
        running = false;
        emit stopped();
    }
    void pause() override { ++pauses; }
    void resume() override {}
    bool isRecording() const override { return running; }
    QList<AudioInputDevice> listInputDevices() override { return {{"a", "A"}, {"b", ""}}; }
    // The interval is only noted down, and -1 stands for no readings; tests send the readings
    // themselves through amplitudeRead.
    void startAmplitude(std::chrono::milliseconds interval) override { amplitudeInterval = interval; }
    void stopAmplitude() override { amplitudeInterval = std::chrono::milliseconds(-1); }

    // The content is the same byte throughout, as these tests look at lengths only.
    void deliver(int bytes) { emit chunkReceived(QByteArray(bytes, '\x05')); }

    bool running = false;
    bool hangOnStop = false;
    bool failToStart = false;
    int tailBytes = 0; // handed over while stopping, as a real device's buffer is
    int starts = 0;
    int pauses = 0;
    std::optional<AudioInputDevice> lastDevice;
    std::chrono::milliseconds amplitudeInterval{-1};
};

class SessionStateTest : public ::testing::Test
{
protected:
    SessionStateTest()
    {
        auto owned = std::make_unique<ScriptedRecorder>();
        // Kept as a plain pointer because ownership moves to the session; it must not be used once
        // the session is destroyed.
        recorder = owned.get();
        // The 300 ms limit on stopping keeps the test with a hanging recorder short.
        session = std::make_unique<DesktopStreamAudioRecordingSession>(std::move(owned),
                                                                       std::chrono::milliseconds(300));
    }

    // Gives the message of the StateError the task ends with, or "no state error" if it succeeds.
    // Other exceptions pass through and fail the test.
    QString stateErrorOf(QCoro::Task<QString> task)
    {
        try {
            test::runTask(std::move(task));
        } catch (const StateError& error) {
            return QString::fromUtf8(error.what());
        }
        return "no state error";
    }

    QTemporaryDir dir;
    ScriptedRecorder* recorder;
    std::unique_ptr<DesktopStreamAudioRecordingSession> session;
};

TEST_F(SessionStateTest, StopWithoutStartAndStopTwiceFailWithNotStarted)
{
    EXPECT_EQ(stateErrorOf(session->stop()), "Recording was not started");
    test::runTask(session->start(dir.filePath("take.wav")));
    // Some audio is needed here, or the first stop would end with the error for an empty
    // recording.
    recorder->deliver(882);
    EXPECT_EQ(test::runTask(session->stop()), dir.filePath("take.wav"));
    EXPECT_EQ(stateErrorOf(session->stop()), "Recording was not started");
}

TEST_F(SessionStateTest, EmptyRecordingIsFinishedThenReportedEmpty)
{
    test::runTask(session->start(dir.filePath("take.wav")));
    // The error comes only after the file has been finished: a header of 44 bytes with a data
    // length of 0 is left on disk.
    EXPECT_EQ(stateErrorOf(session->stop()), "Recording file is empty");
    EXPECT_EQ(QFile(dir.filePath("take.wav")).size(), 44);
    EXPECT_EQ(test::readWavHeader(dir.filePath("take.wav")).riff, "RIFF");
    EXPECT_EQ(test::readWavHeader(dir.filePath("take.wav")).dataLength, 0u);
}

TEST_F(SessionStateTest, RecorderThatDoesNotStopInTimeGivesATimeoutAndDisposeStillFinishesTheFile)
{
    test::runTask(session->start(dir.filePath("take.wav")));
    recorder->deliver(100);
    recorder->hangOnStop = true;
    // The timeout does not lose the 100 bytes already delivered; dispose() completes the header
    // for them afterwards.
    EXPECT_THROW(test::runTask(session->stop()), TimeoutError);
    test::runTask(session->dispose());
    EXPECT_EQ(test::readWavHeader(dir.filePath("take.wav")).dataLength, 100u);
    EXPECT_EQ(QFile(dir.filePath("take.wav")).size(), 44 + 100);
}

// A stop that waits for the recorder when the session goes ends there, at once, and the file
// is still finished with everything that reached it.
TEST_F(SessionStateTest, ASessionThatGoesDuringStopEndsTheStopAndStillFinishesTheFile)
{
    test::runTask(session->start(dir.filePath("take.wav")));
    recorder->deliver(300);
    recorder->hangOnStop = true;
    bool ended = false;
    bool ownerGone = false;
    // The lambda needs a name that outlives the coroutine, because the coroutine still reaches its
    // captures through the lambda object after it has been suspended.
    auto watch = [&]() -> QCoro::Task<void> {
        try {
            co_await session->stop();
        } catch (const OwnerGone&) {
            ownerGone = true;
        } catch (...) {
        }
        ended = true;
    };
    QCoro::Task<void> stopping = watch();
    EXPECT_FALSE(ended);
    // No events are processed between this line and the checks, so the waiting stop has to end,
    // and the file has to be finished, within the destructor.
    session.reset();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ownerGone);
    EXPECT_EQ(test::readWavHeader(dir.filePath("take.wav")).dataLength, 300u);
    EXPECT_EQ(QFile(dir.filePath("take.wav")).size(), 44 + 300);
}

TEST_F(SessionStateTest, PathGetsTheWavEndingAndAPrivateFolderAndANewTakeKeepsTheOldFile)
{
    // The ending is compared with its case: "take.WAV" does not count as ".wav" and becomes
    // "take.WAV.wav". The two folders do not exist yet, so the session has to create them.
    const QString given = dir.filePath("new/deeper/take.WAV");
    test::runTask(session->start(given));
    recorder->deliver(10);
    EXPECT_EQ(test::runTask(session->stop()), given + ".wav");
    // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else; none of these
    // bits may be set.
    EXPECT_EQ(QFile::permissions(dir.filePath("new/deeper")) & 0x0077, 0);

    QFile old(dir.filePath("old.wav"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'z'));
    old.close();
    // "old" becomes "old.wav", which is taken, so the recording goes to "old-2.wav" and the 100000
    // bytes stay as they are.
    test::runTask(session->start(dir.filePath("old")));
    recorder->deliver(20);
    EXPECT_EQ(test::runTask(session->stop()), dir.filePath("old-2.wav"));
    EXPECT_EQ(QFile(dir.filePath("old.wav")).size(), 100000);
    EXPECT_EQ(QFile(dir.filePath("old-2.wav")).size(), 44 + 20);
}

TEST_F(SessionStateTest, AFailedWriteIsReportedOnceAndTheFileEndsValidAtWhatWasWritten)
{
    // A file-size limit refuses writes part-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // Started before the limit is set, so creating the file is not affected; with SIGXFSZ ignored,
    // a write over the limit returns an error instead of ending the process.
    test::runTask(session->start(dir.filePath("take.wav")));
    QStringList failures;
    QObject::connect(session.get(), &AudioRecordingSession::recordingStreamFailed,
                     [&failures](const QString& message) { failures << message; });
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // The first chunk of 800 bytes fits and the second gets only 201 of its bytes in, 1001 in
    // total. A frame has 2 bytes, so the file must end at 1000. Only the soft limit is lowered,
    // which lets it be raised again.
    limited.rlim_cur = 44 + 1001; // one byte into a frame
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    recorder->deliver(800);
    recorder->deliver(800);
    recorder->deliver(800);
    // Written on the writer thread: the report arrives on the app thread.
    const bool reported = test::waitFor([&] { return !failures.isEmpty(); }, std::chrono::minutes(1));
    // The limit holds for the whole process, so it is lifted before the result of the wait is
    // asserted; a failed assertion would otherwise return with it still in force.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    ASSERT_TRUE(reported);
    recorder->deliver(800); // dropped: the file already ended
    EXPECT_EQ(session->bytesWritten(), 1000);
    // The third chunk came after the failure as well, yet there is one report only.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.at(0).startsWith("Recording stream failed: ")) << failures.at(0).toStdString();
    EXPECT_EQ(test::runTask(session->stop()), dir.filePath("take.wav"));
    EXPECT_EQ(test::readWavHeader(dir.filePath("take.wav")).dataLength, 1000u);
    EXPECT_EQ(QFile(dir.filePath("take.wav")).size(), 44 + 1000);
}

TEST_F(SessionStateTest, AudioTheDiskCannotTakeIsReportedOnceNotDroppedSilently)
{
    // More than the writer may hold at once (10 s) in one chunk: it cannot be taken, and the file
    // ends with what came before it.
    test::runTask(session->start(dir.filePath("take.wav")));
    QStringList failures;
    QObject::connect(session.get(), &AudioRecordingSession::recordingStreamFailed,
                     [&failures](const QString& message) { failures << message; });
    recorder->deliver(882);
    // 10 * 88200 + 2 = 882002 bytes, one frame more than the writer may hold, so the chunk is
    // refused however fast the disk is.
    recorder->deliver(10 * 88200 + 2);
    // This chunk would fit by itself but must not be written after the gap, so the count stays at
    // the first 882 bytes.
    recorder->deliver(882);
    ASSERT_TRUE(test::waitFor([&] { return !failures.isEmpty(); }, std::chrono::minutes(1)));
    EXPECT_TRUE(failures.at(0).startsWith("Recording stream failed: ")) << failures.at(0).toStdString();
    EXPECT_TRUE(failures.at(0).contains("could not keep up")) << failures.at(0).toStdString();
    EXPECT_EQ(test::runTask(session->stop()), dir.filePath("take.wav"));
    // Counted after the stop, so that a second report sent late would be noticed too.
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(session->bytesWritten(), 882);
    EXPECT_EQ(test::readWavHeader(dir.filePath("take.wav")).dataLength, 882u);
    EXPECT_EQ(QFile(dir.filePath("take.wav")).size(), 44 + 882);
}

TEST_F(SessionStateTest, ARecorderThatFailsToStartLeavesAnEmptyValidFile)
{
    recorder->failToStart = true;
    EXPECT_THROW(test::runTask(session->start(dir.filePath("take.wav"))), std::runtime_error);
    // The file is created before the recorder is started, so after the failed start there is still
    // a recording to stop, and it ends as an empty one.
    EXPECT_EQ(stateErrorOf(session->stop()), "Recording file is empty");
    EXPECT_EQ(test::readWavHeader(dir.filePath("take.wav")).dataLength, 0u);
    EXPECT_EQ(QFile(dir.filePath("take.wav")).size(), 44);
}

TEST_F(SessionStateTest, TheTailHandedOverWhileStoppingIsWritten)
{
    test::runTask(session->start(dir.filePath("take.wav")));
    recorder->deliver(1000);
    // Delivered from inside the recorder's stop(): 1000 + 442 = 1442 bytes must reach the file.
    recorder->tailBytes = 442;
    EXPECT_EQ(test::runTask(session->stop()), dir.filePath("take.wav"));
    EXPECT_EQ(test::readWavHeader(dir.filePath("take.wav")).dataLength, 1442u);
}

TEST_F(SessionStateTest, PausedChunksAreNeitherWrittenNorCounted)
{
    test::runTask(session->start(dir.filePath("take.wav")));
    recorder->deliver(1000);
    test::runTask(session->pause());
    EXPECT_EQ(recorder->pauses, 1);
    // The scripted recorder delivers during the pause too, so it is the session that has to drop
    // these 5000 bytes: 1000 + 2000 remain.
    recorder->deliver(5000);
    test::runTask(session->resume());
    recorder->deliver(2000);
    EXPECT_EQ(session->bytesWritten(), 3000);
    test::runTask(session->stop());
    EXPECT_EQ(test::readWavHeader(dir.filePath("take.wav")).dataLength, 3000u);
    EXPECT_EQ(QFile(dir.filePath("take.wav")).size(), 44 + 3000);
}

TEST_F(SessionStateTest, DisposingMidRecordingLeavesAPlayableFile)
{
    test::runTask(session->start(dir.filePath("take.wav")));
    recorder->deliver(4410);
    test::runTask(session->dispose());
    EXPECT_EQ(test::readWavHeader(dir.filePath("take.wav")).dataLength, 4410u);
    // 4410 bytes / 88200 bytes per second = 0.05 s.
    EXPECT_NEAR(test::soxDurationSeconds(dir.filePath("take.wav")), 0.05, 1e-6);
    EXPECT_FALSE(recorder->running);
}

TEST_F(SessionStateTest, StreamErrorIsReportedAndLaterChunksStillLand)
{
    test::runTask(session->start(dir.filePath("take.wav")));
    QStringList failures;
    QObject::connect(session.get(), &AudioRecordingSession::recordingStreamFailed,
                     [&failures](const QString& message) { failures << message; });
    // Unlike a failed write, an error from the recorder does not end the file: the 10 bytes that
    // follow still count.
    emit recorder->streamFailed("device gone");
    recorder->deliver(10);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0), "Recording stream failed: device gone");
    EXPECT_EQ(session->bytesWritten(), 10);
}

TEST_F(SessionStateTest, DeviceChoiceRestartsMonitoringOnlyWhenItChanges)
{
    const auto devices = test::runTask(session->listInputDevices());
    // Choosing a device does not open it; the single start counted below comes from
    // startInputMonitoring().
    test::runTask(session->setInputDevice(devices[0]));
    test::runTask(session->startInputMonitoring());
    EXPECT_TRUE(session->isMonitoring());
    EXPECT_EQ(recorder->starts, 1);
    test::runTask(session->setInputDevice(devices[0]));
    EXPECT_EQ(recorder->starts, 1);
    test::runTask(session->setInputDevice(devices[1]));
    EXPECT_EQ(recorder->starts, 2);
    EXPECT_EQ(recorder->lastDevice, devices[1]);
    EXPECT_TRUE(session->isMonitoring());

    // Recording stops monitoring; monitoring cannot start while recording.
    test::runTask(session->start(dir.filePath("take.wav")));
    EXPECT_FALSE(session->isMonitoring());
    // The request is ignored without an error, and the recording keeps the microphone.
    test::runTask(session->startInputMonitoring());
    EXPECT_FALSE(session->isMonitoring());
}

TEST_F(SessionStateTest, LevelsAreReadOnlyWhileSomeoneListens)
{
    AmplitudeStream* stream = session->amplitudeStream();
    // The same stream object is handed out on each call, so listeners share one source of
    // readings.
    EXPECT_EQ(stream, session->amplitudeStream());
    EXPECT_EQ(recorder->amplitudeInterval.count(), -1);
    QList<double> levels;
    auto listener =
        QObject::connect(stream, &AmplitudeStream::levelChanged, [&](double level) { levels << level; });
    // Readings start once the connection is made, not inside Qt's notification of it (which may
    // hold the lock that the start's own connection needs).
    EXPECT_EQ(recorder->amplitudeInterval.count(), -1);
    // Runs the queued start of the readings, which would otherwise wait for the event loop; the
    // stop after the disconnect below is queued in the same way.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(recorder->amplitudeInterval.count(), 120);
    emit recorder->amplitudeRead(-30);
    // -30 dBFS lies halfway between -60 and 0, hence 0.5.
    EXPECT_EQ(levels, QList<double>{0.5});
    QObject::disconnect(listener);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(recorder->amplitudeInterval.count(), -1);
    test::runTask(session->disposeAmplitude());
}

// One reading in dBFS and the level from 0 to 1 that it has to give.
struct LevelCase
{
    double dbfs;
    double level;
};

class LevelFromDbfs : public ::testing::TestWithParam<LevelCase>
{};

TEST_P(LevelFromDbfs, MapsTheLastSixtyDecibelsOntoZeroToOne)
{
    EXPECT_DOUBLE_EQ(AmplitudeMixin::levelFromDbfs(GetParam().dbfs), GetParam().level);
}

// Between -60 and 0 the values follow (dbfs + 60) / 60, so -6 gives 54 / 60 = 0.9. The cases at
// -160, -70 and 3 check that readings outside that range are held at 0 and 1.
INSTANTIATE_TEST_SUITE_P(Readings, LevelFromDbfs,
                         ::testing::Values(LevelCase{-160, 0.0}, LevelCase{-70, 0.0}, LevelCase{-60, 0.0},
                                           LevelCase{-30, 0.5}, LevelCase{-6, 0.9}, LevelCase{0, 1.0},
                                           LevelCase{3, 1.0}));

} // namespace
} // namespace vorlen
