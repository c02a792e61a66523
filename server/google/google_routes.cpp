#include "server/google/google_routes.h"

namespace vorlen::server {

void registerGoogleRoutes(httplib::Server&, ServerContext&) {}

} // namespace vorlen::server
