/*
 * Records from a running PulseAudio server through SystemAudioPlugin and checks the files, level
 * events and error codes that come back over the method channel. Tests play a generated tone into
 * the captured sink or leave it idle, and follow the capture through nextEvent or the growing
 * file. Some change state of the whole process, such as PULSE_SERVER, the file-size limit or a
 * signal handler. They put it back before they end, because later tests in the same process depend
 * on it.
 */
#include "audio_test_support.h"
#include "host/system_audio/system_audio_plugin.h"
#include "run_task.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/not_implemented_error.h"
#include "vorlen_channels/platform_error.h"
#include "wav_test_support.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace vorlen {
namespace {

// The service on the real in-process channel, recording the private daemon's default sink "spk".
class SystemAudioPluginTest : public ::testing::Test
{
protected:
    // Turns the outcome of a start into a pair, so that code and message can be compared together.
    // A start that succeeds gives "no error", which equals none of the expected codes and so fails
    // the caller's check. Exceptions of other types pass through.
    std::pair<QString, QString> startError(const QVariant& arguments)
    {
        try {
            test::runTask(channel.invokeMethod("start", arguments));
        } catch (const PlatformError& error) {
            EXPECT_FALSE(error.details().isValid());
            return {error.code(), error.message()};
        }
        return {"no error", {}};
    }

    QVariantMap pathArgument(const QString& name) { return {{"path", dir.filePath(name)}}; }

