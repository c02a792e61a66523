/*
 * Answers HTTP requests on meetings by turning them into SQL on the meetings table and JSON
 * replies. Each handler authenticates the caller first; those that name a meeting then load its
 * row through readableMeeting or writableMeeting, whose exceptions end the request before anything
 * changes. Input is checked before the first write, and create, update, restore and speaker
 * renaming read the row again so that the reply shows what was stored. Processing is only
 * requested here: handleProcess stamps the row with a new job id, queues it on the worker and
 * replies without waiting.
 */
#include "server/meetings/meeting_routes.h"

#include "server/accounts/account.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/http/api_error.h"
#include "server/http/json_body.h"
#include "server/http/responses.h"
#include "server/media/media_store.h"
#include "server/meetings/folder_rules.h"
#include "server/meetings/meeting_record.h"
#include "server/processing/processing_worker.h"
#include "server/team/plan_limits.h"

#include <httplib.h>
#include <map>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;

// A missing parameter and an empty one both come back as "", which the callers treat as "use the
// default".
std::string queryParam(const Req& req, const std::string& key)
{
    return req.has_param(key) ? req.get_param_value(key) : std::string();
}

// Fixed ORDER BY clauses; the client's text only selects one of them. Each ends with the
// insertion order (rowid, newest first like the dates), so equal rows never swap between polls.
const std::map<std::string, std::string>& sortClauses()
{
    // "(f.name IS NULL) ASC" is 0 for a meeting in a folder and 1 for one without, so unfiled
    // meetings come last; the test for '[]' does the same for meetings without topics. The alias f
    // exists only through the folder join that handleList adds.
    static const std::map<std::string, std::string> clauses = {
        {"date", "m.start DESC, m.created_at DESC, m.rowid DESC"},
        {"name", "m.display_name COLLATE NOCASE ASC, m.start DESC, m.rowid DESC"},
        {"folder", "(f.name IS NULL) ASC, f.name COLLATE NOCASE ASC, m.start DESC, m.rowid DESC"},
        {"duration", "m.duration_ms DESC, m.start DESC, m.rowid DESC"},
        {"language", "m.language COLLATE NOCASE ASC, m.start DESC, m.rowid DESC"},
        {"updated", "m.updated_at DESC, m.start DESC, m.rowid DESC"},
        {"topic", "(m.category_topics = '[]') ASC, m.category_topics COLLATE NOCASE ASC, m.start DESC, "
                  "m.rowid DESC"},
    };
    return clauses;
}

void handleList(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    // Only a missing "sort" means "date"; an empty one is looked up like other text and refused.
    const std::string sort = req.has_param("sort") ? req.get_param_value("sort") : "date";
    const auto clause = sortClauses().find(sort);
    if (clause == sortClauses().end())
        throw badRequest("Unknown sort order \"" + sort + "\"", "INVALID_SORT");
    const std::string trashedText = queryParam(req, "trashed");
    if (!trashedText.empty() && trashedText != "true" && trashedText != "false")
        throw badRequest("\"trashed\" must be true or false", "INVALID_QUERY");
    const bool trashed = trashedText == "true";

    // The LEFT JOIN keeps meetings that have no folder. The two owner placeholders both take the
    // caller's id: one matches the caller's own meetings, the other those of accounts whose parent
    // is the caller.
    std::string sql =
        std::string(kMeetingSelect) +
        "LEFT JOIN folders f ON f.id = m.folder_id WHERE (m.user_id = ? OR u.parent_user_id = ?) AND " +
        (trashed ? "m.deleted_at IS NOT NULL" : "m.deleted_at IS NULL");
    // Values bind by position, so each condition added below must append its text and its value in
    // the same order.
    std::vector<SqlValue> params = {caller.id, caller.id};
    if (req.has_param("folderId")) {
        const std::string folderId = req.get_param_value("folderId");
        // The folder is checked against the caller's own id, even though the list can also hold
        // team members' meetings.
        requireOwnFolder(ctx.db, folderId, caller.id);
        sql += " AND m.folder_id = ?";
        params.emplace_back(folderId);
    }
    const std::string search = body::trimmed(queryParam(req, "query"));
    if (!search.empty()) {
        // Each column gets its own placeholder, so the search text is bound once per column. instr
        // matches it literally, so "%" and "_" are no wildcards, and lower on both sides makes
        // "PLAN" find "plan".
        const char* searched[] = {"m.display_name", "m.title", "m.category_topics", "COALESCE(m.summary, '')",
                                  "m.language"};
        std::string any;
        for (const char* column : searched) {
            any += (any.empty() ? "" : " OR ") + std::string("instr(lower(") + column + "), lower(?)) > 0";
            params.emplace_back(search);
        }
        // The parentheses are essential: AND binds tighter than OR, so without them a match in a
        // later column would bypass the owner and trash conditions.
        sql += " AND (" + any + ")";
    }
    sql += " ORDER BY " + clause->second;
    // Starting from an explicit array makes an empty result "[]" rather than null.
    auto list = nlohmann::ordered_json::array();
    for (const auto& row : ctx.db.query(sql, params))
        list.push_back(meetingJson(row, caller.id));
    sendJson(res, list);
}

