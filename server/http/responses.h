#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace httplib {
struct Response;
}

namespace vorlen::server {

void sendJson(httplib::Response& res, const nlohmann::ordered_json& value, int status = 200);
void sendError(httplib::Response& res, int status, const std::string& code, const std::string& message);
void sendHtml(httplib::Response& res, const std::string& html, int status = 200);
std::string htmlEscape(const std::string& text);

} // namespace vorlen::server
