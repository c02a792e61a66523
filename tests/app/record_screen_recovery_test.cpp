// The recording screen in the real app while the world changes under a take: another default
// output, microphones removed, the sound server restarted, the machine asleep. Each test runs a
// sound server of its own (it changes it), its own system-audio service on it, and a stand-in
// logind on a private bus; the reference server takes the result.

#include "audio_test_support.h"
#include "child_program.h"
#include "fake_desktop_services.h"
#include "host/system_audio/system_audio_plugin.h"
#include "own_sound_server.h"
#include "private_bus.h"
#include "record_test_fixture.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record/views/record_meeting_footer.h"
#include "vorlen_client/services/desktop/sleep_watcher.h"
#include "wav_test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vorlen::test {
namespace {

constexpr double kToneA = 440; // what the fixture plays into the speaker and the microphone
constexpr double kToneB = 1000;
constexpr int kWindowMs = 50;
constexpr qint64 kSystemSecond = 192000; // 48 kHz stereo
constexpr qint64 kMicSecond = 88200;     // 44.1 kHz mono

QString toneB(const QString& folder, int rate, int channels)
{
    const QString path = QDir(folder).filePath(QStringLiteral("tone-b-%1.wav").arg(rate));
    ChildProgram(QStringLiteral("sox"),
                 {"-n", "-b", "16", "-r", QString::number(rate), "-c", QString::number(channels), path,
                  "synth", "600", "sine", QString::number(kToneB), "vol", "0.5"})
        .finish();
    return path;
}

qint64 dataBytes(const QString& path)
{
    return QFileInfo(path).size() - 44;
}

// First and last window holding `tone`; -1 when it is absent.
std::pair<int, int> span(const std::vector<int>& tones, int tone)
{
    const auto first = std::find(tones.begin(), tones.end(), tone);
    if (first == tones.end())
        return {-1, -1};
    const auto last = std::find(tones.rbegin(), tones.rend(), tone);
    return {int(first - tones.begin()), int(tones.rend() - last) - 1};
}

void expectCompleteWav(const QString& path, std::uint16_t channels, std::uint32_t rate)
{
    const WavHeader header = readWavHeader(path);
    expectPcmHeader(header, channels, rate);
    EXPECT_EQ(QFileInfo(path).size(), 44 + qint64(header.dataLength)) << path.toStdString();
    EXPECT_NEAR(soxDurationSeconds(path), double(header.dataLength) / header.byteRate, 1e-3);
}

// Made before the app: the sound server (named in PULSE_SERVER while it lives) and the bus that
// the app takes for the system bus's logind.
struct WorldOfTheTest
{
    WorldOfTheTest() { qputenv("VORLEN_LOGIND_BUS_ADDRESS", systemBus.address().toLocal8Bit()); }
    ~WorldOfTheTest() { qunsetenv("VORLEN_LOGIND_BUS_ADDRESS"); }

    OwnSoundServer sound;
    PrivateBus systemBus;
    FakeServiceHost logind{systemBus.address()};
    FakeLogin1* login1 = logind.startLogin1();
    InProcessMessenger messenger;
};

class RecordScreenRecoveryTest : protected WorldOfTheTest, public RecordScreenTest
{
protected:
    RecordScreenRecoveryTest()
    {
        m_container->read(hostMessengerProvider).set(&messenger);
        QObject::connect(&m_container->read(messageBarProvider), &ProviderNode::changed,
                         [this] { told << m_container->read(messageBarProvider).text(); });
    }
    ~RecordScreenRecoveryTest() override
    {
        // The app's clients go before the service they talk to.
        m_container.reset();
        plugin.reset();
    }

    // Stops the take and waits until the screen has uploaded it and gone home.
    void stopAndUpload(RecordScreen& screen)
    {
        emit screen.footer()->stopRequested();
        ASSERT_TRUE(waitUntil([&] { return router().location() == "/"; }, 120000))
            << screen.state()->footerStatus().toStdString();
    }

    QString takeFile(const QString& id, const char* kind) const
    {
        return QDir(privateFolder()).filePath(id + QLatin1Char('-') + QLatin1String(kind) + ".wav");
    }

