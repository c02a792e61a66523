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
    // The child programs (empty: the installed ones) and, when above 0, the least time a run of
    // either is given instead of their own floors; tests point these at stand-ins.
    std::string apertiumProgram;
    std::string pocketsphinxProgram;
    int childTimeFloorMs = 0;
    // Above 0: every upload together is read at most this many kilobits a second (a slow uplink
    // for measurements); off by default.
    int uploadLimitKbit = 0;
};

} // namespace vorlen::server
