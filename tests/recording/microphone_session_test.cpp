#include "audio_test_support.h"
#include "run_task.h"
#include "vorlen_client/services/recording/amplitude_stream.h"
#include "vorlen_client/services/recording/desktop_stream_audio_recording_session.h"
#include "vorlen_client/services/recording/qt_microphone_recorder.h"
#include "vorlen_client/utils/state_error.h"
#include "wav_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace vorlen {
namespace {

// A 440 Hz tone at 44.1 kHz whose amplitude grows evenly from silence to 0.9 of full scale over
// two minutes: the level of any stretch of a recording of it tells when that stretch was played.
QString makeRampFile(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("ramp.wav"));
    EXPECT_EQ(
        test::runProgram(QStringLiteral("sox"), {"-n", "-b", "16", "-r", "44100", "-c", "1", path, "synth",
                                                 "120", "sine", "440", "vol", "0.9", "fade", "t", "120"}),
        0);
    return path;
}

// How many seconds of the ramp a 44.1 kHz mono recording of it leaves out: the playing time
// between its first and its last stretch, less the recording's own time between them.
double rampSecondsLeftOut(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pcm = file.readAll().mid(44);
    constexpr int window = 882; // 20 ms
    constexpr double windowSeconds = 0.02;
    std::vector<double> peaks;
    for (qsizetype start = 0; 2 * (start + window) <= pcm.size(); start += window) {
        int peak = 0;
        for (qsizetype i = start; i < start + window; ++i) {
            qint16 sample;
            std::memcpy(&sample, pcm.constData() + 2 * i, 2);
            peak = std::max(peak, std::abs(int(sample)));
        }
        peaks.push_back(peak);
    }
    // The level rises by the same step over every half second of the ramp; the few half seconds
    // that span a gap or the stream's fade-in do not move the median.
    constexpr int span = 25;
    // The stream fades in over its first readings: the first stretch starts after them.
    constexpr int skip = 25;
    constexpr int ends = 10;
    const int count = int(peaks.size());
    EXPECT_GT(count, skip + ends + span);
    if (count <= skip + ends + span)
        return 0;
    std::vector<double> steps;
    for (int i = skip; i + span < count; ++i)
        steps.push_back((peaks[i + span] - peaks[i]) / (span * windowSeconds));
    std::nth_element(steps.begin(), steps.begin() + qsizetype(steps.size() / 2), steps.end());
    const double perSecond = steps[steps.size() / 2];
    EXPECT_GT(perSecond, 100) << "not a recording of the ramp";
    auto average = [&](int from) {
        double sum = 0;
        for (int i = from; i < from + ends; ++i)
            sum += peaks[i];
        return sum / ends;
    };
    const double played = (average(count - ends) - average(skip)) / perSecond;
    const double recorded = (count - ends - skip) * windowSeconds;
    return played - recorded;
}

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
    // The ramp tells from the recording alone how much playing time it left out, however late
    // the stream delivers under load.
    test::SinkPlayer player(makeRampFile(dir.path()), "micsink");
    test::runTask(session->start(dir.filePath("take.wav")));
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= 2 * 88200; }, 30s));
    test::runTask(session->pause());
    const qint64 atPause = session->bytesWritten();
    QElapsedTimer paused;
    paused.start();
    // Sound goes on in real time: a pause that kept it would write within this span.
    test::pumpEvents(3000ms);
    EXPECT_EQ(session->bytesWritten(), atPause);
    const double pausedSeconds = paused.elapsed() / 1000.0;
    test::runTask(session->resume());
    ASSERT_TRUE(test::waitFor([&] { return session->bytesWritten() >= atPause + 2 * 88200; }, 30s));
    const QString path = test::runTask(session->stop());
    EXPECT_GE(test::readWavHeader(path).dataLength / 88200.0, 4.0);
    // At least the paused span is left out; half of it is margin for the measurement.
    EXPECT_GT(rampSecondsLeftOut(path), pausedSeconds / 2) << "paused for " << pausedSeconds << " s";
}

TEST_F(MicrophoneSessionTest, LevelFollowsTheInputAndTheChosenDevice)
{
    QList<double> levels;
    int restarts = 0;
    // Gone before the counters: the session, stopped after the test, reports to no one.
    QObject listening;
    QObject::connect(session->amplitudeStream(), &AmplitudeStream::levelChanged, &listening,
                     [&](double level) { levels << level; });
    // The tone plays into the second microphone only.
    test::SinkPlayer player(tone, "micsink2");
    test::runTask(session->setInputDevice(device("virtmic2")));
    test::runTask(session->startInputMonitoring());
    ASSERT_TRUE(session->isMonitoring());
    // The stream fades in over its first readings; then the level holds at the tone's.
    ASSERT_TRUE(test::waitFor([&] { return !levels.isEmpty() && levels.last() > 0.88; }, 15s));
    const qsizetype loud = levels.size();
    ASSERT_TRUE(test::waitFor([&] { return levels.size() >= loud + 4; }, 15s));
    for (double level : levels.mid(loud))
        EXPECT_NEAR(level, 0.9, 0.02);

    QObject::connect(recorder, &MicrophoneRecorder::stopped, &listening, [&restarts] { ++restarts; });
    test::runTask(session->setInputDevice(device("virtmic2")));
    EXPECT_EQ(restarts, 0) << "the same device again changes nothing";

    // The tone still plays, as shown above, and the default microphone hears none of it. The
    // last level holds until the new stream delivers.
    test::runTask(session->setInputDevice(device("virtmic")));
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(session->isMonitoring());
    ASSERT_TRUE(test::waitFor([&] { return !levels.isEmpty() && levels.last() == 0.0; }, 15s));
    const qsizetype quiet = levels.size();
    ASSERT_TRUE(test::waitFor([&] { return levels.size() >= quiet + 5; }, 15s));
    for (double level : levels.mid(quiet))
        EXPECT_EQ(level, 0.0);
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
