#pragma once

#include "vorlen_models/internal/json_path.h"
#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_scalar.h"
#include "vorlen_models/json_type_error.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <any>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

// Reading JSON text straight into the records with simdjson's on-demand parser, under the same
// rules and with the same errors as JsonReader. On-demand reading visits every member once, in
// document order, while the rules ask for keys in their own order, sometimes twice, and the last
// of duplicate keys wins. So each record names its keys (StreamKey); its reader captures their
// last values into slots (scalars as values, record-valued members already read, with any type
// error they raised kept), checks and skips every other member, and only then runs the record's
// rules over the slots, so that errors come in the rules' order. Syntax errors anywhere win over
// type errors, as with a parser that reads the whole text first.

namespace vorlen {

class StreamStore;
class StreamValue;

struct StreamSlot
{
    JsonScalar value;
    // A generically read array or object under a plain key: its elements in the store.
    std::size_t first = 0;
    std::size_t count = 0;
    // A member read by its key's capture: the result, or the type error raised while reading it.
    std::any record;
    std::exception_ptr error;
};

struct StreamKey
{
    using Capture = void (*)(StreamValue& value, const JsonPath& path, StreamSlot& slot);

    std::string_view name;
    // Reads values of kind `captures` while streaming (records, lists of records); values of any
    // other kind are kept like a plain key's, for the rules to reject.
    Capture capture = nullptr;
    JsonScalar::Kind captures = JsonScalar::Kind::object;
};

template <typename T> using StreamRead = T (*)(StreamValue& value, const JsonPath& path);

// The members of one object as the rules see them; the same operations as JsonReader.
class StreamReader
{
public:
    template <typename T> using Read = T (*)(const StreamReader&);

    // Captures the object `value` with the record's keys, then builds the record with `rules`.
    template <typename T, std::size_t N>
    static T read(StreamValue& value, const JsonPath& path, const StreamKey (&keys)[N], Read<T> rules)
    {
        StreamSlot members[N];
        const StreamReader reader(value, path, keys, members, N);
        return rules(reader);
    }

    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;
    ~StreamReader();

    QString string(std::string_view key) const;
    std::optional<QString> optionalString(std::string_view key) const;
    qint64 integer(std::string_view key) const;
    std::optional<qint64> optionalInteger(std::string_view key) const;
    std::optional<double> optionalNumber(std::string_view key) const;
    bool flag(std::string_view key) const;
    qint64 lenientInteger(std::string_view key) const;
    std::optional<qint64> optionalLenientInteger(std::string_view key) const;
    QStringList strings(std::string_view key, Presence presence) const;
    QStringList textList(std::string_view key) const;
    QList<std::pair<QString, QString>> stringPairs(std::string_view key) const;

    // Record-valued members were read while streaming; `read` only names the record type.
    template <typename T> T object(std::string_view key, Read<T> read) const;
    template <typename T> std::optional<T> optionalObject(std::string_view key, Read<T> read) const;
    template <typename T> QList<T> objects(std::string_view key, Presence presence, Read<T> read) const;
    // What the key's capture produced, or a default value when the member was not of its kind.
    template <typename T> T captured(std::string_view key) const;

private:
    StreamReader(StreamValue& value, const JsonPath& path, const StreamKey* keys, StreamSlot* members,
                 std::size_t count);

    StreamSlot& slot(std::string_view key) const;
    const JsonScalar& require(std::string_view key, const char* expected) const;
    // The member's value when present and not null, otherwise nullptr.
    const JsonScalar* present(std::string_view key) const;
    [[noreturn]] void failType(std::string_view key, const char* expected, const JsonScalar& got) const;
    [[noreturn]] void failMissing(std::string_view key, const char* expected) const;
    qint64 integerFrom(std::string_view key, const JsonScalar& value) const;
    template <typename T> T take(std::string_view key, StreamSlot& slot, const char* expected) const;

