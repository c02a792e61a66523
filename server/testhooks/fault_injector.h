#pragma once

#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace vorlen::server {

// A scripted failure for the next `remaining` requests whose method and path match.
struct Fault
{
    std::string method; // "*" matches every method
    std::string pathPattern;
    std::regex path;
    int status = 0; // 0: answer normally (after the delay)
    std::string body;
    int delayMs = 0;
    bool drop = false;
    int remaining = 1; // negative: unlimited
};

class FaultInjector
{
public:
    void add(Fault fault);
    void clear();
    // The first matching fault, with its count taken down by one.
    std::optional<Fault> take(const std::string& method, const std::string& path);

private:
    std::mutex m_mutex;
    std::vector<Fault> m_faults;
};

// Closes the TCP connection the request came in on, so the client sees no answer at all.
void dropConnection(const std::string& localAddr, int localPort, const std::string& remoteAddr,
                    int remotePort);

} // namespace vorlen::server
