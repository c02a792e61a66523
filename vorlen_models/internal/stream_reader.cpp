/*
 * Reads JSON text into records in a single forward pass over simdjson's on-demand values.
 * readJsonBytes copies the text, starts the parser and hands the root to a callback;
 * StreamReader's constructor walks an object and fills one slot per declared key, and its
 * accessors then answer by key from those slots and from the shared StreamStore. A value can be
 * consumed only once and has to be consumed in full before the walk moves on, because simdjson
 * checks tokens only as they are read. Its errors travel as exceptions to readJsonBytes and become
 * JsonSyntaxError there, while type errors are held back until the rest of the text has been
 * walked.
 */
#include "vorlen_models/internal/stream_reader.h"

#include "vorlen_models/internal/json_text.h"
#include "vorlen_models/json_syntax_error.h"

#include <charconv>
#include <deque>
#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlen {

namespace od = simdjson::ondemand;

// One array element or object member kept in the store. The name is empty for array elements; for
// members it is a view into the parser's string buffer, so it holds only until that parser starts
// on another text.
struct StreamElement
{
    std::string_view name;
    JsonScalar value;
};

// What a document's readers keep while it is read: generically read elements (a stack: each
// record's reader drops what it added when it is done) and the JSON texts of kept containers.
class StreamStore
{
public:
    // Slots refer to this vector by index and count, not by pointer, because later elements can
    // make it reallocate.
    std::vector<StreamElement> elements;

    // Takes ownership of the text and returns a view that stays valid as long as the store does.
    std::string_view keep(std::string text)
    {
        m_texts.push_back(std::move(text));
        return m_texts.back();
    }

private:
    // Adding at the end of a deque leaves the existing strings where they are, so the views handed
    // out by keep stay valid. A vector would move its strings when it grows, and short ones carry
    // their characters with them.
    std::deque<std::string> m_texts;
};

// A position in the text together with what every read below it needs. It holds references only,
// so the simdjson value and the store must outlive it; each walk makes a new one per child with
// the depth raised by one.
class StreamValue
{
public:
    od::value& value;
    // How many containers enclose the value.
    int depth;
    StreamStore& store;
};

