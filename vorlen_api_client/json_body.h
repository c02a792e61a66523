#pragma once

#include <QByteArrayView>
#include <nlohmann/json_fwd.hpp>

class QByteArray;

namespace vorlen {

class JsonSyntaxError;
class JsonTypeError;

// True for "application/json" and "+json" media types, parameters ignored.
bool isJsonContentType(const QByteArray& contentType);

// A response body as the operations read it: decoded when the response says it is JSON,
// otherwise the text as a JSON string (so that reading it as a record fails with a type error,
// which describes it by kind only, never by its first characters). Malformed JSON, or JSON
// nested deeper than MaxJsonDepth, fails with the JsonTypeError of bodyError().
nlohmann::ordered_json decodeBody(const QByteArray& body, const QByteArray& contentType);

// Parses JSON text, refusing nesting deeper than MaxJsonDepth before building it; raises
// JsonSyntaxError.
nlohmann::ordered_json parseJsonText(QByteArrayView text);

// How a body that is no well-formed JSON fails: "response: expected JSON, got malformed JSON".
JsonTypeError bodyError(const JsonSyntaxError& failure);

} // namespace vorlen
