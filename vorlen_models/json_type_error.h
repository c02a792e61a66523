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

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace vorlen
