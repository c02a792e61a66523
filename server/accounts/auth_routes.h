#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;

// /v1/auth: register, verify, resend-verification, login, me, logout.
void registerAuthRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace vorlen::server
