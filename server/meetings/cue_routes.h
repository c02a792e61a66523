#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;

// /v1/meetings/{id}/cues: list, create, delete.
void registerCueRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace vorlen::server
