/*
 * Runs an HTTP server on a loopback port in its own thread, records the requests it gets and
 * answers them from a script. One handler serves the registered methods: it reads the request,
 * finds the response by method and path, stores the record, then sends the body whole or cuts it
 * off. Tests set the script and read the records while server threads use them, so the accessors
 * take m_mutex. The constructor returns once the server is running, and the destructor stops it
 * and joins the thread.
 */
#include "loopback_http_peer.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <httplib.h>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>

namespace vorlen::test {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // This form of std::equal also compares the lengths, so a name that is merely a prefix of the
    // other does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    // A missing header and an empty one look the same here; hasHeader tells them apart.
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& entry) { return equalsIgnoringCase(entry.first, name); });
}

struct LoopbackHttpPeer::Handlers
{
    std::thread thread;
};

LoopbackHttpPeer::LoopbackHttpPeer() : m_server(std::make_unique<httplib::Server>())
{
    // The reader is null for GET, where the body comes from req.body; the other methods stream it
    // through the reader.
    auto handle = [this](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader* reader) {
        RecordedRequest recorded;
        recorded.method = req.method;
        recorded.target = req.target;
        const auto question = req.target.find('?');
        // Without a '?' the position is npos and substr returns the whole target. "/a?b=1" splits
        // into path "/a" and query "b=1".
        recorded.path = req.target.substr(0, question);
        if (question != std::string::npos)
            recorded.query = req.target.substr(question + 1);
        for (const auto& [key, value] : req.headers)
            recorded.headers.emplace(key, value);

        if (reader && req.is_multipart_form_data()) {
            // The directory is copied under the lock, which is released before the upload is read,
            // so a slow client does not block the test thread.
            const std::string uploadDir = [this] {
                std::lock_guard lock(m_mutex);
                return m_uploadDir;
            }();
            std::unique_ptr<std::ofstream> out;
            (*reader)(
                [&](const httplib::MultipartFormData& part) {
                    ReceivedPart received{part.name, part.filename, part.content_type, {}, {}, 0};
                    if (!part.filename.empty()) {
                        // The number is the count of parts before this one, fields included: a
                        // field followed by a file is stored as part-1. Numbering restarts with
                        // each request, so a later upload to the same directory overwrites files
                        // of the same number.
                        received.filePath = uploadDir + "/part-" + std::to_string(recorded.parts.size());
                        out = std::make_unique<std::ofstream>(received.filePath, std::ios::binary);
                    } else {
                        // Closes the previous part's file, so that this field's bytes go into its
                        // value instead.
                        out.reset();
                    }
                    recorded.parts.push_back(std::move(received));
                    return true;
                },
                [&](const char* data, size_t length) {
                    // Content arrives in chunks after the part's header callback, so the last part
                    // is the one being filled.
                    auto& part = recorded.parts.back();
                    part.size += length;
                    if (out)
                        out->write(data, static_cast<std::streamsize>(length));
                    else
                        part.value.append(data, length);
                    return true;
                });
        } else if (reader) {
            (*reader)([&](const char* data, size_t length) {
                recorded.body.append(data, length);
                return true;
            });
        } else {
            recorded.body = req.body;
        }

        const ScriptedResponse scripted = responseFor(recorded.method, recorded.path);
        const auto dropAfter = [&]() -> std::optional<std::size_t> {
            std::lock_guard lock(m_mutex);
            const auto it = m_drops.find({recorded.method, recorded.path});
            return it == m_drops.end() ? std::nullopt : std::optional<std::size_t>(it->second);
        }();
        // The record is moved away here, so the lookups that need its method and path come first.
        // Storing it before the response goes out means a client that has its reply can already
        // find the request.
        record(std::move(recorded));
        res.status = scripted.status;
        if (dropAfter) {
            const std::string type = scripted.contentTypes.empty() ? "" : scripted.contentTypes.front();
            // With a 100-byte body and a drop after 40, the response announces 100 bytes and the
            // first call writes 40. The next call, at offset 40, returns false. A limit beyond the
            // body's length is capped to it.
            const std::size_t sent = std::min(*dropAfter, scripted.body.size());
            res.set_content_provider(
                scripted.body.size(), type,
                [body = scripted.body, sent](size_t offset, size_t, httplib::DataSink& sink) {
                    // Returning false makes the server close the connection mid-body.
                    return offset < sent && sink.write(body.data() + offset, sent - offset);
                });
            return;
        }
        res.body = scripted.body;
        // Headers are a multimap, so several scripted types go out as repeated Content-Type
        // headers.
        for (const auto& type : scripted.contentTypes)
            res.headers.emplace("Content-Type", type);
    };

    // The adaptors copy the handler, because the local one is gone when the constructor returns
    // while the server keeps calling it.
    auto plain = [handle](const httplib::Request& req, httplib::Response& res) { handle(req, res, nullptr); };
    auto withReader = [handle](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& reader) { handle(req, res, &reader); };
    m_server->Get(".*", plain);
    m_server->Post(".*", withReader);
    m_server->Put(".*", withReader);
    m_server->Patch(".*", withReader);
    m_server->Delete(".*", withReader);
    // Lifts the library's limit on request bodies so that large uploads are not refused.
    m_server->set_payload_max_length(std::numeric_limits<size_t>::max());

    // Binding happens before the thread starts, so the port is known and a failure can be thrown
    // to the caller.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("loopback peer: cannot bind");
    m_handlers = std::make_unique<Handlers>();
    m_handlers->thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() is a no-op until the loop runs, so a quick destruction would otherwise hang.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_uploadDir = ".";
}

LoopbackHttpPeer::~LoopbackHttpPeer()
{
    // The stop ends the listening loop; without it the join below would wait forever.
    m_server->stop();
    if (m_handlers && m_handlers->thread.joinable())
        m_handlers->thread.join();
}

std::string LoopbackHttpPeer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

// Replaces an earlier response for the same method and path. The path must leave out the query,
// because lookups use the part before '?'.
void LoopbackHttpPeer::on(const std::string& method, const std::string& path, ScriptedResponse response)
{
    std::lock_guard lock(m_mutex);
    m_scripted[{method, path}] = std::move(response);
}

void LoopbackHttpPeer::setDefault(ScriptedResponse response)
{
    std::lock_guard lock(m_mutex);
    m_default = std::move(response);
}

// Sets only where the body is cut; its content still comes from the scripted or default response.
void LoopbackHttpPeer::dropAfter(const std::string& method, const std::string& path, std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_drops[{method, path}] = bytes;
}

// Applies to uploads whose reading starts afterwards. The directory must already exist, since
// opening a file there does not create it.
void LoopbackHttpPeer::setUploadDir(const std::string& dir)
{
    std::lock_guard lock(m_mutex);
    m_uploadDir = dir;
}

std::vector<RecordedRequest> LoopbackHttpPeer::requests() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller can go through it while further requests arrive.
    return m_requests;
}

RecordedRequest LoopbackHttpPeer::lastRequest() const
{
    std::lock_guard lock(m_mutex);
    if (m_requests.empty())
        throw std::runtime_error("loopback peer: no request received");
    return m_requests.back();
}

void LoopbackHttpPeer::clear()
{
    std::lock_guard lock(m_mutex);
    // Forgets the recorded requests but keeps the scripted responses and drops.
    m_requests.clear();
}

ScriptedResponse LoopbackHttpPeer::responseFor(const std::string& method, const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_scripted.find({method, path});
    // The match is exact on method and path; anything else gets the default response.
    return it == m_scripted.end() ? m_default : it->second;
}

void LoopbackHttpPeer::record(RecordedRequest request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
}

} // namespace vorlen::test
