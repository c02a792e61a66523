#pragma once

#include "vorlen_client/library/folder_utils.h"
#include "vorlen_models/folder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace vorlen {

// What every node of a folder tree draws from: the data of the latest rebuild and the tree's
// actions, each taking the folder's id.
struct FolderTreeNodeInputs
{
    QList<Folder> folders;
    FolderIndex index;
    // folderChildren of every parent id, worked out once per folder list.
    QHash<QString, QList<Folder>> childrenByParent;
    std::optional<QString> selectedFolderId;
    QSet<QString> expandedIds;
    QHash<QString, int> counts;

    std::function<void(const QString&)> toggleExpanded;
    std::function<void(const QString&)> select;
    std::function<void(const QString&)> rename;
    std::function<void(const QString&)> remove;
    std::function<void(const QString&)> createChild;
    // Empty when the tree offers no export.
    std::function<void(const QString&)> exportFolder;
};

} // namespace vorlen