// A null folderId yields nullopt, meaning "in no folder". The folder is checked against ownerId,
// which for an existing meeting is the owner stored in its row.
std::optional<std::string> folderArgument(ServerContext& ctx, const nlohmann::json& in,
                                          const std::string& ownerId)
{
    if (body::isNull(in, "folderId"))
        return std::nullopt;
    const std::string folderId = body::requiredString(in, "folderId");
    requireOwnFolder(ctx.db, folderId, ownerId);
    return folderId;
}

// The limit applies after trimming and counts bytes, not characters: 150 two-byte letters already
// reach 300. A name that is blank after trimming is accepted and replaced by a default.
std::string displayNameArgument(const nlohmann::json& in)
{
    std::string name = body::trimmed(body::requiredString(in, "displayName"));
    if (name.size() > 300)
        throw badRequest("Field \"displayName\" is too long", "INVALID_FIELD");
    // The name heads the notes' e-mail subject; a line break there would start a header of its own.
    if (name.find_first_of("\r\n") != std::string::npos)
        throw badRequest("Field \"displayName\" must be on one line", "INVALID_FIELD");
    return name.empty() ? "Untitled meeting" : name;
}

// Reads the row again after a write. It repeats the access check, so a meeting deleted in the
// meantime gives 404 instead of stale data.
SqlRow reload(ServerContext& ctx, const Account& caller, const std::string& id)
{
    return readableMeeting(ctx.db, caller, id);
}

void handleCreate(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const auto in = body::object(req);
    const std::string name = displayNameArgument(in);
    const auto folderId = folderArgument(ctx, in, caller.id);
    const bool camera = body::optionalBool(in, "includeCamera", false);
    const bool systemAudio = body::optionalBool(in, "includeSystemAudio", false);
    // Checked before the insert, so a refusal leaves no meeting behind.
    requireRecordingMinutesLeft(ctx.db, caller.id);
    const std::string id = crypto::newId();
    const auto now = crypto::nowMs();
    // The name fills both display_name and title; handleUpdate later changes only display_name, so
    // title keeps the name given at creation. One timestamp serves start, created_at and
    // updated_at, which are therefore equal in a new row.
    ctx.db.exec(
        "INSERT INTO meetings (id, user_id, display_name, title, folder_id, start, status, include_camera, "
        "include_system_audio, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'recording', ?, ?, ?, ?)",
        {id, caller.id, name, name, folderId ? SqlValue(*folderId) : SqlValue(nullptr), now,
         static_cast<std::int64_t>(camera), static_cast<std::int64_t>(systemAudio), now, now});
    sendJson(res, meetingJson(reload(ctx, caller, id), caller.id), 201);
}

