#pragma once

#include "vorlen_client/screens/teams/teams_screen_state.h"

#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vorlen {

class AccountPlanCard;
class DesktopAppShell;
class IconButton;
class LibraryListHeader;
class MeetingList;
class ProviderContainer;
class Router;
class TeamMemberRow;
struct Meeting;
struct TeamMember;

// Team management at "/teams": the owner's members in the sidebar and the selected member's
// meetings, taken from the owner's own list (the server includes the members' meetings there).
// A sub-account sees nothing here, and nothing is asked of the server for it.
class TeamsScreen : public QWidget
{
    Q_OBJECT

public:
    TeamsScreen(ProviderContainer& container, Router& router, QWidget* parent = nullptr);
    ~TeamsScreen() override;

    TeamsScreenState& state() const { return *m_state; }
    const std::optional<QString>& selectedMemberId() const { return m_state->selectedMemberId(); }
    SortMode sortMode() const { return m_state->sortMode(); }
    MeetingsViewMode viewMode() const { return m_state->viewMode(); }
    const MeetingsQuery& currentQuery() const { return m_state->currentQuery(); }

    void selectMember(const QString& memberId) { m_state->selectMember(memberId); }
    void setSortMode(SortMode mode) { m_state->setSortMode(mode); }
    void setViewMode(MeetingsViewMode mode) { m_state->setViewMode(mode); }
    void addMember();

    // Null for a sub-account, whose screen is empty.
    DesktopAppShell* shell() const { return m_shell; }
    MeetingList* meetingList() const { return m_list; }
    QList<TeamMemberRow*> memberRows() const { return m_rows; }

    // The meetings of one member, in the list's order; a meeting without an owner is nobody's.
    static QList<Meeting> memberMeetings(const QList<Meeting>& meetings, const QString& memberId);

private:
    void build();
    QWidget* buildSidebar();
    QWidget* buildBody();
    void showMembers();
    void showMeetings();
    void selectFirstMemberLater();
    std::optional<TeamMember> selectedMember() const;
    void openMeeting(const Meeting& meeting);

    ProviderContainer& m_container;
    Router& m_router;
    TeamsScreenState* m_state;
    bool m_selectionPending = false;

    DesktopAppShell* m_shell = nullptr;
    QLabel* m_membersTitle = nullptr;
    IconButton* m_addButton = nullptr;
    QStackedWidget* m_memberPane = nullptr;
    QLabel* m_membersError = nullptr;
    QLabel* m_noMembers = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<TeamMemberRow*> m_rows;
    QLabel* m_topTitle = nullptr;
    QStackedWidget* m_meetingsPane = nullptr;
    QLabel* m_meetingsError = nullptr;
    QLabel* m_selectHint = nullptr;
    QWidget* m_memberView = nullptr;
    LibraryListHeader* m_memberHeader = nullptr;
    MeetingList* m_list = nullptr;
};

} // namespace vorlen
