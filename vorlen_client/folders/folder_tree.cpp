/*
 * Lays out the sidebar's folder tree and runs the flows that create and rename folders. Data
 * enters through setData, which keeps it in m_inputs; refreshRows then adds the expansion state
 * and has the nodes brought in line. The nodes hold a reference to m_inputs, so it must be
 * complete before they are synced and must outlive them. Clicks travel the other way, from a row
 * through the functions in m_inputs to the host's callbacks, and a new selection shows once the
 * host passes it back to setData. The dialog flows are coroutines that suspend while the person
 * decides.
 */
#include "vorlen_client/folders/folder_tree.h"

#include "vorlen_client/folders/create_folder_dialog.h"
#include "vorlen_client/folders/dialog_answer.h"
#include "vorlen_client/folders/folder_tree_node.h"
#include "vorlen_client/folders/rename_folder_dialog.h"
#include "vorlen_client/folders/round_icon_button.h"
#include "vorlen_client/folders/sidebar_row.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

namespace vorlen {

FolderTree::FolderTree(FolderTreeCallbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("folderTree"));
    // Wired once: the nodes call these through their reference to m_inputs, so rows made later
    // need no wiring of their own here.
    m_inputs.toggleExpanded = [this](const QString& id) { toggleExpanded(id); };
    m_inputs.select = [this](const QString& id) { select(id); };
    // Failures of the host's callbacks are the host's to show; a flow started here ends quietly.
    m_inputs.rename = [this](const QString& id) { runOwned(this, renameFolder(id)); };
    m_inputs.remove = [this](const QString& id) {
        if (m_callbacks.onDelete)
            runOwned(this, callHeld(m_callbacks.onDelete, id));
    };
    m_inputs.createChild = [this](const QString& id) { runOwned(this, createFolder(id)); };
    // Left empty when the host offers no export; the node's menu tests this function and then
    // leaves the entry out.
    if (m_callbacks.onExport)
        m_inputs.exportFolder = m_callbacks.onExport;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 4, 8, 4);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("foldersTitle"));
    m_title->setFont(VorlenTextTheme::sectionMeta(QColor()).font());
    setThemeRole(m_title, "muted");
    header->addWidget(m_title, 1);
    m_newFolderButton = new RoundIconButton(QStringLiteral("add"), 24);
    m_newFolderButton->setObjectName(QStringLiteral("newFolderButton"));
    header->addWidget(m_newFolderButton);
    column->addLayout(header);

    m_allMeetingsRow = new SidebarRow(QStringLiteral("inbox"));
    m_allMeetingsRow->setObjectName(QStringLiteral("allMeetingsRow"));
    // Matches the state before the first setData, when no folder id is selected.
    m_allMeetingsRow->setSelected(true);
    column->addWidget(m_allMeetingsRow);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("folderScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take focus themselves; the scroll area would be an unnamed stop between them.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("folderList"));
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(2);
    // Holds nothing but the top-level nodes. A sync takes them out and appends them again, and in
    // a layout shared with the trash row they would end up below it.
    m_folderLayout = new QVBoxLayout;
    m_folderLayout->setContentsMargins(0, 0, 0, 0);
    m_folderLayout->setSpacing(0);
    listColumn->addLayout(m_folderLayout);
    m_trashRow = new SidebarRow(QStringLiteral("delete"));
    m_trashRow->setObjectName(QStringLiteral("trashRow"));
    listColumn->addWidget(m_trashRow);
    listColumn->addStretch(1);
    scroll->setWidget(list);
    // The sidebar's own background shows through.
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    connect(m_newFolderButton, &QAbstractButton::clicked, this,
            [this] { runOwned(this, createFolder(std::nullopt)); });
    relabelOnLanguageChange(this, [this] {
        const VorlenL10n texts = l10n();
        m_title->setText(texts.folders());
        m_newFolderButton->setToolTip(texts.newFolder());
        m_newFolderButton->setAccessibleName(texts.newFolder());
        m_allMeetingsRow->setLabel(texts.allMeetings());
        m_trashRow->setLabel(texts.trash());
    });
    connect(m_allMeetingsRow, &SidebarRow::tapped, this, [this] { select(std::nullopt); });
    connect(m_trashRow, &SidebarRow::tapped, this, [this] { select(trashFolderId()); });
}

