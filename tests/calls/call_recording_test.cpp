// What Vorlen does about calls, end to end: real programs capturing the private sound server's
// microphone, the real app (router, recording screen, reference server) and a stand-in
// notification server on a private bus. Deadlines follow a test clock moved by hand.

#include "capture_probe.h"
#include "private_bus.h"
#include "record_test_fixture.h"
#include "run_task.h"
#include "stand_in_notifications.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/services/call_detection/call_detection_mode.h"
#include "vorlen_client/services/call_detection/call_detection_service.h"
#include "vorlen_client/services/call_detection/call_detector.h"
#include "vorlen_client/services/call_detection/capture_stream.h"
#include "vorlen_client/services/call_detection/capture_stream_watcher.h"
#include "vorlen_client/services/recording_control/recording_control.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <pulse/simple.h>

namespace vorlen::test {
namespace {

// Upper bound, in real milliseconds, for waits on other processes and on the bus. It has nothing
// to do with the hand-moved clock, and a wait that succeeds ends sooner.
constexpr int kWaitMs = 60000;

// The properties differ from the label the tests expect: "ZOOM VoiceEngine" run by "zoom" has to
// come out as "Zoom".
QStringList zoom()
{
    return {QStringLiteral("--property=application.name=ZOOM VoiceEngine"),
            QStringLiteral("--property=application.process.binary=zoom")};
}

class CallRecordingTest : public RecordScreenTest
{
protected:
    CallRecordingTest()
    {
        const QString path = settingsPath();
        m_container->overrideWith(callDetectionModeProvider, [path](ProviderContainer&) {
            // The controller wants the settings in its constructor, so they can only be parented
            // to it afterwards; from then on the controller deletes them.
            auto* settings = new QSettings(path, QSettings::IniFormat);
            auto controller = std::make_unique<CallDetectionModeController>(settings);
            settings->setParent(controller.get());
            return controller;
        });
    }

    ~CallRecordingTest() override
    {
        // The service goes first: it was given the connection that the next line closes by name,
        // and its clock function reads a member of this fixture.
        service.reset();
        QDBusConnection::disconnectFromBus(connection.name());
    }

    void SetUp() override
    {
        // A fatal failure here or in startService() keeps the test body from running, so the tests
        // can count on a live bus, a registered notification server and a watcher that is ready.
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(notifications.isRunning());
        router().view()->resize(1100, 760);
        router().view()->show();
        startService();
    }

    void startService()
    {
        // make_unique runs before the assignment, so without this reset a previous service would
        // still be alive, on the same connection, while the new one is built.
        service.reset();
        // The service gets a function and not a value, so each reading sees the clock as advance()
        // last left it.
        service = std::make_unique<CallDetectionService>(*m_container, connection, [this] { return clock; });
        service->setWindowRaiser([] {});
        QSignalSpy ready(&service->watcher(), &CaptureStreamWatcher::ready);
        ASSERT_TRUE(ready.wait(kWaitMs)) << "no sound server answered";
    }

    void setMode(CallDetectionMode mode) { m_container->read(callDetectionModeProvider).setMode(mode); }
    RecordingControl& control() { return m_container->read(recordingControlProvider); }

    // The one notification shown now, once there is exactly one.
    std::optional<StandInNotifications::Posted> waitForShown(const QString& summary)
    {
        // Stays empty when the wait times out. Two notifications shown at once never match, even
        // if one has the right summary, so a duplicate prompt fails the test that waits here.
        std::optional<StandInNotifications::Posted> found;
        waitUntil(
            [&] {
                const auto shown = notifications.shown();
                if (shown.size() == 1 && shown.constFirst().summary == summary)
                    found = shown.constFirst();
                return found.has_value();
            },
            kWaitMs);
        return found;
    }

