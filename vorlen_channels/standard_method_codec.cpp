/*
 * Translates between QVariant values and a compact byte format in which every value starts with a
 * one-byte tag and sizes and numbers are little-endian. The write functions append to one growing
 * array, while Reader walks an input with a cursor and checks the remaining length before each
 * read. Both recurse for lists and maps with a depth limit. The public methods frame these values
 * as calls and replies, and each decoder reads the fields in the order its encoder wrote them.
 */
#include "vorlen_channels/standard_method_codec.h"

#include "vorlen_channels/method_call.h"

#include <QtEndian>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vorlen {

namespace {

// These numbers are the wire format: writeValue() and Reader::value() must agree on them, and
// changing one breaks peers built with the old value.
enum Tag : quint8 {
    TagNull = 0,
    TagTrue = 1,
    TagFalse = 2,
    TagInt = 3,
    TagDouble = 4,
    TagString = 5,
    TagBytes = 6,
    TagList = 7,
    TagMap = 8,
};

// First byte of a non-empty reply. Not-implemented needs no tag, since it is the empty array.
enum ReplyTag : quint8 {
    ReplySuccess = 0,
    ReplyError = 1,
};

// Nested lists and maps deeper than this are refused, so hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Least significant byte first: 300 is written as 2C 01 00 00.
void writeU32(QByteArray& out, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    out.append(buffer, 4);
}

void writeSize(QByteArray& out, qsizetype size)
{
    // The size field has 32 bits; a larger size would be cut by the cast and no longer match the
    // data after it.
    if (size < 0 || static_cast<quint64>(size) > 0xFFFFFFFFull)
        throw std::invalid_argument("value too large to encode");
    writeU32(out, static_cast<quint32>(size));
}

// The size counts UTF-8 bytes, not characters: "é" becomes 02 00 00 00 C3 A9.
void writeString(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    writeSize(out, utf8.size());
    out.append(utf8);
}

void writeValue(QByteArray& out, const QVariant& value, int depth)
{
    // The outermost value has depth 0, so a value inside 64 containers still passes and one inside
    // 65 throws.
    if (depth > kMaxDepth)
        throw std::invalid_argument("value nested too deeply");
    // A null QString is still a valid variant of its own type, so it is written as an empty string
    // and not as null.
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        out.append(char(TagNull));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.append(char(value.toBool() ? TagTrue : TagFalse));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        // Each of these types fits a signed 64-bit integer, so the original width is lost: an int
        // of -1 becomes the tag 03 and eight FF bytes.
        char buffer[8];
        qToLittleEndian(value.toLongLong(), buffer);
        out.append(char(TagInt));
        out.append(buffer, 8);
        return;
    }
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Handled apart from the narrower types because values above 2^63 - 1 would turn negative
        // in the signed format; they are refused instead.
        const qulonglong wide = value.toULongLong();
        if (wide > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            throw std::invalid_argument("unsigned integer out of the 64-bit signed range");
        char buffer[8];
        qToLittleEndian(static_cast<qint64>(wide), buffer);
        out.append(char(TagInt));
        out.append(buffer, 8);
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // A float is widened first. The bit pattern is then copied as an integer so that byte
        // order can be fixed: 1.0 becomes 04 00 00 00 00 00 00 F0 3F.
        const double number = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &number, sizeof bits);
        char buffer[8];
        qToLittleEndian(bits, buffer);
        out.append(char(TagDouble));
        out.append(buffer, 8);
        return;
    }
    case QMetaType::QString:
        out.append(char(TagString));
        writeString(out, value.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        out.append(char(TagBytes));
        writeSize(out, bytes.size());
        out.append(bytes);
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // A QStringList becomes a list of string values, so it decodes as a QVariantList. The list
        // holding just "a" is 07 01 00 00 00 05 01 00 00 00 61.
        const QVariantList list = value.toList();
        out.append(char(TagList));
        writeSize(out, list.size());
        for (const QVariant& item : list)
            writeValue(out, item, depth + 1);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out.append(char(TagMap));
        writeSize(out, map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Keys are strings by definition and carry no tag; only the values do.
            writeString(out, it.key());
            writeValue(out, it.value(), depth + 1);
        }
        return;
    }
    default:
        throw std::invalid_argument(std::string("type not carried by the channel codec: ") +
                                    (value.typeName() ? value.typeName() : "unknown"));
    }
}

