/*
 * Drives SystemAudioPlugin over its method channel with a scripted capture in place of a sound
 * server, so that failures come at a chosen moment. A test picks a Script and starts a take;
 * ScriptedBackend then reports its start, hands over blocks and acts out its ending on its own
 * thread. Test and thread share the Script and meet through flags that are only ever raised, so
 * one raised early is not missed. useScript must come before start, because the plugin's factory
 * reads the current script when it makes a backend.
 */
#include "host/system_audio/system_audio_backend.h"
#include "host/system_audio/system_audio_plugin.h"
#include "run_task.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/platform_error.h"
#include "wav_test_support.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
#include <thread>

using namespace std::chrono_literals;

namespace vorlen {
namespace {

constexpr std::int64_t kBlockBytes = 4000; // 1000 stereo frames

// What the stand-in capture does, shared by the test and the backend (which may outlive the
// plugin's stop on a thread of its own).
struct Script
{
    // The modes differ in what follows the blocks. FailAfterBlocks fails at once, while
    // BlocksThenFailWhenReleased holds the failure back until the test has looked at the levels.
    enum class Mode {
        FailToStart,
        FailAfterBlocks,
        BlocksThenFailWhenReleased,
        BlocksThenWaitForStop,
        HangInRead
    };

    explicit Script(Mode mode, int blocks = 0, int silentBlocks = 0)
        : mode(mode), blocks(blocks), silentBlocks(silentBlocks)
    {}

    // A pointer to member lets one method serve all flags. The flag changes under the mutex, so a
    // waiter cannot miss it between its check and its sleep. All waiters are woken because they
    // share one condition variable but may wait for different flags.
    void mark(bool Script::*flag)
    {
        std::lock_guard lock(mutex);
        this->*flag = true;
        changed.notify_all();
    }
    // Returns at once if the flag is already up. There is no timeout, so wait only for a flag that
    // the chosen mode will raise.
    void waitFor(bool Script::*flag)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return this->*flag; });
    }

    // These three are fixed at construction and read by the capture thread without the lock; the
    // flags below are touched only under the mutex.
    const Mode mode;
    const int blocks;
    const int silentBlocks; // all-zero blocks after the others
    std::mutex mutex;
    std::condition_variable changed;
    bool delivered = false; // the scripted blocks were all handed over
    bool stopRequested = false;
    bool released = false; // the hung read may return
    bool finished = false; // the capture thread is done
};

class ScriptedBackend : public SystemAudioBackend
{
public:
    explicit ScriptedBackend(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
    // Destroying a std::thread that is still joinable ends the process, so the join has to happen
    // first. A stop made earlier does no harm, as joinable is then false.
    ~ScriptedBackend() override { stop(); }

    void start(DataCallback onData, StartedCallback onStarted, FailedCallback onFailed) override
    {
        // The thread owns a share of the script and copies of the callbacks, and does not use the
        // backend object. The flag finished goes up after run has returned, so no callback comes
        // from this thread after it.
        m_thread = std::thread([script = m_script, onData, onStarted, onFailed] {
            run(*script, onData, onStarted, onFailed);
            script->mark(&Script::finished);
        });
    }

    // In the two modes that wait for released, the join lasts until the test raises that flag:
    // asking to stop does not end them. This is how a hanging read is imitated.
    void stop() override
    {
        m_script->mark(&Script::stopRequested);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    static void run(Script& script, const DataCallback& onData, const StartedCallback& onStarted,
                    const FailedCallback& onFailed)
    {
        if (script.mode == Script::Mode::FailToStart) {
            onStarted(StartFailure{false, "device busy"});
            return;
        }
        // An empty optional reports success; a StartFailure, as above, ends the run before any
        // data.
        onStarted(std::nullopt);
        const QByteArray block(kBlockBytes, '\x11');
        // Blocks follow each other without pauses, so a second of audio arrives much faster than
        // in a second. Expected times therefore rest on the amount of audio, not on the clock.
        for (int i = 0; i < script.blocks; ++i)
            onData(block.constData(), block.size());
        const QByteArray silence(kBlockBytes, '\0');
        for (int i = 0; i < script.silentBlocks; ++i)
            onData(silence.constData(), silence.size());
        // Raised before the ending is acted out, so a test can know that all blocks were handed
        // over while the capture is still open.
        script.mark(&Script::delivered);
        switch (script.mode) {
        case Script::Mode::FailAfterBlocks:
            onFailed("Connection terminated");
            break;
        case Script::Mode::BlocksThenFailWhenReleased:
            script.waitFor(&Script::released);
            onFailed("Connection terminated");
            break;
        case Script::Mode::BlocksThenWaitForStop:
            script.waitFor(&Script::stopRequested);
            break;
        case Script::Mode::HangInRead:
            // A read that does not return when asked to stop; its late block must not land.
            script.waitFor(&Script::released);
            onData(block.constData(), block.size());
            break;
        // Already dealt with by the early return; listed so that the switch names each mode.
        case Script::Mode::FailToStart:
            break;
        }
    }

    std::shared_ptr<Script> m_script;
    std::thread m_thread;
};

QVariantMap streamFailed(const QString& message)
{
    return {{"event", "streamFailed"}, {"message", message}};
}

class SystemAudioFaultTest : public ::testing::Test
{
protected:
    void useScript(Script::Mode mode, int blocks = 0, int silentBlocks = 0)
    {
        script = std::make_shared<Script>(mode, blocks, silentBlocks);
    }

    QVariant start(const QString& name)
    {
        return test::runTask(channel.invokeMethod("start", QVariantMap{{"path", dir.filePath(name)}}));
    }
    QVariant call(const char* method) { return test::runTask(channel.invokeMethod(method)); }

    // The script and the messenger are declared ahead of the plugin, so they still exist while it
    // is destroyed.
    QTemporaryDir dir;
    std::shared_ptr<Script> script;
    InProcessMessenger messenger;
    SystemAudioPlugin plugin{messenger, [this] { return std::make_unique<ScriptedBackend>(script); },
                             std::chrono::milliseconds(20)};
    MethodChannel channel{"vorlen/system_audio", messenger};
};

TEST_F(SystemAudioFaultTest, AFailedStartLeavesNoEventsAndTheNextTakeKeepsTheEmptyFile)
{
    useScript(Script::Mode::FailToStart);
    try {
        start("meeting-system.wav");
        FAIL() << "started";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), "capture_error");
        EXPECT_EQ(error.message(), "device busy");
    }
    // The error already went to the caller of start, so it is not repeated as an event, and no
    // take is open for stop to name.
    EXPECT_FALSE(call("nextEvent").isValid());
    EXPECT_FALSE(call("stop").isValid());