void handleGet(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const SqlRow row = readableMeeting(ctx.db, caller, req.matches[1]);
    // An empty locale counts as none given.
    std::optional<std::string> locale;
    if (req.has_param("locale") && !req.get_param_value("locale").empty())
        locale = req.get_param_value("locale");
    sendJson(res, bundleJson(ctx.db, row, caller.id, locale));
}

// Both fields are optional. They are parsed and checked before the transaction begins, so a bad
// folderId cannot leave a new name half applied.
void handleUpdate(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const SqlRow row = writableMeeting(ctx.db, caller, req.matches[1]);
    const std::string id = row.text(mcol::Id);
    const auto in = body::object(req);
    std::optional<std::string> name;
    if (body::has(in, "displayName"))
        name = displayNameArgument(in);
    // Presence is recorded separately because nullopt alone is ambiguous: {"folderId": null} takes
    // the meeting out of its folder, while {} leaves the folder as it is.
    const bool changeFolder = body::has(in, "folderId");
    std::optional<std::string> folderId;
    if (changeFolder)
        folderId = folderArgument(ctx, in, row.text(mcol::UserId));
    Transaction tx(ctx.db);
    if (name)
        ctx.db.exec("UPDATE meetings SET display_name = ? WHERE id = ?", {*name, id});
    if (changeFolder)
        ctx.db.exec("UPDATE meetings SET folder_id = ? WHERE id = ?",
                    {folderId ? SqlValue(*folderId) : SqlValue(nullptr), id});
    // Runs even when neither field was sent, so an empty update still moves the meeting up in the
    // "updated" order.
    ctx.db.exec("UPDATE meetings SET updated_at = ? WHERE id = ?", {crypto::nowMs(), id});
    tx.commit();
    sendJson(res, meetingJson(reload(ctx, caller, id), caller.id));
}

// By default the meeting only goes to the trash and its row stays; permanent=true removes media
// and row at once, whether or not the meeting was trashed before.
void handleDelete(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const SqlRow row = writableMeeting(ctx.db, caller, req.matches[1]);
    const std::string id = row.text(mcol::Id);
    const std::string permanent = queryParam(req, "permanent");
    if (permanent == "true") {
        Transaction tx(ctx.db);
        deleteMeetingMedia(ctx.db, ctx.mediaDir, id);
        ctx.db.exec("DELETE FROM meetings WHERE id = ?", {id});
        tx.commit();
    } else if (permanent.empty() || permanent == "false") {
        const auto now = crypto::nowMs();
        // COALESCE keeps the first trashing time: a meeting trashed at 1000 and again at 5000
        // still has deleted_at 1000, with updated_at 5000.
        ctx.db.exec("UPDATE meetings SET deleted_at = COALESCE(deleted_at, ?), updated_at = ? WHERE id = ?",
                    {now, now, id});
    } else {
        throw badRequest("\"permanent\" must be true or false", "INVALID_QUERY");
    }
    sendJson(res, nlohmann::ordered_json::object());
}

// Restoring a meeting that is not in the trash is no error; deleted_at simply stays NULL.
void handleRestore(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const SqlRow row = writableMeeting(ctx.db, caller, req.matches[1]);
    const std::string id = row.text(mcol::Id);
    // A folder deleted meanwhile leaves the restored meeting in "All meetings".
    ctx.db.exec("UPDATE meetings SET deleted_at = NULL, updated_at = ?, folder_id = CASE WHEN folder_id IN "
                "(SELECT id FROM folders) THEN folder_id ELSE NULL END WHERE id = ?",
                {crypto::nowMs(), id});
    sendJson(res, meetingJson(reload(ctx, caller, id), caller.id));
}

