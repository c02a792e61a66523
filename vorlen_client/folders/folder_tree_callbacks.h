#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace vorlen {

// The host's side of a folder tree: the tree never calls the server itself.
struct FolderTreeCallbacks
{
    // A row was chosen: a folder id, none for "All Meetings", the trash id for the trash.
    std::function<void(const std::optional<QString>& folderId)> onSelect;
    std::function<QCoro::Task<void>(const QString& name, const std::optional<QString>& parentId)> onCreate;
    std::function<QCoro::Task<void>(const QString& folderId, const QString& name)> onRename;
    std::function<QCoro::Task<void>(const QString& folderId)> onDelete;
    // Writes the folder's meetings out; empty when the host offers no export.
    std::function<void(const QString& folderId)> onExport;
    // The host's 4-second message bar.
    std::function<void(const QString& message)> showMessage;
};

} // namespace vorlen