    std::unique_ptr<SystemAudioPlugin> plugin = std::make_unique<SystemAudioPlugin>(messenger);
    QTemporaryDir tones;
    QStringList told;
};

TEST_F(RecordScreenRecoveryTest, TheMeetingAudioFollowsANewDefaultOutputIntoTheSameFileAndSaysSoOnce)
{
    ASSERT_TRUE(sound.isRunning());
    ASSERT_EQ(pactl({"load-module", "module-null-sink", "sink_name=spkB", "rate=48000", "channels=2",
                     "sink_properties=device.description=Headset"}),
              0);
    auto playerB = std::make_unique<SinkPlayer>(toneB(tones.path(), 48000, 2), QStringLiteral("spkB"));
    RecordScreen& screen = openNewRecording(true);
    recordFor(screen, 1000);
    RecordScreenState* state = screen.state();
    const QString id = *state->activeMeetingId();
    const QString system = *state->systemAudioPath();
    ASSERT_TRUE(waitUntil([&] { return dataBytes(system) >= 2 * kSystemSecond; }, 60000));

    ASSERT_EQ(pactl({"set-default-sink", "spkB"}), 0);
    const qint64 atSwitch = dataBytes(system);
    // The fixture's player of tone A may move along with the default; spk keeps silence then.
    stopSpeakerTone();
    const QString saidSwitch = l10n().meetingAudioSwitchedTo(QStringLiteral("Headset"));
    ASSERT_TRUE(waitUntil([&] { return told.contains(saidSwitch); }, 20000)) << told.join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return dataBytes(system) >= atSwitch + 2 * kSystemSecond; }, 60000));
    EXPECT_EQ(told.count(saidSwitch), 1);
    EXPECT_TRUE(state->isRecording());
    stopAndUpload(screen);

    const QString kept = takeFile(id, "system");
    expectCompleteWav(kept, 2, 48000);
    const std::vector<int> windows = dominantTones(kept, {kToneA, kToneB}, kWindowMs);
    const auto [firstA, lastA] = span(windows, 0);
    const auto [firstB, lastB] = span(windows, 1);
    ASSERT_GE(firstA, 0) << "tone A never recorded";
    ASSERT_GE(firstB, 0) << "tone B never recorded";
    EXPECT_LT(lastA, firstB);
    EXPECT_GE(lastA - firstA, 1000 / kWindowMs);
    EXPECT_GE(lastB - firstB, 1000 / kWindowMs);
    EXPECT_LT((firstB - lastA - 1) * kWindowMs, 1000);
    // From the switch to B's first frame in the file, as far as the file's position at the
    // switch tells it.
    RecordProperty("followMs", int(firstB * kWindowMs - atSwitch * 1000 / kSystemSecond));
    RecordProperty("gapMs", (firstB - lastA - 1) * kWindowMs);
    EXPECT_EQ(told.count(saidSwitch), 1);
}

TEST_F(RecordScreenRecoveryTest, RemovedMicrophonesGiveWayToTheDefaultAndWithNoneLeftTheTakePauses)
{
    ASSERT_TRUE(sound.isRunning());
    auto chosen = std::make_unique<SinkPlayer>(toneB(tones.path(), 44100, 1), QStringLiteral("micsink2"));
    RecordScreen& screen = openNewRecording(false);
    RecordScreenState* state = screen.state();
    ASSERT_TRUE(waitForIdle(screen));
    const auto device = std::find_if(state->inputDevices().begin(), state->inputDevices().end(),
                                     [](const AudioInputDevice& d) { return d.id == "virtmic2"; });
    ASSERT_NE(device, state->inputDevices().end());
    state->selectInputDevice(*device);
    recordFor(screen, 1000);
    const QString id = *state->activeMeetingId();
    const QString mic = *state->micPath();
    ASSERT_TRUE(waitUntil([&] { return dataBytes(mic) >= 2 * kMicSecond; }, 60000));

    ASSERT_TRUE(unloadModuleWith("source_name=virtmic2"));
    const qint64 atSwitch = dataBytes(mic);
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }, 20000));
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told.first().startsWith(l10n().microphoneSwitchedTo(QString())))
        << told.first().toStdString();
    ASSERT_TRUE(waitUntil([&] { return dataBytes(mic) >= atSwitch + 2 * kMicSecond; }, 60000));
    EXPECT_FALSE(state->isPaused());

    // The last microphone goes: what is left is the outputs' monitors, which are not microphones.
    ASSERT_TRUE(unloadModuleWith("source_name=virtmic"));
    ASSERT_TRUE(waitUntil([&] { return state->isPaused(); }, 20000));
    EXPECT_TRUE(told.contains(l10n().microphoneGoneRecordingPaused())) << told.join('\n').toStdString();
    EXPECT_TRUE(state->isRecording());
    stopAndUpload(screen);

    const QString kept = takeFile(id, "mic");
    expectCompleteWav(kept, 1, 44100);
    // The chosen microphone's tone, then the default one's, in the one file.
    const std::vector<int> windows = dominantTones(kept, {kToneA, kToneB}, kWindowMs);
    const auto [firstB, lastB] = span(windows, 1);
    const auto [firstA, lastA] = span(windows, 0);
    ASSERT_GE(firstB, 0);
    ASSERT_GE(firstA, 0);
    EXPECT_LT(lastB, firstA);
    EXPECT_GE(lastA - firstA, 1000 / kWindowMs);
}

