#pragma once

#include <string>

namespace vorlen::server {

class Database;

constexpr int kMaxFolderDepth = 20; // a top-level folder is level 1

// 404 FOLDER_NOT_FOUND unless the folder exists and belongs to the user.
void requireOwnFolder(Database& db, const std::string& folderId, const std::string& userId);
int folderLevel(Database& db, const std::string& folderId);   // 1 for a top-level folder
int subtreeHeight(Database& db, const std::string& folderId); // 1 for a folder without children
bool isInSubtree(Database& db, const std::string& candidateId, const std::string& rootId);

} // namespace vorlen::server
