#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;

void registerGoogleRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace vorlen::server
