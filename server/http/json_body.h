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

// Parses the request body as a JSON object, or fails with 400 INVALID_JSON.
nlohmann::json object(const httplib::Request& req);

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
