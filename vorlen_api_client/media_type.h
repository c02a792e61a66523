#pragma once

class QString;

namespace vorlen {

// Whether a text parses as an HTTP media type: type "/" subtype, then ";"-separated
// parameters whose values are tokens or quoted strings.
bool isValidMediaType(const QString& text);

} // namespace vorlen
