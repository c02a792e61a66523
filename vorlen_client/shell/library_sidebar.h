#pragma once

#include "vorlen_client/folders/folder_tree_callbacks.h"
#include "vorlen_client/shell/desktop_nav_destination.h"
#include "vorlen_client/shell/desktop_recent_meetings.h"

#include <QWidget>
#include <optional>

class QLayout;
class QVBoxLayout;

namespace vorlen {

class DesktopPrimaryNav;
class FolderPane;
class ProviderContainer;
class Router;
struct User;

// The column a library screen puts into the shell's sidebar: the primary navigation at the top,
// then the screen's sections (the folder tree, the recent meetings, a member list) in the order
// they are added.
class LibrarySidebar : public QWidget
{
public:
    LibrarySidebar(Router& router, DesktopNavDestination selected, bool showTeams, QWidget* parent = nullptr);

    // Team management is offered to everyone but a sub-account, also while no user is known.
    static bool offersTeams(const std::optional<User>& user);
    // Creating, renaming and deleting folders on the server, failures in the message bar; the
    // screen adds what choosing a folder does.
    static FolderTreeCallbacks serverFolderCallbacks(ProviderContainer& container);

    // The folder tree takes the height the other sections leave.
    FolderPane* addFolderPane(FolderTreeCallbacks callbacks);
    DesktopRecentMeetings* addRecentMeetings(DesktopRecentMeetings::OpenAction onOpen);
    void addSection(QWidget* section, int stretch = 0);
    void addSection(QLayout* section);

    // Room kept under the last section, never less than the column's own margin.
    void setBottomClearance(int clearance);

    DesktopPrimaryNav* nav() const { return m_nav; }

private:
    QVBoxLayout* m_layout;
    DesktopPrimaryNav* m_nav;
};

} // namespace vorlen
