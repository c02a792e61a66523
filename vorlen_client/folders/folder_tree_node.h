#pragma once

#include "vorlen_models/folder.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class QMenu;
class QVBoxLayout;

namespace vorlen {

class SidebarRow;
struct FolderTreeNodeInputs;

// One folder of the tree and, while it is expanded, its children. Updated in place on every
// rebuild; child nodes are kept per folder id.
class FolderTreeNode : public QWidget
{
    Q_OBJECT

public:
    FolderTreeNode(const FolderTreeNodeInputs& inputs, QWidget* parent = nullptr);

    // Brings `nodes` in `layout` in line with `folders` at `depth`, reusing nodes by folder id.
    // `path` holds the ids above this level: a folder already on it is left out, so that
    // repeated ids cannot nest a folder inside itself.
    static void syncNodes(QVBoxLayout* layout, QList<FolderTreeNode*>& nodes, const QList<Folder>& folders,
                          int depth, const QSet<QString>& path, const FolderTreeNodeInputs& inputs);

    const Folder& folder() const { return m_folder; }
    SidebarRow* row() const { return m_row; }
    const QList<FolderTreeNode*>& childNodes() const { return m_children; }

    void setFolder(const Folder& folder, int depth, const QSet<QString>& path);

    // The folder's menu, shown at its menu button; it deletes itself when closed.
    QMenu* openMenu();

private:
    const FolderTreeNodeInputs& m_inputs;
    Folder m_folder;
    bool m_canCreateSubfolder = true;
    SidebarRow* m_row = nullptr;
    QWidget* m_childBox = nullptr;
    QVBoxLayout* m_childLayout = nullptr;
    QList<FolderTreeNode*> m_children;
};

} // namespace vorlen
