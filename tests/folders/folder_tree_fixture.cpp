/*
 * Builds folders and meetings for the tree tests, records what the tree asks of its host, and
 * finds menus and their actions. Tests hand callbacks() to a tree, act on its widgets and read the
 * recorder's lists afterwards; its flags choose whether a creation is slow or fails.
 */
#include "folder_tree_fixture.h"

#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/folders/sidebar_row.h"

#include <QAction>
#include <QCoroTimer>
#include <QMenu>
#include <QToolButton>
#include <chrono>
#include <stdexcept>

namespace vorlen::test {

Folder makeFolder(const QString& id, const QString& name, const std::optional<QString>& parentId,
                  qint64 sortOrder)
{
    Folder folder;
    folder.id = id;
    folder.name = name;
    folder.parentId = parentId;
    folder.sortOrder = sortOrder;
    return folder;
}

QList<Folder> folderChain(int levels)
{
    QList<Folder> folders;
    for (int level = 1; level <= levels; ++level) {
        // folderChain(3) gives f1 without a parent, f2 under f1 and f3 under f2; zero levels give
        // an empty list.
        const std::optional<QString> parent =
            level == 1 ? std::nullopt : std::optional<QString>(QStringLiteral("f%1").arg(level - 1));
        folders.append(
            makeFolder(QStringLiteral("f%1").arg(level), QStringLiteral("F%1").arg(level), parent));
    }
    return folders;
}

Meeting meetingIn(const std::optional<QString>& folderId)
{
    Meeting meeting;
    // Each meeting gets the same id, which suits tests that count meetings but not ones that tell
    // them apart.
    meeting.id = QStringLiteral("m");
    meeting.folderId = folderId;
    meeting.durationMs = 1000;
    return meeting;
}

// The callbacks keep a pointer to this recorder, so it has to outlive them and stay where it is.
FolderTreeCallbacks HostRecorder::callbacks()
{
    FolderTreeCallbacks callbacks;
    callbacks.onSelect = [this](const std::optional<QString>& id) { selected.append(id); };
    callbacks.onCreate = [this](QString name, std::optional<QString> parentId) -> QCoro::Task<void> {
        // Recorded before any wait or failure, so a pending or refused creation is listed too.
        created.append({name, parentId});
        if (slowCreate)
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        // Counted ahead of the throw: a creation that fails has finished as well.
        ++createsFinished;
        if (failCreate)
            throw std::runtime_error("The server refused the folder");
        co_return;
    };
    callbacks.onRename = [this](QString id, QString name) -> QCoro::Task<void> {
        renamed.append({id, name});
        // Makes the lambda a coroutine, which is where its Task comes from. The recording is done
        // before the caller gets that Task.
        co_return;
    };
    callbacks.onDelete = [this](QString id) -> QCoro::Task<void> {
        deleted.append(id);
        co_return;
    };
    callbacks.showMessage = [this](const QString& message) { messages.append(message); };
    return callbacks;
}

QMenu* openFolderMenu(FolderTree& tree, const QString& folderId)
{
    // Null for a folder without a row, such as one below a closed parent.
    SidebarRow* row = tree.folderRow(folderId);
    if (!row)
        return nullptr;
    row->menuButton()->click();
    // Looked up after the click, as a child of the row whose button was pressed.
    return row->findChild<QMenu*>(QStringLiteral("folderMenu"));
}

QAction* menuAction(QMenu* menu, const QString& objectName)
{
    for (QAction* action : menu->actions()) {
        if (action->objectName() == objectName)
            return action;
    }
    // Tests use null to show that an entry is absent, so it is an ordinary result here.
    return nullptr;
}

} // namespace vorlen::test
