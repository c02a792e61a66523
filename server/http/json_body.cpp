/*
 * Turns a request body into a JSON object and reads typed fields out of it, reporting bad input as
 * an ApiError. The content type is checked first, then the text is parsed under a depth limit, and
 * the field accessors work on the resulting object. Their failures name the key, and the optional
 * accessors treat an explicit null like a missing key.
 */
#include "server/http/json_body.h"

#include "server/http/api_error.h"

#include <algorithm>
#include <cctype>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::server::body {

nlohmann::json parseLimited(const std::string& text)
{
    bool tooDeep = false;
    // The callback's depth counts the containers around the one starting, so the outermost is 0.
    const auto limit = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        // The 64th nested container starts at depth 63 and passes; the 65th starts at depth 64 and
        // sets the flag.
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            tooDeep = true;
        return !tooDeep;
    };
    // With exceptions off, malformed text comes back as a discarded value, the same result as a
    // document nested too deep.
    nlohmann::json parsed = nlohmann::json::parse(text, limit, false);
    if (tooDeep)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return parsed;
}

bool isJsonContentType(const std::string& contentType)
{
    // "Application/JSON; charset=utf-8" is cut at the semicolon, then trimmed and lower-cased to
    // "application/json". Without a semicolon the whole text is kept.
    std::string type = trimmed(contentType.substr(0, contentType.find(';')));
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type == "application/json";
}

nlohmann::json object(const httplib::Request& req)
{
    if (!isJsonContentType(req.get_header_value("Content-Type")))
        throw ApiError(415, "UNSUPPORTED_MEDIA_TYPE", "Send the request body as application/json");
    nlohmann::json parsed = parseLimited(req.body);
    if (parsed.is_discarded())
        throw badRequest("The request body is not valid JSON", "INVALID_JSON");
    if (!parsed.is_object())
        throw badRequest("The request body must be a JSON object", "INVALID_JSON");
    return parsed;
}

bool has(const nlohmann::json& obj, const std::string& key)
{
    return obj.contains(key);
}

bool isNull(const nlohmann::json& obj, const std::string& key)
{
    return !obj.contains(key) || obj.at(key).is_null();
}

std::string requiredString(const nlohmann::json& obj, const std::string& key)
{
    if (!obj.contains(key))
        throw badRequest("Missing field \"" + key + "\"", "MISSING_FIELD");
    if (!obj.at(key).is_string())
        throw badRequest("Field \"" + key + "\" must be a string", "INVALID_FIELD");
    return obj.at(key).get<std::string>();
}

std::optional<std::string> optionalString(const nlohmann::json& obj, const std::string& key)
{
    if (isNull(obj, key))
        return std::nullopt;
    return requiredString(obj, key);
}

std::int64_t requiredInteger(const nlohmann::json& obj, const std::string& key)
{
    if (!obj.contains(key))
        throw badRequest("Missing field \"" + key + "\"", "MISSING_FIELD");
    // A number written as 5.0 is parsed as floating point and refused, even though its value is
    // whole.
    if (!obj.at(key).is_number_integer())
        throw badRequest("Field \"" + key + "\" must be an integer", "INVALID_FIELD");
    return obj.at(key).get<std::int64_t>();
}

bool optionalBool(const nlohmann::json& obj, const std::string& key, bool fallback)
{
    if (isNull(obj, key))
        return fallback;
    if (!obj.at(key).is_boolean())
        throw badRequest("Field \"" + key + "\" must be true or false", "INVALID_FIELD");
    return obj.at(key).get<bool>();
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // Some non-blank character exists here, so this search succeeds. For " ab " first is 1 and
    // last is 2, which keeps two characters.
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string requiredName(const nlohmann::json& obj, const std::string& key, size_t maxLength)
{
    std::string value = trimmed(requiredString(obj, key));
    if (value.empty())
        throw badRequest("Field \"" + key + "\" must not be empty", "INVALID_FIELD");
    // The length is taken after trimming and counts bytes, so a two-byte UTF-8 letter counts
    // twice.
    if (value.size() > maxLength)
        throw badRequest("Field \"" + key + "\" is too long", "INVALID_FIELD");
    return value;
}

} // namespace vorlen::server::body
