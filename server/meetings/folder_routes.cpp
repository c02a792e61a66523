/*
 * Serves a user's folder tree as a flat JSON list in which parentId carries the structure, and
 * lets the user create, rename, move and delete folders. The handlers check ownership, depth and
 * cycles with the helpers from the folder rules before they write, and do their writes inside a
 * transaction. A failed check throws before commit() is reached. Create and update reply with the
 * folder as read back from the database.
 */
#include "server/meetings/folder_routes.h"

#include "server/accounts/account.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/http/api_error.h"
#include "server/http/json_body.h"
#include "server/http/responses.h"
#include "server/meetings/folder_rules.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::server {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;

// folderJson reads these columns by position, so a change of order here needs the same change
// there.
const char* kFolderSelect = "SELECT id, name, parent_id, sort_order, created_at FROM folders ";

nlohmann::ordered_json folderJson(const SqlRow& row)
{
    nlohmann::ordered_json j;
    j["id"] = row.text(0);
    j["name"] = row.text(1);
    // A top-level folder gets an explicit null, so the key is present in every folder.
    j["parentId"] = row.isNull(2) ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(row.text(2));
    j["sortOrder"] = row.integer(3);
    j["createdAt"] = row.integer(4);
    return j;
}

// The folder must exist, since the query result is dereferenced without a check. Both callers load
// an id they have just inserted or checked.
nlohmann::ordered_json loadFolder(Database& db, const std::string& id)
{
    return folderJson(*db.queryOne(std::string(kFolderSelect) + "WHERE id = ?", {id}));
}

ApiError depthError()
{
    return badRequest("Folders can nest at most " + std::to_string(kMaxFolderDepth) + " levels",
                      "FOLDER_DEPTH_LIMIT");
}

void handleList(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    auto list = nlohmann::ordered_json::array();
    // Sort orders repeat across parents and after deletions; the insertion order (rowid) breaks ties.
    for (const auto& row :
         ctx.db.query(std::string(kFolderSelect) + "WHERE user_id = ? ORDER BY sort_order, created_at, rowid",
                      {caller.id}))
        list.push_back(folderJson(row));
    sendJson(res, list);
}

void handleCreate(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const auto in = body::object(req);
    const std::string name = body::requiredName(in, "name", 100);
    const auto parentId = body::optionalString(in, "parentId");
    Transaction tx(ctx.db);
    if (parentId) {
        requireOwnFolder(ctx.db, *parentId, caller.id);
        // A parent on level 19 can take a child on level 20, while a parent on level 20 is refused
        // because the child would be on level 21.
        if (folderLevel(ctx.db, *parentId) >= kMaxFolderDepth)
            throw depthError();
    }
    // IS also matches NULL, which = never does, so the same query counts top-level folders. The
    // count becomes the new sort order: with three siblings the folder gets 3 and goes after
    // orders 0, 1 and 2.
    const auto siblings = ctx.db.queryOne("SELECT COUNT(*) FROM folders WHERE user_id = ? AND parent_id IS ?",
                                          {caller.id, parentId ? SqlValue(*parentId) : SqlValue(nullptr)});
    const std::string id = crypto::newId();
    ctx.db.exec("INSERT INTO folders (id, user_id, name, parent_id, sort_order, created_at) VALUES (?, ?, ?, "
                "?, ?, ?)",
                {id, caller.id, name, parentId ? SqlValue(*parentId) : SqlValue(nullptr),
                 siblings->integer(0), crypto::nowMs()});
    tx.commit();
    sendJson(res, loadFolder(ctx.db, id), 201);
}

void handleUpdate(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const std::string id = req.matches[1];
    requireOwnFolder(ctx.db, id, caller.id);
    const auto in = body::object(req);
    std::optional<std::string> name;
    if (body::has(in, "name"))
        name = body::requiredName(in, "name", 100);
    const bool move = body::has(in, "parentId");
    // When move is true and parentId holds no value, the folder goes to the top level. When move
    // is false, its parent stays as it is.
    const auto parentId = move ? body::optionalString(in, "parentId") : std::nullopt;
    Transaction tx(ctx.db);
    if (move && parentId) {
        requireOwnFolder(ctx.db, *parentId, caller.id);
        // Keeps the parent links free of cycles. subtreeHeight and deleteSubtree rely on that, as
        // they recurse into children without noting which folders they have visited, so this check
        // also has to come before the height is measured.
        if (isInSubtree(ctx.db, *parentId, id))
            throw badRequest("A folder cannot be moved into itself or one of its sub-folders",
                             "FOLDER_CYCLE");
        // The whole subtree moves along, so its height counts too: a folder of height 2 under a
        // parent on level 18 reaches level 20 and fits, one of height 3 would reach 21.
        if (folderLevel(ctx.db, *parentId) + subtreeHeight(ctx.db, id) > kMaxFolderDepth)
            throw depthError();
    }
    if (name)
        ctx.db.exec("UPDATE folders SET name = ? WHERE id = ?", {*name, id});
    // The sort order is not changed by a move, so the folder may share its number with a new
    // sibling. The list query settles such ties.
    if (move)
        ctx.db.exec("UPDATE folders SET parent_id = ? WHERE id = ?",
                    {parentId ? SqlValue(*parentId) : SqlValue(nullptr), id});
    tx.commit();
    sendJson(res, loadFolder(ctx.db, id));
}

// Deletes the children before the folder itself, so no row is left whose parent_id names a deleted
// folder. It runs several statements per folder and relies on the caller's transaction to make
// them one change.
void deleteSubtree(Database& db, const std::string& id)
{
    for (const auto& child : db.query("SELECT id FROM folders WHERE parent_id = ?", {id}))
        deleteSubtree(db, child.text(0));
    // Meetings are never lost with their folder: they move to "All meetings".
    db.exec("UPDATE meetings SET folder_id = NULL WHERE folder_id = ?", {id});
    db.exec("DELETE FROM folders WHERE id = ?", {id});
}

void handleDelete(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const std::string id = req.matches[1];
    Transaction tx(ctx.db);
    requireOwnFolder(ctx.db, id, caller.id);
    deleteSubtree(ctx.db, id);
    tx.commit();
    sendJson(res, nlohmann::ordered_json::object());
}

} // namespace

void registerFolderRoutes(httplib::Server& server, ServerContext& ctx)
{
    const std::string one = R"(/v1/folders/([^/]+))";
    server.Get("/v1/folders", [&ctx](const Req& req, Res& res) { handleList(ctx, req, res); });
    server.Post("/v1/folders", [&ctx](const Req& req, Res& res) { handleCreate(ctx, req, res); });
    server.Patch(one, [&ctx](const Req& req, Res& res) { handleUpdate(ctx, req, res); });
    server.Delete(one, [&ctx](const Req& req, Res& res) { handleDelete(ctx, req, res); });
}

} // namespace vorlen::server
