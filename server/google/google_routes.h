#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;

// Simulated Google: browser sign-in (/v1/auth/google/...), the account connection page
// (/v1/google/auth) and, through registerGoogleSyncRoutes, the sync operations.
void registerGoogleRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace vorlen::server