    // Every stream change the server made before this returns has reached the service: the
    // stream of a program that is no call, reported while it runs, is reported after them (the
    // server answers in order), and its end after theirs.
    void settle()
    {
        const QString markerName = QStringLiteral("settle-marker");
        bool reported = false;
        // Ends the connection when settle() returns, because the lambda refers to locals that are
        // gone by then. It is declared after the flag and so destroyed before it.
        QObject guard;
        QObject::connect(
            &service->watcher(), &CaptureStreamWatcher::streamChanged, &guard,
            [&](const CaptureStream& stream) { reported |= stream.applicationName == markerName; });
        QSignalSpy removed(&service->watcher(), &CaptureStreamWatcher::streamRemoved);
        {
            CaptureProbe marker({QStringLiteral("--property=application.name=") + markerName});
            ASSERT_TRUE(marker.waitReady());
            ASSERT_TRUE(QTest::qWaitFor([&] { return reported; }, kWaitMs));
            // Cleared while the marker still runs: ends of earlier streams must not pass for the
            // marker's own.
            removed.clear();
        }
        ASSERT_TRUE(removed.wait(kWaitMs) || !removed.isEmpty());
        // Gives work queued by those last reports a turn before the test checks that nothing
        // happened.
        QCoreApplication::processEvents();
    }

    bool waitForActivity(RecordingActivity activity)
    {
        return waitUntil([&] { return control().activity() == activity; }, kWaitMs);
    }

    // Moves the clock and has the service look at its deadlines in the same call, so no real time
    // has to pass. What follows from a deadline, such as a closed notification or a stopped
    // recording, still has to be awaited.
    void advance(qint64 ms)
    {
        clock += ms;
        service->checkDeadlines();
    }

