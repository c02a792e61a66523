#pragma once

#include <chrono>
#include <cstddef>
#include <httplib.h>

namespace vorlen::server {

// What one peer may hold of the server. Documented in server/README.md.
struct ConnectionLimits
{
    // From a request's first byte (or the connection's start) to the end of its headers.
    std::chrono::milliseconds headerDeadline{std::chrono::seconds(10)};
    std::size_t maxHeaderBytes = 64 * 1024; // request line and headers together
    std::size_t maxHeaderLines = 100;
    // A body must arrive at this many bytes a second at least, averaged over each window.
    std::size_t minBodyRate = 4 * 1024;
    std::chrono::milliseconds bodyWindow{std::chrono::seconds(20)};
    // A stalled response (the peer reads nothing) is given up after this long.
    std::chrono::milliseconds writeStall{std::chrono::seconds(30)};
    std::chrono::milliseconds keepAliveIdle{std::chrono::seconds(5)};
    std::size_t requestsPerConnection = 100;
    std::size_t workers = 32;    // connections served at once
    std::size_t maxWaiting = 64; // accepted connections waiting for a worker; more get 503
};

// cpp-httplib's server with each connection held to ConnectionLimits: a slow or stalled peer ties
// up one worker for a bounded time, and a flood of them is answered 503 instead of queueing
// without end. After any error answer to a request that carried a body the connection is closed,
// so unread bytes are never taken for a next request.
class GuardedServer : public httplib::Server
{
public:
    explicit GuardedServer(ConnectionLimits limits = {});

    const ConnectionLimits& limits() const { return m_limits; }

    // Called from the error handler for every answer of 400 or more: turns a read cut short by
    // these limits into 408 or 431 and marks the connection to be closed after the answer.
    static void noteErrorAnswer(const httplib::Request& req, httplib::Response& res);

    // Ends the current connection once its answer is out: the request left bytes unread.
    static void closeAfterAnswer();

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits m_limits;
};

} // namespace vorlen::server
