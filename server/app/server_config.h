/*
 * Holds the start-up settings; an empty dataDir is refused, an empty demoEmail skips seeding.
 */
#pragma once

#include <string>

namespace vorlen::server {

struct ServerConfig
{
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string dataDir;
    bool testHooks = false;
    std::string demoEmail;
    std::string demoPasswordFile;
};

} // namespace vorlen::server