    PrivateBus bus;
    StandInNotifications notifications{bus.address()};
    // Qt keeps bus connections by name for the whole process, so a fresh name gives each test its
    // own connection and lets the destructor close just that one.
    QDBusConnection connection =
        bus.connect(QStringLiteral("calls-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    qint64 clock = 1'000'000;
    std::unique_ptr<CallDetectionService> service;
};

TEST_F(CallRecordingTest, ACallIsOfferedAndRecordingItRecordsWithMeetingAudioUntilItsEndIsOffered)
{
    auto call = std::make_unique<CaptureProbe>(zoom());
    ASSERT_TRUE(call->waitReady());

    const auto prompt = waitForShown(QStringLiteral("Record this meeting?"));
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->appName, QStringLiteral("Vorlen"));
    EXPECT_EQ(prompt->body, l10n().callPromptBody(QStringLiteral("Zoom")));
    EXPECT_TRUE(prompt->body.contains(QStringLiteral("Zoom")));
    EXPECT_EQ(prompt->actionKeys(), (QStringList{QStringLiteral("record"), QStringLiteral("not-now")}));
    // Actions alternate between key and label, so index 3 is the label of the second action, whose
    // key is "not-now".
    EXPECT_EQ(prompt->actions.at(3), QStringLiteral("Not now"));
    EXPECT_EQ(service->promptedApplication(), QStringLiteral("Zoom"));

    // Choosing an action also closes the prompt, which is why the later wait for a single shown
    // notification can match the offer.
    notifications.choose(prompt->id, QStringLiteral("record"));
    ASSERT_TRUE(waitForActivity(RecordingActivity::Recording));
    RecordScreenState* take = control().currentTake();
    ASSERT_NE(take, nullptr);
    EXPECT_NE(dynamic_cast<RecordScreen*>(router().currentPage()), nullptr)
        << router().location().toStdString();
    EXPECT_TRUE(take->includeSystemAudio());
    EXPECT_TRUE(take->systemAudioPath().has_value());
    EXPECT_EQ(service->recordingCall(), QStringLiteral("Zoom"));

    // The call ends: stopping is offered, and choosing it stops the recording.
    call.reset();
    const auto offer = waitForShown(l10n().callEndedTitle());
    ASSERT_TRUE(offer);
    // The wait matched whatever title the translations hold; the literal pins the wording itself.
    EXPECT_EQ(offer->summary, QStringLiteral("The call has ended"));
    EXPECT_EQ(offer->body, l10n().callEndedBody(QStringLiteral("Zoom")));
    EXPECT_EQ(offer->actionKeys(), (QStringList{QStringLiteral("stop"), QStringLiteral("keep")}));
    EXPECT_EQ(control().activity(), RecordingActivity::Recording) << "Suggest only offers";
    notifications.choose(offer->id, QStringLiteral("stop"));
    ASSERT_TRUE(waitForActivity(RecordingActivity::Idle));
}

TEST_F(CallRecordingTest, KeepRecordingAfterTheCallEndedKeepsIt)
{
    auto call = std::make_unique<CaptureProbe>(zoom());
    ASSERT_TRUE(call->waitReady());
    const auto prompt = waitForShown(QStringLiteral("Record this meeting?"));
    ASSERT_TRUE(prompt);
    notifications.choose(prompt->id, QStringLiteral("record"));
    ASSERT_TRUE(waitForActivity(RecordingActivity::Recording));
    call.reset();
    const auto offer = waitForShown(l10n().callEndedTitle());
    ASSERT_TRUE(offer);
    notifications.choose(offer->id, QStringLiteral("keep"));
    // The answer travels over the bus. If the clock moved before the service had let go of the
    // call, the test would no longer show what the choice does.
    ASSERT_TRUE(waitUntil([&] { return !service->recordingCall(); }));
    advance(CallDetectionService::kAutoStopDelayMs * 10);
    EXPECT_EQ(control().activity(), RecordingActivity::Recording);
    ASSERT_TRUE(runTask(control().stop()).ok);
}

// Our own capture, a level meter, production audio, a paused stream, and a program that is no
// call application: none of them is a call.
TEST_F(CallRecordingTest, IgnoredStreamsProduceNothing)
{
    CaptureProbe meter({QStringLiteral("--property=application.name=Zoom"), QStringLiteral("--peak-detect")});
    // This meter is marked by its media name alone: the probe runs without --peak-detect and
    // captures at the normal rate.
    CaptureProbe pavucontrolMeter({QStringLiteral("--property=application.name=Firefox"),
                                   QStringLiteral("--property=media.name=Peak detect")});
    CaptureProbe production({QStringLiteral("--property=application.name=Zoom"),
                             QStringLiteral("--property=media.role=production")});
    CaptureProbe corked({QStringLiteral("--property=application.name=Zoom"), QStringLiteral("--corked")});
    CaptureProbe other({QStringLiteral("--property=application.name=Audacity")});
    for (CaptureProbe* probe : {&meter, &pavucontrolMeter, &production, &corked, &other})
        ASSERT_TRUE(probe->waitReady());
    // libpulse copies PULSE_PROP_ variables into the properties of a new client, so this process's
    // own stream calls itself Zoom and cannot be ignored for its name. The variable is removed
    // right after the connection because the environment belongs to the whole process and later
    // connections would pick it up.
    setenv("PULSE_PROP_application.name", "Zoom", 1);
    const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 1};
    int error = 0;
    pa_simple* own = pa_simple_new(nullptr, "Zoom", PA_STREAM_RECORD, nullptr, "Microphone", &format, nullptr,
                                   nullptr, &error);
    unsetenv("PULSE_PROP_application.name");
    ASSERT_TRUE(own) << error;

