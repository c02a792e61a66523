#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

namespace httplib {
class Client;
}

namespace vorlen::test {

// The real vorlen-devserver as a child process on an ephemeral loopback port, with its own
// temporary data directory. Restartable on the same data.
class DevServer
{
public:
    explicit DevServer(bool testHooks = true, std::string dataDir = {},
                       std::vector<std::string> extraArgs = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    void restart();
    void stop();
    // Starts a stopped server again on the port it had, as a server back after an outage.
    void resume();
    pid_t pid() const { return m_pid; }
    int port() const { return m_port; }
    const std::string& dataDir() const { return m_dataDir; }
    std::unique_ptr<httplib::Client> client() const;

    struct Reply
    {
        int status = 0;
        nlohmann::json body;
        std::string raw;
    };
    Reply call(const std::string& method, const std::string& path, const std::string& token = {},
               const std::string& body = {}) const;
    Reply call(const std::string& method, const std::string& path, const std::string& token,
               const nlohmann::json& body) const;

    // What a browser does on one of the server's HTML pages (the simulated Google sign-in and consent
    // pages): show the page, then post its form with these url-encoded fields and the page's one-time
    // state. The reply's raw text is the resulting page.
    Reply submitForm(const std::string& pagePath, const std::string& fields) const;

    // Registers and verifies an account through the outbox; returns its session token.
    std::string signUp(const std::string& email, const std::string& password = "password123",
                       const std::string& name = "Test User") const;
    std::string lastCodeFor(const std::string& email) const;

private:
    void start(int port = 0);

    bool m_testHooks;
    std::vector<std::string> m_extraArgs;
    bool m_ownsDir;
    std::string m_dataDir;
    pid_t m_pid = -1;
    int m_port = 0;
};

std::string makeTempDir(const std::string& prefix);

} // namespace vorlen::test
