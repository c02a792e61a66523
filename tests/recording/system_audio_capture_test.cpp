/*
 * Checks the client that controls system audio capture, against a service in the fixture that
 * answers over an in-process channel. The client sends "start", and once a handler is set it asks
 * for one event at a time with "nextEvent". When the service has no event left, it holds that
 * request until a test or "stop" answers it. Replies are delivered through the event loop and not
 * at once, so tests call settle() before they look at handlers or counts. The recorded method
 * names also show when the client must stay silent.
 */
#include "run_task.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_channels/method_call.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/method_result.h"
#include "vorlen_channels/not_implemented_error.h"
#include "vorlen_channels/platform_error.h"
#include "vorlen_client/services/recording/recording_prerequisites.h"
#include "vorlen_client/services/recording/system_audio_capture.h"
#include "vorlen_client/services/recording/system_audio_level.h"

#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <optional>

namespace vorlen {
namespace {

// A stand-in service on the real channel that records what it was sent and answers as told.
class SystemAudioCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service.setMethodCallHandler([this](const MethodCall& call, const MethodResult& result) {
            // Noted before the answer is chosen, so calls that end in an error appear in the list
            // too.
            calls << call.method;
            if (call.method == "start") {
                arguments = call.arguments;
                if (startError)
                    result.error("no_display", "no output device to capture");
                else
                    result.success();
            } else if (call.method == "nextEvent") {
                // With no event left the result is kept unanswered, and a test can complete it
                // later through heldEvent.
                if (!events.isEmpty())
                    result.success(events.takeFirst());
                else
                    heldEvent = result;
            } else if (call.method == "ping") {
                result.notImplemented();
            } else if (call.method == "stop") {
                // The waiting request is answered without a value, which tells the client to stop
                // listening, before the stop itself gets its reply. The reset then keeps it from
                // being answered twice.
                if (heldEvent)
                    heldEvent->success();
                heldEvent.reset();
                if (stopFails)
                    result.error("capture_error", "stop failed");
                else
                    result.success(stopReply);
            }
        });
    }

    InProcessMessenger messenger;
    // Uses the messenger by reference, so the messenger has to be declared first and is destroyed
    // last.
    MethodChannel service{"vorlen/system_audio", messenger};
    QStringList calls;
    QVariant arguments;
    bool startError = false;
    bool stopFails = false;
    QVariant stopReply = QString("/tmp/a-system.wav");
    QVariantList events; // answers to "nextEvent", in order; then held until "stop"
    std::optional<MethodResult> heldEvent;
};

QVariantMap streamFailed(const QString& message)
{
    return {{"event", "streamFailed"}, {"message", message}};
}

// Every reply sent before it has been delivered once this returns: replies keep their order.
void settle(InProcessMessenger& messenger)
{
    // The service answers "ping" with notImplemented(), which arrives here as NotImplementedError.
    // The ping is also recorded in calls, so tests that settle count "nextEvent" instead of
    // comparing the whole list.
    EXPECT_THROW(test::runTask(MethodChannel("vorlen/system_audio", messenger).invokeMethod("ping")),
                 NotImplementedError);
}

TEST_F(SystemAudioCaptureTest, AStreamFailureEventReachesTheHandlerOnceAndUnknownEventsAreIgnored)
{
    // The second event is of a kind the client does not know. It must neither reach the failure
    // handler nor end the listening, which the third request further down shows.
    events = {streamFailed("Cannot write /tmp/a-system.wav: No space left on device"),
              QVariantMap{{"event", "levelChanged"}}};
    SystemAudioCapture capture(messenger);
    QStringList failures;
    capture.setStreamFailedHandler([&failures](const QString& message) { failures << message; });
    test::runTask(capture.start("/tmp/a-system.wav"));
    settle(messenger);
    EXPECT_EQ(failures, QStringList{"Cannot write /tmp/a-system.wav: No space left on device"});
    // Still active: the file keeps what was written and stop() names it.
    EXPECT_EQ(test::runTask(capture.stop()), std::optional<QString>("/tmp/a-system.wav"));
    settle(messenger);
    // Two answered, the third held until the stop answered it with no value, which ends listening.
    EXPECT_EQ(calls.count("nextEvent"), 3);
    EXPECT_EQ(failures.size(), 1);
}

QVariantMap levelEvent(double peak, qint64 silentMs)
{
    return {{"event", "level"}, {"peak", peak}, {"silentMs", silentMs}};
}

TEST_F(SystemAudioCaptureTest, LevelsReachTheLevelHandlerAndAFailureAfterThemTheFailureHandler)
{
    // The third event is out of range on both values: a peak of 1.7 arrives as 1.0 and -3 ms of
    // silence as 0.
    events = {levelEvent(0.5, 0), levelEvent(0.0, 31200), levelEvent(1.7, -3),
              streamFailed("Connection terminated")};
    SystemAudioCapture capture(messenger);
    QList<SystemAudioLevel> levels;
    QStringList failures;
    capture.setLevelHandler([&levels](const SystemAudioLevel& level) { levels << level; });
    capture.setStreamFailedHandler([&failures](const QString& message) { failures << message; });
    test::runTask(capture.start("/tmp/a-system.wav"));
    // One round trip per event, until the listener waits for one that has not happened.
    while (!heldEvent)
        settle(messenger);
    // Out-of-range values are kept in range.
    EXPECT_EQ(levels, (QList<SystemAudioLevel>{{0.5, 0}, {0.0, 31200}, {1.0, 0}}));
    // The 31200 ms pass through unchanged and are long enough to reach the limit for the silence
    // warning.
    EXPECT_GE(levels.at(1).silentMs, kMeetingAudioSilenceWarningMs);
    EXPECT_EQ(failures, QStringList{"Connection terminated"});
    test::runTask(capture.stop());
}

