/*
 * Builds the HTTP server from its database, outbox, worker and route groups, and carries it from
 * data folder to shutdown. The constructor prepares everything in order: schema, cleanup,
 * handlers, routes, then the demo account. After that bind() takes the port and sets the base URL,
 * and run() starts the worker and serves until stop(). A request passes the pre-routing handler
 * before it reaches a route, and an exception from a route becomes an error answer in the
 * exception handler.
 */
#include "server/app/server_app.h"

#include "server/accounts/account.h"
#include "server/accounts/auth_routes.h"
#include "server/accounts/outbox.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/core/schema.h"
#include "server/demo/demo_seed.h"
#include "server/google/google_routes.h"
#include "server/http/api_error.h"
#include "server/http/guarded_server.h"
#include "server/http/json_body.h"
#include "server/http/request_limits.h"
#include "server/http/responses.h"
#include "server/http/upload_throttle.h"
#include "server/media/media_routes.h"
#include "server/media/media_store.h"
#include "server/meetings/cue_routes.h"
#include "server/meetings/folder_routes.h"
#include "server/meetings/meeting_ai_routes.h"
#include "server/meetings/meeting_routes.h"
#include "server/processing/processing_worker.h"
#include "server/processing/recogniser.h"
#include "server/processing/subprocess.h"
#include "server/processing/translator.h"
#include "server/team/team_routes.h"
#include "server/testhooks/fault_injector.h"
#include "server/testhooks/request_log.h"
#include "server/testhooks/test_hook_routes.h"

#include <chrono>
#include <filesystem>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

namespace vorlen::server {

namespace fs = std::filesystem;

// Members are built in the order of their declaration and destroyed in reverse, so the order here
// matters. The config comes first because the paths derive from it, and ctx follows the four
// members it is filled with. The HTTP server comes last, so it is destroyed before the parts its
// handlers use.
struct ServerApp::Parts
{
    // The comma expression creates the data folder before its second half names the database file
    // inside it. An empty dataDir throws here, before a database is opened.
    explicit Parts(ServerConfig cfg)
        : config(std::move(cfg)), db((prepareDataDir(config), config.dataDir + "/vorlen.db")),
          outbox(config.dataDir + "/outbox"), worker(db, config.dataDir + "/media", config.dataDir + "/work"),
          ctx{config, db, outbox, worker, config.dataDir + "/media", config.dataDir + "/work", ""}
    {}

    static void prepareDataDir(const ServerConfig& config)
    {
        if (config.dataDir.empty())
            throw std::runtime_error("--data DIR is required");
        // Only a folder this server creates gets its permissions set; an existing one is left as it is.
        if (!fs::exists(config.dataDir)) {
            fs::create_directories(config.dataDir);
            fs::permissions(config.dataDir, fs::perms::owner_all, fs::perm_options::replace);
        }
        // create_directories accepts folders that exist, so this runs on every start.
        fs::create_directories(config.dataDir + "/media");
        fs::create_directories(config.dataDir + "/work");
    }