FolderTree::~FolderTree()
{
    // Open dialogs answer "none" while the tree is still whole, so their flows end cleanly.
    delete m_createDialog.data();
    delete m_renameDialog.data();
    // The nodes read this tree's inputs: they go before the inputs do.
    qDeleteAll(std::exchange(m_nodes, {}));
}

// The lookup tables are rebuilt only for a changed folder list, while the counts are taken anew on
// every call.
void FolderTree::setData(const QList<Folder>& folders, const std::optional<QString>& selectedFolderId,
                         const QList<Meeting>& meetings, int trashCount)
{
    // Must be worked out before m_inputs is overwritten below; afterwards both comparisons would
    // find equal values.
    const bool changed = folders != m_inputs.folders || selectedFolderId != m_inputs.selectedFolderId;
    if (folders != m_inputs.folders) {
        m_inputs.folders = folders;
        m_inputs.index = folderById(folders);
        m_inputs.childrenByParent.clear();
        // Groups the sub-folders by parent id, so that a node finds its children with one lookup.
        // Folders without a parent are not in this map; refreshRows picks them from the full list.
        for (const Folder& folder : folders) {
            if (folder.parentId)
                m_inputs.childrenByParent[*folder.parentId].append(folder);
        }
        for (auto it = m_inputs.childrenByParent.begin(); it != m_inputs.childrenByParent.end(); ++it)
            *it = folderChildren(*it, it.key());
    }
    m_inputs.selectedFolderId = selectedFolderId;

    // Counts the meetings directly in a folder, without adding those of its sub-folders. With two
    // meetings in A, one in A's child B and one in no folder, A shows 2, B shows 1 and "All
    // Meetings" shows 4.
    m_inputs.counts.clear();
    for (const Meeting& meeting : meetings) {
        if (meeting.folderId)
            ++m_inputs.counts[*meeting.folderId];
    }
    m_meetingCount = int(meetings.size());
    m_trashCount = trashCount;

    // A refetch that brings the same folders and selection skips this, so a branch the person has
    // collapsed above the selection stays collapsed.
    if (changed)
        m_state.expandSelectionPath(selectedFolderId, m_inputs.index);
    refreshRows();
}

void FolderTree::toggleExpanded(const QString& folderId)
{
    m_state.toggleExpanded(folderId);
    refreshRows();
}

// Searches the existing nodes level by level. A folder below a collapsed one has no node, so the
// answer for it is null even though the folder exists.
SidebarRow* FolderTree::folderRow(const QString& folderId) const
{
    QList<FolderTreeNode*> pending = m_nodes;
    while (!pending.isEmpty()) {
        FolderTreeNode* node = pending.takeFirst();
        if (node->folder().id == folderId)
            return node->row();
        pending.append(node->childNodes());
    }
    return nullptr;
}

CreateFolderDialog* FolderTree::openCreateFolderDialog() const
{
    return m_createDialog.data();
}

RenameFolderDialog* FolderTree::openRenameFolderDialog() const
{
    return m_renameDialog.data();
}

void FolderTree::refreshRows()
{
    // The nodes read the expanded ids from m_inputs, not from m_state, so this copy has to come
    // before the sync.
    m_inputs.expandedIds = m_state.expandedIds();
    // The trash is selected through a folder id too, so choosing it clears this row without a
    // separate flag.
    m_allMeetingsRow->setSelected(!m_inputs.selectedFolderId);
    m_allMeetingsRow->setCount(m_meetingCount);
    m_trashRow->setSelected(isTrashFolder(m_inputs.selectedFolderId));
    m_trashRow->setCount(m_trashCount);
    FolderTreeNode::syncNodes(m_folderLayout, m_nodes, folderChildren(m_inputs.folders, std::nullopt), 0, {},
                              m_inputs);
    // Comes after the sync because it reads the order of the rows from the finished layout.
    keepReadingOrder();
}

