#pragma once

#include "server/app/server_config.h"

#include <string>

namespace vorlen::server {

class Database;
class Outbox;
class ProcessingWorker;
class RequestLog;
class UploadThrottle;

// What every route module needs; owned by ServerApp.
struct ServerContext
{
    ServerConfig config;
    Database& db;
    Outbox& outbox;
    ProcessingWorker& worker;
    std::string mediaDir;
    std::string workDir;              // scratch: partial uploads and processing; emptied at every start
    std::string baseUrl;              // http://host:port as bound
    RequestLog* requestLog = nullptr; // with --test-hooks only
    UploadThrottle* uploadThrottle = nullptr; // with --upload-limit-kbit only
};

} // namespace vorlen::server
