/*
 * Shows one folder as a row with a box for its children below it, and builds the levels underneath
 * by recursion. syncNodes matches a list of folders to existing nodes and calls setFolder on them,
 * and setFolder calls syncNodes again for the next level when the folder is expanded. Clicks and
 * menu choices go out through the functions in the shared inputs, which the nodes read but do not
 * change.
 */
#include "vorlen_client/folders/folder_tree_node.h"

#include "vorlen_client/folders/folder_tree_node_inputs.h"
#include "vorlen_client/folders/sidebar_row.h"
#include "vorlen_client/l10n/vorlen_l10n.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// Removed at once from the tree, deleted once the event that may be running on it has returned.
void discardNode(FolderTreeNode* node)
{
    // Hidden before it is detached, since a widget without a parent counts as a window of its own.
    node->hide();
    node->setParent(nullptr);
    node->deleteLater();
}

} // namespace

// Keeps a reference to the inputs, not a copy: new data and functions are seen without
// reconnecting, but the inputs must outlive the node.
FolderTreeNode::FolderTreeNode(const FolderTreeNodeInputs& inputs, QWidget* parent)
    : QWidget(parent), m_inputs(inputs)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_row = new SidebarRow(QStringLiteral("folder"));
    m_row->addMenuButton(QStringLiteral("folderMenuButton"));
    column->addWidget(m_row);

    // A widget of its own, so that a whole level can be hidden with one call and then takes no
    // space.
    m_childBox = new QWidget;
    m_childLayout = new QVBoxLayout(m_childBox);
    m_childLayout->setContentsMargins(0, 0, 0, 0);
    m_childLayout->setSpacing(0);
    m_childBox->hide();
    column->addWidget(m_childBox);

    connect(m_row, &SidebarRow::tapped, this, [this] {
        if (m_inputs.select)
            m_inputs.select(m_folder.id);
    });
    connect(m_row, &SidebarRow::toggleRequested, this, [this] {
        if (m_inputs.toggleExpanded)
            m_inputs.toggleExpanded(m_folder.id);
    });
    connect(m_row->menuButton(), &QToolButton::clicked, this, [this] { openMenu(); });
}

void FolderTreeNode::syncNodes(QVBoxLayout* layout, QList<FolderTreeNode*>& nodes,
                               const QList<Folder>& folders, int depth, const QSet<QString>& path,
                               const FolderTreeNodeInputs& inputs)
{
    // The old nodes are set aside and taken out of the layout, then appended again in the order of
    // `folders`. From A, B, C to the folders C, A, D, the nodes of C and A are reused, D gets a
    // new one and B's is discarded.
    QList<FolderTreeNode*> previous = std::move(nodes);
    nodes.clear();
    for (FolderTreeNode* node : previous)
        layout->removeWidget(node);

    for (const Folder& folder : folders) {
        if (path.contains(folder.id))
            continue;
        FolderTreeNode* node = nullptr;
        for (qsizetype i = 0; i < previous.size(); ++i) {
            if (previous[i]->folder().id == folder.id) {
                // Taken out of the old list, so a node is used once, and whatever is left there at
                // the end has no folder any more.
                node = previous.takeAt(i);
                break;
            }
        }
        if (!node)
            node = new FolderTreeNode(inputs);
        // A new node has no parent until the layout gives it one, so this must come before show(),
        // which would otherwise open it as a separate window.
        layout->addWidget(node);
        nodes.append(node);
        node->setFolder(folder, depth, path);
        node->show();
    }
    for (FolderTreeNode* node : previous)
        discardNode(node);
}

void FolderTreeNode::setFolder(const Folder& folder, int depth, const QSet<QString>& path)
{
    m_folder = folder;
    setObjectName(QStringLiteral("folderNode_") + folder.id);
    m_row->setObjectName(QStringLiteral("folderRow_") + folder.id);
    // Stored here and read when the menu opens, where it decides between the sub-folder entry and
    // the disabled notice.
    m_canCreateSubfolder = canCreateSubfolder(folder.id, m_inputs.index);

    // The ids from the top down to this folder. If B lies under A, this is {A, B}, and a child
    // entry with the id A is dropped, which stops the recursion when parent links form a circle.
    QSet<QString> below = path;
    below.insert(folder.id);
    QList<Folder> children = m_inputs.childrenByParent.value(folder.id);
    children.removeIf([&below](const Folder& child) { return below.contains(child.id); });
    const bool expanded = m_inputs.expandedIds.contains(folder.id);

    m_row->setLabel(folder.name);
    m_row->setDepth(depth);
    m_row->setCount(m_inputs.counts.value(folder.id));
    // With no selection the optional is empty and equals no id, so the row stays unselected.
    m_row->setSelected(m_inputs.selectedFolderId == folder.id);
    // Uses the filtered list, so a folder whose only children were dropped counts as having none.
    m_row->setHasChildren(!children.isEmpty());
    m_row->setExpanded(expanded);

    if (expanded && !children.isEmpty()) {
        syncNodes(m_childLayout, m_children, children, depth + 1, below, m_inputs);
        m_childBox->show();
    } else {
        // An empty list discards the child nodes. Which folders below were expanded is not lost,
        // as that is held in the inputs, and nodes made later read it from there.
        syncNodes(m_childLayout, m_children, {}, depth + 1, below, m_inputs);
        m_childBox->hide();
    }
}

QMenu* FolderTreeNode::openMenu()
{
    const VorlenL10n texts = l10n();
    auto* menu = new QMenu(m_row);
    menu->setObjectName(QStringLiteral("folderMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions carry their own copy of the id. With the node as context of the connections,
    // they are cut when it is destroyed.
    const QString id = m_folder.id;

    if (m_canCreateSubfolder) {
        QAction* child = menu->addAction(texts.newSubfolder());
        child->setObjectName(QStringLiteral("newSubfolderAction"));
        child->setData(QStringLiteral("child"));
        connect(child, &QAction::triggered, this, [this, id] {
            if (m_inputs.createChild)
                m_inputs.createChild(id);
        });
    } else {
        QAction* limit = menu->addAction(texts.maxFolderDepthReached());
        limit->setObjectName(QStringLiteral("maxFolderDepthAction"));
        limit->setEnabled(false);
    }
    QAction* rename = menu->addAction(texts.rename());
    rename->setObjectName(QStringLiteral("renameAction"));
    rename->setData(QStringLiteral("rename"));
    connect(rename, &QAction::triggered, this, [this, id] {
        if (m_inputs.rename)
            m_inputs.rename(id);
    });
    QAction* remove = menu->addAction(texts.deleteLabel());
    remove->setObjectName(QStringLiteral("deleteAction"));
    remove->setData(QStringLiteral("delete"));
    connect(remove, &QAction::triggered, this, [this, id] {
        if (m_inputs.remove)
            m_inputs.remove(id);
    });

    if (m_inputs.exportFolder) {
        menu->addSeparator();
        QAction* exportAll = menu->addAction(texts.exportFolder());
        exportAll->setObjectName(QStringLiteral("exportFolderAction"));
        exportAll->setData(QStringLiteral("export"));
        connect(exportAll, &QAction::triggered, this, [this, id] {
            if (m_inputs.exportFolder)
                m_inputs.exportFolder(id);
        });
    }

    QToolButton* button = m_row->menuButton();
    // Opens at the button's lower left corner. popup returns at once, so the caller receives a
    // menu that is still open.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    return menu;
}

} // namespace vorlen