namespace {

// The widgets Tab stops at under `layout`, in the order they are laid out; a row's own buttons
// follow the row.
void appendTabStopsInLayoutOrder(QLayout* layout, QList<QWidget*>& stops)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // A layout nested directly in another has no widget of its own, so its items are walked in
        // place.
        if (QLayout* inner = item->layout()) {
            appendTabStopsInLayoutOrder(inner, stops);
            continue;
        }
        QWidget* widget = item->widget();
        // Spacers and stretches hold neither a layout nor a widget.
        if (!widget)
            continue;
        if (widget->focusPolicy() & Qt::TabFocus) {
            stops.append(widget);
            for (QWidget* own : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (own->focusPolicy() & Qt::TabFocus)
                    stops.append(own);
        }
        // Leads through widgets that take no focus themselves: a folder node's layout holds its
        // row and then the box with its child nodes, which gives parent before children.
        if (widget->layout())
            appendTabStopsInLayoutOrder(widget->layout(), stops);
    }
}

} // namespace

void FolderTree::keepReadingOrder()
{
    // Rows made after the sidebar was built would otherwise come last in the window's Tab chain,
    // after the recent meetings: Tab walks "All Meetings", the folders as shown, then "Trash".
    QList<QWidget*> stops{m_allMeetingsRow};
    appendTabStopsInLayoutOrder(m_folderLayout, stops);
    stops.append(m_trashRow);
    // Links neighbours from front to back, since setTabOrder places its second widget right after
    // its first. For the stops All, A, B, Trash the calls are All-A, A-B, B-Trash.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

// Leaves the tree's own selection alone; the highlight moves when the host answers with setData.
void FolderTree::select(const std::optional<QString>& folderId)
{
    if (m_callbacks.onSelect)
        m_callbacks.onSelect(folderId);
}

QCoro::Task<void> FolderTree::createFolder(std::optional<QString> initialParentId)
{
    // One dialog at a time: a second request brings the open one forward and ends, and its
    // proposed parent is dropped.
    if (m_createDialog) {
        m_createDialog->raise();
        co_return;
    }
    // An explicit parent, as from a folder's menu, wins over the current selection. With neither,
    // no parent is proposed.
    auto* dialog = new CreateFolderDialog(
        m_inputs.folders, initialParentId ? initialParentId : m_inputs.selectedFolderId, this);
    m_createDialog = dialog;
    // Returns at once, unlike exec; the coroutine then suspends until the answer arrives.
    dialog->open();
    // The dialog answers once, also when it goes with the tree.
    const std::optional<CreateFolderInput> input =
        co_await whileAlive(this, dialogAnswer<CreateFolderDialog, CreateFolderInput>(dialog));
    // Not deleted directly, because the answer can resume this code from inside the dialog's own
    // signal. Clearing the pointer right after lets a new dialog open before the old one is really
    // gone.
    if (m_createDialog)
        m_createDialog->deleteLater();
    m_createDialog = nullptr;
    if (!input || input->name.isEmpty())
        co_return;

    // The folder list may have changed while the dialog was open.
    if (!canCreateSubfolder(input->parentId, m_inputs.index)) {
        // The host is not asked to create anything here; the message is the only result.
        if (m_callbacks.showMessage)
            m_callbacks.showMessage(l10n().foldersCanNestLevels());
        co_return;
    }
    if (!m_callbacks.onCreate)
        co_return;
    co_await whileAlive(this, callHeld(m_callbacks.onCreate, input->name, input->parentId));
    // Opens the parent so that the new folder can be seen below it; a top-level folder needs no
    // such step. The id stays in m_state, so this also works when the host delivers the new list
    // later.
    if (input->parentId) {
        m_state.expand(*input->parentId);
        refreshRows();
    }
}

// Takes the id by value: the coroutine keeps its own copy, which is still needed after the dialog
// has been answered, when a reference from the caller could be dangling.
QCoro::Task<void> FolderTree::renameFolder(QString folderId)
{
    if (m_renameDialog) {
        m_renameDialog->raise();
        co_return;
    }
    // An id no longer in the index opens the dialog with an empty name.
    const auto found = m_inputs.index.constFind(folderId);
    auto* dialog = new RenameFolderDialog(found != m_inputs.index.cend() ? found->name : QString(), this);
    m_renameDialog = dialog;
    QCoro::Task<std::optional<QString>> answer = askPrompt(dialog);
    const std::optional<QString> name = co_await whileAlive(this, std::move(answer));
    m_renameDialog = nullptr;
    // Covers a dismissed dialog, an empty name and a host without renaming; in these cases nothing
    // is called.
    if (!name || name->isEmpty() || !m_callbacks.onRename)
        co_return;
    co_await whileAlive(this, callHeld(m_callbacks.onRename, folderId, *name));
}

} // namespace vorlen