void handleProcess(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const SqlRow row = writableMeeting(ctx.db, caller, req.matches[1]);
    const std::string id = row.text(mcol::Id);
    // The microphone track is required; a system track is optional, and the worker looks for it
    // itself.
    if (!findMedia(ctx.db, ctx.mediaDir, id, "microphone"))
        throw ApiError(409, "NO_MEDIA", "Upload the microphone recording before processing the meeting");
    requireRecordingMinutesLeft(ctx.db, row.text(mcol::UserId));
    // Comes after the other checks, so a request refused for missing media or minutes does not get
    // this far.
    consumeAiRequest(ctx.db, row.text(mcol::UserId));
    const std::string jobId = crypto::newId();
    // The new job id makes an earlier job for this meeting stale, since the worker compares ids.
    // The row must be written before enqueue: the worker may start at once and drops a job whose
    // id it does not find there.
    ctx.db.exec("UPDATE meetings SET status = 'processing', error_message = NULL, job_id = ?, updated_at = ? "
                "WHERE id = ?",
                {jobId, crypto::nowMs(), id});
    ctx.worker.enqueue(id, jobId);
    nlohmann::ordered_json out;
    out["meetingId"] = id;
    out["jobId"] = jobId;
    out["status"] = "processing";
    sendJson(res, out, 202);
}

// Names are stored in the transcript as a map from speaker id to display name. The ids themselves
// stay unchanged, so a speaker can be renamed again under the same id.
void handleRenameSpeaker(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const SqlRow row = writableMeeting(ctx.db, caller, req.matches[1]);
    const auto in = body::object(req);
    const std::string speakerId = body::requiredString(in, "speakerId");
    const std::string name = body::requiredName(in, "displayName", 100);
    if (row.isNull(mcol::Transcript))
        throw ApiError(409, "NO_TRANSCRIPT", "The meeting has no transcript yet");
    auto transcript = nlohmann::ordered_json::parse(row.text(mcol::Transcript));
    const auto& speakers = transcript["speakers"];
    // Unknown ids are refused so that the map gains no stray entries. A transcript without
    // "speakers" yields null here, which iterates as empty and so ends in the same 404.
    if (std::find(speakers.begin(), speakers.end(), speakerId) == speakers.end())
        throw notFound("Speaker not found", "SPEAKER_NOT_FOUND");
    // Adding a key to an ordered_json object can move its entries, so the speakers reference must
    // not be used from here on.
    if (!transcript.contains("speakerNames") || !transcript["speakerNames"].is_object())
        transcript["speakerNames"] = nlohmann::ordered_json::object();
    transcript["speakerNames"][speakerId] = name;
    ctx.db.exec("UPDATE meetings SET transcript = ?, updated_at = ? WHERE id = ?",
                {transcript.dump(), crypto::nowMs(), row.text(mcol::Id)});
    sendJson(res, bundleJson(ctx.db, reload(ctx, caller, row.text(mcol::Id)), caller.id, std::nullopt));
}

} // namespace

// The handlers capture ctx by reference, so it must outlive the server. The id pattern stops at a
// slash and has to match the whole path, so "/v1/meetings/x/restore" does not reach the
// single-meeting handlers.
void registerMeetingRoutes(httplib::Server& server, ServerContext& ctx)
{
    const std::string one = R"(/v1/meetings/([^/]+))";
    server.Get("/v1/meetings", [&ctx](const Req& req, Res& res) { handleList(ctx, req, res); });
    server.Post("/v1/meetings", [&ctx](const Req& req, Res& res) { handleCreate(ctx, req, res); });
    server.Get(one, [&ctx](const Req& req, Res& res) { handleGet(ctx, req, res); });
    server.Patch(one, [&ctx](const Req& req, Res& res) { handleUpdate(ctx, req, res); });
    server.Delete(one, [&ctx](const Req& req, Res& res) { handleDelete(ctx, req, res); });
    server.Post(one + "/restore", [&ctx](const Req& req, Res& res) { handleRestore(ctx, req, res); });
    server.Post(one + "/process", [&ctx](const Req& req, Res& res) { handleProcess(ctx, req, res); });
    server.Patch(one + "/speakers", [&ctx](const Req& req, Res& res) { handleRenameSpeaker(ctx, req, res); });
}

} // namespace vorlen::server
