#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace vorlen::test {

// One part of a multipart body as the peer received it. Parts with a file name are
// streamed to disk (filePath) so that uploads of any size can be checked.
struct ReceivedPart
{
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string value;    // parts without a file name
    std::string filePath; // parts with a file name
    std::uint64_t size = 0;
};

struct RecordedRequest
{
    std::string method;
    std::string target; // as sent, still percent-encoded
    std::string path;   // raw path part of target
    std::string query;  // raw query part of target, without '?'
    std::multimap<std::string, std::string> headers;
    std::string body;
    std::vector<ReceivedPart> parts;

    std::string header(const std::string& name) const; // case-insensitive; empty when missing
    bool hasHeader(const std::string& name) const;
};

struct ScriptedResponse
{
    int status = 200;
    std::string body = "{}";
    // One Content-Type header per entry: none sends no header, two send it twice.
    std::vector<std::string> contentTypes = {"application/json"};
};

// A real HTTP server on 127.0.0.1 with an ephemeral port that records every request and
// answers as the test scripts it.
class LoopbackHttpPeer
{
public:
    LoopbackHttpPeer();
    ~LoopbackHttpPeer();
    LoopbackHttpPeer(const LoopbackHttpPeer&) = delete;
    LoopbackHttpPeer& operator=(const LoopbackHttpPeer&) = delete;

    int port() const { return m_port; }
    std::string baseUrl() const;

    // Answer for requests with this method and raw path; others get the default (200, {}).
    void on(const std::string& method, const std::string& path, ScriptedResponse response);
    void setDefault(ScriptedResponse response);
    // The scripted answer to this method and path announces its whole body's length but sends
    // only `bytes` of it, then drops the connection (only its first content type is sent).
    void dropAfter(const std::string& method, const std::string& path, std::size_t bytes);
    // Where file parts of multipart bodies are written.
    void setUploadDir(const std::string& dir);

    std::vector<RecordedRequest> requests() const;
    RecordedRequest lastRequest() const;
    void clear();

private:
    struct Handlers;
    ScriptedResponse responseFor(const std::string& method, const std::string& path) const;
    void record(RecordedRequest request);

    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<Handlers> m_handlers;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
    std::map<std::pair<std::string, std::string>, ScriptedResponse> m_scripted;
    std::map<std::pair<std::string, std::string>, std::size_t> m_drops;
    ScriptedResponse m_default;
    std::string m_uploadDir;
};

} // namespace vorlen::test
