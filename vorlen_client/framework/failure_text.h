#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace vorlen {

// What a flow does with its failure (show it, usually).
using FailureHandler = std::function<void(std::exception_ptr)>;

// A failure's text form: what() of a std::exception, "Unknown error" for anything else.
QString failureText(const std::exception_ptr& failure);

} // namespace vorlen
