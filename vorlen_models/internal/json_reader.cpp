/*
 * Looks up the members of one JSON object and converts them under strict or lenient rules. Strict
 * getters find a member through require() or present() and throw a JsonTypeError with the full key
 * path when its type is wrong; lenient ones give 0 or an empty list for a value they cannot use. A
 * reader holds only references to the object and its path, so both must outlive it.
 */
#include "vorlen_models/internal/json_reader.h"

#include "vorlen_models/internal/json_scalar.h"
#include "vorlen_models/internal/json_text.h"
#include "vorlen_models/json_type_error.h"

namespace vorlen {

namespace {

QString toQString(const JsonReader::Json::string_t& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// In the constructor this runs before m_path is set, so the path comes in as a parameter. The
// result refers into value and is valid only as long as value is.
const JsonReader::Json::object_t& objectOf(const JsonReader::Json& value, const JsonPath& path)
{
    if (!value.is_object())
        JsonReader::fail(path, "an object", value);
    return value.get_ref<const JsonReader::Json::object_t&>();
}

} // namespace

JsonReader::JsonReader(const Json& value, const JsonPath& path)
    : m_object(objectOf(value, path)), m_path(path)
{}

// A member holding JSON null is found and gives a non-null pointer; present() is what folds null
// into missing.
const JsonReader::Json* JsonReader::find(std::string_view key) const
{
    for (const auto& member : m_object) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

void JsonReader::fail(const JsonPath& path, const char* expected, const Json& got)
{
    throw JsonTypeError(path.text(), QString::fromLatin1(expected), jsonValueSnippet(got));
}

void JsonReader::failType(std::string_view key, const char* expected, const Json& got) const
{
    fail(JsonPath(m_path, key), expected, got);
}

void JsonReader::failMissing(std::string_view key, const char* expected) const
{
    throw JsonTypeError::missingKey(JsonPath(m_path, key).text(), QString::fromLatin1(expected));
}

// JSON null counts as found here, so a required key holding null passes and then fails the
// caller's type check instead of being reported as missing.
const JsonReader::Json& JsonReader::require(std::string_view key, const char* expected) const
{
    const Json* value = find(key);
    if (!value)
        failMissing(key, expected);
    return *value;
}

const JsonReader::Json* JsonReader::present(std::string_view key) const
{
    const Json* value = find(key);
    return value && !value->is_null() ? value : nullptr;
}

// With Presence::required this does not return nullptr, because require() throws first; string()
// and secretString() dereference the result on that basis.
const JsonReader::Json::string_t* JsonReader::stringValue(std::string_view key, Presence presence,
                                                          bool secret) const
{
    const Json* value = presence == Presence::required ? &require(key, "a string") : present(key);
    if (!value)
        return nullptr;
    if (!value->is_string()) {
        // The usual snippet prints numbers and booleans, so a secret sent as 12345 would appear in
        // the message; jsonKindName() says only "a number".
        if (secret)
            throw JsonTypeError(JsonPath(m_path, key).text(), QStringLiteral("a string"),
                                jsonKindName(*value));
        failType(key, "a string", *value);
    }
    return &value->get_ref<const Json::string_t&>();
}

QString JsonReader::string(std::string_view key) const
{
    return toQString(*stringValue(key, Presence::required, false));
}

std::optional<QString> JsonReader::optionalString(std::string_view key) const
{
    if (const auto* text = stringValue(key, Presence::optional, false))
        return toQString(*text);
    return std::nullopt;
}

QString JsonReader::secretString(std::string_view key) const
{
    return toQString(*stringValue(key, Presence::required, true));
}

std::optional<QString> JsonReader::optionalSecretString(std::string_view key) const
{
    if (const auto* text = stringValue(key, Presence::optional, true))
        return toQString(*text);
    return std::nullopt;
}

qint64 JsonReader::integerFrom(std::string_view key, const Json& value) const
{
    // None comes back both for a non-integer and for an unsigned value above 2^63 - 1.
    // is_number_integer() is true for unsigned values too, so 9223372036854775808 gets the wording
    // about 64 bits and 1.5 the plain one.
    const auto number = jsonInteger(value);
    if (!number)
        failType(key, value.is_number_integer() ? "an integer that fits 64 bits" : "an integer", value);
    return *number;
}

qint64 JsonReader::integer(std::string_view key) const
{
    return integerFrom(key, require(key, "an integer"));
}

std::optional<qint64> JsonReader::optionalInteger(std::string_view key) const
{
    if (const Json* value = present(key))
        return integerFrom(key, *value);
    return std::nullopt;
}

std::optional<double> JsonReader::optionalNumber(std::string_view key) const
{
    const Json* value = present(key);
    if (!value)
        return std::nullopt;
    // Integers pass as well and are converted; beyond 2^53 the double may be rounded.
    if (!value->is_number())
        failType(key, "a number", *value);
    return value->get<double>();
}

bool JsonReader::flag(std::string_view key) const
{
    const Json* value = present(key);
    if (!value)
        return false;
    // Nothing is converted to a boolean: 0 or the string "true" fails the read.
    if (!value->is_boolean())
        failType(key, "a boolean", *value);
    return value->get<bool>();
}

qint64 JsonReader::lenientFrom(const Json& value)
{
    return jsonScalarLenientInteger(jsonScalarOf(value));
}

qint64 JsonReader::lenientInteger(std::string_view key) const
{
    // find() is enough here: null goes through the lenient conversion, which also gives 0, the
    // same as a missing key.
    const Json* value = find(key);
    return value ? lenientFrom(*value) : 0;
}

std::optional<qint64> JsonReader::optionalLenientInteger(std::string_view key) const
{
    if (const Json* value = present(key))
        return lenientFrom(*value);
    return std::nullopt;
}

// Unlike lenientInteger(), this does not truncate a fraction: 12.7 gives 0 here and 12 there,
// while the string " 42 " gives 42 in both.
qint64 JsonReader::usageInteger(std::string_view key) const
{
    const Json* value = present(key);
    if (!value)
        return 0;
    // An unsigned value beyond the signed range reads 0 here, where integer() would throw.
    if (value->is_number_integer())
        return jsonInteger(*value).value_or(0);
    // A fraction's text always carries a '.' or an exponent, so only strings can parse.
    if (value->is_string())
        return parseIntegerText(value->get_ref<const Json::string_t&>()).value_or(0);
    return 0;
}

// nullptr comes back only for an optional key that is missing or null; an empty array still gives
// a valid pointer.
const JsonReader::Json::array_t* JsonReader::array(std::string_view key, Presence presence) const
{
    const Json* value = presence == Presence::required ? &require(key, "an array") : present(key);
    if (!value)
        return nullptr;
    if (!value->is_array())
        failType(key, "an array", *value);
    return &value->get_ref<const Json::array_t&>();
}

QStringList JsonReader::strings(std::string_view key, Presence presence) const
{
    QStringList result;
    const Json::array_t* elements = array(key, presence);
    if (!elements)
        return result;
    result.reserve(qsizetype(elements->size()));
    for (std::size_t index = 0; index < elements->size(); ++index) {
        const Json& element = (*elements)[index];
        if (!element.is_string()) {
            // The element's path node points at arrayPath, which has to stay alive until fail()
            // has built the text.
            const JsonPath arrayPath(m_path, key);
            fail(JsonPath(arrayPath, index), "a string", element);
        }
        result.append(toQString(element.get_ref<const Json::string_t&>()));
    }
    return result;
}

QStringList JsonReader::textList(std::string_view key) const
{
    QStringList result;
    // null needs no test of its own, as it is no array and takes the same way out.
    const Json* value = find(key);
    if (!value || !value->is_array())
        return result;
    result.reserve(qsizetype(value->size()));
    // No element is dropped, so positions match the input: [1, null, "x"] gives "1", "null" and
    // "x".
    for (const Json& element : value->get_ref<const Json::array_t&>())
        result.append(jsonValueText(element));
    return result;
}

QList<std::pair<QString, QString>> JsonReader::stringPairs(std::string_view key) const
{
    QList<std::pair<QString, QString>> result;
    const Json* value = present(key);
    if (!value)
        return result;
    const JsonPath objectPath(m_path, key);
    // A present value that is no object fails here, under the key's own path rather than this
    // reader's.
    const Json::object_t& members = objectOf(*value, objectPath);
    result.reserve(qsizetype(members.size()));
    for (const auto& [name, text] : members) {
        // A null member is not skipped; it fails the read like any other value that is no string.
        if (!text.is_string())
            fail(JsonPath(objectPath, name), "a string", text);
        result.append({toQString(name), toQString(text.get_ref<const Json::string_t&>())});
    }
    return result;
}

} // namespace vorlen
