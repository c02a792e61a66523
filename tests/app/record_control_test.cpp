// What the tray, the command line and the shortcuts do to a recording, through the one control,
// against the real recording screen, the reference server and the private PulseAudio daemon.

#include "record_test_fixture.h"
#include "run_task.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/framework/state_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/services/recording_control/recording_command_service.h"
#include "vorlen_client/services/recording_control/recording_control.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// Commands go through control() while the tests check the screen's own state, the route and the
// server, so a result that only claims success is caught.
class RecordingControlTest : public RecordScreenTest
{
protected:
    RecordingControl& control() { return m_container->read(recordingControlProvider); }

    void showHome()
    {
        router().view()->resize(1100, 760);
        router().view()->show();
        ASSERT_EQ(router().location(), "/");
    }
};

// Follows one take through its whole life and checks after each command that the control's
// activity and the screen's state agree.
TEST_F(RecordingControlTest, StartFromHomeRecordsWithMeetingAudioThenPausesResumesAndStops)
{
    showHome();
    EXPECT_EQ(control().currentTake(), nullptr);
    EXPECT_EQ(control().activity(), RecordingActivity::Idle);
    // Attached before the first command, so the counts below cover every change from Idle onwards.
    QSignalSpy activity(&control(), &RecordingControl::activityChanged);

    const ControlResult started = runTask(control().start(StartRequest{true}));
    ASSERT_TRUE(started.ok) << started.reason.toStdString();
    auto* screen = dynamic_cast<RecordScreen*>(router().currentPage());
    ASSERT_NE(screen, nullptr) << router().location().toStdString();
    RecordScreenState* take = screen->state();
    EXPECT_EQ(control().currentTake(), take);
    EXPECT_TRUE(take->isRecording());
    EXPECT_TRUE(take->includeSystemAudio());
    ASSERT_TRUE(take->systemAudioPath());
    EXPECT_EQ(control().activity(), RecordingActivity::Recording);
    EXPECT_EQ(activity.count(), 1);

    // Both tracks really record before the take is paused.
    const QString mic = *take->micPath();
    // The wait below needs the microphone file to pass 44 + 2 * 88200 = 176444 bytes, while a
    // single byte after the 44-byte header is enough for the meeting audio.
    const QString meetingAudio = *take->systemAudioPath();
    // Two seconds of microphone audio: a take shorter than a second is discarded at stop.
    ASSERT_TRUE(waitUntil(
        [&] { return QFile(mic).size() > 44 + 2 * 88200 && QFile(meetingAudio).size() > 44; }, 60000));

    const ControlResult paused = runTask(control().togglePause());
    ASSERT_TRUE(paused.ok) << paused.reason.toStdString();
    // Checked without a wait: the task may answer only once the screen has really paused. The
    // resume below relies on the same rule.
    EXPECT_TRUE(take->isPaused());
    EXPECT_EQ(control().activity(), RecordingActivity::Paused);
    const ControlResult resumed = runTask(control().togglePause());
    ASSERT_TRUE(resumed.ok) << resumed.reason.toStdString();
    EXPECT_FALSE(take->isPaused());
    EXPECT_EQ(control().activity(), RecordingActivity::Recording);

    // A refused start must leave the running take alone. The later count of activity changes would
    // show a stray one.
    const ControlResult again = runTask(control().start());
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.reason, "already recording");

    // Read while the take is live, as it is needed to ask the server about the meeting after the
    // stop.
    const QString id = *take->activeMeetingId();
    const ControlResult stopped = runTask(control().stop());
    ASSERT_TRUE(stopped.ok) << stopped.reason.toStdString();
    EXPECT_EQ(control().activity(), RecordingActivity::Idle);
    // One change each for the start, the pause, the resume and the stop. The refused start adds
    // none.
    EXPECT_EQ(activity.count(), 4);
    // The screen finishes the take as from its own Stop: it reaches the server.
    ASSERT_TRUE(waitUntil([&] { return meeting(id)["meeting"]["status"] != "recording"; }, 60000))
        << meeting(id).dump();

    const ControlResult nothing = runTask(control().stop());
    EXPECT_FALSE(nothing.ok);
    EXPECT_EQ(nothing.reason, "nothing is recording");
    EXPECT_EQ(runTask(control().togglePause()).reason, "nothing is recording");
}

