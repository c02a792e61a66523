// The system-audio capture through changes of the sound server while it records: another default
// output, the server itself going and coming back. Each test runs a server of its own, since it
// changes it.
#include "audio_test_support.h"
#include "child_program.h"
#include "host/system_audio/system_audio_plugin.h"
#include "own_sound_server.h"
#include "run_task.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_channels/method_channel.h"
#include "wav_test_support.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vorlen {
namespace {

constexpr double kToneA = 440;
constexpr double kToneB = 1000;
constexpr int kWindowMs = 50;

QString toneFile(const QString& folder, double frequency)
{
    const QString path = QDir(folder).filePath(QStringLiteral("tone-%1.wav").arg(frequency));
    test::ChildProgram(QStringLiteral("sox"), {"-n", "-b", "16", "-r", "48000", "-c", "2", path, "synth",
                                               "120", "sine", QString::number(frequency), "vol", "0.5"})
        .finish();
    return path;
}

class SystemAudioRecoveryTest : public ::testing::Test
{
protected:
    QVariantMap pathArgument(const QString& name) { return {{"path", dir.filePath(name)}}; }

    // The next event that is not a level; an empty map when the capture ended or `limit` passed.
    QVariantMap nextNotice(std::chrono::milliseconds limit = 20s)
    {
        QVariantMap event;
        const bool arrived = test::waitFor(
            [&] {
                if (!pending) {
                    pending = std::make_unique<QCoro::Task<QVariant>>(channel.invokeMethod("nextEvent"));
                }
                if (!pending->isReady())
                    return false;
                event = test::runTask(std::move(*pending)).toMap();
                pending.reset();
                return event.value("event") != "level";
            },
            limit);
        return arrived ? event : QVariantMap();
    }

    qint64 dataBytes(const QString& path) { return QFile(path).size() - 44; }

