/*
 * Serves HTTP connections on a fixed pool of threads and cuts off peers that are too slow or send
 * too much. The library hands each accepted socket to BoundedQueue as a job; a worker, or the
 * accepting thread when the queue is full, then enters process_and_close_socket. That builds a
 * GuardedStream, through which the library reads and writes, and loops over the connection's
 * requests. The stream records in ConnectionState why a limit ended a read, and noteErrorAnswer
 * finds that state through t_connection to choose the status. This depends on reading, error
 * handling and closing all running on one thread.
 */
#include "server/http/guarded_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vorlen::server {

namespace {

using Clock = std::chrono::steady_clock;

// Reset before each request, so a flag describes the current request alone.
struct ConnectionState
{
    bool headersTimedOut = false;
    bool headersTooLarge = false;
    bool bodyTooSlow = false;
    bool closeAfterAnswer = false;
};

// The connection this worker thread serves now; each connection stays on one thread.
thread_local ConnectionState* t_connection = nullptr;
// Set while the accepting thread refuses a connection the queue has no room for.
thread_local bool t_refusing = false;

// Clamped to 0..60000 for poll: a moment already past gives 0 and poll returns at once, while one
// 90 s away gives 60000, after which waitForData checks its limit and waits again.
int millisecondsUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// A hang-up or socket error also counts as ready, so the recv or send that follows is what reports
// it.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int ready = poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

// Leaves ip and port untouched when the socket has no such address, for example because the peer
// is already gone.
void addressOf(int fd, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                        : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    }
    ip = text;
}

// A socket read under the limits: the request's headers against a deadline and a size, its body
// against a minimum rate. Anything the limits cut short reads as a failure.
class GuardedStream : public httplib::Stream
{
public:
    GuardedStream(int fd, const ConnectionLimits& limits, ConnectionState& state)
        : m_fd(fd), m_limits(limits), m_state(state)
    {}

    // A new request: its headers are due within the deadline from now.
    void beginRequest()
    {
        m_inHeaders = true;
        m_headerBytes = 0;
        m_headerLines = 0;
        m_tail = 0;
        m_headerDeadline = Clock::now() + m_limits.headerDeadline;
    }

    // Whether another request starts within the keep-alive time.
    bool waitForNextRequest()
    {
        // Bytes of the next request may already have arrived with the previous one; poll would not
        // see them, so the buffer is checked first.
        return m_begin < m_end || waitFor(m_fd, POLLIN, static_cast<int>(m_limits.keepAliveIdle.count()));
    }

    // As a read would wait: until the headers' deadline or the end of the body's window.
    bool is_readable() const override
    {
        return m_begin < m_end ||
               waitFor(m_fd, POLLIN, millisecondsUntil(m_inHeaders ? m_headerDeadline : m_windowEnd));
    }
    bool is_writable() const override
    {
        return waitFor(m_fd, POLLOUT, static_cast<int>(m_limits.writeStall.count()));
    }

    // Hands out buffered bytes before touching the socket, and may return fewer than asked for.
    ssize_t read(char* ptr, size_t size) override
    {
        if (m_begin == m_end) {
            const ssize_t got = fill();
            if (got <= 0)
                return got;
        }
        const size_t n = std::min(size, m_end - m_begin);
        std::copy(m_buffer + m_begin, m_buffer + m_begin + n, ptr);
        m_begin += n;
        // Counted as the parser takes bytes, not as they arrive, because one recv can bring the
        // end of the headers and part of the body together.
        if (m_inHeaders && !consumeHeaderBytes(ptr, n))
            return -1;
        return static_cast<ssize_t>(n);
    }

