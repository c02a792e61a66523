#pragma once

#include <QString>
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
