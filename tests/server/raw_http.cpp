/*
 * Sends prepared bytes to the local server over a TCP socket, reads until the connection ends,
 * then picks out the status and the JSON body.
 */
#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorlen::test {

RawReply rawExchange(int port, const std::string& bytes, bool endInput)
{
    RawReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return reply;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        for (size_t sent = 0; sent < bytes.size();) {
            // The server may close before it has read everything; without MSG_NOSIGNAL that would
            // kill the test process with SIGPIPE. The answer is still read after a failed send.
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        if (endInput)
            ::shutdown(fd, SHUT_WR);
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // In "HTTP/1.1 413" the code takes positions 9 to 11.
    if (answer.rfind("HTTP/1.", 0) == 0 && answer.size() > 12)
        reply.status = std::stoi(answer.substr(9, 3));
    const auto split = answer.find("\r\n\r\n");
    // With exceptions off, a body that is not JSON becomes a discarded value.
    if (split != std::string::npos)
        reply.body = nlohmann::json::parse(answer.substr(split + 4), nullptr, false);
    return reply;
}

} // namespace vorlen::test