    // May send only part of the data and returns how much went. The stall limit applies to each
    // wait for room, so a slow peer that keeps reading is not cut off.
    ssize_t write(const char* ptr, size_t size) override
    {
        for (;;) {
            const ssize_t n = send(m_fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0)
                return n;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return -1;
            if (!is_writable())
                return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        addressOf(m_fd, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        addressOf(m_fd, false, ip, port);
    }
    socket_t socket() const override { return m_fd; }

private:
    // Counts what the parser takes of the headers; past their end the rest is body.
    bool consumeHeaderBytes(const char* data, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            ++m_headerBytes;
            if (data[i] == '\n')
                ++m_headerLines;
            // Holds the last four bytes, the oldest falling off the top, so the blank line is
            // found even when it is split across reads: after "\r\n\r" the next '\n' gives
            // 0x0d0a0d0a.
            m_tail = (m_tail << 8) | static_cast<unsigned char>(data[i]);
            if ((m_tail & 0xffffffffu) == 0x0d0a0d0au) {
                startBody(n - i - 1);
                return true;
            }
            // Tested after the end of the headers, so the closing blank line is exempt: with a
            // limit of 100, a request line and 99 header lines pass, and a hundredth header line
            // fails.
            if (m_headerBytes > m_limits.maxHeaderBytes || m_headerLines > m_limits.maxHeaderLines) {
                m_state.headersTooLarge = true;
                return false;
            }
        }
        return true;
    }

    void startBody(size_t alreadyHandedOut)
    {
        m_inHeaders = false;
        m_windowEnd = Clock::now() + m_limits.bodyWindow;
        // Body bytes that came along with the headers count towards the first window: those
        // already given to the parser and those still in the buffer.
        m_windowBytes = alreadyHandedOut + (m_end - m_begin);
    }

    // Overwrites the buffer from its start, so it may be called only when everything in it has
    // been handed out. It tries recv first and waits only when the socket is empty.
    ssize_t fill()
    {
        for (;;) {
            const ssize_t n = recv(m_fd, m_buffer, sizeof m_buffer, MSG_DONTWAIT);
            if (n > 0) {
                m_begin = 0;
                m_end = static_cast<size_t>(n);
                if (!m_inHeaders)
                    m_windowBytes += static_cast<size_t>(n);
                return n;
            }
            // The peer has finished sending; this is passed on as end of stream and sets no flag.
            if (n == 0)
                return 0;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return -1;
            if (!waitForData())
                return -1;
        }
    }

    // Waits for bytes while the limits allow; false once they are exceeded.
    bool waitForData()
    {
        for (;;) {
            Clock::time_point until;
            if (m_inHeaders) {
                if (Clock::now() >= m_headerDeadline) {
                    m_state.headersTimedOut = true;
                    return false;
                }
                until = m_headerDeadline;
            } else {
                // The window is judged only when the socket has run dry, so a body that keeps
                // flowing is never stopped here, however long the window has been over.
                if (Clock::now() >= m_windowEnd) {
                    // With the defaults this is 4096 * 20000 / 1000 = 81920 bytes for each window
                    // of 20 s.
                    const auto needed =
                        m_limits.minBodyRate * static_cast<size_t>(m_limits.bodyWindow.count()) / 1000;
                    if (m_windowBytes < needed) {
                        m_state.bodyTooSlow = true;
                        return false;
                    }
                    m_windowEnd = Clock::now() + m_limits.bodyWindow;
                    m_windowBytes = 0;
                }
                until = m_windowEnd;
            }
            // A timeout is not yet a failure: the next round decides whether the limit was broken
            // or a new window begins.
            if (waitFor(m_fd, POLLIN, millisecondsUntil(until)))
                return true;
        }
    }

    int m_fd;
    // The limits and the state are borrowed and must outlive the stream.
    const ConnectionLimits& m_limits;
    ConnectionState& m_state;
    char m_buffer[16 * 1024];
    // The bytes from m_begin up to m_end are received but not yet handed out; equal values mean an
    // empty buffer.
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_inHeaders = true;
    size_t m_headerBytes = 0;
    size_t m_headerLines = 0;
    std::uint32_t m_tail = 0;
    Clock::time_point m_headerDeadline;
    Clock::time_point m_windowEnd;
    size_t m_windowBytes = 0;
};

// A fixed set of workers and a bounded wait; a connection that finds the wait full is refused at
// once on the accepting thread.
class BoundedQueue : public httplib::TaskQueue
{
public:
    BoundedQueue(size_t workers, size_t maxWaiting) : m_maxWaiting(maxWaiting)
    {
        for (size_t i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard guard(m_mutex);
            if (m_jobs.size() < m_maxWaiting) {
                m_jobs.push_back(std::move(fn));
                m_wake.notify_one();
                return;
            }
        }
        // Runs after the lock is released, so workers can go on taking jobs. The job calls
        // process_and_close_socket on this same thread, where the flag makes it refuse the socket.
        t_refusing = true;
        fn();
        t_refusing = false;
    }

