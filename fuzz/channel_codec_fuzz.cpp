// The channel codec on arbitrary bytes: decoding fails only with std::invalid_argument, and
// every decoded value survives encode and decode unchanged.
#include "fuzz_input.h"
#include "vorlen_channels/method_call.h"
#include "vorlen_channels/standard_method_codec.h"

#include <QByteArray>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <cstring>
#include <stdexcept>

using vorlen::StandardMethodCodec;
using vorlen::fuzz::require;

namespace {

// QVariant's own == treats NaN as unequal to itself and converts between types.
bool same(const QVariant& a, const QVariant& b)
{
    // Type and null state must match first, so an int 1 and a double 1.0 count as different.
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // Two NaNs match whatever their bits; other doubles are compared bit by bit, so 0.0 and
        // -0.0 differ.
        return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::QVariantList: {
        const QVariantList l = a.toList(), r = b.toList();
        if (l.size() != r.size())
            return false;
        // Elements go back through same(), so a NaN nested in a list still gets the Double rule.
        for (qsizetype i = 0; i < l.size(); ++i)
            if (!same(l[i], r[i]))
                return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap l = a.toMap(), r = b.toMap();
        // QVariantMap keeps its keys sorted, so equal key lists mean equal sizes and names, and
        // the lookup by key below finds an entry each time.
        if (l.keys() != r.keys())
            return false;
        for (auto it = l.cbegin(); it != l.cend(); ++it)
            if (!same(it.value(), r.value(it.key())))
                return false;
        return true;
    }
    default:
        // The types are already known to be equal here, so this comparison cannot convert one
        // side.
        return a == b;
    }
}

void roundTrip(const QVariant& value)
{
    const QByteArray encoded = StandardMethodCodec::encodeValue(value);
    const QVariant again = StandardMethodCodec::decodeValue(encoded);
    require(same(value, again), "decode(encode(v)) != v");
    // Compares the second encoding with the first, not with the fuzz input, so input that spells a
    // value differently from the encoder is still accepted.
    require(StandardMethodCodec::encodeValue(again) == encoded, "encoding is not stable");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Each decoder has its own try block, so bytes rejected as a plain value are still tried as a
    // method call and as a reply.
    try {
        roundTrip(StandardMethodCodec::decodeValue(bytes));
    } catch (const std::invalid_argument&) {
    }
    try {
        const vorlen::MethodCall call = StandardMethodCodec::decodeMethodCall(bytes);
        const vorlen::MethodCall again =
            StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
        require(again.method == call.method && same(again.arguments, call.arguments),
                "method call does not survive a round trip");
    } catch (const std::invalid_argument&) {
    }
    try {
        const StandardMethodCodec::Reply reply = StandardMethodCodec::decodeReply(bytes);
        // Checked in both directions: empty input must give notImplemented, and input with at
        // least one byte must not.
        require(reply.notImplemented == bytes.isEmpty(), "only the empty reply is not-implemented");
        // An error reply is rebuilt from its code, message and value, and all three must come back
        // unchanged.
        if (reply.errorCode) {
            const auto again = StandardMethodCodec::decodeReply(
                StandardMethodCodec::encodeError(*reply.errorCode, reply.errorMessage, reply.value));
            require(again.errorCode == reply.errorCode && again.errorMessage == reply.errorMessage &&
                        same(again.value, reply.value),
                    "error reply does not survive a round trip");
        } else if (!reply.notImplemented) {
            // For a success reply only the carried value is round-tripped, as a bare value without
            // the reply around it.
            roundTrip(reply.value);
        }
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
