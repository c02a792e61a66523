#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>

namespace vorlen {

// Raised when a JSON value does not have the shape a record requires. The text names the
// key path and what was expected, e.g. "meeting.start: expected an integer, got 1.5".
class JsonTypeError : public std::runtime_error
{
public:
    JsonTypeError(const QString& path, const QString& expected, const QString& got);

    // A required key that is absent, e.g. "transcript.segments[12].endMs: missing required key,
    // expected an integer".
    static JsonTypeError missingKey(const QString& path, const QString& expected);

    // How the texts show a value that was got: numbers, booleans and null as JSON; strings,
    // arrays and objects by kind only ("a string"), so that no content of the input (a token in
    // the wrong field, say) ends up in an error text.
    static QString describe(const nlohmann::ordered_json& value);

    const QString& path() const { return m_path; }

private:
    struct CompleteText
    {
        std::string text;
    };
    JsonTypeError(const QString& path, CompleteText text);

    QString m_path;
};

} // namespace vorlen
