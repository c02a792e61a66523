#pragma once

class QByteArray;
class QString;

namespace vorlen {

// Whether a text parses as an HTTP media type: type "/" subtype, then ";"-separated
// parameters whose values are tokens or quoted strings.
bool isValidMediaType(const QString& text);

// Whether a received Content-Type header held more than one value (Qt joins repeats with ", ").
bool hasSeveralMediaTypes(const QByteArray& header);

} // namespace vorlen
