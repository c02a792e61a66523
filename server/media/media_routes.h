#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;

// Upload (multipart, streamed to disk) and download (streamed from disk) of a meeting's media.
void registerMediaRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace vorlen::server