TEST_F(RecordingControlTest, ToggleStartsOnTheOpenScreenAndStopsIt)
{
    RecordScreen& screen = openNewRecording(false);
    RecordScreenState* take = screen.state();
    // An open screen counts as the current take before it records. That is why toggle() can start
    // on it and need not open another.
    EXPECT_EQ(control().currentTake(), take);

    // Asked for while the screen still lists its devices: the start waits for them.
    const ControlResult started = runTask(control().toggle());
    ASSERT_TRUE(started.ok) << started.reason.toStdString();
    EXPECT_EQ(router().currentPage(), &screen) << "the open screen records, no second one";
    EXPECT_TRUE(take->isRecording());
    EXPECT_FALSE(take->includeSystemAudio());
    // Reaches a full second first, since a shorter take is discarded at stop.
    ASSERT_TRUE(waitUntil([&] { return take->elapsedMs() >= 1000; }, 60000));

    // The same command now stops, because the take it finds is recording.
    const ControlResult stopped = runTask(control().toggle());
    ASSERT_TRUE(stopped.ok) << stopped.reason.toStdString();
    EXPECT_FALSE(take->isRecording());
}

TEST_F(RecordingControlTest, ClosedScreenLeavesNoTake)
{
    openNewRecording(false);
    ASSERT_NE(control().currentTake(), nullptr);
    router().replace(QStringLiteral("/"));
    // Waited for, not checked at once, since the page may be torn down after replace() returns.
    // The control must then not hold on to the state of a closed screen.
    ASSERT_TRUE(waitUntil([&] { return control().currentTake() == nullptr; }));
    EXPECT_EQ(control().activity(), RecordingActivity::Idle);
}

TEST_F(RecordingControlTest, SignedOutNothingStartsOrOpens)
{
    showHome();
    m_container->read(authTokenProvider).set(std::nullopt);
    EXPECT_FALSE(control().signedIn());
    // The braced list runs all five commands in order before the loop body checks the first
    // result. Each must be refused for the missing session, even those that would otherwise fail
    // because nothing is recording.
    for (const ControlResult& result :
         {runTask(control().start()), runTask(control().stop()), runTask(control().toggle()),
          runTask(control().togglePause()), runTask(control().openMeeting(QStringLiteral("abc")))}) {
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, "not signed in");
    }
    // The login page is where clearing the token leads; a start that got through would have ended
    // on a record page.
    EXPECT_EQ(router().location(), "/login");
}

TEST_F(RecordingControlTest, OpensOnlyPlainMeetingIds)
{
    showHome();
    const QString id = createServerMeeting("Planning");
    // The id becomes part of a route, so anything that could change the path is refused:
    // separators, dots, a query, percent escapes, white space and the empty string. The route must
    // not move for any of them.
    for (const char* bad :
         {"", "../record", "a/b", "x?y=1", "%2e%2e", "id with space", "/review/x", "a\nb"}) {
        const ControlResult result = runTask(control().openMeeting(QString::fromUtf8(bad)));
        EXPECT_FALSE(result.ok) << bad;
        EXPECT_EQ(result.reason, "not a meeting id") << bad;
        EXPECT_EQ(router().location(), "/") << bad;
    }
    // Every character here is allowed, so only the length can be the reason for the refusal: 129
    // is already too long.
    EXPECT_FALSE(RecordingControl::isPlainMeetingId(QString(129, QLatin1Char('a'))));

    const ControlResult opened = runTask(control().openMeeting(id));
    ASSERT_TRUE(opened.ok) << opened.reason.toStdString();
    EXPECT_EQ(router().location(), QStringLiteral("/review/") + id);
}

