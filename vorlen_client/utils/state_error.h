#pragma once

#include <QString>
#include <stdexcept>

namespace vorlen {

// An operation was asked for in a state that does not allow it; the text is the message to show.
class StateError : public std::runtime_error
{
public:
    explicit StateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace vorlen