    const JsonPath& m_path;
    const StreamKey* m_keys;
    StreamSlot* m_slots;
    std::size_t m_count;
    StreamStore& m_store;
    std::size_t m_storeMark;
};

// Pieces for captures written in the records' own sources.

// Calls `each` for every element of an array. After the first type error the remaining elements
// are only checked; that error is raised at the end.
void forEachElement(StreamValue& array, const JsonPath& path,
                    const std::function<void(StreamValue& element, const JsonPath& path)>& each);
// Calls `each` for every member of an object, in document order, duplicates included.
void forEachMember(StreamValue& object,
                   const std::function<void(std::string_view name, StreamValue& value)>& each);
JsonScalar::Kind streamKind(StreamValue& value);
// A scalar with its value, or a container by kind with its compact JSON text kept.
JsonScalar streamValue(StreamValue& value);
// Checks the value and passes over it.
void skipStreamValue(StreamValue& value);
// Fails unless `value` is an array, naming the kind as list operations do ("got object").
void requireStreamArray(StreamValue& value, const JsonPath& path);

template <auto stream> void captureRecord(StreamValue& value, const JsonPath& path, StreamSlot& slot)
{
    try {
        slot.record = stream(value, path);
    } catch (const JsonTypeError&) {
        slot.error = std::current_exception();
    }
}

template <auto stream> void captureRecords(StreamValue& value, const JsonPath& path, StreamSlot& slot)
{
    using T = std::invoke_result_t<decltype(stream), StreamValue&, const JsonPath&>;
    QList<T> records;
    try {
        forEachElement(value, path, [&records](StreamValue& element, const JsonPath& elementPath) {
            records.append(stream(element, elementPath));
        });
        slot.record = std::move(records);
    } catch (const JsonTypeError&) {
        slot.error = std::current_exception();
    }
}

// Reads one whole JSON text. An object or array at the root goes to `readRoot`; a scalar root
// (which no record accepts) is parsed with nlohmann and goes to `readScalarRoot`, so that its
// error reads exactly as fromJson's. A leading UTF-8 byte order mark is skipped. Raises
// JsonSyntaxError for malformed or too deeply nested text, else the first JsonTypeError.
void readJsonBytes(QByteArrayView json, const QString& path,
                   const std::function<void(StreamValue& root, const JsonPath& path)>& readRoot,
                   const std::function<void(const nlohmann::ordered_json& root)>& readScalarRoot);

template <typename T>
T readJsonBytes(QByteArrayView json, const QString& path, StreamRead<T> stream,
                T (*fromJson)(const nlohmann::ordered_json&, const QString&))
{
    std::optional<T> result;
    readJsonBytes(
        json, path, [&](StreamValue& root, const JsonPath& rootPath) { result = stream(root, rootPath); },
        [&](const nlohmann::ordered_json& root) { result = fromJson(root, path); });
    return std::move(*result);
}

// A JSON array of records at the root, element paths "[i]" below `path`.
template <typename T> QList<T> readJsonArrayBytes(QByteArrayView json, StreamRead<T> stream)
{
    QList<T> records;
    readJsonBytes(
        json, QString(),
        [&](StreamValue& root, const JsonPath& path) {
            requireStreamArray(root, path);
            forEachElement(root, path, [&records, stream](StreamValue& element, const JsonPath& elementPath) {
                records.append(stream(element, elementPath));
            });
        },
        [](const nlohmann::ordered_json& root) {
            throw JsonTypeError(QString(), QStringLiteral("an array"), QString::fromUtf8(root.type_name()));
        });
    return records;
}

template <typename T> T StreamReader::take(std::string_view key, StreamSlot& slot, const char* expected) const
{
    if (slot.error)
        std::rethrow_exception(slot.error);
    if (slot.record.has_value())
        return std::move(*std::any_cast<T>(&slot.record));
    failType(key, expected, slot.value);
}

template <typename T> T StreamReader::object(std::string_view key, Read<T>) const
{
    require(key, "an object");
    return take<T>(key, slot(key), "an object");
}

template <typename T> std::optional<T> StreamReader::optionalObject(std::string_view key, Read<T>) const
{
    if (!present(key))
        return std::nullopt;
    return take<T>(key, slot(key), "an object");
}

template <typename T> QList<T> StreamReader::objects(std::string_view key, Presence presence, Read<T>) const
{
    if (presence == Presence::required)
        require(key, "an array");
    else if (!present(key))
        return {};
    return take<QList<T>>(key, slot(key), "an array");
}

template <typename T> T StreamReader::captured(std::string_view key) const
{
    StreamSlot& member = slot(key);
    if (!member.record.has_value())
        return T();
    return std::move(*std::any_cast<T>(&member.record));
}

} // namespace vorlen
