/*
 * Runs the capture watcher and the call detector against a live sound server and reads the outcome
 * from the detector's signals. Probe programs open capture streams with chosen properties; the
 * watcher reports the streams, the detector turns them into calls, and signal spies collect the
 * starts and ends. Reports arrive through the event loop, so a test waits for what should happen;
 * before checking that something did not happen, it lets the detector catch up, through settle()
 * or a second watcher. The last test runs a server of its own, to stop and restart it.
 */
#include "capture_probe.h"
#include "vorlen_client/services/call_detection/call_detector.h"
#include "vorlen_client/services/call_detection/capture_stream.h"
#include "vorlen_client/services/call_detection/capture_stream_watcher.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <pulse/simple.h>

namespace vorlen {
namespace {

constexpr int kWaitMs = 20000;

// The watcher and detector on the test's sound server (the private PulseAudio daemon, or
// PipeWire's PulseAudio server), with streams of real programs capturing its default microphone.
class CallDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The detector and the spy are connected before start(), so that no stream or ready signal
        // can be emitted unheard.
        detector.watch(&watcher);
        QSignalSpy ready(&watcher, &CaptureStreamWatcher::ready);
        watcher.start();
        ASSERT_TRUE(ready.wait(kWaitMs)) << "no sound server answered";
    }

    // Every stream change the server made before this returns has reached the detector: the
    // stream of a program that is no call, reported while it runs, is reported after them (the
    // server answers in order), and its end after theirs.
    void settle()
    {
        const QString markerName = QStringLiteral("settle-marker");
        bool reported = false;
        // Ends the connection when settle() returns. Being declared after reported, it is
        // destroyed first, so the lambda cannot run with a dangling reference.
        QObject guard;
        QObject::connect(
            &watcher, &CaptureStreamWatcher::streamChanged, &guard,
            [&](const CaptureStream& stream) { reported |= stream.applicationName == markerName; });
        QSignalSpy removed(&watcher, &CaptureStreamWatcher::streamRemoved);
        {
            test::CaptureProbe marker({QStringLiteral("--property=application.name=") + markerName});
            ASSERT_TRUE(marker.waitReady());
            ASSERT_TRUE(QTest::qWaitFor([&] { return reported; }, kWaitMs));
            // Forgets removals seen while the marker ran, such as that of a stream the test has
            // just closed, so that they are not taken for the marker's.
            removed.clear();
        }
        // wait() notices only a signal emitted during the wait; the second check accepts a removal
        // that came in while the marker was being destroyed.
        ASSERT_TRUE(removed.wait(kWaitMs) || !removed.isEmpty());
    }

    // The order matters: the spies are initialised from detector, and members are destroyed in
    // reverse, so the watcher outlives the detector and the spies.
    CaptureStreamWatcher watcher;
    CallDetector detector;
    QSignalSpy started{&detector, &CallDetector::callStarted};
    QSignalSpy ended{&detector, &CallDetector::callEnded};
};

TEST_F(CallDetectorTest, ACallApplicationCapturingStartsACallAndItsEndEndsIt)
{
    auto zoom = std::make_unique<test::CaptureProbe>(
        QStringList{QStringLiteral("--property=application.name=ZOOM VoiceEngine"),
                    QStringLiteral("--property=application.process.binary=zoom")});
    ASSERT_TRUE(zoom->waitReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !started.isEmpty(); }, kWaitMs));
    // takeFirst() empties the spy, so the last check of this test would see a second start.
    EXPECT_EQ(started.takeFirst().at(0).toString(), QStringLiteral("Zoom"));
    EXPECT_EQ(detector.activeCalls(), QStringList{QStringLiteral("Zoom")});

    zoom.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kWaitMs));
    EXPECT_EQ(ended.takeFirst().at(0).toString(), QStringLiteral("Zoom"));
    EXPECT_TRUE(detector.activeCalls().isEmpty());
    EXPECT_TRUE(started.isEmpty());
}

