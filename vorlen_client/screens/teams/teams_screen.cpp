#include "vorlen_client/screens/teams/teams_screen.h"

#include "vorlen_client/account/account_plan_card.h"
#include "vorlen_client/account/app_profile_drawer.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/home/home_header_texts.h"
#include "vorlen_client/screens/teams/add_team_member_dialog.h"
#include "vorlen_client/screens/teams/team_member_row.h"
#include "vorlen_client/screens/teams/team_members_provider.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/shell/desktop_profile_button.h"
#include "vorlen_client/shell/desktop_top_bar.h"
#include "vorlen_client/shell/library_list_header.h"
#include "vorlen_client/shell/library_sidebar.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/busy_spinner.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/page_helpers.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/team_member.h"
#include "vorlen_models/user.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// No user at all gives false, so the screen is still built when nobody is signed in.
bool isSubaccount(const std::optional<User>& user)
{
    return user && user->isSubaccount();
}

} // namespace

TeamsScreen::TeamsScreen(ProviderContainer& container, Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router),
      m_state(new TeamsScreenState(container, this))
{
    setObjectName(QStringLiteral("teamsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Nothing is built, and so nothing fetched, for a sub-account.
    if (isSubaccount(container.read(authUserProvider).value()))
        return;
    build();
}

TeamsScreen::~TeamsScreen() = default;

void TeamsScreen::build()
{
    m_shell = new DesktopAppShell(buildSidebar(), buildBody());
    layout()->addWidget(m_shell);
    m_shell->setEndDrawer(new AppProfileDrawer(m_container, m_router));

    connect(&m_container.read(teamMembersProvider), &ProviderNode::changed, this, &TeamsScreen::showMembers);
    connect(&m_container.read(authUserProvider), &ProviderNode::changed, this, [this] {
        // Whoever became a sub-account meanwhile sees nothing either.
        m_shell->setVisible(!isSubaccount(m_container.read(authUserProvider).value()));
        showMembers();
    });
    connect(m_state, &TeamsScreenState::changed, this, &TeamsScreen::showMembers);
    m_state->start();
    relabelOnLanguageChange(this, [this] {
        const VorlenL10n texts = l10n();
        m_membersTitle->setText(texts.teamMembers());
        m_addButton->setLabel(texts.addTeamMember());
        m_topTitle->setText(texts.teams());
        m_noMembers->setText(texts.noTeamMembersYet());
        m_selectHint->setText(texts.selectTeamMember());
        showMembers();
    });
}

QWidget* TeamsScreen::buildSidebar()
{
    auto* sidebar = new LibrarySidebar(m_router, DesktopNavDestination::teams, true);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 0, 0);
    m_membersTitle = new QLabel;
    m_membersTitle->setObjectName(QStringLiteral("teamMembersTitle"));
    m_membersTitle->setFont(VorlenTextTheme::sectionMeta({}).font());
    setThemeRole(m_membersTitle, "muted");
    header->addWidget(m_membersTitle, 1);
    m_addButton = new IconButton(QStringLiteral("person_add"), 20);
    m_addButton->setObjectName(QStringLiteral("addTeamMemberButton"));
    connect(m_addButton, &QAbstractButton::clicked, this, &TeamsScreen::addMember);
    header->addWidget(m_addButton);
    sidebar->addSection(header);

    m_memberPane = new QStackedWidget;
    m_memberPane->setObjectName(QStringLiteral("memberPane"));
    m_memberPane->addWidget(centredPage(new BusySpinner));
    m_membersError = paneLabel("membersError", "muted");
    m_memberPane->addWidget(m_membersError);
    m_noMembers = paneLabel("noTeamMembers", "muted");
    m_memberPane->addWidget(m_noMembers);
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    m_rowsLayout->addStretch();
    m_memberPane->addWidget(scrollingPage(rows));
    sidebar->addSection(m_memberPane, 1);
    return sidebar;
}

QWidget* TeamsScreen::buildBody()
{
    auto* body = new QWidget;
    auto* layout = tightColumn(body);

    m_topTitle = new QLabel;
    m_topTitle->setObjectName(QStringLiteral("teamsTitle"));
    m_topTitle->setFont(VorlenTextTheme::sectionTitle({}).font());
    auto* profile = new DesktopProfileButton([this] { m_shell->openEndDrawer(); });
    layout->addWidget(new DesktopTopBar(m_topTitle, {profile}));

    auto* plan = new AccountPlanCard(m_container, true);
    auto* planRow = new QHBoxLayout;
    planRow->setContentsMargins(libraryContentMargin, 8, libraryContentMargin, 0);
    planRow->addWidget(plan);
    layout->addLayout(planRow);

    m_memberView = new QWidget;
    auto* memberColumn = tightColumn(m_memberView);
    m_memberHeader = new LibraryListHeader(
        {"memberHeader", "memberName", "memberCount"}, 0, m_state->sortMode(), m_state->viewMode(),
        [this](SortMode mode) { setSortMode(mode); }, [this](MeetingsViewMode mode) { setViewMode(mode); });
    memberColumn->addWidget(m_memberHeader);

    MeetingListActions actions;
    ProviderContainer& container = m_container;
    actions.onOpen = [this](const Meeting& meeting) { openMeeting(meeting); };
    // A failed rename or move is not reported and leaves every list as it was. No "move to
    // all meetings" here: the list has no folders to move out of.
    actions.onRename = [&container](const Meeting& meeting, const QString& name) {
        return meeting_actions::renameMeeting(container, meeting.id, name);
    };
    actions.onDelete = [&container](const Meeting& meeting) {
        return meeting_actions::moveToTrash(container, meeting.id);
    };
    m_list = new MeetingList(std::move(actions));
    memberColumn->addWidget(m_list, 1);

    m_meetingsPane = new QStackedWidget;
    m_meetingsPane->setContentsMargins(libraryContentMargin, 0, libraryContentMargin, libraryContentMargin);
    m_meetingsPane->addWidget(centredPage(new BusySpinner));
    m_meetingsError = paneLabel("teamMeetingsError", "error");
    m_meetingsPane->addWidget(m_meetingsError);
    m_selectHint = paneLabel("selectTeamMember", "muted");
    m_meetingsPane->addWidget(m_selectHint);
    m_meetingsPane->addWidget(m_memberView);
    layout->addWidget(m_meetingsPane, 1);
    return body;
}

// Keeps the order of the given list, so the chosen sort order survives the filter. A meeting
// without an owner id belongs to no member and is left out.
QList<Meeting> TeamsScreen::memberMeetings(const QList<Meeting>& meetings, const QString& memberId)
{
    QList<Meeting> mine;
    for (const Meeting& meeting : meetings)
        if (meeting.ownerUserId && *meeting.ownerUserId == memberId)
            mine.append(meeting);
    return mine;
}

void TeamsScreen::showMembers()
{
    const AsyncValue<QList<TeamMember>>& members = m_container.read(teamMembersProvider).state();
    m_addButton->setVisible(m_container.read(authUserProvider).value().has_value() &&
                            m_container.read(authUserProvider).value()->canManageTeam());
    if (members.value) {
        const QList<TeamMember>& list = *members.value;
        // Rows are kept and refilled; only a change in the number of members adds or drops rows.
        while (m_rows.size() > list.size())
            delete m_rows.takeLast();
        while (m_rows.size() < list.size()) {
            auto* row = new TeamMemberRow;
            row->setObjectName(QStringLiteral("teamMemberRow"));
            // toggled: a click, Space and an assistive technology's Toggle all select the member.
            connect(row, &QAbstractButton::toggled, this, [this, row] {
                row->setSelected(row->member().id == m_state->selectedMemberId());
                selectMember(row->member().id);
            });
            m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
            m_rows.append(row);
        }
        for (qsizetype i = 0; i < list.size(); ++i) {
            m_rows[i]->setMember(list[i]);
            m_rows[i]->setSelected(list[i].id == m_state->selectedMemberId());
        }
        m_memberPane->setCurrentIndex(list.isEmpty() ? 2 : 3);
        if (!m_state->selectedMemberId() && !list.isEmpty())
            selectFirstMemberLater();
    } else if (members.hasError()) {
        m_membersError->setText(members.errorText);
        m_memberPane->setCurrentWidget(m_membersError);
    } else {
        m_memberPane->setCurrentIndex(0);
    }
    showMeetings();
}

void TeamsScreen::selectFirstMemberLater()
{
    if (m_selectionPending)
        return;
    m_selectionPending = true;
    QTimer::singleShot(0, this, [this] {
        m_selectionPending = false;
        const AsyncValue<QList<TeamMember>>& members = m_container.read(teamMembersProvider).state();
        if (!m_state->selectedMemberId() && members.value && !members.value->isEmpty())
            selectMember(members.value->first().id);
    });
}

std::optional<TeamMember> TeamsScreen::selectedMember() const
{
    const AsyncValue<QList<TeamMember>>& members = m_container.read(teamMembersProvider).state();
    const std::optional<QString>& selectedId = m_state->selectedMemberId();
    if (!selectedId || !members.value)
        return std::nullopt;
    for (const TeamMember& member : *members.value)
        if (member.id == *selectedId)
            return member;
    return std::nullopt;
}

void TeamsScreen::showMeetings()
{
    const AsyncValue<QList<Meeting>>& list = m_state->meetings();
    m_memberHeader->setModes(m_state->sortMode(), m_state->viewMode());
    if (list.value) {
        const std::optional<TeamMember> member = selectedMember();
        if (!member) {
            m_meetingsPane->setCurrentWidget(m_selectHint);
            return;
        }
        const QList<Meeting> meetings = memberMeetings(*list.value, member->id);
        m_memberHeader->setTexts(member->name, meetingsListSubtitle(meetings.size()));
        m_list->setData({meetings, {}, m_state->viewMode(), false, false});
        m_meetingsPane->setCurrentWidget(m_memberView);
    } else if (list.hasError()) {
        m_meetingsError->setText(list.errorText);
        m_meetingsPane->setCurrentWidget(m_meetingsError);
    } else {
        m_meetingsPane->setCurrentIndex(0);
    }
}

void TeamsScreen::addMember()
{
    // The new member shows once the member list has refetched; the selection stays.
    runOwned(this, [](TeamsScreen* self) -> QCoro::Task<void> {
        // The screen is passed as a parameter and not captured: a coroutine keeps its parameters
        // in its frame, while captures live in the lambda object, which is a temporary here and
        // gone once the statement ends.
        co_await whileAlive(self, showAddTeamMemberDialog(self->m_container, self));
    }(this));
}

void TeamsScreen::openMeeting(const Meeting& meeting)
{
    // A meeting still being recorded opens under /record/ followed by its id; every other status,
    // processing included, opens under /review/.
    if (meeting.status == MeetingStatus::recording)
        m_router.push(QStringLiteral("/record/") + meeting.id);
    else
        m_router.push(QStringLiteral("/review/") + meeting.id);
}

} // namespace vorlen
