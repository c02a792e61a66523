/*
 * Enforces the plan's limits on recording minutes and AI requests, throwing a 403 PLAN_LIMIT error
 * when one is reached. Minutes are summed from the user's meetings, while AI requests are a
 * counter on the user's row.
 */
#include "server/team/plan_limits.h"

#include "server/core/database.h"
#include "server/http/api_error.h"

namespace vorlen::server {

std::int64_t recordingMinutesUsed(Database& db, const std::string& userId)
{
    // Each meeting is rounded up to whole minutes before summing: 60000 ms counts as 1, 60001 ms
    // as 2.
    auto row = db.queryOne(
        "SELECT COALESCE(SUM((duration_ms + 59999) / 60000), 0) FROM meetings WHERE user_id = ?", {userId});
    return row ? row->integer(0) : 0;
}

void requireRecordingMinutesLeft(Database& db, const std::string& userId)
{
    if (recordingMinutesUsed(db, userId) >= PlanLimits::recordingMinutes)
        throw ApiError(403, "PLAN_LIMIT",
                       "Your plan's recording minutes are used up (" +
                           std::to_string(PlanLimits::recordingMinutes) + " minutes)");
}

namespace {
ApiError aiRequestsUsedUp()
{
    return ApiError(403, "PLAN_LIMIT",
                    "Your plan's AI requests are used up (" + std::to_string(PlanLimits::aiRequests) +
                        " requests)");
}
} // namespace

// Checks without counting; an unknown user is refused like one with no requests left.
void requireAiRequestLeft(Database& db, const std::string& userId)
{
    auto row = db.queryOne("SELECT ai_requests_used FROM users WHERE id = ?", {userId});
    if (!row || row->integer(0) >= PlanLimits::aiRequests)
        throw aiRequestsUsedUp();
}

void consumeAiRequest(Database& db, const std::string& userId)
{
    // Testing the limit inside the update keeps two simultaneous requests from both taking the
    // last one.
    const int changed = db.exec("UPDATE users SET ai_requests_used = ai_requests_used + 1 "
                                "WHERE id = ? AND ai_requests_used < ?",
                                {userId, PlanLimits::aiRequests});
    if (changed == 0)
        throw aiRequestsUsedUp();
}

} // namespace vorlen::server
