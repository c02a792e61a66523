#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;

// Work on a processed meeting: translate it or one segment, ask about it, mail it.
void registerMeetingAiRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace vorlen::server
