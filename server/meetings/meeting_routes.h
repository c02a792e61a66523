#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;

// /v1/meetings: list, create, get, update, trash and delete, restore, process, speakers.
void registerMeetingRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace vorlen::server
