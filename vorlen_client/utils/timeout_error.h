#pragma once

#include <QString>
#include <stdexcept>

namespace vorlen {

// A waiting limit ran out.
class TimeoutError : public std::runtime_error
{
public:
    explicit TimeoutError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

} // namespace vorlen
