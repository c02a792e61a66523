/*
 * Checks StandardMethodCodec by encoding values and decoding them again, and by handing damaged
 * bytes to the decoder. Unsupported types and malformed input must both raise
 * std::invalid_argument. Replies of all three kinds, success, error and not implemented, come back
 * through decodeReply, and its fields tell them apart. The codec is called through static
 * functions, and no test relies on another.
 */
#include "vorlen_channels/method_call.h"
#include "vorlen_channels/standard_method_codec.h"

#include <QPointF>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace vorlen {
namespace {

struct RoundTripCase
{
    const char* name;
    QVariant value;
};

class CodecRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{};

TEST_P(CodecRoundTrip, DecodesWhatItEncoded)
{
    const QVariant& value = GetParam().value;
    const QVariant decoded = StandardMethodCodec::decodeValue(StandardMethodCodec::encodeValue(value));
    EXPECT_EQ(decoded, value);
    // QVariant compares numbers across types, so an integer that came back as a double could still
    // be equal; the type check catches that.
    EXPECT_EQ(decoded.typeId(), value.typeId());
}

// The lambda makes each name part of the test's name, so names must be unique and hold only
// letters, digits and underscores. The bytes case states its length because its first byte is
// zero, where a C string would end.
INSTANTIATE_TEST_SUITE_P(
    Values, CodecRoundTrip,
    ::testing::Values(
        RoundTripCase{"null", QVariant()}, RoundTripCase{"true", QVariant(true)},
        RoundTripCase{"false", QVariant(false)},
        RoundTripCase{"int_min", QVariant(std::numeric_limits<qint64>::min())},
        RoundTripCase{"int_max", QVariant(std::numeric_limits<qint64>::max())},
        RoundTripCase{"double", QVariant(-1234.5e-7)}, RoundTripCase{"empty_string", QVariant(QString())},
        RoundTripCase{"utf8", QVariant(QStringLiteral("Gr\u00fc\u00dfe \u2014 \U0001F3A4"))},
        RoundTripCase{"bytes", QVariant(QByteArray("\x00\x01\xff", 3))},
        RoundTripCase{"nested",
                      QVariant(QVariantMap{{"path", QStringLiteral("/tmp/a.wav")},
                                           {"list", QVariantList{qint64(1), 2.5, QVariant(), QVariantMap{}}},
                                           {"", QVariantList{}}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Codec, NarrowIntegersTravelAs64Bit)
{
    // An int goes in and a LongLong comes out, so the type check of the round trip would fail for
    // it; the integer cases there use qint64 instead.
    const QVariant decoded =
        StandardMethodCodec::decodeValue(StandardMethodCodec::encodeValue(QVariant(int(-7))));
    EXPECT_EQ(decoded.typeId(), QMetaType::LongLong);
    EXPECT_EQ(decoded.toLongLong(), -7);
}

TEST(Codec, RefusesTypesItDoesNotCarry)
{
    EXPECT_THROW(StandardMethodCodec::encodeValue(QVariant(QPointF(1, 2))), std::invalid_argument);
    // The largest quint64 does not fit a signed 64-bit integer and would come back as -1, so it is
    // refused instead of wrapped.
    EXPECT_THROW(StandardMethodCodec::encodeValue(QVariant(std::numeric_limits<quint64>::max())),
                 std::invalid_argument);
}

TEST(Codec, RejectsMalformedInputWithoutOverreading)
{
    const QByteArray valid = StandardMethodCodec::encodeValue(QVariantMap{{"path", QStringLiteral("/x")}});
    // Tries each proper prefix, from the empty array to one byte short, and prints the length that
    // was wrongly accepted.
    for (int cut = 0; cut < valid.size(); ++cut)
        EXPECT_THROW(StandardMethodCodec::decodeValue(valid.left(cut)), std::invalid_argument) << cut;
    // A complete value with a byte left over is refused too: the input has to be used up exactly.
    EXPECT_THROW(StandardMethodCodec::decodeValue(valid + '\0'), std::invalid_argument);
    EXPECT_THROW(StandardMethodCodec::decodeValue(QByteArray("\x63", 1)), std::invalid_argument);
    // A list claiming four billion elements in five bytes.
    EXPECT_THROW(StandardMethodCodec::decodeValue(QByteArray("\x07\xff\xff\xff\xff", 5)),
                 std::invalid_argument);
    // Deep nesting is refused instead of recursing without bound.
    QByteArray deep(100000, '\x07');
    EXPECT_THROW(StandardMethodCodec::decodeValue(deep), std::invalid_argument);
}

TEST(Codec, MethodCallAndRepliesKeepTheirParts)
{
    const MethodCall call = StandardMethodCodec::decodeMethodCall(
        StandardMethodCodec::encodeMethodCall({"start", QVariantList{1}}));
    EXPECT_EQ(call.method, "start");
    EXPECT_EQ(call.arguments.toList().value(0).toLongLong(), 1);

    const auto success = StandardMethodCodec::decodeReply(StandardMethodCodec::encodeSuccess("done"));
    EXPECT_FALSE(success.notImplemented);
    EXPECT_FALSE(success.errorCode);
    EXPECT_EQ(success.value.toString(), "done");

    // An error reply carries its details in the same value field that holds the result of a
    // success, so errorCode has to be checked before value is read.
    const auto error = StandardMethodCodec::decodeReply(
        StandardMethodCodec::encodeError("file_error", "Disk full", qint64(28)));
    // value_or makes a missing code fail the comparison instead of reading an empty optional.
    EXPECT_EQ(error.errorCode.value_or(""), "file_error");
    EXPECT_EQ(error.errorMessage, "Disk full");
    EXPECT_EQ(error.value.toLongLong(), 28);

    EXPECT_TRUE(StandardMethodCodec::decodeReply(StandardMethodCodec::notImplementedReply()).notImplemented);
}

} // namespace
} // namespace vorlen