namespace {

using Kind = JsonScalar::Kind;

[[noreturn]] void malformed()
{
    throw JsonSyntaxError(JsonSyntaxError::Reason::malformed);
}

// Every number is reported as floating here, since simdjson's type says only that it is a number;
// parseNumber finds the exact kind later. A kind taken from this function alone must therefore not
// be used to tell integers from fractions.
Kind kindOf(od::json_type type)
{
    switch (type) {
    case od::json_type::array:
        return Kind::array;
    case od::json_type::object:
        return Kind::object;
    case od::json_type::number:
        return Kind::floating;
    case od::json_type::string:
        return Kind::string;
    case od::json_type::boolean:
        return Kind::boolean;
    case od::json_type::null:
        return Kind::null;
    }
    malformed();
}

// Must run before a container's children are visited, as it is what bounds the recursion. The root
// has depth 0, so a container at depth MaxJsonDepth - 1 is accepted and one directly inside it is
// refused.
void enterContainer(const StreamValue& value)
{
    if (value.depth + 1 > MaxJsonDepth)
        throw JsonSyntaxError(JsonSyntaxError::Reason::tooDeep);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns the index of the first non-digit at or after the start, or the text's size when digits
// run to the end.
std::size_t skipDigits(std::string_view text, std::size_t at)
{
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

// Doubles the way the nlohmann route gets them; values out of a double's range go through
// nlohmann itself, which refuses an overflow and takes an underflow.
double parseDouble(std::string_view token)
{
    double number = 0;
    // The end pointer is compared as well, because from_chars succeeds on a valid prefix and would
    // otherwise let a partly read token through.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
    if (error == std::errc() && end == token.data() + token.size())
        return number;
    // For example, 1e400 makes nlohmann throw and ends as malformed, while 1e-400 comes back as 0.
    try {
        const auto parsed = nlohmann::ordered_json::parse(token);
        if (parsed.is_number())
            return parsed.get<double>();
    } catch (const nlohmann::ordered_json::exception&) {
    }
    malformed();
}

// A number token by the JSON grammar, typed as nlohmann types it: an integer when it has no
// fraction and no exponent and fits 64 bits (signed, or unsigned when not negative), otherwise
// a double.
JsonScalar parseNumber(std::string_view token)
{
    // The raw token simdjson hands out can include the white space that follows the number, which
    // would fail the size check below.
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    std::size_t at = 0;
    if (at < token.size() && token[at] == '-')
        ++at;
    if (at >= token.size() || !isDigit(token[at]))
        malformed();
    // A leading zero stands alone in JSON: for 012 the position stops after the 0, and the final
    // size check then rejects the token.
    at = token[at] == '0' ? at + 1 : skipDigits(token, at);
    bool integer = true;
    if (at < token.size() && token[at] == '.') {
        integer = false;
        if (++at >= token.size() || !isDigit(token[at]))
            malformed();
        at = skipDigits(token, at);
    }
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        integer = false;
        if (++at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;
        if (at >= token.size() || !isDigit(token[at]))
            malformed();
        at = skipDigits(token, at);
    }
    // Any characters left over, such as the x in 12x, mean the token was not a number.
    if (at != token.size())
        malformed();

    JsonScalar scalar;
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (integer) {
        // 9223372036854775807 is kept as signed, 9223372036854775808 falls through to unsigned,
        // and 18446744073709551616 fits neither and becomes a double. A negative number below the
        // signed range goes straight to double.
        if (std::from_chars(begin, end, scalar.integer).ec == std::errc()) {
            scalar.kind = Kind::integer;
            return scalar;
        }
        if (token.front() != '-' && std::from_chars(begin, end, scalar.unsignedInteger).ec == std::errc()) {
            scalar.kind = Kind::unsignedInteger;
            return scalar;
        }
    }
    scalar.kind = Kind::floating;
    scalar.floating = parseDouble(token);
    return scalar;
}

// Consumes a scalar and checks its whole token, which type() does not do because it looks only at
// how the value starts. Containers must be handled by the caller; one passed in here is treated as
// malformed.
JsonScalar readScalar(od::value& value, od::json_type type)
{
    JsonScalar scalar;
    scalar.kind = kindOf(type);
    switch (type) {
    case od::json_type::string:
        // The unescaped text is a view into the parser's string buffer, not a copy.
        scalar.text = value.get_string().value();
        break;
    case od::json_type::number:
        // This replaces the whole scalar, including the provisional floating kind set above.
        scalar = parseNumber(value.raw_json_token());
        break;
    case od::json_type::boolean:
        scalar.boolean = value.get_bool().value();
        break;
    case od::json_type::null:
        // A token that merely starts like null has the null type too, so the full word is checked
        // here.
        if (!value.is_null().value())
            malformed();
        break;
    default:
        malformed();
    }
    return scalar;
}

// Walks an object's members in document order. The callback has to consume the value it is given:
// the iterator steps past anything left unread without checking its tokens.
template <typename Each> void eachMember(StreamValue& object, Each&& each)
{
    enterContainer(object);
    // Named: value() of a temporary result hands back a reference into it, which a range-for
    // would keep only until the loop starts.
    od::object members = object.value.get_object().value();
    for (od::field field : members) {
        const std::string_view name = field.unescaped_key().value();
        od::value child = field.value();
        StreamValue inner{child, object.depth + 1, object.store};
        each(name, inner);
    }
}

// Builds an nlohmann tree by recursion, with the depth checked at each container before its
// children are read. It adds nothing to the store's elements, which captureGeneric relies on.
nlohmann::ordered_json toJson(StreamValue& value)
{
    const od::json_type type = value.value.type().value();
    if (type == od::json_type::object) {
        enterContainer(value);
        auto json = nlohmann::ordered_json::object();
        od::object members = value.value.get_object().value();
        for (od::field field : members) {
            const std::string_view name = field.unescaped_key().value();
            od::value child = field.value();
            StreamValue inner{child, value.depth + 1, value.store};
            // operator[] keeps the first position and the last value of duplicate keys, as parsing does.
            json[std::string(name)] = toJson(inner);
        }
        return json;
    }
    if (type == od::json_type::array) {
        enterContainer(value);
        auto json = nlohmann::ordered_json::array();
        od::array elements = value.value.get_array().value();
        for (auto element : elements) {
            od::value child = element.value();
            StreamValue inner{child, value.depth + 1, value.store};
            json.push_back(toJson(inner));
        }
        return json;
    }
    const JsonScalar scalar = readScalar(value.value, type);
    switch (scalar.kind) {
    case Kind::string:
        return std::string(scalar.text);
    case Kind::integer:
        return scalar.integer;
    case Kind::unsignedInteger:
        return scalar.unsignedInteger;
    case Kind::floating:
        return scalar.floating;
    case Kind::boolean:
        return scalar.boolean;
    default:
        return nullptr;
    }
}

// These are the names nlohmann's type_name() uses, so both reading routes word their errors alike.
// The default covers the number kinds.
const char* typeName(Kind kind)
{
    switch (kind) {
    case Kind::null:
        return "null";
    case Kind::boolean:
        return "boolean";
    case Kind::string:
        return "string";
    case Kind::array:
        return "array";
    case Kind::object:
        return "object";
    default:
        return "number";
    }
}

// Reads an array or object under a plain key into the store; a scalar into the slot.
void captureGeneric(StreamValue& value, StreamSlot& slot)
{
    const od::json_type type = value.value.type().value();
    std::vector<StreamElement>& elements = value.store.elements;
    // The container's entries follow from this index without gaps, because a nested container is
    // reduced by streamValue to one entry holding its text. For [1,[2,3]] the count is 2 and the
    // second entry has kind array and text [2,3].
    slot.first = elements.size();
    if (type == od::json_type::array) {
        // The empty path is enough because streamValue raises no type errors that would need one.
        forEachElement(value, JsonPath(QString()), [&elements](StreamValue& element, const JsonPath&) {
            elements.push_back({{}, streamValue(element)});
        });
    } else if (type == od::json_type::object) {
        const std::size_t first = slot.first;
        // The search for a duplicate starts at this object's own first entry, so equal names
        // stored by enclosing records are never touched. {"a":1,"b":2,"a":3} leaves a=3 followed
        // by b=2.
        forEachMember(value, [&elements, first](std::string_view name, StreamValue& member) {
            JsonScalar scalar = streamValue(member);
            for (std::size_t index = first; index < elements.size(); ++index) {
                if (elements[index].name == name) {
                    elements[index].value = scalar;
                    return;
                }
            }
            elements.push_back({name, scalar});
        });
    } else {
        // Scalars add no entries, so the slot's count stays 0.
        slot.value = readScalar(value.value, type);
        return;
    }
    slot.value.kind = kindOf(type);
    slot.count = elements.size() - slot.first;
}

} // namespace

JsonScalar::Kind streamKind(StreamValue& value)
{
    return kindOf(value.value.type().value());
}

JsonScalar streamValue(StreamValue& value)
{
    const od::json_type type = value.value.type().value();
    if (type != od::json_type::array && type != od::json_type::object)
        return readScalar(value.value, type);
    JsonScalar scalar;
    scalar.kind = kindOf(type);
    // The text is kept in the store because the scalar holds only a view. The replace handler
    // makes dump substitute invalid UTF-8 instead of throwing.
    scalar.text = value.store.keep(
        toJson(value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    return scalar;
}

// Descends to every scalar and reads it, since simdjson's own skipping would not notice a bad
// token such as 01 or nulx. Depth is checked on the way too.
void skipStreamValue(StreamValue& value)
{
    const od::json_type type = value.value.type().value();
    if (type == od::json_type::object)
        forEachMember(value, [](std::string_view, StreamValue& member) { skipStreamValue(member); });
    else if (type == od::json_type::array)
        forEachElement(value, JsonPath(QString()),
                       [](StreamValue& element, const JsonPath&) { skipStreamValue(element); });
    else
        readScalar(value.value, type);
}

void forEachElement(StreamValue& array, const JsonPath& path,
                    const std::function<void(StreamValue& element, const JsonPath& path)>& each)
{
    enterContainer(array);
    std::exception_ptr failure;
    std::size_t index = 0;
    od::array elements = array.value.get_array().value();
    for (auto element : elements) {
        od::value child = element.value();
        StreamValue inner{child, array.depth + 1, array.store};
        // Once an element has failed, the others are still read for syntax errors, which must win
        // over the type error already held.
        if (failure) {
            skipStreamValue(inner);
            continue;
        }
        const JsonPath elementPath(path, index++);
        try {
            // The callback may raise a type error only after consuming its element in full.
            // StreamReader meets this by capturing the whole object before any rule runs.
            each(inner, elementPath);
        } catch (const JsonTypeError&) {
            failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void forEachMember(StreamValue& object,
                   const std::function<void(std::string_view name, StreamValue& value)>& each)
{
    eachMember(object, each);
}

void requireStreamArray(StreamValue& value, const JsonPath& path)
{
    // The kind is taken first because skipping consumes the value; the skip comes before the throw
    // so that a syntax error inside the value is found first.
    const Kind kind = streamKind(value);
    if (kind == Kind::array)
        return;
    skipStreamValue(value);
    throw JsonTypeError(path.text(), QStringLiteral("an array"), QString::fromLatin1(typeName(kind)));
}

// Slot i belongs to key i, and both arrays must have count entries. The reader keeps references to
// the path and the store and pointers to the arrays, so they must all outlive it; read() holds the
// slots on its own stack frame for that reason.
StreamReader::StreamReader(StreamValue& value, const JsonPath& path, const StreamKey* keys,
                           StreamSlot* members, std::size_t count)
    : m_path(path), m_keys(keys), m_slots(members), m_count(count), m_store(value.store),
      m_storeMark(value.store.elements.size())
{
    const Kind kind = streamKind(value);
    if (kind != Kind::object) {
        // The value is consumed before the error is raised. A scalar is read so that the message
        // can show it, while an array is only checked and reported by kind.
        JsonScalar got;
        got.kind = kind;
        if (kind == Kind::array)
            skipStreamValue(value);
        else
            got = readScalar(value.value, value.value.type().value());
        throw JsonTypeError(path.text(), QStringLiteral("an object"), jsonScalarSnippet(got));
    }
    // Texts mostly list the keys in the record's own order, so the search starts after the last match.
    std::size_t next = 0;
    eachMember(value, [this, &path, &next](std::string_view name, StreamValue& member) {
        std::size_t index = m_count;
        for (std::size_t tried = 0; tried < m_count; ++tried) {
            // With keys a, b, c, a match on a makes b the first candidate for the next member.
            // After the last key the modulo wraps the search back to the first.
            const std::size_t candidate = (next + tried) % m_count;
            if (m_keys[candidate].name == name) {
                index = candidate;
                break;
            }
        }
        if (index == m_count) {
            // Undeclared members are ignored by the rules but still have to be valid JSON.
            skipStreamValue(member);
            return;
        }
        next = index + 1;
        const StreamKey& key = m_keys[index];
        StreamSlot& slot = m_slots[index];
        // A later duplicate replaces the earlier value.
        slot = StreamSlot();
        const Kind memberKind = streamKind(member);
        if (key.capture && memberKind == key.captures) {
            const JsonPath memberPath(path, key.name);
            key.capture(member, memberPath, slot);
            // A capture fills only the record or the error, so the kind is set here; without it
            // require and present would take the member for missing.
            slot.value.kind = memberKind;
        } else {
            captureGeneric(member, slot);
        }
    });
}

StreamReader::~StreamReader()
{
    // Nested readers have already cut the vector back to their own marks, so this removes just
    // what this reader added and leaves the enclosing records' entries in place.
    m_store.elements.resize(m_storeMark);
}

// Returns a mutable slot from a const reader so that take and captured can move the record out; a
// record can thus be fetched only once. An undeclared key is a programming error and is raised as
// logic_error, not as an error in the text.
StreamSlot& StreamReader::slot(std::string_view key) const
{
    for (std::size_t index = 0; index < m_count; ++index) {
        if (m_keys[index].name == key)
            return m_slots[index];
    }
    throw std::logic_error("a record reads a key it did not declare for streaming");
}

// Only an absent key fails here. An explicit null is returned, and the caller's kind check then
// reports it as the wrong type.
const JsonScalar& StreamReader::require(std::string_view key, const char* expected) const
{
    const JsonScalar& value = slot(key).value;
    if (value.kind == Kind::missing)
        failMissing(key, expected);
    return value;
}

const JsonScalar* StreamReader::present(std::string_view key) const
{
    const JsonScalar& value = slot(key).value;
    return value.isPresent() ? &value : nullptr;
}

void StreamReader::failType(std::string_view key, const char* expected, const JsonScalar& got) const
{
    throw JsonTypeError(JsonPath(m_path, key).text(), QString::fromLatin1(expected), jsonScalarSnippet(got));
}

void StreamReader::failMissing(std::string_view key, const char* expected) const
{
    throw JsonTypeError::missingKey(JsonPath(m_path, key).text(), QString::fromLatin1(expected));
}

QString StreamReader::string(std::string_view key) const
{
    const JsonScalar& value = require(key, "a string");
    if (value.kind != Kind::string)
        failType(key, "a string", value);
    return jsonScalarText(value);
}

std::optional<QString> StreamReader::optionalString(std::string_view key) const
{
    const JsonScalar* value = present(key);
    if (!value)
        return std::nullopt;
    if (value->kind != Kind::string)
        failType(key, "a string", *value);
    return jsonScalarText(*value);
}

// An unsigned value such as 9223372036854775808 is an integer but exceeds qint64, so it gets the
// more exact wording; a fraction or a string gets the plain one.
qint64 StreamReader::integerFrom(std::string_view key, const JsonScalar& value) const
{
    const auto number = jsonScalarInteger(value);
    if (!number)
        failType(key, value.isInteger() ? "an integer that fits 64 bits" : "an integer", value);
    return *number;
}

qint64 StreamReader::integer(std::string_view key) const
{
    return integerFrom(key, require(key, "an integer"));
}

std::optional<qint64> StreamReader::optionalInteger(std::string_view key) const
{
    if (const JsonScalar* value = present(key))
        return integerFrom(key, *value);
    return std::nullopt;
}

// Absent and null both give none, and integers are accepted as well as fractions.
std::optional<double> StreamReader::optionalNumber(std::string_view key) const
{
    const JsonScalar* value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isNumber())
        failType(key, "a number", *value);
    return jsonScalarNumber(*value);
}

// Absent and null both count as false; any other non-boolean is an error rather than being
// converted.
bool StreamReader::flag(std::string_view key) const
{
    const JsonScalar* value = present(key);
    if (!value)
        return false;
    if (value->kind != Kind::boolean)
        failType(key, "a boolean", *value);
    return value->boolean;
}

// The slot's value is passed on even when the key is absent, whereas the optional variant below
// returns none for absent and null before converting.
qint64 StreamReader::lenientInteger(std::string_view key) const
{
    return jsonScalarLenientInteger(slot(key).value);
}

std::optional<qint64> StreamReader::optionalLenientInteger(std::string_view key) const
{
    if (const JsonScalar* value = present(key))
        return jsonScalarLenientInteger(*value);
    return std::nullopt;
}

QStringList StreamReader::strings(std::string_view key, Presence presence) const
{
    QStringList result;
    // When the list is required, null passes require and fails the array check below; when it is
    // optional, null and absent both give an empty list.
    const JsonScalar* value = presence == Presence::required ? &require(key, "an array") : present(key);
    if (!value)
        return result;
    if (value->kind != Kind::array)
        failType(key, "an array", *value);
    const StreamSlot& member = slot(key);
    result.reserve(qsizetype(member.count));
    for (std::size_t index = 0; index < member.count; ++index) {
        const JsonScalar& element = m_store.elements[member.first + index].value;
        if (element.kind != Kind::string) {
            // The path is built only on failure and names the array and the index of the first
            // element that is not a string.
            const JsonPath arrayPath(m_path, key);
            throw JsonTypeError(JsonPath(arrayPath, index).text(), QStringLiteral("a string"),
                                jsonScalarSnippet(element));
        }
        result.append(jsonScalarText(element));
    }
    return result;
}

// The tolerant counterpart of strings: anything but an array gives an empty list, and elements of
// every kind are turned into text instead of being rejected.
QStringList StreamReader::textList(std::string_view key) const
{
    QStringList result;
    const StreamSlot& member = slot(key);
    if (member.value.kind != Kind::array)
        return result;
    result.reserve(qsizetype(member.count));
    for (std::size_t index = 0; index < member.count; ++index)
        result.append(jsonScalarText(m_store.elements[member.first + index].value));
    return result;
}

// Pairs come in the order in which names first appear, each with its last value, as captureGeneric
// stored them. Absent and null give an empty list.
QList<std::pair<QString, QString>> StreamReader::stringPairs(std::string_view key) const
{
    QList<std::pair<QString, QString>> result;
    const JsonScalar* value = present(key);
    if (!value)
        return result;
    if (value->kind != Kind::object)
        failType(key, "an object", *value);
    const StreamSlot& member = slot(key);
    const JsonPath objectPath(m_path, key);
    result.reserve(qsizetype(member.count));
    for (std::size_t index = 0; index < member.count; ++index) {
        const StreamElement& element = m_store.elements[member.first + index];
        if (element.value.kind != Kind::string)
            throw JsonTypeError(JsonPath(objectPath, element.name).text(), QStringLiteral("a string"),
                                jsonScalarSnippet(element.value));
        // The name is a view without a terminating zero, so its length is passed explicitly.
        result.append({QString::fromUtf8(element.name.data(), qsizetype(element.name.size())),
                       jsonScalarText(element.value)});
    }
    return result;
}

// The parser and the buffer are shared by all reads on a thread, so neither callback may start
// another read on the same thread while this one runs; that would overwrite the text and the
// strings still being viewed.
void readJsonBytes(QByteArrayView json, const QString& path,
                   const std::function<void(StreamValue& root, const JsonPath& path)>& readRoot,
                   const std::function<void(const nlohmann::ordered_json& root)>& readScalarRoot)
{
    if (json.startsWith("\xEF\xBB\xBF"))
        json = json.sliced(3);
    // One parser and one padded copy per thread, kept between reads: allocating their buffers
    // afresh for a large text costs more than reading it. They hold about six times the largest
    // text read on the thread.
    thread_local od::parser parser;
    thread_local std::vector<char> padded;
    // simdjson may load bytes beyond the end of the text, so the buffer must be longer by this
    // padding. The real length is passed separately, and leftover bytes from an earlier read are
    // not taken as text.
    padded.resize(std::size_t(json.size()) + simdjson::SIMDJSON_PADDING);
    std::copy(json.begin(), json.end(), padded.begin());
    std::exception_ptr typeError;
    try {
        od::document document =
            parser.iterate(padded.data(), std::size_t(json.size()), padded.size()).value();
        const od::json_type type = document.type().value();
        if (type != od::json_type::object && type != od::json_type::array) {
            nlohmann::ordered_json root;
            try {
                // nlohmann parses the whole text again, so content after a scalar root is refused
                // here and needs no check of its own.
                root = nlohmann::ordered_json::parse(json.begin(), json.end());
            } catch (const nlohmann::ordered_json::parse_error&) {
                malformed();
            }
            readScalarRoot(root);
            return;
        }
        od::value rootValue = document.get_value().value();
        // The store ends with this block, so the records must have copied their texts out of the
        // slots by the time readRoot returns.
        StreamStore store;
        StreamValue root{rootValue, 0, store};
        const JsonPath rootPath(path);
        try {
            readRoot(root, rootPath);
        } catch (const JsonTypeError&) {
            // Held rather than passed on, so that the check for trailing content below still runs
            // and can win.
            typeError = std::current_exception();
        }
        // Anything after the root value makes the text malformed, whatever the root held.
        if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
            malformed();
    } catch (const simdjson::simdjson_error&) {
        // Every failed value() call in the walk ends here, including those made inside the
        // callbacks.
        malformed();
    }
    if (typeError)
        std::rethrow_exception(typeError);
}

} // namespace vorlen