    // All six streams are still open here, so the checks below speak about streams that existed
    // while the service was watching, not about ones already gone.
    settle();
    pa_simple_free(own);
    EXPECT_TRUE(notifications.posted().isEmpty());
    EXPECT_FALSE(service->promptedApplication());
    EXPECT_TRUE(service->detector().activeCalls().isEmpty());
    EXPECT_EQ(control().activity(), RecordingActivity::Idle);
}

// The quiet time starts at clock 1,000,000, when the answer is handled. The two moves, kQuietMs -
// 1000 and then 1000, land exactly on its end, and at that very millisecond the application must
// no longer be quiet.
TEST_F(CallRecordingTest, NotNowQuietsThatApplicationForFiveMinutes)
{
    auto call = std::make_unique<CaptureProbe>(zoom());
    ASSERT_TRUE(call->waitReady());
    const auto prompt = waitForShown(QStringLiteral("Record this meeting?"));
    ASSERT_TRUE(prompt);
    notifications.choose(prompt->id, QStringLiteral("not-now"));
    ASSERT_TRUE(waitUntil([&] { return service->isQuiet(QStringLiteral("Zoom")); }));
    EXPECT_FALSE(service->promptedApplication());
    call.reset();

    // Zoom again within the five minutes: nothing.
    advance(CallDetectionService::kQuietMs - 1000);
    call = std::make_unique<CaptureProbe>(zoom());
    ASSERT_TRUE(call->waitReady());
    settle();
    // posted() keeps the whole history, so the 1 is the prompt answered above and the second call
    // added none.
    EXPECT_EQ(notifications.posted().size(), 1);
    EXPECT_FALSE(service->promptedApplication());
    call.reset();

    // Another application is asked about meanwhile.
    {
        // No binary is given here: the application name is enough for a call to be recognised.
        CaptureProbe slack({QStringLiteral("--property=application.name=Slack")});
        ASSERT_TRUE(slack.waitReady());
        const auto slackPrompt = waitForShown(QStringLiteral("Record this meeting?"));
        ASSERT_TRUE(slackPrompt);
        EXPECT_EQ(slackPrompt->body, l10n().callPromptBody(QStringLiteral("Slack")));
    }
    ASSERT_TRUE(waitUntil([&] { return notifications.shown().isEmpty(); }))
        << "withdrawn when its call ended";
    // This is the Slack prompt. The first Zoom prompt was closed by the user's choice and not by a
    // CloseNotification call, so it is not in this list.
    EXPECT_EQ(notifications.withdrawn().size(), 1);

    // Once the five minutes are over, Zoom is asked about again.
    advance(1000);
    EXPECT_FALSE(service->isQuiet(QStringLiteral("Zoom")));
    call = std::make_unique<CaptureProbe>(zoom());
    ASSERT_TRUE(call->waitReady());
    const auto again = waitForShown(QStringLiteral("Record this meeting?"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, l10n().callPromptBody(QStringLiteral("Zoom")));
}

TEST_F(CallRecordingTest, AnUnansweredPromptIsWithdrawnAfterThirtySeconds)
{
    CaptureProbe call(zoom());
    ASSERT_TRUE(call.waitReady());
    const auto prompt = waitForShown(QStringLiteral("Record this meeting?"));
    ASSERT_TRUE(prompt);
    // In the desktop notification protocol a timeout of 0 means that the notification never
    // expires by itself.
    EXPECT_EQ(prompt->timeout, 0) << "the app withdraws it itself";

    // Checks both sides of the limit. The prompt came at 1,000,000, so it must still stand at
    // 1,000,000 + kPromptLifetimeMs - 1 and be withdrawn one millisecond later.
    advance(CallDetectionService::kPromptLifetimeMs - 1);
    EXPECT_TRUE(notifications.withdrawn().isEmpty());
    EXPECT_TRUE(service->promptedApplication());
    advance(1);
    // Comparing the whole list also shows that the prompt was closed once and nothing else was.
    ASSERT_TRUE(waitUntil([&] { return notifications.withdrawn() == QList<uint>{prompt->id}; }));
    EXPECT_FALSE(service->promptedApplication());
    EXPECT_EQ(control().activity(), RecordingActivity::Idle);
}

TEST_F(CallRecordingTest, NoPromptWhileVorlenRecords)
{
    ASSERT_TRUE(runTask(control().start(StartRequest{false})).ok);
    ASSERT_EQ(control().activity(), RecordingActivity::Recording);
    CaptureProbe call(zoom());
    ASSERT_TRUE(call.waitReady());
    // Where nothing is expected there is no event to wait for. After settle() the call has been
    // reported, so the empty list below means that it was passed over and not that it is still on
    // its way.
    settle();
    EXPECT_TRUE(notifications.posted().isEmpty());
    EXPECT_FALSE(service->promptedApplication());
    ASSERT_TRUE(runTask(control().stop()).ok);
}

TEST_F(CallRecordingTest, NothingIsOfferedWhileSignedOut)
{
    m_container->read(authTokenProvider).set(std::nullopt);
    CaptureProbe call(zoom());
    ASSERT_TRUE(call.waitReady());
    settle();
    // The call is detected all the same: being signed out holds back the offer, not the watching.
    EXPECT_EQ(service->detector().activeCalls(), QStringList{QStringLiteral("Zoom")});
    EXPECT_FALSE(service->promptedApplication());
    EXPECT_TRUE(notifications.posted().isEmpty());
}

TEST_F(CallRecordingTest, APromptShownWhenARecordingStartsIsWithdrawn)
{
    CaptureProbe call(zoom());
    ASSERT_TRUE(call.waitReady());
    const auto prompt = waitForShown(QStringLiteral("Record this meeting?"));
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(runTask(control().start(StartRequest{false})).ok);
    ASSERT_TRUE(waitUntil([&] { return notifications.withdrawn() == QList<uint>{prompt->id}; }));
    ASSERT_TRUE(runTask(control().stop()).ok);
}

TEST_F(CallRecordingTest, OffWatchesNothing)
{
    setMode(CallDetectionMode::off);
    EXPECT_FALSE(service->watcher().isRunning());
    CaptureProbe call(zoom());
    // settle() is no help here, as it waits for reports from the watcher, which is stopped.
    ASSERT_TRUE(call.waitReady());
    // Watching again sees the call: until then, nothing was asked.
    EXPECT_TRUE(notifications.posted().isEmpty());
    // The probe has been capturing all along, so the prompt shows that a restarted watcher reports
    // streams that already exist and not just new ones.
    setMode(CallDetectionMode::suggest);
    EXPECT_TRUE(service->watcher().isRunning());
    ASSERT_TRUE(waitForShown(QStringLiteral("Record this meeting?")));
}

class AutomaticRecordingTest : public CallRecordingTest
{
protected:
    void SetUp() override
    {
        // Set before the base class builds the service, so that it starts in automatic mode and no
        // change of mode happens while it runs.
        setMode(CallDetectionMode::automatic);
        CallRecordingTest::SetUp();
    }

    // A call that started a recording, then ended.
    void recordACallThatEnds()
    {
        auto call = std::make_unique<CaptureProbe>(zoom());
        ASSERT_TRUE(call->waitReady());
        ASSERT_TRUE(waitForActivity(RecordingActivity::Recording));
        EXPECT_TRUE(control().currentTake()->includeSystemAudio());
        EXPECT_TRUE(notifications.posted().isEmpty()) << "nothing to ask";
        call.reset();
        notice = waitForShown(l10n().callEndedTitle());
        ASSERT_TRUE(notice);
    }

    std::optional<StandInNotifications::Posted> notice;
};

TEST_F(AutomaticRecordingTest, TheRecordingStopsTwentySecondsAfterTheCallEnded)
{
    recordACallThatEnds();
    // The clock has not moved since the call ended, so the text gives the full 20 seconds.
    EXPECT_EQ(notice->body, l10n().callEndedAutoStopBody(QStringLiteral("Zoom"), 20));
    EXPECT_EQ(notice->actionKeys(), QStringList{QStringLiteral("keep")});
    advance(CallDetectionService::kAutoStopDelayMs - 1);
    EXPECT_EQ(control().activity(), RecordingActivity::Recording);
    advance(1);
    ASSERT_TRUE(waitForActivity(RecordingActivity::Idle));
    EXPECT_TRUE(waitUntil([&] { return notifications.withdrawn().contains(notice->id); }));
}

TEST_F(AutomaticRecordingTest, KeepRecordingCancelsTheStop)
{
    recordACallThatEnds();
    notifications.choose(notice->id, QStringLiteral("keep"));
    // The pending stop must be gone before the clock passes its time; otherwise the recording
    // could stop before the answer has arrived.
    ASSERT_TRUE(waitUntil([&] { return !service->autoStopAt(); }));
    advance(CallDetectionService::kAutoStopDelayMs * 3);
    EXPECT_EQ(control().activity(), RecordingActivity::Recording);
    ASSERT_TRUE(runTask(control().stop()).ok);
}

TEST_F(AutomaticRecordingTest, TheCallComingBackCancelsTheStop)
{
    recordACallThatEnds();
    // A new process with a new stream: the application is what makes it the same call. The notice
    // is then withdrawn without any answer from the user.
    CaptureProbe back(zoom());
    ASSERT_TRUE(back.waitReady());
    ASSERT_TRUE(waitUntil([&] { return notifications.withdrawn().contains(notice->id); }));
    EXPECT_FALSE(service->autoStopAt());
    advance(CallDetectionService::kAutoStopDelayMs * 3);
    EXPECT_EQ(control().activity(), RecordingActivity::Recording);
    ASSERT_TRUE(runTask(control().stop()).ok);
}

// The recording screen's second virtual microphone hears nothing; the first one plays a tone.
class SilenceTest : public CallRecordingTest, public ::testing::WithParamInterface<bool>
{};

// Silence is counted on the test clock. The recording starts at 1,000,000, the first move leaves
// 1000 ms to go, and the second completes kSilenceMs if nothing was heard. With the tone, a level
// above the threshold arrives between the two moves, so just 1000 ms have passed since the last
// sound and nothing is asked.
TEST_P(SilenceTest, ThirtyMinutesOfSilenceOnBothTracksAsksWhetherToStop)
{
    const bool silent = GetParam();
    RecordScreen& screen = openNewRecording(false);
    RecordScreenState* take = screen.state();
    ASSERT_TRUE(waitUntil([&] { return !take->isLoadingDevices(); }, kWaitMs));
    const QString device = silent ? QStringLiteral("virtmic2") : QStringLiteral("virtmic");
    for (const AudioInputDevice& input : take->inputDevices()) {
        if (input.id == device)
            take->selectInputDevice(input);
    }
    // Waits for the loading to end as well as for the selection, so that the recording starts on
    // the chosen microphone.
    ASSERT_TRUE(
        waitUntil([&] { return take->selectedDeviceId() == device && !take->isLoadingDevices(); }, kWaitMs));
    ASSERT_TRUE(runTask(control().start(StartRequest{false})).ok);
    ASSERT_TRUE(waitUntil([&] { return take->elapsedMs() >= 1000; }, kWaitMs));
    // Levels keep coming while the clock stands still between its moves.
    QSignalSpy levels(take, &RecordScreenState::levelChanged);
    ASSERT_TRUE(waitUntil([&] { return levels.size() >= 5; }, kWaitMs));

    advance(CallDetectionService::kSilenceMs - 1000);
    EXPECT_TRUE(notifications.posted().isEmpty());
    // The levels of this moment: the tone is heard at the clock's new time (once the sound
    // server delivers it: an idle one may start with a moment of silence).
    levels.clear();
    // Converts the threshold from dBFS to the 0 to 1 scale of inputLevel(), where -60 dBFS is 0
    // and 0 dBFS is 1. A threshold of -45, for example, would give (-45 + 60) / 60 = 0.25.
    const double heardLevel = (CallDetectionService::kSilenceDbfs + 60.0) / 60.0;
    ASSERT_TRUE(waitUntil([&] { return levels.size() >= 2 && (silent || take->inputLevel() > heardLevel); },
                          kWaitMs));
    advance(1000);
    if (!silent) {
        EXPECT_TRUE(notifications.posted().isEmpty()) << "the tone was heard";
    } else {
        const auto ask = waitForShown(QStringLiteral("Still recording?"));
        ASSERT_TRUE(ask);
        EXPECT_EQ(ask->body, l10n().callSilenceBody(30));
        EXPECT_EQ(ask->actionKeys(), (QStringList{QStringLiteral("stop"), QStringLiteral("keep")}));
        notifications.choose(ask->id, QStringLiteral("stop"));
        ASSERT_TRUE(waitForActivity(RecordingActivity::Idle));
    }
    // In the silent case the choice above has already ended the recording; with the tone it still
    // runs and has to be stopped here.
    if (control().activity() != RecordingActivity::Idle) {
        ASSERT_TRUE(runTask(control().stop()).ok);
    }
}

// The second argument names the cases, so that true is listed as Silent and false as Heard instead
// of by index.
INSTANTIATE_TEST_SUITE_P(Tracks, SilenceTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Silent" : "Heard"; });

} // namespace
} // namespace vorlen::test
