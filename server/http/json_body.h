#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
}

namespace vorlen::server::body {

// Containers may nest this deep; the value functions of the JSON library recurse, so deeper
// documents are refused before a value is built.
constexpr int kMaxJsonDepth = 64;

// Parses the request body as a JSON object: 415 UNSUPPORTED_MEDIA_TYPE unless the request says
// "Content-Type: application/json" (parameters allowed), 400 INVALID_JSON when it is not JSON, not an
// object or nested deeper than kMaxJsonDepth.
nlohmann::json object(const httplib::Request& req);
// The document, or a discarded value when the text is not JSON or nests too deep.
nlohmann::json parseLimited(const std::string& text);
bool isJsonContentType(const std::string& contentType);

// Typed accessors: a missing key or a wrong type fails with 400 and a message naming the key.
std::string requiredString(const nlohmann::json& obj, const std::string& key);
std::optional<std::string> optionalString(const nlohmann::json& obj, const std::string& key);
bool has(const nlohmann::json& obj, const std::string& key);
bool isNull(const nlohmann::json& obj, const std::string& key);
std::int64_t requiredInteger(const nlohmann::json& obj, const std::string& key);
bool optionalBool(const nlohmann::json& obj, const std::string& key, bool fallback);

std::string trimmed(const std::string& text);
// A non-empty trimmed text of at most maxLength characters.
std::string requiredName(const nlohmann::json& obj, const std::string& key, size_t maxLength = 200);

} // namespace vorlen::server::body
