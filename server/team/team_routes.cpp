/*
 * Answers the team member routes and the usage route with JSON. The member handlers go through
 * requireOwner, which authenticates the caller and turns a subaccount away with 403; the usage
 * handler takes either kind of account. A member is a users row whose parent_user_id holds the
 * owner's id, and the list, the count and the creation all rest on that link. The registered
 * lambdas hold the context by reference, so it must outlive the serving of requests.
 */
#include "server/team/team_routes.h"

#include "server/accounts/account.h"
#include "server/accounts/account_creation.h"
#include "server/app/server_context.h"
#include "server/core/database.h"
#include "server/http/api_error.h"
#include "server/http/json_body.h"
#include "server/http/responses.h"
#include "server/team/plan_limits.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;

Account requireOwner(ServerContext& ctx, const Req& req)
{
    Account caller = authenticate(ctx.db, req);
    if (caller.isSubaccount())
        throw ApiError(403, "NOT_OWNER", "Only the account owner can manage the team");
    return caller;
}

// COUNT(*) yields one row even when nothing matches, so the result is dereferenced directly; an
// owner without members gets 0.
std::int64_t memberCount(Database& db, const std::string& ownerId)
{
    return db.queryOne("SELECT COUNT(*) FROM users WHERE parent_user_id = ?", {ownerId})->integer(0);
}

void handleList(ServerContext& ctx, const Req& req, Res& res)
{
    const Account owner = requireOwner(ctx, req);
    auto list = nlohmann::ordered_json::array();
    // rowid settles the order of members with the same created_at. An id for which byId finds no
    // account is left out of the list.
    for (const auto& row :
         ctx.db.query("SELECT id FROM users WHERE parent_user_id = ? ORDER BY created_at, rowid", {owner.id}))
        if (auto member = Account::byId(ctx.db, row.text(0)))
            list.push_back(member->toTeamMemberJson());
    sendJson(res, list);
}

void handleCreate(ServerContext& ctx, const Req& req, Res& res)
{
    const Account owner = requireOwner(ctx, req);
    const auto in = body::object(req);
    NewAccount member;
    member.email = validatedEmail(body::requiredString(in, "email"));
    const std::string password = body::requiredString(in, "password");
    member.name = body::requiredName(in, "name");
    validatePassword(password);
    member.password = password;
    member.verified = true; // the owner vouches for the address
    member.role = "subaccount";
    member.parentUserId = owner.id;
    // With the limit of 3, an owner with two members passes and one with three gets the 403.
    auto limitHolds = [&owner](Database& db) {
        if (memberCount(db, owner.id) >= PlanLimits::subaccounts)
            throw ApiError(403, "PLAN_LIMIT",
                           "Your plan allows " + std::to_string(PlanLimits::subaccounts) + " team members");
    };
    // Checked before the slow password hash and again with the insert, where parallel adds
    // cannot both pass it.
    limitHolds(ctx.db);
    const std::string id = createAccount(ctx.db, member, limitHolds);
    sendJson(res, Account::byId(ctx.db, id)->toTeamMemberJson(), 201);
}

void handleUsage(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    nlohmann::ordered_json j;
    j["planName"] = PlanLimits::name;
    j["planSlug"] = PlanLimits::slug;
    // The id passed is the caller's own, also for a subaccount.
    j["recordingMinutesUsed"] = recordingMinutesUsed(ctx.db, caller.id);
    j["recordingMinutesLimit"] = PlanLimits::recordingMinutes;
    j["aiRequestsUsed"] = caller.aiRequestsUsed;
    j["aiRequestsLimit"] = PlanLimits::aiRequests;
    // A subaccount gets 0 for count and limit alike, as requireOwner would refuse it a team.
    j["subaccountCount"] = caller.isSubaccount() ? 0 : memberCount(ctx.db, caller.id);
    j["subaccountLimit"] = caller.isSubaccount() ? 0 : PlanLimits::subaccounts;
    sendJson(res, j);
}

} // namespace

void registerTeamRoutes(httplib::Server& server, ServerContext& ctx)
{
    server.Get("/v1/team/members", [&ctx](const Req& req, Res& res) { handleList(ctx, req, res); });
    server.Post("/v1/team/members", [&ctx](const Req& req, Res& res) { handleCreate(ctx, req, res); });
    server.Get("/v1/account/usage", [&ctx](const Req& req, Res& res) { handleUsage(ctx, req, res); });
}

} // namespace vorlen::server
