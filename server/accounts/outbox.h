#pragma once

#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace vorlen::server {

// Messages this server would have sent (mail, Google work), one text file each in a folder
// only the owner of the data directory can read. Never printed.
class Outbox
{
public:
    explicit Outbox(std::string dir);
    void send(const std::string& kind, const std::string& to, const std::string& subject,
              const std::string& body);
    // All messages, oldest first: [{"file", "kind", "to", "subject", "body"}].
    nlohmann::ordered_json list() const;
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
    mutable std::mutex m_mutex;
    unsigned m_sequence = 0;
    long long m_lastStamp = 0; // of the newest name; names sort in send order
};

} // namespace vorlen::server
