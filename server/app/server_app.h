#pragma once

#include "server/app/server_config.h"

#include <memory>

namespace vorlen::server {

// Owns the database, the outbox, the worker and the HTTP server built from the route modules.
class ServerApp
{
public:
    explicit ServerApp(ServerConfig config);
    ~ServerApp();
    ServerApp(const ServerApp&) = delete;
    ServerApp& operator=(const ServerApp&) = delete;

    int bind(); // returns the bound port; throws when binding fails
    void run(); // blocks until stop()
    void stop();
    // True once run() accepts connections: a stop() before that would be lost.
    bool isListening() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vorlen::server
