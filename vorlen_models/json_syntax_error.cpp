/*
 * Picks one of two fixed messages and keeps the reason for callers.
 */
#include "vorlen_models/json_syntax_error.h"

namespace vorlen {

JsonSyntaxError::JsonSyntaxError(Reason reason)
    : std::runtime_error(reason == Reason::tooDeep ? "JSON nested deeper than 64 levels" : "malformed JSON"),
      m_reason(reason)
{}

} // namespace vorlen
