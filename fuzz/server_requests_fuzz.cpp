// The reference server's request handling over a real socket: the server runs in this process on
// loopback (with its demo account, so that fuzz-built requests reach the routes behind sign-in),
// and each input is sent as raw bytes on a fresh connection whose sending side is then closed.
// "@T@" in an input stands for a valid session token and "@M@" for one of the account's meetings.
// The server must answer with HTTP or close, never crash or hang, and never fail with an internal
// error (a 500 means an input reached a path the handlers did not expect).
#include "fuzz_files.h"
#include "fuzz_input.h"
#include "server/app/server_app.h"
#include "server/app/server_config.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using vorlen::fuzz::require;

namespace {

constexpr const char* kDemoEmail = "demo@example.test";
constexpr const char* kDemoPassword = "fuzzing-demo-password";

std::string sendRaw(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    require(fd >= 0, "no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    require(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
            "the server no longer accepts connections");
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the server may refuse a request before its body and close
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[8192];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return answer;
}

std::string request(const std::string& method, const std::string& path, const std::string& token,
                    const std::string& body = {})
{
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.empty())
        text += "Authorization: Bearer " + token + "\r\n";
    if (!body.empty())
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

nlohmann::json bodyOf(const std::string& answer)
{
    const auto split = answer.find("\r\n\r\n");
    return split == std::string::npos ? nlohmann::json()
                                      : nlohmann::json::parse(answer.substr(split + 4), nullptr, false);
}

class Server
{
public:
    Server()
    {
        std::signal(SIGPIPE, SIG_IGN);
        const std::string dir = vorlen::fuzz::scratchFolder() + "/server";
        vorlen::server::ServerConfig config;
        config.port = 0;
        config.dataDir = dir + "/data";
        config.demoEmail = kDemoEmail;
        config.demoPasswordFile = dir + "-password";
        std::ofstream(config.demoPasswordFile) << kDemoPassword;
        m_app = std::make_unique<vorlen::server::ServerApp>(config);
        m_port = m_app->bind();
        m_thread = std::thread([this] { m_app->run(); });
        signIn();
    }

    int port() const { return m_port; }
    const std::string& token() const { return m_token; }
    const std::string& meeting() const { return m_meeting; }

    // A fuzz input may sign the session out or change the account; then sign in again.
    void keepSignedIn()
    {
        if (sendRaw(m_port, request("GET", "/v1/auth/me", m_token)).rfind("HTTP/1.1 200", 0) != 0)
            signIn();
    }

private:
    void signIn()
    {
        const nlohmann::json credentials{{"email", kDemoEmail}, {"password", kDemoPassword}};
        const auto session =
            bodyOf(sendRaw(m_port, request("POST", "/v1/auth/login", {}, credentials.dump())));
        if (session.is_object() && session.contains("token"))
            m_token = session["token"].get<std::string>();
        const auto meetings = bodyOf(sendRaw(m_port, request("GET", "/v1/meetings", m_token)));
        if (meetings.is_array() && !meetings.empty() && meetings[0].contains("id"))
            m_meeting = meetings[0]["id"].get<std::string>();
    }

    std::unique_ptr<vorlen::server::ServerApp> m_app;
    int m_port = 0;
    std::thread m_thread;
    std::string m_token = "none";
    std::string m_meeting = "none";
};

Server& server()
{
    // Lives until the process ends: libFuzzer exits without unwinding.
    static Server* const instance = new Server();
    return *instance;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Server& s = server();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    replaceAll(bytes, "@T@", s.token());
    replaceAll(bytes, "@M@", s.meeting());
    const std::string answer = sendRaw(s.port(), bytes);
    require(answer.empty() || answer.rfind("HTTP/1.1 ", 0) == 0,
            "the server answered something other than HTTP");
    // Every answer of a pipelined exchange, not just the first.
    for (std::size_t at = 0; (at = answer.find("HTTP/1.1 5", at)) != std::string::npos; ++at)
        require(answer.compare(at, 12, "HTTP/1.1 500") != 0, "the server failed with an internal error");
    // Only inputs that reach the account's own routes can end the session.
    static const char* const kAccountWords[] = {"auth", "account", "team", "AUTH", "ACCOUNT", "TEAM"};
    for (const char* word : kAccountWords) {
        if (bytes.find(word) != std::string::npos) {
            s.keepSignedIn();
            break;
        }
    }
    return 0;
}
