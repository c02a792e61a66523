/*
 * Stacks a library screen's sections in one vertical layout under the primary navigation, and
 * builds the folder callbacks that work against the server. Every add method appends to that same
 * layout, and those that create a widget return it so that the screen can go on configuring it.
 * serverFolderCallbacks is static and needs only the container, so a screen can fetch the
 * callbacks, complete them and then pass them to addFolderPane.
 */
#include "vorlen_client/shell/library_sidebar.h"

#include "vorlen_client/export/ui/folder_export_dialog.h"
#include "vorlen_client/folders/folder_pane.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/shell/desktop_primary_nav.h"
#include "vorlen_models/user.h"

#include <QApplication>
#include <QCoroTask>
#include <QVBoxLayout>

namespace vorlen {
namespace {

constexpr int kSideMargin = 12;
constexpr int kEndMargin = 16;

} // namespace

LibrarySidebar::LibrarySidebar(Router& router, DesktopNavDestination selected, bool showTeams,
                               QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)),
      m_nav(new DesktopPrimaryNav(router, selected, showTeams))
{
    m_layout->setContentsMargins(kSideMargin, kEndMargin, kSideMargin, kEndMargin);
    m_layout->setSpacing(16);
    m_layout->addWidget(m_nav);
}

bool LibrarySidebar::offersTeams(const std::optional<User>& user)
{
    return !user || !user->isSubaccount();
}

FolderTreeCallbacks LibrarySidebar::serverFolderCallbacks(ProviderContainer& container)
{
    // The lambdas hold the container by reference, so it has to outlive every copy of these
    // callbacks.
    FolderTreeCallbacks callbacks;
    // A failed change goes back to the tree, which then leaves the folders as they were.
    callbacks.onCreate = [&container](const QString& name, const std::optional<QString>& parentId) {
        return meeting_actions::createFolder(container, name, parentId);
    };
    callbacks.onRename = [&container](const QString& folderId, const QString& name) {
        return meeting_actions::renameFolder(container, folderId, name);
    };
    callbacks.onDelete = [&container](const QString& folderId) {
        return meeting_actions::deleteFolder(container, folderId);
    };
    callbacks.onExport = [&container](const QString& folderId) {
        // The folder menu has closed by now: the window it was in parents the dialogs.
        QWidget* window = QApplication::activeWindow();
        // The container is the owner of the export task, since this static function has no sidebar
        // to tie it to.
        runOwned(&container, exportFolderWithDialog(container, window, folderId),
                 showInMessageBar(container));
    };
    callbacks.showMessage = [&container](const QString& text) {
        container.read(messageBarProvider).show(text);
    };
    return callbacks;
}

FolderPane* LibrarySidebar::addFolderPane(FolderTreeCallbacks callbacks)
{
    auto* pane = new FolderPane(std::move(callbacks));
    // Sections with stretch 0 leave the free height to this pane; one added with a stretch of its
    // own would share it.
    m_layout->addWidget(pane, 1);
    return pane;
}

DesktopRecentMeetings* LibrarySidebar::addRecentMeetings(DesktopRecentMeetings::OpenAction onOpen)
{
    auto* recent = new DesktopRecentMeetings(std::move(onOpen));
    m_layout->addWidget(recent);
    return recent;
}

void LibrarySidebar::addSection(QWidget* section, int stretch)
{
    m_layout->addWidget(section, stretch);
}

void LibrarySidebar::addSection(QLayout* section)
{
    m_layout->addLayout(section);
}

void LibrarySidebar::setBottomClearance(int clearance)
{
    QMargins margins = m_layout->contentsMargins();
    // A clearance of 0 gives 16 and one of 80 gives 80. Comparing with the constant and not with
    // the present margin lets a later, smaller clearance shrink it again.
    margins.setBottom(qMax(kEndMargin, clearance));
    m_layout->setContentsMargins(margins);
}

} // namespace vorlen
