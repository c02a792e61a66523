/*
 * Keeps a mutex-protected list of scripted faults that requests can claim, and can cut a live
 * connection by finding its socket in the process. Faults are tried in the order they were added,
 * and a claimed one is handed out as a copy, so the caller can act on it without holding the lock.
 */
#include "server/testhooks/fault_injector.h"

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>

namespace vorlen::server {

void FaultInjector::add(Fault fault)
{
    std::lock_guard guard(m_mutex);
    m_faults.push_back(std::move(fault));
}

void FaultInjector::clear()
{
    std::lock_guard guard(m_mutex);
    m_faults.clear();
}

std::optional<Fault> FaultInjector::take(const std::string& method, const std::string& path)
{
    std::lock_guard guard(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->method != "*" && it->method != method)
            continue;
        // The pattern may match anywhere in the path unless it is anchored.
        if (!std::regex_search(path, it->path))
            continue;
        // Copied before the count changes, because the entry may be erased below. A count of 2
        // leaves it for one more request; a negative count is not touched.
        Fault taken = *it;
        if (it->remaining > 0 && --it->remaining == 0)
            m_faults.erase(it);
        return taken;
    }
    return std::nullopt;
}

namespace {

int portOf(const sockaddr_storage& addr)
{
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
    // Other families have no port, and -1 matches no real one.
    return -1;
}

} // namespace

void dropConnection(const std::string&, int localPort, const std::string&, int remotePort)
{
    // httplib hands handlers no socket; find it among our descriptors by its two ports.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = -1;
        try {
            // Descriptor entries are named by number.
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        // Fails for descriptors that are not sockets; the peer lookup below also rules out
        // listening sockets.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0)
            continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        // Shutting down ends the traffic but leaves the descriptor open for httplib to close, so
        // its number cannot be reused too early.
        if (portOf(local) == localPort && portOf(peer) == remotePort) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

} // namespace vorlen::server
