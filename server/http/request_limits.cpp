#include "server/http/request_limits.h"

#include "server/http/api_error.h"

#include <algorithm>
#include <cctype>
#include <httplib.h>
#include <regex>

namespace vorlen::server::limits {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool hasBody(const std::string& method)
{
    return method == "POST" || method == "PUT" || method == "PATCH";
}

} // namespace

bool isMediaUpload(const httplib::Request& req)
{
    // Exactly one segment may stand for the id: "/v1/meetings/7/media" matches,
    // "/v1/meetings/7/media/webcam" does not.
    static const std::regex upload(R"(^/v1/meetings/[^/]+/media$)");
    return req.method == "POST" && std::regex_match(req.path, upload);
}

bool isAllowedHost(const std::string& hostHeader, const std::string& listenHost)
{
    const std::string host = lower(hostHeader);
    std::string name = host;
    std::string port;
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string::npos)
            return false;
        // The brackets stay in the name: "[::1]:8787" splits into "[::1]" and "8787". Searching
        // for the first colon would cut inside the address.
        name = host.substr(0, close + 1);
        const std::string rest = host.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return false;
        port = rest.empty() ? "" : rest.substr(1);
    } else if (const auto colon = host.find(':'); colon != std::string::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
    }
    // An empty port passes, so "localhost:" counts as "localhost".
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // A bare IPv6 listen address gets brackets, "fe80::1" becoming "[fe80::1]", because the name
    // taken from the header keeps its own.
    const std::string configured =
        lower(listenHost.find(':') != std::string::npos && listenHost.front() != '[' ? "[" + listenHost + "]"
                                                                                     : listenHost);
    // A wildcard listen address names no host; it must not let every name in.
    const bool wildcard = configured == "0.0.0.0" || configured == "[::]";
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]" ||
           (!wildcard && !configured.empty() && name == configured);
}

std::optional<ApiError> rejection(const httplib::Request& req, const std::string& listenHost)
{
    if (req.get_header_value_count("Host") != 1 || !isAllowedHost(req.get_header_value("Host"), listenHost))
        return ApiError(421, "MISDIRECTED_REQUEST", "This server answers only on its loopback address");
    // Two framings, two lengths or a length that is not a number: peers could disagree where the
    // body ends, and whatever one of them takes for a next request would be smuggled in.
    const size_t lengths = req.get_header_value_count("Content-Length");
    if (lengths > 1 || (lengths == 1 && req.has_header("Transfer-Encoding")))
        return badRequest("The request's body framing is ambiguous");
    if (lengths == 1) {
        const std::string length = req.get_header_value("Content-Length");
        if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos)
            return badRequest("The Content-Length is not a number");
    }
    if (isMediaUpload(req))
        return std::nullopt;
    // Only a declared length can be checked before reading; a chunked body or one that runs until
    // the connection closes could be of any size.
    if (req.has_header("Transfer-Encoding"))
        return ApiError(411, "LENGTH_REQUIRED", "Send the request body with a Content-Length");
    if (!req.has_header("Content-Length"))
        return hasBody(req.method)
                   ? std::optional<ApiError>(
                         ApiError(411, "LENGTH_REQUIRED", "Send the request body with a Content-Length"))
                   : std::nullopt;
    const std::string length = req.get_header_value("Content-Length");
    if (req.get_header_value_count("Content-Length") != 1 || length.empty() ||
        length.find_first_not_of("0123456789") != std::string::npos)
        return badRequest("The Content-Length is not a number");
    if (length.size() > 10 || std::stoull(length) > maxJsonBody)
        return ApiError(413, "PAYLOAD_TOO_LARGE", "The request body is too large");
    return std::nullopt;
}

} // namespace vorlen::server::limits
