#pragma once

#include <cstdint>
#include <string>

namespace vorlen::server {

class Database;

// The one plan of this server. Documented in server/README.md.
struct PlanLimits
{
    static constexpr const char* name = "Free";
    static constexpr const char* slug = "free";
    static constexpr std::int64_t recordingMinutes = 300;
    static constexpr std::int64_t aiRequests = 100;
    static constexpr std::int64_t subaccounts = 3;
};

// Minutes of recordings the account holds (trash included, permanently deleted excluded), rounded up.
std::int64_t recordingMinutesUsed(Database& db, const std::string& userId);
// 403 PLAN_LIMIT when the account has used all its recording minutes.
void requireRecordingMinutesLeft(Database& db, const std::string& userId);
// 403 PLAN_LIMIT when the account has no AI request left; counts nothing.
void requireAiRequestLeft(Database& db, const std::string& userId);
// Counts one AI request (processing, question, translation); 403 PLAN_LIMIT when none are left.
void consumeAiRequest(Database& db, const std::string& userId);

} // namespace vorlen::server