    useScript(Script::Mode::BlocksThenWaitForStop, 2);
    EXPECT_FALSE(start("meeting-system.wav").isValid());
    script->waitFor(&Script::delivered);
    // The failed take left a file with only a header under this name. The next take does not
    // overwrite it but adds -2.
    EXPECT_EQ(call("stop").toString(), dir.filePath("meeting-system-2.wav"));
    EXPECT_EQ(test::readWavHeader(dir.filePath("meeting-system.wav")).dataLength, 0u);
    EXPECT_EQ(test::readWavHeader(dir.filePath("meeting-system-2.wav")).dataLength, 2 * kBlockBytes);
}

TEST_F(SystemAudioFaultTest, AStreamErrorMidCaptureIsOneEventAndTheFileKeepsWhatArrived)
{
    useScript(Script::Mode::FailAfterBlocks, 3);
    start("a.wav");
    // Three blocks are 3000 frames or 62.5 ms, too short for a level of 100 ms, so the failure is
    // the first event.
    EXPECT_EQ(call("nextEvent").toMap(), streamFailed("Connection terminated"));
    auto later = channel.invokeMethod("nextEvent"); // answered by the stop, with no second failure
    EXPECT_EQ(call("stop").toString(), dir.filePath("a.wav"));
    EXPECT_FALSE(test::runTask(std::move(later)).isValid());
    const test::WavHeader header = test::readWavHeader(dir.filePath("a.wav"));
    test::expectPcmHeader(header, 2, 48000);
    EXPECT_EQ(header.dataLength, 3 * kBlockBytes);
    // A header of 44 bytes and 3 x 4000 bytes of audio make 12044.
    EXPECT_EQ(QFile(dir.filePath("a.wav")).size(), 44 + 3 * kBlockBytes);
}

TEST_F(SystemAudioFaultTest, LevelsCoalesceToTheNewestAndAFailureAfterThemStillArrives)
{
    // 1 s of audio in blocks of 1000 frames: half a second at 0x1111, then half a second of zeros.
    // The newest level is the tenth of 100 ms, silent for its last 500 ms.
    useScript(Script::Mode::BlocksThenFailWhenReleased, 24, 24);
    start("levels.wav");
    // An earlier request could be answered with one of the first nine levels.
    script->waitFor(&Script::delivered);
    const QVariantMap expected{{"event", "level"}, {"peak", 0.0}, {"silentMs", qint64(500)}};
    EXPECT_EQ(call("nextEvent").toMap(), expected);
    auto failure = channel.invokeMethod("nextEvent"); // nothing newer: it waits
    script->mark(&Script::released);
    EXPECT_EQ(test::runTask(std::move(failure)).toMap(), streamFailed("Connection terminated"));
    EXPECT_EQ(call("stop").toString(), dir.filePath("levels.wav"));
    EXPECT_EQ(test::readWavHeader(dir.filePath("levels.wav")).dataLength, 48 * kBlockBytes);
}

