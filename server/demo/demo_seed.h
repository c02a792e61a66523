#pragma once

#include <string>

namespace vorlen::server {

struct ServerContext;

// Creates the demo account (verified) with a small sample library on first start; later starts
// only make sure its password matches the password file.
void seedDemoAccount(ServerContext& ctx, const std::string& email, const std::string& passwordFile);

} // namespace vorlen::server
