#pragma once

#include <nlohmann/json_fwd.hpp>

class QByteArray;

namespace vorlen {

// True for "application/json" and "+json" media types, parameters ignored.
bool isJsonContentType(const QByteArray& contentType);

// A response body as the operations read it: decoded when the response says it is JSON,
// otherwise the text as a JSON string (so that reading it as a record fails with a type error).
nlohmann::ordered_json decodeBody(const QByteArray& body, const QByteArray& contentType);

} // namespace vorlen
