#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace httplib {
struct Request;
}

namespace vorlen::server {

class ApiError;

namespace limits {

// Requests other than an upload are read whole; anything bigger than this is not a sensible request.
constexpr std::size_t maxJsonBody = 1024 * 1024;
// One uploaded file, streamed to disk.
constexpr std::uint64_t maxMediaBytes = 16ULL * 1024 * 1024 * 1024;
// What the HTTP library may read at all: an upload's file plus its multipart framing.
constexpr std::uint64_t maxPayload = maxMediaBytes + maxJsonBody;

// Uploads received at once; the workers beyond them stay free for other requests.
constexpr int maxConcurrentUploads = 24;

// POST /v1/meetings/{id}/media, the one route that streams its body.
bool isMediaUpload(const httplib::Request& req);

// "127.0.0.1", "localhost", "[::1]" or the address the server was told to listen on, each with
// or without a port. Anything else is another site's name pointed at this machine.
bool isAllowedHost(const std::string& hostHeader, const std::string& listenHost);

// Why the request is refused before routing (wrong host, body too large or of unknown length),
// or nothing when it may go on.
std::optional<ApiError> rejection(const httplib::Request& req, const std::string& listenHost);

} // namespace limits
} // namespace vorlen::server
