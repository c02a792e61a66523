/*
 * Runs both ends of a method call over a messenger. On the caller's side invokeMethod() encodes
 * the call, sends it and suspends until the reply arrives, then turns the decoded reply into a
 * return value or an exception. On the service's side setMethodCallHandler() wraps the handler so
 * that each message is decoded first and failures go back as error replies.
 */
#include "vorlen_channels/method_channel.h"

#include "vorlen_channels/binary_messenger.h"
#include "vorlen_channels/method_call.h"
#include "vorlen_channels/method_result.h"
#include "vorlen_channels/not_implemented_error.h"
#include "vorlen_channels/pending_reply.h"
#include "vorlen_channels/platform_error.h"
#include "vorlen_channels/standard_method_codec.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>
#include <stdexcept>

namespace vorlen {

MethodChannel::MethodChannel(QString name, BinaryMessenger& messenger)
    : m_name(std::move(name)), m_messenger(&messenger)
{}

QCoro::Task<QVariant> MethodChannel::invokeMethod(const QString& method, const QVariant& arguments) const
{
    // Copies: the channel handle may be gone by the time the reply arrives.
    const QString channel = m_name;
    const QString methodName = method;
    // Arguments the codec refuses throw here, before anything is sent.
    const QByteArray message = StandardMethodCodec::encodeMethodCall(MethodCall{methodName, arguments});

    auto pending = std::make_unique<PendingReply>();
    // The coroutine frame owns the receiver. If the frame is destroyed while waiting, this pointer
    // becomes null and a late reply is ignored.
    QPointer<PendingReply> target = pending.get();
    m_messenger->send(channel, message, [target](const QByteArray& reply) {
        if (target)
            target->deliver(reply);
    });
    // The wait begins only after send() has returned, so it relies on replies never being
    // delivered inside send(): a signal emitted before this line would be missed.
    const QByteArray bytes = co_await qCoro(pending.get(), &PendingReply::arrived);

    StandardMethodCodec::Reply reply = StandardMethodCodec::decodeReply(bytes);
    if (reply.notImplemented)
        throw NotImplementedError(channel, methodName);
    if (reply.errorCode)
        throw PlatformError(*reply.errorCode, reply.errorMessage, reply.value);
    co_return reply.value;
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler)](const QByteArray& message, BinaryMessenger::Reply reply) {
            // Created before decoding, so that an undecodable message can be answered too.
            MethodResult result(std::move(reply));
            MethodCall call;
            try {
                call = StandardMethodCodec::decodeMethodCall(message);
            } catch (const std::invalid_argument& failure) {
                result.error(QString::fromUtf8("bad_message"), QString::fromUtf8(failure.what()));
                return;
            }
            try {
                handler(call, result);
            } catch (const std::exception& failure) {
                // Has no effect if the handler had already answered before it threw.
                result.error(QString::fromUtf8("error"), QString::fromUtf8(failure.what()));
            }
        });
}

} // namespace vorlen
