#include "server/demo/demo_seed.h"

namespace vorlen::server {

void seedDemoAccount(ServerContext&, const std::string&, const std::string&) {}

} // namespace vorlen::server
