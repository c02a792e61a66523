/*
 * Answers questions about the folder tree by following parent_id with one query per step. Level
 * and membership are found by walking up from a folder, height by recursing down through its
 * children. The upward walks stop at a repeated id, but the downward one needs a tree without
 * cycles.
 */
#include "server/meetings/folder_rules.h"

#include "server/core/database.h"
#include "server/http/api_error.h"

#include <set>

namespace vorlen::server {

// A folder of another user gives the same error as one that does not exist.
void requireOwnFolder(Database& db, const std::string& folderId, const std::string& userId)
{
    if (!db.queryOne("SELECT 1 FROM folders WHERE id = ? AND user_id = ?", {folderId, userId}))
        throw notFound("Folder not found", "FOLDER_NOT_FOUND");
}

// Counts the folders from this one up to the top, itself included. An unknown id gives 0.
int folderLevel(Database& db, const std::string& folderId)
{
    int level = 0;
    std::set<std::string> seen;
    std::optional<std::string> current = folderId;
    while (current && seen.insert(*current).second) {
        auto row = db.queryOne("SELECT parent_id FROM folders WHERE id = ?", {*current});
        if (!row)
            break;
        ++level;
        current = row->optText(0);
    }
    return level;
}

int subtreeHeight(Database& db, const std::string& folderId)
{
    int height = 1;
    for (const auto& child : db.query("SELECT id FROM folders WHERE parent_id = ?", {folderId}))
        height = std::max(height, 1 + subtreeHeight(db, child.text(0)));
    return height;
}

// A folder counts as part of its own subtree, so equal ids give true.
bool isInSubtree(Database& db, const std::string& candidateId, const std::string& rootId)
{
    std::set<std::string> seen;
    std::optional<std::string> current = candidateId;
    while (current && seen.insert(*current).second) {
        if (*current == rootId)
            return true;
        auto row = db.queryOne("SELECT parent_id FROM folders WHERE id = ?", {*current});
        if (!row)
            return false;
        current = row->optText(0);
    }
    return false;
}

} // namespace vorlen::server