    test::OwnSoundServer server;
    QTemporaryDir dir;
    InProcessMessenger messenger;
    SystemAudioPlugin plugin{messenger};
    MethodChannel channel{"vorlen/system_audio", messenger};
    std::unique_ptr<QCoro::Task<QVariant>> pending;
};

// Where in a file's windows each tone starts and ends: first and last index, -1 when absent.
std::pair<int, int> span(const std::vector<int>& tones, int tone)
{
    const auto first = std::find(tones.begin(), tones.end(), tone);
    if (first == tones.end())
        return {-1, -1};
    const auto last = std::find(tones.rbegin(), tones.rend(), tone);
    return {int(first - tones.begin()), int(tones.rend() - last) - 1};
}

TEST_F(SystemAudioRecoveryTest, ANewDefaultOutputIsFollowedIntoTheSameFileWithAGapUnderASecond)
{
    ASSERT_TRUE(server.isRunning());
    ASSERT_EQ(test::pactl({"load-module", "module-null-sink", "sink_name=spkB", "rate=48000", "channels=2",
                           "sink_properties=device.description=Headset"}),
              0);
    ASSERT_TRUE(test::waitFor(
        [] {
            QString sinks;
            test::pactl({"list", "short", "sinks"}, &sinks);
            return sinks.contains("spkB");
        },
        10s));
    auto playerA = std::make_unique<test::SinkPlayer>(toneFile(dir.path(), kToneA), "spk");
    test::SinkPlayer playerB(toneFile(dir.path(), kToneB), "spkB");
    const QString path = dir.filePath("system.wav");
    test::runTask(channel.invokeMethod("start", pathArgument("system.wav")));
    ASSERT_TRUE(test::waitFor([&] { return dataBytes(path) >= 2 * 192000; }, 30s));

    ASSERT_EQ(test::pactl({"set-default-sink", "spkB"}), 0);
    // The server moves the playback along with the default; what stays on the old output is silence.
    playerA.reset();
    const QVariantMap switched = nextNotice();
    EXPECT_EQ(switched.value("event"), "switched");
    EXPECT_EQ(switched.value("output"), "Headset");
    const qint64 atSwitch = dataBytes(path);
    ASSERT_TRUE(test::waitFor([&] { return dataBytes(path) >= atSwitch + 2 * 192000; }, 30s));
    EXPECT_EQ(test::runTask(channel.invokeMethod("stop")).toString(), path);

    const test::WavHeader header = test::readWavHeader(path);
    test::expectPcmHeader(header, 2, 48000);
    EXPECT_EQ(QFile(path).size(), 44 + qint64(header.dataLength));
    const std::vector<int> tones = test::dominantTones(path, {kToneA, kToneB}, kWindowMs);
    const auto [firstA, lastA] = span(tones, 0);
    const auto [firstB, lastB] = span(tones, 1);
    ASSERT_GE(firstA, 0) << "tone A never recorded";
    ASSERT_GE(firstB, 0) << "tone B never recorded";
    // A, then B, each for a good while, and never A again once B came.
    EXPECT_LT(lastA, firstB);
    EXPECT_GE(lastA - firstA, 1000 / kWindowMs);
    EXPECT_GE(lastB - firstB, 1000 / kWindowMs);
    // What lies between them is the switch: under a second of the file.
    EXPECT_LT((firstB - lastA - 1) * kWindowMs, 1000);
    test::pactl({"set-default-sink", "spk"});
}

TEST_F(SystemAudioRecoveryTest, ARestartedSoundServerIsReconnectedAndTheFileGoesOn)
{
    ASSERT_TRUE(server.isRunning());
    const QString tone = toneFile(dir.path(), kToneA);
    const QString path = dir.filePath("system.wav");
    auto player = std::make_unique<test::SinkPlayer>(tone, "spk");
    test::runTask(channel.invokeMethod("start", pathArgument("system.wav")));
    ASSERT_TRUE(test::waitFor([&] { return dataBytes(path) >= 2 * 192000; }, 30s));

    player.reset();
    ASSERT_TRUE(server.stop());
    EXPECT_EQ(nextNotice().value("event"), "interrupted");
    const qint64 whileGone = dataBytes(path);
    ASSERT_TRUE(server.start());
    player = std::make_unique<test::SinkPlayer>(tone, "spk");
    const QVariantMap resumed = nextNotice();
    EXPECT_EQ(resumed.value("event"), "resumed");
    EXPECT_GT(resumed.value("gapMs").toLongLong(), 0);
    ASSERT_TRUE(test::waitFor([&] { return dataBytes(path) >= whileGone + 2 * 192000; }, 30s));
    EXPECT_EQ(test::runTask(channel.invokeMethod("stop")).toString(), path);

    const test::WavHeader header = test::readWavHeader(path);
    test::expectPcmHeader(header, 2, 48000);
    EXPECT_EQ(QFile(path).size(), 44 + qint64(header.dataLength));
    EXPECT_NEAR(test::soxDurationSeconds(path), header.dataLength / 192000.0, 1e-3);
    // The tone before the restart and after it, in the one file.
    const std::vector<int> tones = test::dominantTones(path, {kToneA}, kWindowMs);
    const qsizetype splitWindow = qsizetype(whileGone / (192000 * kWindowMs / 1000));
    EXPECT_GT(std::count(tones.begin(), tones.begin() + std::min<qsizetype>(splitWindow, tones.size()), 0),
              1000 / kWindowMs);
    EXPECT_GT(std::count(tones.begin() + std::min<qsizetype>(splitWindow, tones.size()), tones.end(), 0),
              1000 / kWindowMs);
}

TEST_F(SystemAudioRecoveryTest, ARecheckOfAHealthyCaptureChangesNothing)
{
    ASSERT_TRUE(server.isRunning());
    const QString path = dir.filePath("system.wav");
    test::runTask(channel.invokeMethod("start", pathArgument("system.wav")));
    ASSERT_TRUE(test::waitFor([&] { return dataBytes(path) >= 192000; }, 30s));
    EXPECT_FALSE(test::runTask(channel.invokeMethod("recheck")).isValid());
    const qint64 before = dataBytes(path);
    ASSERT_TRUE(test::waitFor([&] { return dataBytes(path) >= before + 192000; }, 30s));
    // No switch, no gap: the next event is a level.
    const QVariantMap event = test::runTask(channel.invokeMethod("nextEvent")).toMap();
    EXPECT_EQ(event.value("event"), "level");
    EXPECT_EQ(test::runTask(channel.invokeMethod("stop")).toString(), path);
}

} // namespace
} // namespace vorlen