TEST_F(SystemAudioCaptureTest, AHandlerSetWhileCapturingStartsListeningOnce)
{
    SystemAudioCapture capture(messenger);
    test::runTask(capture.start("/tmp/a-system.wav"));
    // Without a handler the client asks for no events, so "start" is the only call so far.
    EXPECT_EQ(calls, QStringList{"start"});
    QList<SystemAudioLevel> levels;
    capture.setLevelHandler([&levels](const SystemAudioLevel& level) { levels << level; });
    // The second handler joins the listening already under way. Two listeners would show as two
    // "nextEvent" calls.
    capture.setStreamFailedHandler([](const QString&) {});
    settle(messenger);
    EXPECT_EQ(calls.count("nextEvent"), 1);
    ASSERT_TRUE(heldEvent);
    heldEvent->success(levelEvent(0.25, 100));
    // Cleared before settle(), because the client asks again as soon as it gets the event.
    // Clearing afterwards would throw away that new request, and "stop" could no longer answer it.
    heldEvent.reset();
    settle(messenger);
    EXPECT_EQ(levels, (QList<SystemAudioLevel>{{0.25, 100}}));
    test::runTask(capture.stop());
    settle(messenger);
    EXPECT_EQ(calls.count("nextEvent"), 2);
}

TEST_F(SystemAudioCaptureTest, AnEventArrivingAfterTheClientIsGoneCallsNothing)
{
    bool called = false;
    {
        SystemAudioCapture capture(messenger);
        capture.setStreamFailedHandler([&called](const QString&) { called = true; });
        capture.setLevelHandler([&called](const SystemAudioLevel&) { called = true; });
        test::runTask(capture.start("/tmp/a-system.wav"));
        // Makes sure the request for an event has reached the service before the client is
        // destroyed, otherwise there would be nothing to answer below.
        settle(messenger);
    }
    ASSERT_TRUE(heldEvent);
    // The reply now goes to a client that no longer exists. It has to be dropped without touching
    // the handlers, whose flag lives outside the inner block.
    heldEvent->success(streamFailed("Connection terminated"));
    heldEvent.reset();
    settle(messenger);
    EXPECT_FALSE(called);
}

TEST_F(SystemAudioCaptureTest, StartSendsThePathAndStopReturnsTheReplyOnce)
{
    auto capture = test::runTask(createSystemAudioCapture(messenger));
    ASSERT_TRUE(capture);
    EXPECT_FALSE(capture->isActive());
    test::runTask(capture->start("/tmp/a-system.wav"));
    EXPECT_TRUE(capture->isActive());
    EXPECT_EQ(arguments.toMap(), (QVariantMap{{"path", "/tmp/a-system.wav"}}));
    EXPECT_EQ(test::runTask(capture->stop()), std::optional<QString>("/tmp/a-system.wav"));
    EXPECT_FALSE(capture->isActive());
    test::runTask(capture->dispose()); // after stop: sends nothing
    // No handler was set and dispose() had nothing left to stop, so exactly two calls were sent.
    EXPECT_EQ(calls, (QStringList{"start", "stop"}));
}

TEST_F(SystemAudioCaptureTest, FailedStartCarriesCodeAndMessageAndLeavesNothingToStop)
{
    startError = true;
    SystemAudioCapture capture(messenger);
    try {
        test::runTask(capture.start("/tmp/a-system.wav"));
        FAIL() << "start succeeded";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), "no_display");
        EXPECT_EQ(error.message(), "no output device to capture");
    }
    EXPECT_FALSE(capture.isActive());
    // A failed start leaves the client inactive, so stop() returns no path and sends nothing. The
    // service sees only the "start".
    EXPECT_EQ(test::runTask(capture.stop()), std::nullopt);
    test::runTask(capture.dispose());
    EXPECT_EQ(calls, QStringList{"start"});
}

TEST_F(SystemAudioCaptureTest, EmptyOrMissingStopReplyYieldsNone)
{
    // A text without characters and a reply without a value are treated alike: the caller gets no
    // path. Each round uses a new client.
    for (const QVariant& reply : {QVariant(QString()), QVariant()}) {
        stopReply = reply;
        SystemAudioCapture capture(messenger);
        test::runTask(capture.start("/tmp/a-system.wav"));
        EXPECT_EQ(test::runTask(capture.stop()), std::nullopt);
    }
}

TEST_F(SystemAudioCaptureTest, FailedStopStillLeavesTheClientInactive)
{
    stopFails = true;
    SystemAudioCapture capture(messenger);
    test::runTask(capture.start("/tmp/a-system.wav"));
    EXPECT_THROW(test::runTask(capture.stop()), PlatformError);
    // The client gives up its active state even when the service refuses the stop, so dispose()
    // does not send a second one.
    EXPECT_FALSE(capture.isActive());
    test::runTask(capture.dispose());
    EXPECT_EQ(calls, (QStringList{"start", "stop"}));
}

TEST(SystemAudioCaptureWithoutService, EveryCallFailsWithAMissingHandlerError)
{
    InProcessMessenger messenger;
    SystemAudioCapture capture(messenger);
    // No service has registered on this messenger, so the call itself fails and the client never
    // becomes active.
    EXPECT_THROW(test::runTask(capture.start("/tmp/a-system.wav")), NotImplementedError);
    EXPECT_FALSE(capture.isActive());
}

TEST(RecordingPrerequisites, DesktopGrantsTheMicrophoneAndMissesNothing)
{
    EXPECT_TRUE(test::runTask(requestMicrophonePermission()));
    EXPECT_EQ(test::runTask(verifyDesktopRecordingDependencies()), std::nullopt);
}

} // namespace
} // namespace vorlen