    // Jobs already queued are still run before the workers end. It has to be called before
    // destruction, since destroying a thread that was not joined terminates the program.
    void shutdown() override
    {
        {
            std::lock_guard guard(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(m_mutex);
                m_wake.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
                // Empty here means the queue is stopping, because the wait ends otherwise only
                // when there is a job.
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Runs without the lock; a job can last as long as its connection.
            job();
        }
    }

    size_t m_maxWaiting;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

void refuse(int fd)
{
    // The Content-Length must equal the length of the JSON text, 74 bytes, so change both
    // together.
    static const char answer[] =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
        "Connection: close\r\nRetry-After: 1\r\nContent-Length: 74\r\n\r\n"
        "{\"error\":\"The server is busy; try again in a moment\",\"code\":\"SERVER_BUSY\"}";
    // Never blocks the accepting thread: a peer that cannot take the answer at once goes without.
    (void)!send(fd, answer, sizeof answer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Ends the connection so that the peer still reads the answer: stop sending, then take what it
// already sent, briefly and up to a bound, so that closing does not reset the connection under it.
void closeGently(int fd)
{
    shutdown(fd, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(2);
    char sink[16 * 1024];
    size_t discarded = 0;
    // Both bounds are needed: two seconds in total against a peer that trickles, and 1 MiB against
    // one that floods.
    while (discarded < 1024 * 1024 && waitFor(fd, POLLIN, millisecondsUntil(until))) {
        const ssize_t n = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        // Stops when the peer has closed or on a real error; an interrupted or empty recv just
        // goes round again.
        if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN)))
            break;
        if (n > 0)
            discarded += static_cast<size_t>(n);
    }
    close(fd);
}

} // namespace

GuardedServer::GuardedServer(ConnectionLimits limits) : m_limits(limits)
{
    // The library calls this when it starts listening and owns the queue it gets. The limits are
    // read at that moment.
    new_task_queue = [this] { return new BoundedQueue(m_limits.workers, m_limits.maxWaiting); };
}

void GuardedServer::noteErrorAnswer(const httplib::Request& req, httplib::Response& res)
{
    ConnectionState* state = t_connection;
    if (!state)
        return;
    // The library only saw a failed read, so its own status is replaced by the one that names the
    // broken limit.
    if (state->headersTooLarge)
        res.status = 431;
    else if (state->headersTimedOut || state->bodyTooSlow)
        res.status = 408;
    // Whether the body was read to its end is not known here, so any declared body other than one
    // of length 0 counts.
    const bool carriedBody =
        req.has_header("Transfer-Encoding") ||
        (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
    if (carriedBody || state->headersTooLarge || state->headersTimedOut || state->bodyTooSlow ||
        res.get_header_value("Connection") == "close") {
        state->closeAfterAnswer = true;
        res.set_header("Connection", "close");
    }
}

void GuardedServer::closeAfterAnswer()
{
    if (t_connection)
        t_connection->closeAfterAnswer = true;
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    if (t_refusing) {
        refuse(sock);
        shutdown(sock, SHUT_RDWR);
        close(sock);
        return false;
    }
    ConnectionState state;
    GuardedStream stream(sock, m_limits, state);
    t_connection = &state;
    bool ok = true;
    // Stopping the server invalidates svr_sock_, which ends a kept-alive connection after its
    // current request.
    for (size_t served = 0; served < m_limits.requestsPerConnection && svr_sock_ != INVALID_SOCKET;
         ++served) {
        // The first request skips the idle wait; its header deadline already runs from the start
        // of the connection.
        if (served > 0 && !stream.waitForNextRequest())
            break;
        // Assigned in place, because the stream and t_connection both point at this object.
        state = ConnectionState();
        stream.beginRequest();
        bool closed = false;
        // The second argument tells the library that this is the last request allowed, so that its
        // answer announces the close; with a limit of 100 it is true when served is 99.
        ok = process_request(stream, served + 1 == m_limits.requestsPerConnection, closed, nullptr);
        if (!ok || closed || state.closeAfterAnswer)
            break;
    }
    // Cleared before state goes out of scope, as this thread goes on to other connections.
    t_connection = nullptr;
    closeGently(sock);
    return ok;
}

} // namespace vorlen::server