    ServerConfig config;
    Database db;
    Outbox outbox;
    ProcessingWorker worker;
    ServerContext ctx;
    FaultInjector faults;
    RequestLog requests;
    std::unique_ptr<UploadThrottle> uploadThrottle;
    GuardedServer http;
};

ServerApp::ServerApp(ServerConfig config) : m_parts(std::make_unique<Parts>(std::move(config)))
{
    auto& p = *m_parts;
    crypto::initialise();
    {
        using std::chrono::milliseconds;
        // Zero or less selects the defaults, 20 s for the translator and 60 s for the recogniser;
        // 5000 gives both 5 s.
        const auto floor = milliseconds(p.config.childTimeFloorMs);
        Translator::configure(p.config.apertiumProgram, floor.count() > 0 ? floor : std::chrono::seconds(20));
        Recogniser::configure(p.config.pocketsphinxProgram,
                              floor.count() > 0 ? floor : std::chrono::seconds(60));
    }
    // Test runs hash many passwords; Argon2id's minimum limits keep them fast and small.
    crypto::setFastPasswordHashing(p.config.testHooks);
    // The tables have to be there before the cleanup and the demo account, which both work on this
    // database.
    applySchema(p.db);
    // Whatever a killed run left half-done (partial uploads, processing scratch, files it had not
    // yet linked or unlinked) goes before anything new starts.
    removeMediaLeftovers(p.db, p.ctx.mediaDir, p.ctx.workDir);

    p.http.set_payload_max_length(static_cast<size_t>(limits::maxPayload));

    // An ApiError brings its own status, code and text to the client. Any other exception gets a
    // fixed 500 text that reveals nothing of the cause.
    p.http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        try {
            std::rethrow_exception(ep);
        } catch (const ApiError& e) {
            sendError(res, e.status(), e.code(), e.what());
        } catch (const std::exception&) {
            sendError(res, 500, "INTERNAL", "The server could not complete the request");
        } catch (...) {
            sendError(res, 500, "INTERNAL", "The server could not complete the request");
        }
    });
    // httplib calls this for answers with an error status, including those sendError has already
    // filled. An existing body is therefore kept, and only a bare status gets a text here.
    p.http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        GuardedServer::noteErrorAnswer(req, res);
        if (!res.body.empty())
            return;
        if (res.status == 408)
            sendError(res, 408, "REQUEST_TIMEOUT", "The request did not arrive in time");
        else if (res.status == 431)
            sendError(res, 431, "HEADERS_TOO_LARGE", "The request's headers are too large or too many");
        else if (res.status == 404)
            sendError(res, 404, "NOT_FOUND", "Not found");
        else if (res.status == 413)
            sendError(res, 413, "PAYLOAD_TOO_LARGE", "The request body is too large");
        else
            sendError(res, res.status, "BAD_REQUEST", "The request could not be handled");
    });
    // A peer that waits for "100 Continue" before sending its body hears a refusal first instead,
    // and sends nothing the server would not read.
    p.http.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
        auto& parts = *m_parts;
        try {
            if (auto refused = limits::rejection(req, parts.config.host))
                throw *refused;
            // Without a valid token this throws the 401 while the body is still with the sender.
            // The returned account is not needed; only the throw counts.
            if (limits::isMediaUpload(req))
                authenticate(parts.db, req);
        } catch (const ApiError& e) {
            res.set_header("Connection", "close");
            sendError(res, e.status(), e.code(), e.what());
            return e.status();
        }
        // 100 lets httplib send the interim answer and read the body; another status becomes the
        // final answer.
        return 100;
    });
    p.http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        auto& parts = *m_parts;
        // Repeats the check of the handler above, because a request without an Expect header does
        // not pass through that one.
        if (const auto refused = limits::rejection(req, parts.config.host)) {
            // The body was not read, so this connection cannot carry another request.
            res.set_header("Connection", "close");
            sendError(res, refused->status(), refused->code(), refused->what());
            return httplib::Server::HandlerResponse::Handled;
        }
        // Only these methods have their body read; any other's would be taken for a next request.
        if (!(req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
              req.method == "DELETE") &&
            (req.has_header("Transfer-Encoding") ||
             (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0"))) {
            // The request itself is still routed and answered. A GET with "Content-Length: 5" gets
            // its reply, and then the connection closes instead of reading those five bytes as a
            // new request.
            res.set_header("Connection", "close");
            GuardedServer::closeAfterAnswer();
        }
        // Paths under /__test/ are neither logged nor given faults, so a test can set up faults
        // and read the log without disturbing either.
        if (!parts.config.testHooks || req.path.rfind("/__test/", 0) == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        parts.requests.addRequest(req.method, req.path);
        auto fault = parts.faults.take(req.method, req.path);
        if (!fault)
            return httplib::Server::HandlerResponse::Unhandled;
        // The delay comes first and combines with what follows: delayMs 500 with status 0 and no
        // drop waits half a second, then lets the route answer normally.
        if (fault->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        if (fault->drop) {
            dropConnection(req.local_addr, req.local_port, req.remote_addr, req.remote_port);
            res.status = 500;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (fault->status == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        // As with a refusal: a body left unread would be taken for the connection's next request.
        res.set_header("Connection", "close");
        res.status = fault->status;
        // A fault body that does not parse as JSON goes out as plain text, so a test can also send
        // a malformed answer.
        const bool isJson = !body::parseLimited(fault->body).is_discarded();
        res.set_content(fault->body, isJson ? jsonContentType : "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });

    if (p.config.uploadLimitKbit > 0) {
        // Kilobits become bytes per second: 800 gives 800 * 1000 / 8 = 100,000. Parts owns the
        // throttle and ctx borrows a plain pointer, which is left unset when there is no limit.
        p.uploadThrottle = std::make_unique<UploadThrottle>(p.config.uploadLimitKbit * 1000.0 / 8.0);
        p.ctx.uploadThrottle = p.uploadThrottle.get();
    }
    registerAuthRoutes(p.http, p.ctx);
    registerGoogleRoutes(p.http, p.ctx);
    registerMeetingRoutes(p.http, p.ctx);
    registerMeetingAiRoutes(p.http, p.ctx);
    registerMediaRoutes(p.http, p.ctx);
    registerFolderRoutes(p.http, p.ctx);
    registerCueRoutes(p.http, p.ctx);
    registerTeamRoutes(p.http, p.ctx);
    if (p.config.testHooks) {
        p.ctx.requestLog = &p.requests;
        registerTestHookRoutes(p.http, p.ctx, p.faults);
    }

    // This runs before bind(), so ctx.baseUrl is still empty while the account is seeded.
    if (!p.config.demoEmail.empty())
        seedDemoAccount(p.ctx, p.config.demoEmail, p.config.demoPasswordFile);
}

ServerApp::~ServerApp()
{
    // stop() therefore has to bear a second call after an explicit one, and a call on a server
    // that never ran.
    stop();
}

int ServerApp::bind()
{
    auto& p = *m_parts;
    int port = p.config.port;
    if (port == 0) {
        port = p.http.bind_to_any_port(p.config.host);
    } else if (!p.http.bind_to_port(p.config.host, port)) {
        port = -1;
    }
    // A failed bind_to_port is mapped to -1, the value bind_to_any_port gives on failure, so one
    // test covers both. The message names the configured port, not the result.
    if (port <= 0)
        throw std::runtime_error("Cannot listen on " + p.config.host + ":" + std::to_string(p.config.port));
    const bool v6 = p.config.host.find(':') != std::string::npos;
    p.ctx.baseUrl = "http://" + (v6 ? "[" + p.config.host + "]" : p.config.host) + ":" + std::to_string(port);
    return port;
}

void ServerApp::run()
{
    // The worker has to start first, since listen_after_bind() blocks until the server stops.
    m_parts->worker.start();
    m_parts->http.listen_after_bind();
}

bool ServerApp::isListening() const
{
    return m_parts->http.is_running();
}

void ServerApp::stop()
{
    // Handlers waiting on a translator end at once, so the listener's threads can be joined.
    stopAllPrograms();
    // This makes listen_after_bind() return in the thread that called run(), so a running server
    // has to be stopped from another thread.
    m_parts->http.stop();
    m_parts->worker.stop();
}

} // namespace vorlen::server
