#include "audio_test_support.h"
#include "run_task.h"
#include "vorlen_client/services/recording/amplitude_stream.h"
#include "vorlen_client/services/recording/desktop_stream_audio_recording_session.h"
#include "vorlen_client/services/recording/qt_microphone_recorder.h"
#include "vorlen_client/utils/state_error.h"
#include "wav_test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace std::chrono_literals;

namespace vorlen {
namespace {

// Tests against the private daemon's virtual microphones "virtmic" (default, fed by "micsink") and
// "virtmic2" (fed by "micsink2"). A tone at half of full scale reads -6 dBFS, that is level 0.9.
class MicrophoneSessionTest : public ::testing::Test
{
protected:
    MicrophoneSessionTest()
    {
        auto owned = std::make_unique<QtMicrophoneRecorder>();
        recorder = owned.get();
        session = std::make_unique<DesktopStreamAudioRecordingSession>(std::move(owned));
        tone = test::makeToneFile(dir.path(), 44100, 1, 60, 0.5);
    }

    AudioInputDevice device(const QString& id)
    {
        for (const AudioInputDevice& candidate : test::runTask(session->listInputDevices()))
            if (candidate.id == id)
                return candidate;
        throw std::runtime_error("no such device");
    }

    QTemporaryDir dir;
    QtMicrophoneRecorder* recorder;
    std::unique_ptr<DesktopStreamAudioRecordingSession> session;
    QString tone;
};

TEST_F(MicrophoneSessionTest, DeviceListStartsWithThePulseAudioDefault)
{
    const QList<AudioInputDevice> devices = test::runTask(session->listInputDevices());
    ASSERT_GE(devices.size(), 2);
    EXPECT_EQ(devices.first().id, "virtmic");
    EXPECT_NO_THROW(device("virtmic2"));
}

TEST_F(MicrophoneSessionTest, RecordsTheToneWithTheExactHeader)
{
    test::SinkPlayer player(tone, "micsink");
    test::runTask(session->start(dir.filePath("take")));
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= 2 * 88200; }, 30s));
    const QString path = test::runTask(session->stop());
    EXPECT_EQ(path, dir.filePath("take.wav"));

    const test::WavHeader h = test::readWavHeader(path);
    const qint64 size = QFile(path).size();
    test::expectPcmHeader(h, 1, 44100);
    EXPECT_EQ(qint64(h.dataLength), session->bytesWritten());
    EXPECT_EQ(size, 44 + qint64(h.dataLength));
    EXPECT_GE(h.dataLength, 2u * 88200);
    EXPECT_GT(test::peakSample(path), 14000); // the tone, not silence
    EXPECT_NEAR(test::soxDurationSeconds(path), h.dataLength / 88200.0, 1e-3);
}

TEST_F(MicrophoneSessionTest, PauseDropsThePausedSpan)
{
    test::SinkPlayer player(tone, "micsink");
    QElapsedTimer wall;
    wall.start();
    test::runTask(session->start(dir.filePath("take.wav")));
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= 88200; }, 30s));
    test::runTask(session->pause());
    const qint64 atPause = session->bytesWritten();
    test::pumpEvents(2500ms);
    EXPECT_EQ(session->bytesWritten(), atPause);
    test::runTask(session->resume());
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= atPause + 88200; }, 30s));
    const QString path = test::runTask(session->stop());
    const double recorded = test::readWavHeader(path).dataLength / 88200.0;
    // At least the 2.5 s pause is missing from the file.
    EXPECT_LT(recorded, wall.elapsed() / 1000.0 - 2.0);
    EXPECT_GE(recorded, 2.0);
}

TEST_F(MicrophoneSessionTest, LevelFollowsTheInputAndTheChosenDevice)
{
    QList<double> levels;
    QObject::connect(session->amplitudeStream(), &AmplitudeStream::levelChanged,
                     [&](double level) { levels << level; });
    test::runTask(session->setInputDevice(device("virtmic")));
    test::runTask(session->startInputMonitoring());
    ASSERT_TRUE(session->isMonitoring());

    // Tone on the other microphone only: the monitored one stays silent.
    test::SinkPlayer player(tone, "micsink2");
    test::pumpEvents(1500ms);
    ASSERT_GE(levels.size(), 5);
    for (double level : levels.mid(levels.size() - 5))
        EXPECT_EQ(level, 0.0);

    int restarts = 0;
    QObject::connect(recorder, &MicrophoneRecorder::stopped, [&restarts] { ++restarts; });
    test::runTask(session->setInputDevice(device("virtmic2")));
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(session->isMonitoring());
    levels.clear();
    // The new stream fades in over its first readings; then the level holds at the tone's.
    ASSERT_TRUE(test::waitFor([&] { return !levels.isEmpty() && levels.last() > 0.88; }, 15s));
    const qsizetype settled = levels.size();
    ASSERT_TRUE(test::waitFor([&] { return levels.size() >= settled + 4; }, 15s));
    for (double level : levels.mid(settled))
        EXPECT_NEAR(level, 0.9, 0.02);

    test::runTask(session->setInputDevice(device("virtmic2")));
    EXPECT_EQ(restarts, 1);
}

TEST_F(MicrophoneSessionTest, DisposingMidRecordingLeavesAPlayableFile)
{
    test::SinkPlayer player(tone, "micsink");
    test::runTask(session->start(dir.filePath("take.wav")));
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= 88200; }, 30s));
    test::runTask(session->dispose());
    const test::WavHeader h = test::readWavHeader(dir.filePath("take.wav"));
    EXPECT_GE(h.dataLength, 88200u);
    EXPECT_EQ(QFile(dir.filePath("take.wav")).size(), 44 + qint64(h.dataLength));
    EXPECT_GT(test::soxDurationSeconds(dir.filePath("take.wav")), 0.99);
}

TEST(MicrophoneWithoutDaemon, ListsNothingAndFailsToStartWithAClearError)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/vorlen/pulse/native");
    QTemporaryDir dir;
    auto session = createAudioRecordingSession();
    EXPECT_TRUE(test::runTask(session->listInputDevices()).isEmpty());
    try {
        test::runTask(session->start(dir.filePath("take.wav")));
        FAIL() << "started without a microphone";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No microphone is available");
    }
    // The file opened before the failure is finished as an empty recording.
    try {
        test::runTask(session->stop());
        FAIL();
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Recording file is empty");
    }
    EXPECT_THROW(test::runTask(session->startInputMonitoring()), std::runtime_error);
    EXPECT_FALSE(session->isMonitoring());
}

} // namespace
} // namespace vorlen
