#pragma once

namespace httplib {
class Server;
}

namespace vorlen::server {

struct ServerContext;
class FaultInjector;

// /__test/...: only registered with --test-hooks.
void registerTestHookRoutes(httplib::Server& server, ServerContext& ctx, FaultInjector& faults);

} // namespace vorlen::server
