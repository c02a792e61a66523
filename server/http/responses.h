#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace httplib {
struct Response;
}

namespace vorlen::server {

// With the charset the HTTP library leaves JSON uncompressed: on loopback compression gains
// nothing, and brotli made a list of 1,000 meetings take about a second instead of 20 ms.
inline constexpr const char* jsonContentType = "application/json; charset=utf-8";

void sendJson(httplib::Response& res, const nlohmann::ordered_json& value, int status = 200);
void sendError(httplib::Response& res, int status, const std::string& code, const std::string& message);
void sendHtml(httplib::Response& res, const std::string& html, int status = 200);
std::string htmlEscape(const std::string& text);

} // namespace vorlen::server