TEST_F(RecordScreenRecoveryTest, ARestartedSoundServerIsReconnectedAndItsGapIsToldAndLeftOutOfTheClock)
{
    ASSERT_TRUE(sound.isRunning());
    RecordScreen& screen = openNewRecording(true);
    RecordScreenState* state = screen.state();
    const qint64 beforeStart = QDateTime::currentMSecsSinceEpoch();
    recordFor(screen, 1000);
    const QString id = *state->activeMeetingId();
    const QString mic = *state->micPath();
    const QString system = *state->systemAudioPath();
    ASSERT_TRUE(waitUntil([&] { return dataBytes(system) >= kSystemSecond; }, 60000));

    // What the clock shows when the gap is told, and the wall time then.
    qint64 elapsedWhenTold = -1;
    qint64 wallWhenTold = 0;
    QObject scope;
    QObject::connect(&m_container->read(messageBarProvider), &ProviderNode::changed, &scope, [&] {
        if (elapsedWhenTold < 0) {
            elapsedWhenTold = state->elapsedMs();
            wallWhenTold = QDateTime::currentMSecsSinceEpoch();
        }
    });
    stopSpeakerTone();
    ASSERT_TRUE(sound.stop());
    ASSERT_TRUE(sound.start());
    const qint64 micAfter = dataBytes(mic);
    const qint64 systemAfter = dataBytes(system);
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }, 20000));
    ASSERT_TRUE(waitUntil(
        [&] {
            return dataBytes(mic) >= micAfter + kMicSecond &&
                   dataBytes(system) >= systemAfter + kSystemSecond;
        },
        60000))
        << "microphone grew " << dataBytes(mic) - micAfter << " B, system " << dataBytes(system) - systemAfter
        << " B";
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    // "Sound server restarted: 1.3 s gap": the gap is what the clock left out.
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("^Sound server restarted: (\\d+\\.\\d) s gap$"))
            .match(told.first());
    ASSERT_TRUE(said.hasMatch()) << told.first().toStdString();
    const qint64 gapMs = qRound64(said.captured(1).toDouble() * 1000);
    EXPECT_GT(gapMs, 0);
    ASSERT_GE(elapsedWhenTold, 0);
    // The clock is behind the wall by the gap at least (it started a little after `beforeStart`);
    // the text rounds the gap to a tenth of a second.
    EXPECT_GE(wallWhenTold - beforeStart - elapsedWhenTold, gapMs - 50);
    EXPECT_TRUE(state->isRecording());
    EXPECT_FALSE(state->isPaused());
    stopAndUpload(screen);

    expectCompleteWav(takeFile(id, "mic"), 1, 44100);
    expectCompleteWav(takeFile(id, "system"), 2, 48000);
}

TEST_F(RecordScreenRecoveryTest, ASleepIsLeftOutOfTheClockAndTheTakeGoesOnAfterWaking)
{
    ASSERT_TRUE(sound.isRunning());
    ASSERT_NE(login1, nullptr);
    RecordScreen& screen = openNewRecording(true);
    RecordScreenState* state = screen.state();
    // Wall time, and a sleep of 90 s when the test says so.
    auto slept = std::make_shared<std::atomic<qint64>>(0);
    state->setClock([slept] { return QDateTime::currentMSecsSinceEpoch() + slept->load(); });
    auto* watcher = state->findChild<SleepWatcher*>();
    ASSERT_NE(watcher, nullptr);
    ASSERT_TRUE(watcher->isWatching());
    recordFor(screen, 1000);
    const QString id = *state->activeMeetingId();
    const QString mic = *state->micPath();
    const QString system = *state->systemAudioPath();

    QSignalSpy asleep(watcher, &SleepWatcher::aboutToSleep);
    QSignalSpy awake(watcher, &SleepWatcher::wokeUp);
    logind.announceSleep(true);
    ASSERT_TRUE(waitUntil([&] { return asleep.count() == 1; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return readWavHeader(mic).dataLength >= kMicSecond; }, 20000));
    *slept = 90'000;
    logind.announceSleep(false);
    ASSERT_TRUE(waitUntil([&] { return awake.count() == 1; }, 20000));
    const qint64 micAfter = dataBytes(mic);
    const qint64 systemAfter = dataBytes(system);
    ASSERT_TRUE(waitUntil(
        [&] {
            return dataBytes(mic) >= micAfter + kMicSecond &&
                   dataBytes(system) >= systemAfter + kSystemSecond;
        },
        60000));
    // The 90 s asleep are not recorded time.
    ASSERT_TRUE(waitUntil([&] { return state->elapsedMs() >= 2000; }, 20000));
    EXPECT_LT(state->elapsedMs(), 60'000);
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_TRUE(state->isRecording());
    stopAndUpload(screen);

    expectCompleteWav(takeFile(id, "mic"), 1, 44100);
    expectCompleteWav(takeFile(id, "system"), 2, 48000);
}

} // namespace
} // namespace vorlen::test
