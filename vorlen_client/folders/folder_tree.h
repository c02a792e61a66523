#pragma once

#include "vorlen_client/folders/folder_tree_callbacks.h"
#include "vorlen_client/folders/folder_tree_node_inputs.h"
#include "vorlen_client/folders/folder_tree_state.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/meeting.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace vorlen {

class CreateFolderDialog;
class FolderTreeNode;
class RenameFolderDialog;
class SidebarRow;

// The sidebar's folder tree: "All Meetings", the folders nested as the server links them, and
// the trash, with the folder menu and the folder dialogs. The host hands it new data after every
// refetch; which folders are expanded survives that.
class FolderTree : public QWidget
{
    Q_OBJECT

public:
    explicit FolderTree(FolderTreeCallbacks callbacks, QWidget* parent = nullptr);
    ~FolderTree() override;

    // Rows are updated in place; a new selection or folder list also opens the selection's path.
    void setData(const QList<Folder>& folders, const std::optional<QString>& selectedFolderId,
                 const QList<Meeting>& meetings, int trashCount);

    const QList<Folder>& folders() const { return m_inputs.folders; }
    const std::optional<QString>& selectedFolderId() const { return m_inputs.selectedFolderId; }
    const FolderTreeState& state() const { return m_state; }

    void toggleExpanded(const QString& folderId);

    // Asks for a new folder (proposing initialParentId, or the selection) and hands it to onCreate.
    // A failure of onCreate reaches the caller and leaves the parent as it was.
    QCoro::Task<void> createFolder(std::optional<QString> initialParentId = std::nullopt);
    // Asks for a folder's new name and hands a non-empty one to onRename.
    QCoro::Task<void> renameFolder(QString folderId);

    SidebarRow* allMeetingsRow() const { return m_allMeetingsRow; }
    SidebarRow* trashRow() const { return m_trashRow; }
    QAbstractButton* newFolderButton() const { return m_newFolderButton; }
    // The row of a folder that is shown now, or null.
    SidebarRow* folderRow(const QString& folderId) const;
    // The dialog open now, or null.
    CreateFolderDialog* openCreateFolderDialog() const;
    RenameFolderDialog* openRenameFolderDialog() const;

private:
    void refreshRows();
    void keepReadingOrder();
    void select(const std::optional<QString>& folderId);

    FolderTreeCallbacks m_callbacks;
    FolderTreeState m_state;
    FolderTreeNodeInputs m_inputs;
    int m_meetingCount = 0;
    int m_trashCount = 0;

    QLabel* m_title = nullptr;
    QAbstractButton* m_newFolderButton = nullptr;
    SidebarRow* m_allMeetingsRow = nullptr;
    SidebarRow* m_trashRow = nullptr;
    QVBoxLayout* m_folderLayout = nullptr;
    QList<FolderTreeNode*> m_nodes;
    QPointer<CreateFolderDialog> m_createDialog;
    QPointer<RenameFolderDialog> m_renameDialog;
};

} // namespace vorlen
