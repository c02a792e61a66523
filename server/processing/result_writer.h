#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace vorlen::server {

class Database;

// Marks the meeting ready with this transcript and a summary made from it. With a job id, only
// when the meeting still carries that job (a newer request wins). Returns whether it was written.
bool writeReady(Database& db, const std::string& meetingId, const std::optional<std::string>& jobId,
                const nlohmann::ordered_json& transcript);
bool writeError(Database& db, const std::string& meetingId, const std::optional<std::string>& jobId,
                const std::string& message);

} // namespace vorlen::server
