#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace vorlen {

struct JsonScalar;

// The value as the shared reading rules see it; strings are views into `value`.
JsonScalar jsonScalarOf(const nlohmann::ordered_json& value);

// The text a JSON value is "turned into": a string gives its content, an integer its digits,
// true/false/null their names; a fraction gives the shortest text that reads back as the same
// double (nlohmann's own rendering, e.g. "12.5", "1e+300"); arrays and objects their compact JSON.
QString jsonValueText(const nlohmann::ordered_json& value);

// A value as error texts show it: scalars as JSON, strings and containers by kind only.
QString jsonValueSnippet(const nlohmann::ordered_json& value);

// The kind of a value for error texts that must not show the value itself ("a string", "null").
QString jsonKindName(const nlohmann::ordered_json& value);

// A JSON integer that fits a qint64 (unsigned ones included); none for anything else.
std::optional<qint64> jsonInteger(const nlohmann::ordered_json& value);

// Base-10 integer text with an optional sign and surrounding white space; none when the text is
// not such an integer or does not fit a qint64.
std::optional<qint64> parseIntegerText(std::string_view text);

} // namespace vorlen