TEST_F(SystemAudioFaultTest, AFailureIsAnsweredBeforeALevelThatWaits)
{
    // Levels were measured, but the capture has failed since: the failure is what is fetched.
    useScript(Script::Mode::FailAfterBlocks, 20);
    start("a.wav");
    // By then onFailed has returned, and the 20 blocks, about 417 ms, have filled four levels of
    // 100 ms.
    script->waitFor(&Script::finished);
    EXPECT_EQ(call("nextEvent").toMap(), streamFailed("Connection terminated"));
    // The levels measured before the failure are not handed out after it: this request waits until
    // the stop answers it without a value.
    auto later = channel.invokeMethod("nextEvent");
    EXPECT_EQ(call("stop").toString(), dir.filePath("a.wav"));
    EXPECT_FALSE(test::runTask(std::move(later)).isValid());
}

TEST_F(SystemAudioFaultTest, AFullDiskIsOneEventAndTheHeaderMatchesTheWholeFramesWritten)
{
    useScript(Script::Mode::BlocksThenWaitForStop, 20);
    // SIGXFSZ would end the process by default. When it is ignored, the write fails with EFBIG
    // instead, whose text is the "File too large" expected below.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // 44 + 20000 + 2 = 20046 bytes. A frame has 4 bytes, so the last 2 must be cut off again,
    // leaving the 20044 checked at the end.
    limited.rlim_cur = 44 + 5 * kBlockBytes + 2; // half a frame into the sixth block
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    start("full.wav");
    QVariant event = call("nextEvent");
    while (event.toMap().value("event") == "level")
        event = call("nextEvent");
    script->waitFor(&Script::delivered);
    // The limit holds for the whole process. It is lifted once the failure was fetched and all
    // blocks were handed over.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);

    const QVariantMap fields = event.toMap();
    EXPECT_EQ(fields.value("event"), "streamFailed");
    EXPECT_TRUE(fields.value("message").toString().contains("File too large"))
        << fields.value("message").toString().toStdString();
    auto later = channel.invokeMethod("nextEvent");
    EXPECT_EQ(call("stop").toString(), dir.filePath("full.wav"));
    EXPECT_FALSE(test::runTask(std::move(later)).isValid());
    EXPECT_EQ(test::readWavHeader(dir.filePath("full.wav")).dataLength, 5 * kBlockBytes);
    EXPECT_EQ(QFile(dir.filePath("full.wav")).size(), 44 + 5 * kBlockBytes);
    // 5 blocks of 1000 frames at 48000 a second last about 0.104 s.
    EXPECT_NEAR(test::soxDurationSeconds(dir.filePath("full.wav")), 5000 / 48000.0, 1e-6);
}

TEST_F(SystemAudioFaultTest, StopReturnsWhileAReadHangsAndItsLateBlockNeverLands)
{
    useScript(Script::Mode::HangInRead, 2);
    start("hung.wav");
    script->waitFor(&Script::delivered);
    auto waiting = channel.invokeMethod("nextEvent");
    EXPECT_EQ(call("stop").toString(), dir.filePath("hung.wav"));
    EXPECT_FALSE(test::runTask(std::move(waiting)).isValid());
    // A new capture is not held up by the hung one.
    auto hung = script;
    // This replaces only the fixture's pointer; hung keeps the first script, so that its capture
    // can be released later.
    useScript(Script::Mode::BlocksThenWaitForStop, 1);
    start("next.wav");

    // Released after the second start has returned, which shows that the start did not wait for
    // the first capture's thread.
    hung->mark(&Script::released);
    hung->waitFor(&Script::finished);
    // The abandoned take's writer finishes its file on its own thread after the read returned.
    const QString hungFile = dir.filePath("hung.wav");
    const auto finishedFile = [&] {
        // Two blocks give 44 + 8000 = 8044 bytes; the late third block would make it 12044.
        return test::readWavHeader(hungFile).dataLength == 2 * kBlockBytes &&
               QFile(hungFile).size() == 44 + 2 * kBlockBytes;
    };
    // Polls for 3000 x 10 ms, about 30 s, at most; the checks after it then report the values
    // found.
    for (int i = 0; i < 3000 && !finishedFile(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::readWavHeader(hungFile).dataLength, 2 * kBlockBytes);
    EXPECT_EQ(QFile(hungFile).size(), 44 + 2 * kBlockBytes);
    script->waitFor(&Script::delivered);
    EXPECT_EQ(call("stop").toString(), dir.filePath("next.wav"));
}

TEST_F(SystemAudioFaultTest, TakesAreCreatedPrivateAndAnEventRequestWithoutCaptureIsAnsweredAtOnce)
{
    EXPECT_FALSE(call("nextEvent").isValid());
    useScript(Script::Mode::BlocksThenWaitForStop, 1);
    start("p.wav");
    script->waitFor(&Script::delivered);
    call("stop");
    // Qt reports the current user's access beside the owner's, so mode 0600 appears as these four
    // flags.
    EXPECT_EQ(QFile::permissions(dir.filePath("p.wav")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ReadUser | QFileDevice::WriteUser);
}

} // namespace
} // namespace vorlen
