#pragma once

#include "vorlen_models/folder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorlen {

// A top-level folder is at level 1; a folder at this level takes no sub-folders.
inline constexpr int maxFolderDepth = 20;

using FolderIndex = QHash<QString, Folder>;

// For a repeated id the later folder wins.
FolderIndex folderById(const QList<Folder>& folders);
// The folders under parentId (none: the top level), by sortOrder, then name ignoring case.
QList<Folder> folderChildren(const QList<Folder>& folders, const std::optional<QString>& parentId);
// 1 for a top-level folder or an unknown id, 0 for none; a cycle ends the walk.
int folderDepth(const std::optional<QString>& folderId, const FolderIndex& index);
bool canCreateSubfolder(const std::optional<QString>& parentId, const FolderIndex& index);
// The id first, then its parent and so on up; never repeats an id.
QStringList ancestorFolderIds(const QString& folderId, const FolderIndex& index);
// The names from the top-level ancestor down to the folder, joined by " / ".
QString folderPathLabel(const Folder& folder, const FolderIndex& index);

} // namespace vorlen
