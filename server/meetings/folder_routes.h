#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;

// /v1/folders: list, create, rename or move, delete.
void registerFolderRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace vorlen::server
