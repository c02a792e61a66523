/*
 * Launches the server binary as a child process, learns its port from the first line it prints,
 * and sends it HTTP requests for the tests. The process id is the shared state: start sets it,
 * stop resets it to -1, and resume acts only when no child is running. Requests build a fresh
 * client from the current port, so they still reach the server after a restart has changed it.
 */
#include "dev_server.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <httplib.h>
#include <regex>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vorlen::test {

std::string makeTempDir(const std::string& prefix)
{
    // mkdtemp replaces the six X in place, so this same string becomes the real path, such as
    // /tmp/vorlen-srv-a1B2c3. The caller has to remove the directory.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

DevServer::DevServer(bool testHooks, std::string dataDir, std::vector<std::string> extraArgs)
    : m_testHooks(testHooks), m_extraArgs(std::move(extraArgs)), m_ownsDir(dataDir.empty()),
      m_dataDir(dataDir.empty() ? makeTempDir("vorlen-srv-") : dataDir)
{
    start();
}

DevServer::~DevServer()
{
    // The child must be gone before its directory is deleted, or it could still be writing there.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    stop();
    if (m_ownsDir) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dataDir, ignored);
    }
}

void DevServer::start(int port)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {VORLEN_DEVSERVER_PATH, "--port", std::to_string(port), "--data",
                                     m_dataDir + "/data"};
    if (m_testHooks)
        args.emplace_back("--test-hooks");
    args.insert(args.end(), m_extraArgs.begin(), m_extraArgs.end());
    std::vector<char*> argv;
    // Pointers are taken only after the last argument is in place, because a growing vector would
    // move the strings and leave argv dangling.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held its copy of the write end, fgets would wait forever on a child that
    // died without printing.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start vorlen-devserver");
    }
    FILE* out = fdopen(fds[0], "r");
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, out) != nullptr;
    std::fclose(out);
    std::cmatch match;
    if (!got || !std::regex_search(line, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))"))) {
        stop();
        throw std::runtime_error("vorlen-devserver did not report its port");
    }
    m_port = std::stoi(match[1].str());
}

void DevServer::stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // A server that does not end on its own must not hang the whole test run.
    for (int i = 0; i < 400 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
        usleep(50'000);
    // Zero means the child still runs after about 20 seconds (400 waits of 50 ms). If the loop has
    // already collected it, this returns -1 and no SIGKILL goes to a stale process id.
    if (waitpid(m_pid, &status, WNOHANG) == 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}

void DevServer::restart()
{
    stop();
    // Passes port 0 again, so the new run may listen on another port than clients made earlier
    // expect.
    start();
}

void DevServer::resume()
{
    if (m_pid <= 0)
        start(m_port);
}

std::unique_ptr<httplib::Client> DevServer::client() const
{
    auto c = std::make_unique<httplib::Client>("127.0.0.1", m_port);
    c->set_read_timeout(120, 0);
    c->set_write_timeout(120, 0);
    return c;
}

DevServer::Reply DevServer::call(const std::string& method, const std::string& path, const std::string& token,
                                 const std::string& body) const
{
    auto c = client();
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    // Stays in place for a method not listed below, which therefore looks like a failed
    // connection: a Reply with status 0.
    httplib::Result result(nullptr, httplib::Error::Unknown);
    const char* type = "application/json";
    if (method == "GET")
        result = c->Get(path, headers);
    else if (method == "POST")
        result = c->Post(path, headers, body, type);
    else if (method == "PATCH")
        result = c->Patch(path, headers, body, type);
    else if (method == "PUT")
        result = c->Put(path, headers, body, type);
    else if (method == "DELETE")
        result = c->Delete(path, headers, body, type);
    Reply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.raw = result->body;
    // With exceptions off, a body that is not JSON gives a discarded value; the text is still in
    // raw.
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    return reply;
}

DevServer::Reply DevServer::call(const std::string& method, const std::string& path, const std::string& token,
                                 const nlohmann::json& body) const
{
    return call(method, path, token, body.dump());
}

DevServer::Reply DevServer::submitForm(const std::string& pagePath, const std::string& fields) const
{
    auto c = client();
    Reply reply;
    auto page = c->Get(pagePath);
    if (!page)
        return reply;
    std::smatch match;
    const std::string state =
        std::regex_search(page->body, match, std::regex(R"re(name="state" value="([0-9a-f]+)")re"))
            ? match[1].str()
            : std::string();
    // An error page, or one without a state field, is returned as the reply and nothing is posted.
    if (page->status != 200 || state.empty()) {
        reply.status = page->status;
        reply.raw = page->body;
        return reply;
    }
    auto posted = c->Post(pagePath, fields + "&state=" + state, "application/x-www-form-urlencoded");
    if (!posted)
        return reply;
    reply.status = posted->status;
    reply.raw = posted->body;
    return reply;
}

std::string DevServer::lastCodeFor(const std::string& email) const
{
    const auto outbox = call("GET", "/__test/outbox").body;
    std::string code;
    std::smatch match;
    // Later matches overwrite earlier ones, so the last matching message in the outbox wins. The
    // result is empty if there is none.
    for (const auto& message : outbox) {
        const std::string text = message.value("body", "");
        if (message.value("to", "") == email &&
            std::regex_search(text, match, std::regex(R"(code is: (\d{6}))")))
            code = match[1].str();
    }
    return code;
}

std::string DevServer::signUp(const std::string& email, const std::string& password,
                              const std::string& name) const
{
    const auto registered = call("POST", "/v1/auth/register", "",
                                 nlohmann::json{{"email", email}, {"password", password}, {"name", name}});
    if (registered.status != 201)
        throw std::runtime_error("register failed: " + registered.raw);
    // The code is looked up after registration has succeeded, since that request is what puts the
    // message in the outbox.
    const auto verified =
        call("POST", "/v1/auth/verify", "", nlohmann::json{{"email", email}, {"code", lastCodeFor(email)}});
    if (verified.status != 200)
        throw std::runtime_error("verify failed: " + verified.raw);
    return verified.body.at("token").get<std::string>();
}

} // namespace vorlen::test
