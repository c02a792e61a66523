#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;

// /v1/team/members (owners only) and /v1/account/usage.
void registerTeamRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace vorlen::server