// parecord as a person would run it to play a call application.
TEST_F(CallDetectorTest, ParecordNamedLikeACallApplicationIsACall)
{
    test::CaptureProbe parecord(QStringLiteral("parecord"),
                                {QStringLiteral("--raw"), QStringLiteral("--property=application.name=Slack"),
                                 QStringLiteral("/dev/null")},
                                {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !started.isEmpty(); }, kWaitMs));
    EXPECT_EQ(started.takeFirst().at(0).toString(), QStringLiteral("Slack"));
    parecord.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kWaitMs));
}

TEST_F(CallDetectorTest, AStreamCapturingBeforeTheWatcherStartedIsACall)
{
    test::CaptureProbe teams({QStringLiteral("--property=application.name=Microsoft Teams")});
    ASSERT_TRUE(teams.waitReady());
    // A second pair is needed, as the fixture's watcher was already running when the probe began.
    // Only lateStarted is read, so the first pair's report of the same stream does not count.
    CaptureStreamWatcher late;
    CallDetector lateDetector;
    lateDetector.watch(&late);
    QSignalSpy lateStarted(&lateDetector, &CallDetector::callStarted);
    QSignalSpy ready(&late, &CaptureStreamWatcher::ready);
    late.start();
    ASSERT_TRUE(ready.wait(kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lateStarted.isEmpty(); }, kWaitMs));
    EXPECT_EQ(lateStarted.takeFirst().at(0).toString(), QStringLiteral("Microsoft Teams"));
}

TEST_F(CallDetectorTest, TwoStreamsOfOneApplicationAreOneCallEndingWithTheLast)
{
    auto first = std::make_unique<test::CaptureProbe>(
        QStringList{QStringLiteral("--property=application.name=Discord")});
    test::CaptureProbe second({QStringLiteral("--property=application.name=Discord")});
    ASSERT_TRUE(first->waitReady());
    ASSERT_TRUE(second.waitReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !started.isEmpty(); }, kWaitMs));
    first.reset();
    // That no call ended cannot be waited for. Once settle() has run through, the first stream's
    // removal has been handled, so an empty ended means something.
    settle();
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(ended.isEmpty()) << "one stream still captures";
    second.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kWaitMs));
}

TEST_F(CallDetectorTest, CorkingEndsTheCallAndUncorkingStartsItAgain)
{
    test::CaptureProbe firefox({QStringLiteral("--property=application.name=Firefox")});
    ASSERT_TRUE(firefox.waitReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() == 1; }, kWaitMs));
    ASSERT_TRUE(firefox.setCorked(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, kWaitMs));
    ASSERT_TRUE(firefox.setCorked(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() == 2; }, kWaitMs));
}

struct IgnoredCase
{
    const char* name;
    QStringList arguments;
};

void PrintTo(const IgnoredCase& value, std::ostream* out)
{
    *out << value.name;
}

// CallDetectorTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class IgnoredStreamTest : public CallDetectorTest, public ::testing::WithParamInterface<IgnoredCase>
{};

TEST_P(IgnoredStreamTest, IsNoCall)
{
    test::CaptureProbe probe(GetParam().arguments);
    ASSERT_TRUE(probe.waitReady());
    settle();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(detector.activeCalls().isEmpty());
}

