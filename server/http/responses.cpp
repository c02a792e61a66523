/*
 * Fills in HTTP responses as JSON, as the common error body or as HTML. Errors go through the JSON
 * path, and htmlEscape is a separate step for text that is placed into a page.
 */
#include "server/http/responses.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::server {

void sendJson(httplib::Response& res, const nlohmann::ordered_json& value, int status)
{
    res.status = status;
    // Invalid UTF-8 in a string is replaced; the default handler would throw while the answer is
    // being built.
    res.set_content(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                    jsonContentType);
}

void sendError(httplib::Response& res, int status, const std::string& code, const std::string& message)
{
    nlohmann::ordered_json body;
    body["error"] = message;
    body["code"] = code;
    sendJson(res, body, status);
}

void sendHtml(httplib::Response& res, const std::string& html, int status)
{
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    // Pages may use inline styles and submit forms to their own origin; scripts, images and other
    // loads are blocked.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    res.set_content(html, "text/html; charset=utf-8");
}

std::string htmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Each input character is handled once and the output is not rescanned, so "a<b" gives
    // "a&lt;b" and an existing "&lt;" becomes "&amp;lt;".
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace vorlen::server
