/*
 * Gives tests control over a running server: they script failures, read or clear the recorded
 * requests, read the outbox, finish a meeting's processing, rewrite stored times, move the clock
 * and steer the processing worker. Fault requests are parsed by faultFrom and handed to the
 * FaultInjector; the other handlers act on the clock, the database or parts of the context. The
 * lambdas hold the context and the injector by reference, so both must outlive the serving of
 * requests, and ctx.requestLog must be set before the log routes are used.
 */
#include "server/testhooks/test_hook_routes.h"

#include "server/accounts/outbox.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/http/api_error.h"
#include "server/http/json_body.h"
#include "server/http/responses.h"
#include "server/processing/processing_worker.h"
#include "server/processing/result_writer.h"
#include "server/processing/sample_content.h"
#include "server/testhooks/fault_injector.h"
#include "server/testhooks/request_log.h"

#include <httplib.h>
#include <map>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;

// Fields may be left out, but the result must do something: {"status":503} becomes a fault for one
// request of any method and path, answered with the INJECTED body.
Fault faultFrom(const nlohmann::json& in)
{
    Fault fault;
    fault.method = body::optionalString(in, "method").value_or("*");
    fault.pathPattern = body::optionalString(in, "path").value_or(".*");
    try {
        // Compiled here so that a bad pattern fails the request that sends it, not a later one
        // matched against it.
        fault.path = std::regex(fault.pathPattern);
    } catch (const std::regex_error&) {
        throw badRequest("\"path\" is not a valid regular expression", "INVALID_FIELD");
    }
    if (!body::isNull(in, "status"))
        fault.status = static_cast<int>(body::requiredInteger(in, "status"));
    // 0 stays allowed because it means a normal answer; otherwise 100 to 599 pass, so 99 and 600
    // are refused.
    if (fault.status != 0 && (fault.status < 100 || fault.status > 599))
        throw badRequest("\"status\" must be an HTTP status", "INVALID_FIELD");
    // A string is sent as it stands, without JSON quotes, and other JSON values as their dumped
    // text. An explicit body wins over the default one, even an empty string.
    if (in.contains("body") && !in.at("body").is_null())
        fault.body = in.at("body").is_string() ? in.at("body").get<std::string>() : in.at("body").dump();
    else if (fault.status >= 400)
        fault.body = R"({"error":"Injected failure","code":"INJECTED"})";
    if (!body::isNull(in, "delayMs"))
        fault.delayMs = static_cast<int>(body::requiredInteger(in, "delayMs"));
    fault.drop = body::optionalBool(in, "drop", false);
    if (!body::isNull(in, "count"))
        fault.remaining = static_cast<int>(body::requiredInteger(in, "count"));
    if (fault.remaining == 0)
        throw badRequest("\"count\" must not be 0", "INVALID_FIELD");
    // Status 0 without a delay or drop would use up its count with no visible effect.
    // {"delayMs":200} alone passes; a negative delay alone does not.
    if (fault.status == 0 && fault.delayMs <= 0 && !fault.drop)
        throw badRequest("A fault needs a status, a delay or drop", "INVALID_FIELD");
    return fault;
}

// The times a test may set, by body key, for each table the route names; a fixed list, so
// neither table nor column ever comes from the request's text.
const std::map<std::string, std::map<std::string, std::string>>& settableTimes()
{
    static const std::map<std::string, std::map<std::string, std::string>> tables = {
        {"meetings", {{"start", "start"}, {"createdAt", "created_at"}, {"updatedAt", "updated_at"}}},
        {"folders", {{"createdAt", "created_at"}}},
        {"cues", {{"createdAt", "created_at"}}},
        {"users", {{"createdAt", "created_at"}}},
    };
    return tables;
}

void handleSetTimes(ServerContext& ctx, const Req& req, Res& res)
{
    // The route's pattern names the same four tables, so a table added to settableTimes must be
    // added there too to be reachable.
    const auto table = settableTimes().find(req.matches[1]);
    if (table == settableTimes().end())
        throw notFound("Not found");
    const auto in = body::object(req);
    std::string assignments;
    std::vector<SqlValue> params;
    // Columns and parameters grow in step: createdAt 5 and updatedAt 9 on meetings give
    // "created_at = ?, updated_at = ?" with 5 and 9, and the id follows last for the WHERE.
    for (const auto& [key, value] : in.items()) {
        const auto column = table->second.find(key);
        if (column == table->second.end())
            throw badRequest("\"" + key + "\" cannot be set on " + table->first, "INVALID_FIELD");
        assignments += (assignments.empty() ? "" : ", ") + column->second + " = ?";
        params.emplace_back(body::requiredInteger(in, key));
    }
    // An empty object would otherwise leave SET without an assignment, which is not valid SQL.
    if (assignments.empty())
        throw badRequest("Name at least one time to set", "MISSING_FIELD");
    params.emplace_back(std::string(req.matches[2]));
    if (ctx.db.exec("UPDATE " + table->first + " SET " + assignments + " WHERE id = ?", params) == 0)
        throw notFound("Not found");
    sendJson(res, nlohmann::ordered_json::object());
}

} // namespace

