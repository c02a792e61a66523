#include "server/meetings/meeting_ai_routes.h"

namespace vorlen::server {

void registerMeetingAiRoutes(httplib::Server&, ServerContext&) {}

} // namespace vorlen::server
