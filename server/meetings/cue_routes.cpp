/*
 * Serves the cues of a meeting as JSON through three handlers that share one context. Each handler
 * authenticates the caller, then looks up the meeting named in the URL, with read access for the
 * list and write access for create and delete, and uses the id from that row in its SQL. The list
 * and the create reply go through the same select and converter, so a cue has one shape in both.
 */
#include "server/meetings/cue_routes.h"

#include "server/accounts/account.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/http/api_error.h"
#include "server/http/json_body.h"
#include "server/http/responses.h"
#include "server/meetings/meeting_record.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;

// Reads the columns by position, so their order must match kCueSelect. A cue without text has no
// "text" key at all, rather than a null.
nlohmann::ordered_json cueJson(const SqlRow& row)
{
    nlohmann::ordered_json c;
    c["id"] = row.text(0);
    c["positionMs"] = row.integer(1);
    c["kind"] = row.text(2);
    if (!row.isNull(3))
        c["text"] = row.text(3);
    c["createdAt"] = row.integer(4);
    return c;
}

const char* kCueSelect = "SELECT id, position_ms, kind, text, created_at FROM cues ";

void handleList(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const std::string meetingId = readableMeeting(ctx.db, caller, req.matches[1]).text(mcol::Id);
    auto list = nlohmann::ordered_json::array();
    for (const auto& row : ctx.db.query(std::string(kCueSelect) +
                                            "WHERE meeting_id = ? ORDER BY position_ms, created_at, rowid",
                                        {meetingId}))
        list.push_back(cueJson(row));
    sendJson(res, list);
}

void handleCreate(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const std::string meetingId = writableMeeting(ctx.db, caller, req.matches[1]).text(mcol::Id);
    const auto in = body::object(req);
    const auto position = body::requiredInteger(in, "positionMs");
    // Zero is accepted: it is the very start of the recording.
    if (position < 0)
        throw badRequest("Field \"positionMs\" must not be negative", "INVALID_FIELD");
    const std::string kind = body::requiredString(in, "kind");
    if (kind != "mark" && kind != "note")
        throw badRequest("Field \"kind\" must be \"mark\" or \"note\"", "INVALID_FIELD");
    auto text = body::optionalString(in, "text");
    // size() counts bytes, not characters, and exactly 10000 still passes.
    if (text && text->size() > 10000)
        throw badRequest("Field \"text\" is too long", "INVALID_FIELD");
    const std::string id = crypto::newId();
    ctx.db.exec(
        "INSERT INTO cues (id, meeting_id, position_ms, kind, text, created_at) VALUES (?, ?, ?, ?, ?, ?)",
        {id, meetingId, position, kind, text ? SqlValue(*text) : SqlValue(nullptr), crypto::nowMs()});
    // The row is read back, so the reply shows what was stored. The result is dereferenced
    // unchecked because the insert above has just made the row.
    sendJson(res, cueJson(*ctx.db.queryOne(std::string(kCueSelect) + "WHERE id = ?", {id})), 201);
}

void handleDelete(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const std::string meetingId = writableMeeting(ctx.db, caller, req.matches[1]).text(mcol::Id);
    // The meeting id in the condition ties the cue to the meeting whose access was checked. A cue
    // of another meeting matches no row and gets the same 404 as an unknown id.
    if (ctx.db.exec("DELETE FROM cues WHERE id = ? AND meeting_id = ?",
                    {std::string(req.matches[2]), meetingId}) == 0)
        throw notFound("Cue not found", "CUE_NOT_FOUND");
    sendJson(res, nlohmann::ordered_json::object());
}

} // namespace

// The handlers hold ctx by reference, so it must outlive the server.
void registerCueRoutes(httplib::Server& server, ServerContext& ctx)
{
    const std::string cues = R"(/v1/meetings/([^/]+)/cues)";
    server.Get(cues, [&ctx](const Req& req, Res& res) { handleList(ctx, req, res); });
    server.Post(cues, [&ctx](const Req& req, Res& res) { handleCreate(ctx, req, res); });
    server.Delete(cues + "/([^/]+)", [&ctx](const Req& req, Res& res) { handleDelete(ctx, req, res); });
}

} // namespace vorlen::server