void registerTestHookRoutes(httplib::Server& server, ServerContext& ctx, FaultInjector& faults)
{
    server.Post("/__test/faults", [&faults](const Req& req, Res& res) {
        const auto in = body::object(req);
        faults.add(faultFrom(in));
        sendJson(res, nlohmann::ordered_json::object(), 201);
    });
    server.Delete("/__test/faults", [&faults](const Req&, Res& res) {
        faults.clear();
        sendJson(res, nlohmann::ordered_json::object());
    });
    server.Get("/__test/requests", [&ctx](const Req&, Res& res) { sendJson(res, ctx.requestLog->snapshot()); });
    server.Delete("/__test/requests", [&ctx](const Req&, Res& res) {
        ctx.requestLog->clear();
        sendJson(res, nlohmann::ordered_json::object());
    });
    server.Get("/__test/outbox", [&ctx](const Req&, Res& res) { sendJson(res, ctx.outbox.list()); });
    server.Post(R"(/__test/process/([^/]+)/complete)", [&ctx](const Req& req, Res& res) {
        const std::string id = req.matches[1];
        // Checked before the body is read, so an unknown meeting is reported first and neither
        // writer runs for it.
        if (!ctx.db.queryOne("SELECT 1 FROM meetings WHERE id = ?", {id}))
            throw notFound("Meeting not found", "MEETING_NOT_FOUND");
        // A POST without a body is taken as {}, which completes the meeting as ready with variant
        // 0.
        const auto in = req.body.empty() ? nlohmann::json::object() : body::object(req);
        const std::string status = body::optionalString(in, "status").value_or("ready");
        // The mask keeps the low 16 bits of variant, so the cast gets 0 to 65535: 65536 becomes 0
        // and -1 becomes 65535.
        if (status == "error")
            writeError(ctx.db, id, std::nullopt,
                       body::optionalString(in, "errorMessage").value_or("Processing failed (test hook)"));
        else if (status == "ready")
            writeReady(ctx.db, id, std::nullopt,
                       SampleContent::transcript(
                           body::isNull(in, "variant")
                               ? 0
                               : static_cast<int>(body::requiredInteger(in, "variant") & 0xffff)));
        else
            throw badRequest("\"status\" must be \"ready\" or \"error\"", "INVALID_FIELD");
        sendJson(res, nlohmann::ordered_json::object());
    });
    server.Post(R"(/__test/(meetings|folders|cues|users)/([^/]+)/times)",
                [&ctx](const Req& req, Res& res) { handleSetTimes(ctx, req, res); });
    server.Post("/__test/clock", [](const Req& req, Res& res) {
        const auto in = body::object(req);
        crypto::advanceClock(body::requiredInteger(in, "advanceMs"));
        nlohmann::ordered_json out;
        out["nowMs"] = crypto::nowMs();
        sendJson(res, out);
    });
    server.Post("/__test/processing", [&ctx](const Req& req, Res& res) {
        const auto in = body::object(req);
        // Either switch may be sent alone, and one that is missing or null is left as it is. The
        // isNull tests below see to that: without them, sending just pauseMidJob would call
        // setHeld with the default false.
        if (body::isNull(in, "held") && body::isNull(in, "pauseMidJob"))
            throw badRequest("Missing field \"held\"", "MISSING_FIELD");
        if (!body::isNull(in, "held"))
            ctx.worker.setHeld(body::optionalBool(in, "held", false));
        if (!body::isNull(in, "pauseMidJob"))
            ctx.worker.setPauseMidJob(body::optionalBool(in, "pauseMidJob", false));
        sendJson(res, nlohmann::ordered_json::object());
    });
    server.Get("/__test/processing", [&ctx](const Req&, Res& res) {
        nlohmann::ordered_json out;
        out["pausedMidJob"] = ctx.worker.isPausedMidJob();
        sendJson(res, out);
    });
}

} // namespace vorlen::server
