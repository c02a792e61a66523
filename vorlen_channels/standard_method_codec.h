#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace vorlen {

struct MethodCall;

// The binary encoding shared by both sides of every method channel.
//
// Values: null (an invalid or null QVariant), bool, 64-bit integer, double, UTF-8 string, bytes
// (QByteArray), list (QVariantList) and string-keyed map (QVariantMap). Integers of any width
// decode as qint64. Encoding any other type throws std::invalid_argument; decoding malformed or
// truncated bytes throws std::invalid_argument and never reads past the input.
//
// Replies: success with a value, error with code, message and details, and the not-implemented
// reply, which is the empty byte array.
class StandardMethodCodec
{
public:
    // The outcome of a decoded reply. `notImplemented` is set for the empty reply; `errorCode` is
    // set for an error reply; otherwise `value` holds the success value.
    struct Reply
    {
        bool notImplemented = false;
        std::optional<QString> errorCode;
        QString errorMessage;
        QVariant value; // success value, or the error's details
    };

    static QByteArray encodeValue(const QVariant& value);
    static QVariant decodeValue(const QByteArray& bytes);

    static QByteArray encodeMethodCall(const MethodCall& call);
    static MethodCall decodeMethodCall(const QByteArray& bytes);

    static QByteArray encodeSuccess(const QVariant& value);
    static QByteArray encodeError(const QString& code, const QString& message, const QVariant& details = {});
    static QByteArray notImplementedReply() { return {}; }
    static Reply decodeReply(const QByteArray& bytes);
};

} // namespace vorlen
