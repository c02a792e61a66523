#pragma once

#include "vorlen_models/internal/json_path.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

namespace vorlen {

enum class Presence { required, optional };

// Reads the members of one JSON object with the shared strict and lenient rules of the records.
// "Optional" keys treat JSON null like a missing key; a present value of the wrong type fails the
// whole read with a JsonTypeError naming the key path. Every member is looked up once by a scan
// of the object without building key copies; nothing is allocated unless a value is kept.
class JsonReader
{
public:
    using Json = nlohmann::ordered_json;
    template <typename T> using Read = T (*)(const JsonReader&);

    // Fails unless `value` is an object.
    JsonReader(const Json& value, const JsonPath& path);

    // The member's value, or nullptr when the object has no such key.
    const Json* find(std::string_view key) const;

    QString string(std::string_view key) const;
    std::optional<QString> optionalString(std::string_view key) const;
    // Like string()/optionalString(), but a wrong value is described by its kind only, never shown.
    QString secretString(std::string_view key) const;
    std::optional<QString> optionalSecretString(std::string_view key) const;

    qint64 integer(std::string_view key) const;
    std::optional<qint64> optionalInteger(std::string_view key) const;
    std::optional<double> optionalNumber(std::string_view key) const;
    // Optional boolean: false when missing or null.
    bool flag(std::string_view key) const;

    // Cue integers: fractions are truncated toward zero, other values parsed from their text;
    // anything that does not give a qint64 reads 0. A missing key reads 0.
    qint64 lenientInteger(std::string_view key) const;
    // As lenientInteger(), but none when the key is missing or null.
    std::optional<qint64> optionalLenientInteger(std::string_view key) const;
    // Usage integers: missing or null is 0, an integer is kept, anything else is parsed from its
    // text, so a fraction (whose text is no integer) reads 0.
    qint64 usageInteger(std::string_view key) const;

    // An array whose elements must all be strings; empty when optional and missing or null.
    QStringList strings(std::string_view key, Presence presence) const;
    // Lenient: an array gives the text of every element; any other value, or none, gives empty.
    QStringList textList(std::string_view key) const;
    // An optional object whose member values must all be strings, in the object's order.
    QList<std::pair<QString, QString>> stringPairs(std::string_view key) const;

    template <typename T> T object(std::string_view key, Read<T> read) const;
    template <typename T> std::optional<T> optionalObject(std::string_view key, Read<T> read) const;
    template <typename T> QList<T> objects(std::string_view key, Presence presence, Read<T> read) const;

    [[noreturn]] static void fail(const JsonPath& path, const char* expected, const Json& got);

private:
    [[noreturn]] void failType(std::string_view key, const char* expected, const Json& got) const;
    [[noreturn]] void failMissing(std::string_view key, const char* expected) const;
    const Json& require(std::string_view key, const char* expected) const;
    qint64 integerFrom(std::string_view key, const Json& value) const;
    static qint64 lenientFrom(const Json& value);
    // The member when it is present and not null, otherwise nullptr.
    const Json* present(std::string_view key) const;
    const Json::string_t* stringValue(std::string_view key, Presence presence, bool secret) const;
    const Json::array_t* array(std::string_view key, Presence presence) const;

    const Json::object_t& m_object;
    const JsonPath& m_path;
};

// Reads a whole document (or a sub-document at `path`) with one record's reader.
template <typename T>
T readDocument(const nlohmann::ordered_json& json, const QString& path, JsonReader::Read<T> read)
{
    const JsonPath root(path);
    return read(JsonReader(json, root));
}

template <typename T> T JsonReader::object(std::string_view key, Read<T> read) const
{
    const JsonPath path(m_path, key);
    return read(JsonReader(require(key, "an object"), path));
}

template <typename T> std::optional<T> JsonReader::optionalObject(std::string_view key, Read<T> read) const
{
    const Json* value = present(key);
    if (!value)
        return std::nullopt;
    const JsonPath path(m_path, key);
    return read(JsonReader(*value, path));
}

template <typename T>
QList<T> JsonReader::objects(std::string_view key, Presence presence, Read<T> read) const
{
    QList<T> result;
    const Json::array_t* elements = array(key, presence);
    if (!elements)
        return result;
    result.reserve(qsizetype(elements->size()));
    const JsonPath arrayPath(m_path, key);
    std::size_t index = 0;
    for (const Json& element : *elements) {
        const JsonPath elementPath(arrayPath, index++);
        result.append(read(JsonReader(element, elementPath)));
    }
    return result;
}

} // namespace vorlen
