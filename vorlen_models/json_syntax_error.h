#pragma once

#include <stdexcept>

namespace vorlen {

// The deepest nesting of arrays and objects that readers accept; the outermost container is
// level 1. Deeper documents are refused before anything recurses into them.
inline constexpr int MaxJsonDepth = 64;

// Raised by the readers that take JSON text when the text is not one well-formed JSON value, or
// nests deeper than MaxJsonDepth. Distinct from JsonTypeError, which is about well-formed JSON
// of the wrong shape.
class JsonSyntaxError : public std::runtime_error
{
public:
    enum class Reason { malformed, tooDeep };

    explicit JsonSyntaxError(Reason reason);

    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

} // namespace vorlen