// The rows before the last bear the name of a call application, so they are ignored for their
// second argument alone; the last is a plain capture under another name.
INSTANTIATE_TEST_SUITE_P(
    Streams, IgnoredStreamTest,
    ::testing::Values(
        IgnoredCase{"PeakDetect",
                    {QStringLiteral("--property=application.name=Zoom"), QStringLiteral("--peak-detect")}},
        IgnoredCase{"PavucontrolMeter",
                    {QStringLiteral("--property=application.name=Firefox"),
                     QStringLiteral("--property=media.name=Peak detect")}},
        IgnoredCase{"ProductionRole",
                    {QStringLiteral("--property=application.name=Zoom"),
                     QStringLiteral("--property=media.role=production")}},
        IgnoredCase{"Corked",
                    {QStringLiteral("--property=application.name=Zoom"), QStringLiteral("--corked")}},
        IgnoredCase{"OtherApplication", {QStringLiteral("--property=application.name=Audacity")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A capture this process opens (as the recording screen does) is never a call, whatever it is
// named.
TEST_F(CallDetectorTest, OurOwnStreamIsNoCall)
{
    // libpulse copies PULSE_PROP_ variables into the client's properties when it connects. The
    // variable is removed straight afterwards, so that programs started later do not inherit it.
    setenv("PULSE_PROP_application.name", "Zoom", 1);
    pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 1};
    int error = 0;
    // Returns only when the stream is ready or has failed, so the capture exists on the server
    // before settle() begins. It is freed after settle(), to be running while the detector catches
    // up.
    pa_simple* own = pa_simple_new(nullptr, "Zoom", PA_STREAM_RECORD, nullptr, "Microphone", &format, nullptr,
                                   nullptr, &error);
    unsetenv("PULSE_PROP_application.name");
    ASSERT_TRUE(own) << error;
    settle();
    pa_simple_free(own);
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(CallDetectorTest, StoppingTheWatcherReportsNothingMore)
{
    watcher.stop();
    test::CaptureProbe zoom({QStringLiteral("--property=application.name=Zoom")});
    ASSERT_TRUE(zoom.waitReady());
    // Another watcher sees the stream: by then the stopped one would have too.
    CaptureStreamWatcher other;
    CallDetector otherDetector;
    otherDetector.watch(&other);
    QSignalSpy otherStarted(&otherDetector, &CallDetector::callStarted);
    other.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !otherStarted.isEmpty(); }, kWaitMs));
    // Delivers what is still queued in this thread, so that a late report would reach started
    // before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(started.isEmpty());
}

} // namespace
} // namespace vorlen

namespace vorlen {
namespace {

// A sound server of this test's own, which it stops and starts again.
class RestartedServerTest : public ::testing::Test
{
protected:
    // The initializer saves the old address before the body replaces it. Child processes inherit
    // the variable, so the probes reach the same server as the watcher.
    RestartedServerTest() : m_oldServer(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", ("unix:" + m_dir.path() + QStringLiteral("/pulse/native")).toUtf8());
    }
    // Runs after the test body, when its watcher and probes are gone. m_dir, which holds the
    // server's socket, is deleted only after this body has stopped the server.
    ~RestartedServerTest() override
    {
        fixture("stop");
        qputenv("PULSE_SERVER", m_oldServer);
    }
    static bool fixture(const char* command, const QString& dir)
    {
        // execute() blocks until the command ends and gives a negative value if it cannot start or
        // crashes, so those count as failure like a nonzero exit code.
        return QProcess::execute(QStringLiteral(VORLEN_PULSE_FIXTURE), {QString::fromUtf8(command), dir}) ==
               0;
    }
    bool fixture(const char* command) const { return fixture(command, m_dir.path()); }

    QTemporaryDir m_dir;
    QByteArray m_oldServer;
};

TEST_F(RestartedServerTest, TheServerGoingAwayEndsItsCallsAndTheNextServerIsWatched)
{
    ASSERT_TRUE(fixture("start"));
    CaptureStreamWatcher watcher;
    CallDetector detector;
    detector.watch(&watcher);
    QSignalSpy ready(&watcher, &CaptureStreamWatcher::ready);
    QSignalSpy started(&detector, &CallDetector::callStarted);
    QSignalSpy ended(&detector, &CallDetector::callEnded);
    watcher.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 1; }, kWaitMs));

    {
        test::CaptureProbe call({QStringLiteral("--property=application.name=Zoom")});
        ASSERT_TRUE(call.waitReady());
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() == 1; }, kWaitMs));
        // The probe object is still alive here, so the call ends because the server went away and
        // not because the test closed the stream.
        ASSERT_TRUE(fixture("stop"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, kWaitMs));
        EXPECT_TRUE(detector.activeCalls().isEmpty());
    }

    ASSERT_TRUE(fixture("start"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 2; }, kWaitMs)) << "the watcher came back";
    test::CaptureProbe next({QStringLiteral("--property=application.name=Teams")});
    ASSERT_TRUE(next.waitReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() == 2; }, kWaitMs));
    // Nothing was taken out of the spy, so the second start is at index 1; the name Teams alone is
    // reported as Microsoft Teams.
    EXPECT_EQ(started.at(1).at(0).toString(), QStringLiteral("Microsoft Teams"));
}

} // namespace
} // namespace vorlen
