/*
 * Maps nlohmann values to JsonScalar with jsonScalarOf and applies the conversions to that form,
 * so the rules for text, snippets and integers do not depend on the parser. The functions taking
 * an ordered_json mostly convert first and then call their JsonScalar counterpart. Lenient
 * integers from strings end in parseIntegerText, which reports failure as none and leaves the
 * fallback to 0 to its callers.
 */
#include "vorlen_models/internal/json_text.h"

#include "vorlen_models/internal/json_scalar.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace vorlen {

namespace {

// Indent -1 puts everything on one line without added spaces, and false keeps non-ASCII characters
// as they are instead of escaping them.
QString compactJson(const nlohmann::ordered_json& value)
{
    // Values built in code may hold invalid UTF-8; replace it rather than throw while reporting.
    return QString::fromStdString(
        value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// Unlike std::isspace, this does not depend on the locale and is defined for negative char values,
// such as bytes of UTF-8 text.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Truncation toward zero, or 0 when the result would not fit.
qint64 truncated(double number)
{
    // The range test below is negated so that NaN, which fails both comparisons, also gives 0;
    // converting it or an out-of-range value to qint64 would be undefined. -2^63 itself fits, so
    // the lower bound is inclusive.
    const double whole = std::trunc(number);
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        return 0;
    return qint64(whole);
}

} // namespace

JsonScalar jsonScalarOf(const nlohmann::ordered_json& value)
{
    using Type = nlohmann::ordered_json::value_t;
    JsonScalar scalar;
    switch (value.type()) {
    case Type::null:
        scalar.kind = JsonScalar::Kind::null;
        break;
    case Type::boolean:
        scalar.kind = JsonScalar::Kind::boolean;
        scalar.boolean = value.get<bool>();
        break;
    case Type::number_integer:
        scalar.kind = JsonScalar::Kind::integer;
        scalar.integer = value.get<qint64>();
        break;
    case Type::number_unsigned: {
        // The parser stores non-negative integers as unsigned, so a plain 5 arrives here. Folding
        // values up to 2^63 - 1 into Kind::integer leaves Kind::unsignedInteger to mean too big
        // for a qint64.
        const auto number = value.get<quint64>();
        if (number <= quint64(std::numeric_limits<qint64>::max())) {
            scalar.kind = JsonScalar::Kind::integer;
            scalar.integer = qint64(number);
        } else {
            scalar.kind = JsonScalar::Kind::unsignedInteger;
            scalar.unsignedInteger = number;
        }
        break;
    }
    case Type::number_float:
        scalar.kind = JsonScalar::Kind::floating;
        scalar.floating = value.get<double>();
        break;
    case Type::string:
        scalar.kind = JsonScalar::Kind::string;
        // This is a view into the string held by value, so the scalar must not outlive it.
        scalar.text = value.get_ref<const std::string&>();
        break;
    case Type::array:
        // The text stays empty, so jsonScalarText() would give an empty string for this scalar;
        // jsonValueText() therefore handles containers before converting.
        scalar.kind = JsonScalar::Kind::array;
        break;
    default:
        // Objects, and the binary and discarded values that parsing never produces.
        scalar.kind = JsonScalar::Kind::object;
        break;
    }
    return scalar;
}

QString jsonFloatText(double number)
{
    // NaN and infinity come out as "null", since JSON has no such numbers.
    return compactJson(nlohmann::ordered_json(number));
}

QString jsonScalarSnippet(const JsonScalar& value)
{
    switch (value.kind) {
    // Caught here because jsonScalarText() would call a missing value "null".
    case JsonScalar::Kind::missing:
        return QStringLiteral("nothing");
    case JsonScalar::Kind::string:
        return QStringLiteral("a string");
    case JsonScalar::Kind::array:
        return QStringLiteral("an array");
    case JsonScalar::Kind::object:
        return QStringLiteral("an object");
    default:
        return jsonScalarText(value);
    }
}

QString jsonScalarText(const JsonScalar& value)
{
    switch (value.kind) {
    case JsonScalar::Kind::null:
    case JsonScalar::Kind::missing:
        return QStringLiteral("null");
    case JsonScalar::Kind::boolean:
        return value.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case JsonScalar::Kind::integer:
        return QString::number(value.integer);
    case JsonScalar::Kind::unsignedInteger:
        return QString::number(value.unsignedInteger);
    case JsonScalar::Kind::floating:
        return jsonFloatText(value.floating);
    case JsonScalar::Kind::string:
    case JsonScalar::Kind::array:
    case JsonScalar::Kind::object:
        return QString::fromUtf8(value.text.data(), qsizetype(value.text.size()));
    }
    // Reached only if kind holds a value outside the enum, as the switch lists every kind.
    return {};
}

// Kind::unsignedInteger gives none because jsonScalarOf sets it only above 2^63 - 1.
std::optional<qint64> jsonScalarInteger(const JsonScalar& value)
{
    if (value.kind == JsonScalar::Kind::integer)
        return value.integer;
    return std::nullopt;
}

double jsonScalarNumber(const JsonScalar& value)
{
    switch (value.kind) {
    case JsonScalar::Kind::integer:
        return double(value.integer);
    case JsonScalar::Kind::unsignedInteger:
        return double(value.unsignedInteger);
    default:
        // For a kind that is no number this is the field's initial 0, which jsonScalarOf leaves
        // untouched.
        return value.floating;
    }
}

qint64 jsonScalarLenientInteger(const JsonScalar& value)
{
    switch (value.kind) {
    case JsonScalar::Kind::integer:
        return value.integer;
    case JsonScalar::Kind::floating:
        return truncated(value.floating);
    case JsonScalar::Kind::string:
        // The string "12.9" gives 0 although the number 12.9 gives 12, because the text must be an
        // integer to its end.
        return parseIntegerText(value.text).value_or(0);
    default:
        // Too big for 64 bits; the text of a boolean, null, array or object is never an integer.
        return 0;
    }
}

QString jsonValueText(const nlohmann::ordered_json& value)
{
    // A string on its own loses its quotes, but strings inside a container keep them: "a" gives a,
    // while ["a"] gives ["a"].
    if (value.is_structured())
        return compactJson(value);
    return jsonScalarText(jsonScalarOf(value));
}

QString jsonValueSnippet(const nlohmann::ordered_json& value)
{
    return jsonScalarSnippet(jsonScalarOf(value));
}

// Shows no value at all, not even a number or boolean, which is why the secret readers use it
// instead of jsonValueSnippet().
QString jsonKindName(const nlohmann::ordered_json& value)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::null:
        return QStringLiteral("null");
    case nlohmann::ordered_json::value_t::string:
        return QStringLiteral("a string");
    case nlohmann::ordered_json::value_t::boolean:
        return QStringLiteral("a boolean");
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
    case nlohmann::ordered_json::value_t::number_float:
        return QStringLiteral("a number");
    case nlohmann::ordered_json::value_t::array:
        return QStringLiteral("an array");
    case nlohmann::ordered_json::value_t::object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("an unsupported value");
    }
}

// The stored type decides, not the value: 3.0 is held as a float and gives none.
std::optional<qint64> jsonInteger(const nlohmann::ordered_json& value)
{
    return jsonScalarInteger(jsonScalarOf(value));
}

// After trimming, the whole text must be one decimal integer: " +42 " gives 42, while "4 2" and
// "4.0" give none.
std::optional<qint64> parseIntegerText(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    // from_chars takes a leading '-' but not '+'.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    // Blank input ends here. A lone "+" and "+-5" keep their '+' and are turned down by
    // from_chars; without the test for '-', "+-5" would read as -5.
    if (text.empty())
        return std::nullopt;
    qint64 number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, 10);
    // The error covers text that does not start with a number and values beyond 64 bits. The end
    // test catches leftovers, as from_chars stops without an error at the '.' of "4.0".
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace vorlen