    QTemporaryDir dir;
    InProcessMessenger messenger;
    SystemAudioPlugin plugin{messenger};
    MethodChannel channel{"vorlen/system_audio", messenger};
};

TEST_F(SystemAudioPluginTest, StartStopRecordsThePlayedToneAsA48kStereoFile)
{
    const QString tone = test::makeToneFile(dir.path(), 48000, 2, 60, 0.5);
    test::SinkPlayer player(tone, "spk");
    const QString path = dir.filePath("meeting-system.wav");
    EXPECT_FALSE(test::runTask(channel.invokeMethod("start", pathArgument("meeting-system.wav"))).isValid());
    // Written as it arrives: the file grows while capturing.
    ASSERT_TRUE(test::waitFor([&] { return QFile(path).size() >= 44 + 3 * 192000; }, 60s));
    const QVariant reply = test::runTask(channel.invokeMethod("stop"));
    EXPECT_EQ(reply.toString(), path);

    const test::WavHeader h = test::readWavHeader(path);
    test::expectPcmHeader(h, 2, 48000);
    EXPECT_EQ(QFile(path).size(), 44 + qint64(h.dataLength));
    // One second is 48000 frames of 4 bytes, 192000 bytes, so the file holds at least the three
    // seconds waited for above.
    EXPECT_GE(h.dataLength, 3u * 192000);
    // Half of full scale is about 16384 in 16-bit samples; 14000 leaves some margin below it.
    EXPECT_GT(test::peakSample(path), 14000);
    // The duration that sox reads must agree with the header's data length to within a
    // millisecond.
    EXPECT_NEAR(test::soxDurationSeconds(path), h.dataLength / 192000.0, 1e-3);

    // Once stopped, nothing is open: a second stop answers with no value.
    EXPECT_FALSE(test::runTask(channel.invokeMethod("stop")).isValid());
}

// The next level event; fails the test on any other answer.
QVariantMap nextLevel(MethodChannel& channel)
{
    // A wrong answer is recorded but still returned, so callers that loop must look at the event
    // name themselves.
    const QVariantMap event = test::runTask(channel.invokeMethod("nextEvent")).toMap();
    EXPECT_EQ(event.value("event"), "level") << event.value("message").toString().toStdString();
    return event;
}

TEST_F(SystemAudioPluginTest, LevelsCarryThePlayedTonesPeak)
{
    const QString tone = test::makeToneFile(dir.path(), 48000, 2, 60, 0.5);
    test::SinkPlayer player(tone, "spk");
    test::runTask(channel.invokeMethod("start", pathArgument("tone.wav")));
    // The tone arrives once the player has started.
    QVariantMap level = nextLevel(channel);
    // A missing peak reads as 0.0, so without the check of the event name a failure would keep
    // this loop going.
    while (level.value("peak").toDouble() < 0.4 && level.value("event") == "level")
        level = nextLevel(channel);
    // The level that ended the loop may hold just the beginning of the tone, so the exact checks
    // start with the next one.
    for (int i = 0; i < 5; ++i) {
        level = nextLevel(channel);
        EXPECT_NEAR(level.value("peak").toDouble(), 0.5, 0.01);
        EXPECT_EQ(level.value("silentMs").toLongLong(), 0);
    }
    test::runTask(channel.invokeMethod("stop"));
}

TEST_F(SystemAudioPluginTest, AnIdleOutputReadsAsGrowingDigitalSilence)
{
    test::runTask(channel.invokeMethod("start", pathArgument("idle.wav")));
    QVariantMap level = nextLevel(channel);
    // As a missing silentMs reads as 0, the event name again has to end the loop on any other
    // answer.
    while (level.value("silentMs").toLongLong() < 1000 && level.value("event") == "level")
        level = nextLevel(channel);
    qint64 silent = level.value("silentMs").toLongLong();
    for (int i = 0; i < 5; ++i) {
        level = nextLevel(channel);
        EXPECT_EQ(level.value("peak").toDouble(), 0.0);
        // Strictly greater: each level fetched here must cover more audio than the one before, so
        // getting the same level twice would fail.
        EXPECT_GT(level.value("silentMs").toLongLong(), silent);
        silent = level.value("silentMs").toLongLong();
    }
    const QString path = test::runTask(channel.invokeMethod("stop")).toString();
    // Counted in captured audio: at most what the file holds.
    EXPECT_LE(silent, qint64(test::readWavHeader(path).dataLength) * 1000 / 192000);
}

TEST_F(SystemAudioPluginTest, ArgumentsWithoutAPathStringAreRefusedWithoutCreatingAFile)
{
    const std::pair<QString, QString> expected{"invalid_args", "Missing path"};
    // The cases are no arguments, a list in place of a map, a path that is a number, and a map
    // with another key. The number must be refused although QVariant could turn it into the text
    // "3".
    EXPECT_EQ(startError(QVariant()), expected);
    EXPECT_EQ(startError(QVariantList{dir.filePath("a.wav")}), expected);
    EXPECT_EQ(startError(QVariantMap{{"path", qint64(3)}}), expected);
    EXPECT_EQ(startError(QVariantMap{{"file", dir.filePath("a.wav")}}), expected);
    // Two of the refused calls carried a usable file name, so an empty folder shows that neither
    // was acted on.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SystemAudioPluginTest, MissingFolderIsAFileError)
{
    // The file's parent folder does not exist, and start reports that instead of creating it.
    const auto [code, message] = startError(pathArgument("missing/a.wav"));
    EXPECT_EQ(code, "file_error");
    EXPECT_TRUE(message.contains("No such file or directory")) << message.toStdString();
}

TEST_F(SystemAudioPluginTest, UnreachableSoundServerIsACaptureErrorAndANewStartWorks)
{
    const QByteArray server = qgetenv("PULSE_SERVER");
    // PulseAudio clients take their server from this variable, so only the start between the two
    // qputenv calls meets the dead address.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vorlen/pulse/native");
    const auto [code, message] = startError(pathArgument("a.wav"));
    qputenv("PULSE_SERVER", server);
    EXPECT_EQ(code, "capture_error");
    EXPECT_FALSE(message.isEmpty());
    // The failed start leaves a file with a valid, empty header.
    EXPECT_EQ(QFile(dir.filePath("a.wav")).size(), 44);
    EXPECT_EQ(test::readWavHeader(dir.filePath("a.wav")).dataLength, 0u);

    // The client sends no "stop" after a failed start; the next recording must still start.
    test::runTask(channel.invokeMethod("start", pathArgument("b.wav")));
    EXPECT_EQ(test::runTask(channel.invokeMethod("stop")).toString(), dir.filePath("b.wav"));
}

TEST_F(SystemAudioPluginTest, NoDefaultOutputIsNoDisplayWithATruthfulMessage)
{
    QTemporaryDir bare;
    // The second server lives in a folder of its own and leaves the one used by the other tests
    // running.
    ASSERT_EQ(test::runProgram(VORLEN_PULSE_FIXTURE, {"start-bare", bare.path()}), 0);
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + bare.path() + "/pulse/native").toLocal8Bit());
    const auto result = startError(pathArgument("a.wav"));
    // The tests after this one, in the same process, record from the fixture's daemon again.
    qputenv("PULSE_SERVER", server);
    test::runProgram(VORLEN_PULSE_FIXTURE, {"stop", bare.path()});
    // The code speaks of a display although a sound output is missing, so the message has to carry
    // the real cause.
    EXPECT_EQ(result, (std::pair<QString, QString>{"no_display", "no output device to capture"}));
}