// Keeps a reference to the input, not a copy, so the byte array must outlive the reader. A failed
// check throws before the cursor moves for that read.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos == m_bytes.size(); }

    quint8 byte()
    {
        need(1);
        return static_cast<quint8>(m_bytes[m_pos++]);
    }

    quint64 u64()
    {
        need(8);
        const auto value = qFromLittleEndian<quint64>(m_bytes.constData() + m_pos);
        m_pos += 8;
        return value;
    }

    qsizetype size()
    {
        need(4);
        const auto value = qFromLittleEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return static_cast<qsizetype>(value);
    }

    QByteArray raw(qsizetype length)
    {
        need(length);
        QByteArray out = m_bytes.mid(m_pos, length);
        m_pos += length;
        return out;
    }

    QString string() { return QString::fromUtf8(raw(size())); }

    QVariant value(int depth)
    {
        if (depth > kMaxDepth)
            throw std::invalid_argument("value nested too deeply");
        switch (byte()) {
        case TagNull:
            return {};
        case TagTrue:
            return true;
        case TagFalse:
            return false;
        case TagInt:
            return static_cast<qint64>(u64());
        case TagDouble: {
            const quint64 bits = u64();
            double number;
            std::memcpy(&number, &bits, sizeof number);
            return number;
        }
        case TagString:
            return string();
        case TagBytes:
            return raw(size());
        case TagList: {
            const qsizetype count = size();
            // Every element takes at least one byte: a count beyond the input is malformed.
            need(count);
            QVariantList list;
            // Reserving is bounded by the input's length because of the check above; a count taken
            // straight from the message could demand gigabytes.
            list.reserve(count);
            for (qsizetype i = 0; i < count; ++i)
                list.append(value(depth + 1));
            return list;
        }
        case TagMap: {
            const qsizetype count = size();
            // An entry needs at least five bytes, four for the key's size and one for the value's
            // tag, so this is a coarse early check; the reads below check exactly.
            need(count);
            QVariantMap map;
            for (qsizetype i = 0; i < count; ++i) {
                // Read in its own statement because the evaluation order of function arguments is
                // unspecified, and the key must be consumed before its value. With duplicate keys
                // the last one wins.
                QString key = string();
                map.insert(key, value(depth + 1));
            }
            return map;
        }
        default:
            throw std::invalid_argument("malformed channel message: unknown type tag");
        }
    }

    void expectEnd() const
    {
        if (!atEnd())
            throw std::invalid_argument("malformed channel message: trailing bytes");
    }

private:
    void need(qsizetype length) const
    {
        // Compares with what is left instead of adding to the cursor, which could overflow. With
        // 10 bytes and the cursor at 7, a request for 4 exceeds the remaining 3 and throws.
        if (length < 0 || length > m_bytes.size() - m_pos)
            throw std::invalid_argument("malformed channel message: truncated");
    }

    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray StandardMethodCodec::encodeValue(const QVariant& value)
{
    QByteArray out;
    writeValue(out, value, 0);
    return out;
}

QVariant StandardMethodCodec::decodeValue(const QByteArray& bytes)
{
    Reader reader(bytes);
    QVariant value = reader.value(0);
    reader.expectEnd();
    return value;
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call)
{
    QByteArray out;
    writeString(out, call.method);
    // Missing arguments are still written, as the null tag: method "a" without arguments is 01 00
    // 00 00 61 00.
    writeValue(out, call.arguments, 0);
    return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray& bytes)
{
    Reader reader(bytes);
    MethodCall call;
    call.method = reader.string();
    call.arguments = reader.value(0);
    reader.expectEnd();
    return call;
}

QByteArray StandardMethodCodec::encodeSuccess(const QVariant& value)
{
    QByteArray out;
    out.append(char(ReplySuccess));
    writeValue(out, value, 0);
    return out;
}

QByteArray StandardMethodCodec::encodeError(const QString& code, const QString& message,
                                            const QVariant& details)
{
    QByteArray out;
    out.append(char(ReplyError));
    writeString(out, code);
    writeString(out, message);
    writeValue(out, details, 0);
    return out;
}

StandardMethodCodec::Reply StandardMethodCodec::decodeReply(const QByteArray& bytes)
{
    Reply reply;
    // Must come before the reader is used, since reading a tag from an empty array would throw as
    // truncated.
    if (bytes.isEmpty()) {
        reply.notImplemented = true;
        return reply;
    }
    Reader reader(bytes);
    switch (reader.byte()) {
    case ReplySuccess:
        reply.value = reader.value(0);
        break;
    case ReplyError:
        reply.errorCode = reader.string();
        reply.errorMessage = reader.string();
        // Details share the field with the success value; errorCode tells the two apart.
        reply.value = reader.value(0);
        break;
    default:
        throw std::invalid_argument("malformed channel reply");
    }
    reader.expectEnd();
    return reply;
}

} // namespace vorlen