// The commands of the command line as the host hands them over.
class RecordingCommandsTest : public RecordingControlTest
{
protected:
    // Dereferences the container while constructing, so the base fixture must have made it in its
    // constructor; SetUp() would be too late.
    RecordingCommandsTest() : m_service(*m_container, m_messenger) {}

    // A coroutine taking its arguments by value: its frame keeps its own copies across the
    // co_await, when the caller's temporaries may be gone.
    QCoro::Task<QVariantMap> call(QString method, QVariantMap arguments = {})
    {
        const MethodChannel channel(RecordingCommandService::kChannelName, m_messenger);
        const QVariant reply = co_await channel.invokeMethod(method, arguments);
        // A reply that is not a map turns into an empty one, and the checks on "ok" and "text"
        // then fail.
        co_return reply.toMap();
    }

    // Declared before the service, which is constructed with it. Members are destroyed in reverse
    // order, so the messenger also outlives the service.
    InProcessMessenger m_messenger;
    RecordingCommandService m_service;
};

TEST_F(RecordingCommandsTest, CommandsWaitForTheSessionThenRecordAndStop)
{
    showHome();
    std::optional<QVariantMap> answer;
    // The captures live in the lambda object, not in the coroutine frame. The lambda is therefore
    // a named local that stays alive while the command is suspended.
    auto started = [&]() -> QCoro::Task<void> { answer = co_await call(QStringLiteral("start-recording")); };
    runOwned(&m_service, started());
    // However long the restore takes: nothing is done before it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Neither done nor refused: an early command is held, and the optional stays empty until a
    // reply arrives.
    EXPECT_FALSE(answer);
    EXPECT_EQ(router().location(), "/");

    // Releases the held command, which then starts the recording without being sent again.
    m_service.setSessionRestored();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 120000));
    EXPECT_EQ(answer->value("ok"), true) << answer->value("text").toString().toStdString();
    EXPECT_EQ(answer->value("text"), "recording started");
    RecordScreenState* take = control().currentTake();
    ASSERT_NE(take, nullptr);
    EXPECT_TRUE(take->isRecording());
    ASSERT_TRUE(waitUntil([&] { return take->elapsedMs() >= 1000; }, 60000));

    const QVariantMap stopped = runTask(call(QStringLiteral("toggle-recording")));
    EXPECT_EQ(stopped.value("ok"), true) << stopped.value("text").toString().toStdString();
    EXPECT_EQ(stopped.value("text"), "recording stopped");
    const QVariantMap nothing = runTask(call(QStringLiteral("stop-recording")));
    EXPECT_EQ(nothing.value("ok"), false);
    EXPECT_EQ(nothing.value("text"), "nothing is recording");
}

TEST_F(RecordingCommandsTest, OpenMeetingTakesTheIdAndRefusesOthers)
{
    showHome();
    // Needed before any call here, or the commands would be held as in the test above and
    // runTask() would wait for an answer.
    m_service.setSessionRestored();
    const QString id = createServerMeeting("Retro");
    // Holds slashes and dots, so the command must apply the same id check as the control and leave
    // the route alone.
    const QVariantMap refused = runTask(call(
        QStringLiteral("open-meeting"), {{QStringLiteral("meetingId"), QStringLiteral("x/../../record")}}));
    EXPECT_EQ(refused.value("ok"), false);
    EXPECT_EQ(refused.value("text"), "not a meeting id");
    EXPECT_EQ(router().location(), "/");

    const QVariantMap opened =
        runTask(call(QStringLiteral("open-meeting"), {{QStringLiteral("meetingId"), id}}));
    EXPECT_EQ(opened.value("ok"), true);
    EXPECT_EQ(router().location(), QStringLiteral("/review/") + id);
}

} // namespace
} // namespace vorlen::test