TEST_F(SystemAudioPluginTest, UnknownMethodIsNotImplementedAndStopWithoutStartIsEmpty)
{
    EXPECT_THROW(test::runTask(channel.invokeMethod("pause")), NotImplementedError);
    EXPECT_FALSE(test::runTask(channel.invokeMethod("stop")).isValid());
}

TEST_F(SystemAudioPluginTest, SecondStartWhileCapturingIsRefusedAndTheFirstKeepsRecording)
{
    test::runTask(channel.invokeMethod("start", pathArgument("first.wav")));
    // The refusal must neither create a file nor replace the running take, hence the checks on
    // second.wav and on the path that stop returns.
    EXPECT_EQ(startError(pathArgument("second.wav")).first, "capture_error");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("second.wav")));
    EXPECT_EQ(test::runTask(channel.invokeMethod("stop")).toString(), dir.filePath("first.wav"));
}

// Atomic because the signal handler may run on the thread that writes the file while the test
// reads the count. Only lock-free atomics may be used in a handler, which the test asserts when it
// is compiled.
std::atomic<int> refusedWrites{0};

void countRefusedWrite(int)
{
    refusedWrites.fetch_add(1, std::memory_order_relaxed);
}

TEST_F(SystemAudioPluginTest, HeaderCountsOnlyTheBytesThatWereWritten)
{
    // A file-size limit makes writes fail part-way, as a full disk would. Each write refused at
    // the limit raises SIGXFSZ, which is counted instead of ending the process.
    static_assert(std::atomic<int>::is_always_lock_free);
    // The counter outlives a single test, so a repeated run in the same process has to start from
    // zero.
    refusedWrites = 0;
    struct sigaction counting = {};
    counting.sa_handler = countRefusedWrite;
    sigemptyset(&counting.sa_mask);
    struct sigaction previousAction = {};
    ASSERT_EQ(sigaction(SIGXFSZ, &counting, &previousAction), 0);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // 100000 bytes of audio are 25000 whole frames, about 0.52 s, so here the limit leaves no
    // partial frame to cut off.
    limited.rlim_cur = 44 + 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString path = dir.filePath("full.wav");
    test::runTask(channel.invokeMethod("start", pathArgument("full.wav")));
    // The first refused write ends the capture's file and is reported once, as an event.
    QVariantMap event = test::runTask(channel.invokeMethod("nextEvent")).toMap();
    while (event.value("event") == "level")
        event = test::runTask(channel.invokeMethod("nextEvent")).toMap();
    EXPECT_EQ(test::runTask(channel.invokeMethod("stop")).toString(), path);
    // Limit and handler are restored only after the stop, so the file was completed while the
    // limit still held.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    ASSERT_EQ(sigaction(SIGXFSZ, &previousAction, nullptr), 0);
    EXPECT_EQ(event.value("event"), "streamFailed");
    // A write that crosses the limit is cut short without a signal, and the next one is refused
    // with it. At least one signal must come; the exact number is left open.
    EXPECT_GE(refusedWrites.load(), 1);
    EXPECT_EQ(QFile(path).size(), 44 + 100000);
    EXPECT_EQ(test::readWavHeader(path).dataLength, 100000u);
}

} // namespace
} // namespace vorlen
