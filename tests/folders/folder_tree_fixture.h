#pragma once

#include "vorlen_client/folders/folder_tree_callbacks.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/meeting.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class QAction;
class QMenu;

namespace vorlen {
class FolderTree;
}

namespace vorlen::test {

Folder makeFolder(const QString& id, const QString& name,
                  const std::optional<QString>& parentId = std::nullopt, qint64 sortOrder = 0);
// Folders "f1" (top level, named "F1") down to "f<levels>", each the child of the one before.
QList<Folder> folderChain(int levels);
Meeting meetingIn(const std::optional<QString>& folderId);

// Records what the tree hands its host; onCreate fails while `failCreate` is set.
struct HostRecorder
{
    QList<std::optional<QString>> selected;
    QList<std::pair<QString, std::optional<QString>>> created;
    QList<std::pair<QString, QString>> renamed;
    QStringList deleted;
    QStringList messages;
    bool failCreate = false;
    // onCreate then waits for the event loop before it ends, as a server call does.
    bool slowCreate = false;
    int createsFinished = 0;

    FolderTreeCallbacks callbacks();
};

// Clicks a folder's menu button and returns the menu it opened.
QMenu* openFolderMenu(FolderTree& tree, const QString& folderId);
QAction* menuAction(QMenu* menu, const QString& objectName);

} // namespace vorlen::test
