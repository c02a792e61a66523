#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;

// /v1/google/status, disconnect, calendar, sheets and drive: recorded in the outbox and on the
// meeting instead of being sent to Google.
void registerGoogleSyncRoutes(httplib::Server& server, ServerContext& ctx);

} // namespace vorlen::server
