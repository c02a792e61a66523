/*
 * Keeps the set of open folder ids, changed one folder at a time or along a whole ancestor path.
 */
#include "vorlen_client/folders/folder_tree_state.h"

namespace vorlen {

void FolderTreeState::expand(const QString& folderId)
{
    m_expandedIds.insert(folderId);
}

void FolderTreeState::toggleExpanded(const QString& folderId)
{
    // QSet::remove returns false for an absent id, and only then is the id inserted.
    if (!m_expandedIds.remove(folderId))
        m_expandedIds.insert(folderId);
}

void FolderTreeState::expandSelectionPath(const std::optional<QString>& selectedFolderId,
                                          const FolderIndex& index)
{
    if (!selectedFolderId)
        return;
    for (const QString& id : ancestorFolderIds(*selectedFolderId, index))
        m_expandedIds.insert(id);
}

} // namespace vorlen
