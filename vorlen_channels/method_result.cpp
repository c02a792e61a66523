/*
 * Encodes a service's answer and hands it to a slot shared by all copies of the result. The slot's
 * atomic flag lets the first answer through to the messenger's reply callback and ignores later
 * ones.
 */
#include "vorlen_channels/method_result.h"

#include "vorlen_channels/standard_method_codec.h"

#include <atomic>

namespace vorlen {

class MethodResult::Slot
{
public:
    explicit Slot(BinaryMessenger::Reply reply) : m_reply(std::move(reply)) {}

    // Runs when the last copy is gone, so no other thread can still be completing the slot and a
    // plain load is enough.
    ~Slot()
    {
        if (!m_done.load())
            m_reply(StandardMethodCodec::encodeError(QStringLiteral("no_reply"),
                                                     QStringLiteral("The service did not answer")));
    }

    void complete(const QByteArray& bytes)
    {
        // The exchange tests and sets in one step, so of two threads answering together exactly
        // one sees false and replies.
        if (!m_done.exchange(true))
            m_reply(bytes);
    }

private:
    BinaryMessenger::Reply m_reply;
    std::atomic_bool m_done{false};
};

MethodResult::MethodResult(BinaryMessenger::Reply reply) : m_slot(std::make_shared<Slot>(std::move(reply))) {}

void MethodResult::success(const QVariant& value) const
{
    QByteArray bytes;
    try {
        bytes = StandardMethodCodec::encodeSuccess(value);
    } catch (const std::invalid_argument& failure) {
        // A value the codec cannot carry still has to be answered, so the caller gets an error
        // instead.
        bytes = StandardMethodCodec::encodeError(QStringLiteral("codec_error"),
                                                 QString::fromUtf8(failure.what()));
    }
    m_slot->complete(bytes);
}

void MethodResult::error(const QString& code, const QString& message, const QVariant& details) const
{
    QByteArray bytes;
    try {
        bytes = StandardMethodCodec::encodeError(code, message, details);
    } catch (const std::invalid_argument&) {
        // Only the details can be of an unsupported type, so they are dropped and the code and
        // message still go out.
        bytes = StandardMethodCodec::encodeError(code, message);
    }
    m_slot->complete(bytes);
}

void MethodResult::notImplemented() const
{
    m_slot->complete(StandardMethodCodec::notImplementedReply());
}

} // namespace vorlen
