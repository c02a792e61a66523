/*
 * Drives method calls from one channel to a handler on another and back, over an in-process
 * messenger. The fixture puts two channels of the same name on one messenger: service installs the
 * handler and caller sends the calls. test::runTask runs the returned coroutine to its end, so a
 * reply surfaces as a value, a PlatformError or a NotImplementedError, depending on how the
 * handler used its MethodResult.
 */
#include "run_task.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_channels/method_call.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/method_result.h"
#include "vorlen_channels/not_implemented_error.h"
#include "vorlen_channels/platform_error.h"
#include "vorlen_channels/standard_method_codec.h"

#include <QCoro/QCoroTask>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace vorlen {
namespace {

class MethodChannelTest : public ::testing::Test
{
protected:
    // Declared before both channels, so it is built before them and destroyed after them.
    InProcessMessenger messenger;
    MethodChannel service{QStringLiteral("vorlen/test"), messenger};
    MethodChannel caller{QStringLiteral("vorlen/test"), messenger};
};

TEST_F(MethodChannelTest, SuccessCarriesTheValueAndTheArguments)
{
    service.setMethodCallHandler([](const MethodCall& call, const MethodResult& result) {
        result.success(QVariantMap{{"method", call.method}, {"path", call.arguments.toMap().value("path")}});
    });
    const QVariant reply =
        test::runTask(caller.invokeMethod("start", QVariantMap{{"path", QStringLiteral("/tmp/x.wav")}}));
    EXPECT_EQ(reply.toMap().value("method").toString(), "start");
    EXPECT_EQ(reply.toMap().value("path").toString(), "/tmp/x.wav");
}

TEST_F(MethodChannelTest, ErrorReplyRaisesPlatformErrorWithCodeMessageAndDetails)
{
    service.setMethodCallHandler([](const MethodCall&, const MethodResult& result) {
        result.error("file_error", "No such file or directory", QVariantList{2});
    });
    try {
        test::runTask(caller.invokeMethod("start"));
        FAIL() << "no error raised";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), "file_error");
        EXPECT_EQ(error.message(), "No such file or directory");
        EXPECT_EQ(error.details().toList().value(0).toLongLong(), 2);
        EXPECT_STREQ(error.what(), "No such file or directory");
    }
}

TEST_F(MethodChannelTest, NotImplementedAndMissingHandlerRaiseNotImplemented)
{
    service.setMethodCallHandler(
        [](const MethodCall&, const MethodResult& result) { result.notImplemented(); });
    EXPECT_THROW(test::runTask(caller.invokeMethod("rewind")), NotImplementedError);

    // No handler is set under this name, and the caller sees the same error as for an explicit
    // notImplemented().
    MethodChannel nobody(QStringLiteral("vorlen/nobody"), messenger);
    try {
        test::runTask(nobody.invokeMethod("start"));
        FAIL() << "no error raised";
    } catch (const NotImplementedError& error) {
        EXPECT_EQ(error.channel(), "vorlen/nobody");
        EXPECT_EQ(error.method(), "start");
    }
}

TEST_F(MethodChannelTest, ReplyFromAnotherThreadArrivesOnTheCallersThreadOnce)
{
    std::thread worker;
    service.setMethodCallHandler([&worker](const MethodCall&, const MethodResult& result) {
        // Captured by copy: the handler's reference parameter need not outlive the handler, while
        // the thread may.
        worker = std::thread([result] {
            result.success(QStringLiteral("first"));
            result.success(QStringLiteral("second")); // ignored: a slot answers once
            result.error("late", "ignored too");
        });
    });
    QThread* replyThread = nullptr;
    // Records the thread the coroutine resumes on. The lambda captures by reference and is a named
    // local, so its captures stay valid while the coroutine is suspended.
    auto call = [&]() -> QCoro::Task<QVariant> {
        QVariant value = co_await caller.invokeMethod("stop");
        replyThread = QThread::currentThread();
        co_return value;
    };
    EXPECT_EQ(test::runTask(call()).toString(), "first");
    // The handler has run by now, so worker holds a thread. Destroying it unjoined would call
    // std::terminate.
    worker.join();
    EXPECT_EQ(replyThread, QThread::currentThread());
}

TEST_F(MethodChannelTest, HandlerThatThrowsOrDropsTheResultStillAnswers)
{
    service.setMethodCallHandler([](const MethodCall& call, const MethodResult&) {
        if (call.method == "throw")
            throw std::runtime_error("boom");
        // "drop": the result goes out of scope unanswered
    });
    try {
        test::runTask(caller.invokeMethod("throw"));
        FAIL();
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), "boom");
    }
    try {
        // Silence must not leave the caller waiting: dropping the unanswered result raises an
        // error with its own code.
        test::runTask(caller.invokeMethod("drop"));
        FAIL();
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), "no_reply");
    }
}

TEST(MethodChannelLifetime, ReplyAfterTheMessengerIsGoneIsDropped)
{
    std::optional<MethodResult> kept;
    // Atomic, because the reply callback could otherwise be run by the worker thread while this
    // one reads.
    std::atomic_bool delivered = false;
    {
        InProcessMessenger messenger;
        // The channel is a temporary that dies with this statement, yet its handler still receives
        // the call below.
        MethodChannel(QStringLiteral("vorlen/test"), messenger)
            .setMethodCallHandler([&kept](const MethodCall&, const MethodResult& result) { kept = result; });
        // Sent through the messenger itself, so a plain callback sees the reply and no coroutine
        // waits for it.
        messenger.send(QStringLiteral("vorlen/test"), StandardMethodCodec::encodeMethodCall({"stop", {}}),
                       [&delivered](const QByteArray&) { delivered = true; });
        // Lets the handler fill kept while the messenger still exists.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(kept);
    std::thread([&kept] { kept->success(); }).join();
    // A reply wrongly queued for this thread would be delivered here, before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

} // namespace
} // namespace vorlen
