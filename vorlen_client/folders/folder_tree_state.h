#pragma once

#include "vorlen_client/library/folder_utils.h"

#include <QSet>
#include <QString>
#include <optional>

namespace vorlen {

// Which folders of a tree show their children. Lives as long as the tree, across new folder lists.
class FolderTreeState
{
public:
    const QSet<QString>& expandedIds() const { return m_expandedIds; }
    bool isExpanded(const QString& folderId) const { return m_expandedIds.contains(folderId); }

    void expand(const QString& folderId);
    // Adds an absent id and removes a present one.
    void toggleExpanded(const QString& folderId);
    // Opens every ancestor of the selection, the selection included; never collapses anything.
    void expandSelectionPath(const std::optional<QString>& selectedFolderId, const FolderIndex& index);

private:
    QSet<QString> m_expandedIds;
};

} // namespace vorlen
