/*
 * Answers tree questions about a flat folder list: an index by id, the sorted children of one
 * parent, and walks up the parent links. The depth and the sub-folder limit both rest on
 * ancestorFolderIds, so they share its handling of cycles and unknown ids.
 */
#include "vorlen_client/library/folder_utils.h"

#include <QSet>
#include <algorithm>

namespace vorlen {

FolderIndex folderById(const QList<Folder>& folders)
{
    FolderIndex index;
    index.reserve(folders.size());
    for (const Folder& folder : folders)
        index.insert(folder.id, folder);
    return index;
}

QList<Folder> folderChildren(const QList<Folder>& folders, const std::optional<QString>& parentId)
{
    QList<Folder> children;
    for (const Folder& folder : folders) {
        if (folder.parentId == parentId)
            children.append(folder);
    }
    // Stable, so folders equal in both sortOrder and lower-cased name keep their order from the
    // input.
    std::stable_sort(children.begin(), children.end(), [](const Folder& a, const Folder& b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return a.name.toLower() < b.name.toLower();
    });
    return children;
}

int folderDepth(const std::optional<QString>& folderId, const FolderIndex& index)
{
    if (!folderId)
        return 0;
    return static_cast<int>(ancestorFolderIds(*folderId, index).size());
}

bool canCreateSubfolder(const std::optional<QString>& parentId, const FolderIndex& index)
{
    // A parent at level 19 gives 19 < 20 and may take a child; one at level 20 may not.
    return !parentId || folderDepth(parentId, index) < maxFolderDepth;
}

QStringList ancestorFolderIds(const QString& folderId, const FolderIndex& index)
{
    QStringList ids;
    QSet<QString> seen;
    std::optional<QString> current = folderId;
    // Without the seen check, folders that are each other's parent would loop forever; A under B
    // under A gives A, B.
    while (current && !seen.contains(*current)) {
        seen.insert(*current);
        ids.append(*current);
        const auto it = index.constFind(*current);
        if (it == index.cend())
            break;
        current = it->parentId;
    }
    return ids;
}

QString folderPathLabel(const Folder& folder, const FolderIndex& index)
{
    QStringList names{folder.name};
    // Seeded with the folder's own id, so a cycle back to it does not repeat its name.
    QSet<QString> seen{folder.id};
    std::optional<QString> current = folder.parentId;
    while (current && !seen.contains(*current)) {
        seen.insert(*current);
        const auto it = index.constFind(*current);
        if (it == index.cend())
            break;
        names.prepend(it->name);
        current = it->parentId;
    }
    return names.join(QStringLiteral(" / "));
}

} // namespace vorlen
