#pragma once

#include <mutex>
#include <nlohmann/json.hpp>

namespace vorlen::server {

// What the server was asked, for tests that check what a client sent (how many updates, which
// uploads in which order): every /v1 request's method and path, and every stored upload with the
// file name and media type its part declared. Kept only with --test-hooks.
class RequestLog
{
public:
    void addRequest(const std::string& method, const std::string& path);
    void addUpload(const std::string& meetingId, const std::string& kind, const std::string& fileName,
                   const std::string& contentType, std::uint64_t size);
    // {"requests": [{method, path}], "uploads": [{meetingId, kind, fileName, contentType, size}]},
    // oldest first.
    nlohmann::ordered_json snapshot() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    nlohmann::ordered_json m_requests = nlohmann::ordered_json::array();
    nlohmann::ordered_json m_uploads = nlohmann::ordered_json::array();
};

} // namespace vorlen::server
