#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <string_view>

namespace vorlen {

// One JSON value as the reading rules see it, whichever parser produced it: scalars with their
// values, containers by kind. Texts are views into storage owned by the parser.
struct JsonScalar
{
    enum class Kind : quint8 {
        missing,
        null,
        boolean,
        integer,
        unsignedInteger,
        floating,
        string,
        array,
        object
    };

    Kind kind = Kind::missing;
    bool boolean = false;
    qint64 integer = 0;
    quint64 unsignedInteger = 0;
    double floating = 0;
    // A string's content; for a container, its compact JSON when the reader kept it (or empty).
    std::string_view text;

    bool isNumber() const
    {
        return kind == Kind::integer || kind == Kind::unsignedInteger || kind == Kind::floating;
    }
    // A number without a fraction or exponent, whether or not it fits 64 bits signed.
    bool isInteger() const { return kind == Kind::integer || kind == Kind::unsignedInteger; }
    // Present and not null.
    bool isPresent() const { return kind != Kind::missing && kind != Kind::null; }
};

// How error texts show a value: numbers, booleans and null as JSON, strings and containers by
// kind only ("a string", "an array", "an object"), so that no text of the input reaches them.
QString jsonScalarSnippet(const JsonScalar& value);

// The text a value is "turned into" (see jsonValueText); a container gives its kept JSON text.
QString jsonScalarText(const JsonScalar& value);

// An integer that fits a qint64; none for anything else.
std::optional<qint64> jsonScalarInteger(const JsonScalar& value);

// A number's value as a double (integers converted).
double jsonScalarNumber(const JsonScalar& value);

// Cue integers: an integer as is (0 when it does not fit), a fraction truncated toward zero, a
// string parsed as an integer, anything else 0.
qint64 jsonScalarLenientInteger(const JsonScalar& value);

// A double as the JSON writer renders it ("12.5", "1000.0", "1e+300").
QString jsonFloatText(double number);

} // namespace vorlen
