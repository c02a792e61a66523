#include "vorlen_client/screens/home/home_screen.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/account/app_profile_drawer.h"
#include "vorlen_client/folders/folder_pane.h"
#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/home/audio_uploaded_dialog.h"
#include "vorlen_client/screens/home/home_header_texts.h"
#include "vorlen_client/screens/record/kept_recording.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record_settings.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/shell/desktop_pill_sort_button.h"
#include "vorlen_client/shell/desktop_primary_nav.h"
#include "vorlen_client/shell/desktop_profile_button.h"
#include "vorlen_client/shell/desktop_recent_meetings.h"
#include "vorlen_client/shell/desktop_search_field.h"
#include "vorlen_client/shell/desktop_top_bar.h"
#include "vorlen_client/shell/desktop_view_mode_toggle.h"
#include "vorlen_client/shell/home_record_footer.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/busy_spinner.h"
#include "vorlen_client/widgets/dialog_finished.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/processing_start_result.h"
#include "vorlen_models/user.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <ranges>

namespace vorlen {

namespace {

constexpr int kHeaderHeight = 72;
constexpr int kContentMargin = 24;
// Room under the last row for the floating start-meeting footer.
constexpr int kFooterClearance = 100;

bool offersTeams(const std::optional<User>& user)
{
    return !user || !user->isSubaccount();
}

QWidget* centred(QWidget* child)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QLabel* failureLabel(const char* objectName)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setThemeRole(label, "error");
    return label;
}

} // namespace

HomeScreen::HomeScreen(ProviderContainer& container, Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_state(new HomeScreenState(container, this))
{
    setObjectName(QStringLiteral("homeScreen"));
    m_shell = new DesktopAppShell(buildSidebar(), buildBody());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    m_shell->setFooter(new HomeRecordFooter([this] { startRecord(); }), DesktopFooterWidth::compact);
    m_shell->setEndDrawer(new AppProfileDrawer(container, router));

    connect(m_state, &HomeScreenState::changed, this, &HomeScreen::showData);

    showData();
    relabelOnLanguageChange(this, [this] {
        m_search->setHint(l10n().searchMeetingsExtended());
        showData();
    });
}

HomeScreen::~HomeScreen() = default;

void HomeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_state->setShown(true);
}

void HomeScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_state->setShown(false);
}

FolderTree* HomeScreen::folderTree() const
{
    return m_folderPane->tree();
}

AudioUploadedDialog* HomeScreen::audioUploadedDialog() const
{
    return m_audioDialog;
}

QWidget* HomeScreen::buildSidebar()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 16, 12, 16);
    layout->setSpacing(16);

    m_nav = new DesktopPrimaryNav(m_router, DesktopNavDestination::meetings,
                                  offersTeams(m_container.read(authUserProvider).value()));
    layout->addWidget(m_nav);

    FolderTreeCallbacks callbacks;
    callbacks.onSelect = [this](const std::optional<QString>& folderId) { selectFolder(folderId); };
    ProviderContainer& container = m_container;
    // A failed creation goes back to the tree, which then leaves the parent as it was.
    callbacks.onCreate = [&container](const QString& name, const std::optional<QString>& parentId) {
        return meeting_actions::createFolder(container, name, parentId);
    };
    callbacks.onRename = [&container](const QString& folderId, const QString& name) {
        return meeting_actions::renameFolder(container, folderId, name);
    };
    callbacks.onDelete = [this](const QString& folderId) { return m_state->deleteFolder(folderId); };
    callbacks.showMessage = [this](const QString& text) { m_container.read(messageBarProvider).show(text); };
    m_folderPane = new FolderPane(std::move(callbacks));
    layout->addWidget(m_folderPane, 1);

    m_recent = new DesktopRecentMeetings([this](const Meeting& meeting) { openMeeting(meeting); });
    layout->addWidget(m_recent);
    return column;
}

QWidget* HomeScreen::buildBody()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_search = new DesktopSearchField(QString());
    connect(m_search->lineEdit(), &QLineEdit::textChanged, m_state, &HomeScreenState::setSearchText);
    m_search->setOnSubmit([this] { m_state->submitSearch(); });
    auto* profile = new DesktopProfileButton([this] { m_shell->openEndDrawer(); });
    layout->addWidget(new DesktopTopBar(m_search, {profile}));

    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("listHeader"));
    m_header->setFixedHeight(kHeaderHeight);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(kContentMargin, 0, kContentMargin, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("listTitle"));
    m_title->setFont(VorlenTextTheme::pageTitle({}).font());
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("listCount"));
    m_count->setFont(VorlenTextTheme::caption({}).font());
    setThemeRole(m_count, "muted");
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_count);
    titles->addStretch();
    headerRow->addLayout(titles, 1);
    m_sortButton =
        new DesktopPillSortButton(m_state->sortMode(), l10n(), [this](SortMode mode) { setSortMode(mode); });
    m_viewToggle =
        new DesktopViewModeToggle(m_state->viewMode(), [this](MeetingsViewMode mode) { setViewMode(mode); });
    headerRow->addWidget(m_sortButton, 0, Qt::AlignVCenter);
    headerRow->addSpacing(8);
    headerRow->addWidget(m_viewToggle, 0, Qt::AlignVCenter);
    layout->addWidget(m_header);

    m_list = new MeetingList;
    m_listError = failureLabel("meetingsError");
    m_listPane = new QStackedWidget;
    m_listPane->setContentsMargins(kContentMargin, 0, kContentMargin, kFooterClearance);
    m_listPane->addWidget(centred(new BusySpinner));
    m_listPane->addWidget(m_listError);
    m_listPane->addWidget(m_list);
    layout->addWidget(m_listPane, 1);
    return body;
}

void HomeScreen::showData()
{
    const VorlenL10n texts = l10n();
    const AsyncValue<QList<Meeting>>& list = m_state->list();
    const std::optional<QString>& selectedFolderId = m_state->selectedFolderId();
    const AsyncValue<QList<Folder>>& folders = m_container.read(foldersProvider).state();
    const AsyncValue<QList<Meeting>>& trash = m_container.read(trashedMeetingsProvider).state();
    const QList<Meeting> meetings = list.value.value_or(QList<Meeting>{});
    const QList<Folder> folderList = folders.value.value_or(QList<Folder>{});
    const int trashCount = trash.value ? int(trash.value->size()) : 0;

    m_nav->setShowTeams(offersTeams(m_container.read(authUserProvider).value()));
    m_folderPane->setData(folders, selectedFolderId, meetings, trashCount);
    m_recent->setMeetings(meetings);

    m_header->setVisible(list.value && folders.value);
    m_title->setText(meetingsListTitle(selectedFolderId, folderList, texts));
    m_count->setText(meetingsListSubtitle(meetings.size()));
    m_sortButton->setCurrentMode(m_state->sortMode());
    m_viewToggle->setMode(m_state->viewMode());

    const bool trashView = isTrashFolder(selectedFolderId);
    if (m_listShowsTrash != trashView) {
        m_listShowsTrash = trashView;
        MeetingListActions actions;
        // A failed meeting action is not reported and leaves every list as it was.
        ProviderContainer& container = m_container;
        actions.onOpen = [this](const Meeting& meeting) { openMeeting(meeting); };
        actions.onRename = [&container](const Meeting& meeting, const QString& name) {
            return meeting_actions::renameMeeting(container, meeting.id, name);
        };
        actions.onMove = [&container](const Meeting& meeting, const std::optional<QString>&) {
            return meeting_actions::moveToAllMeetings(container, meeting.id);
        };
        actions.onDelete = [&container, trashView](const Meeting& meeting) {
            return trashView ? meeting_actions::deletePermanently(container, meeting.id)
                             : meeting_actions::moveToTrash(container, meeting.id);
        };
        if (trashView)
            actions.onRestore = [&container](const Meeting& meeting) {
                return meeting_actions::restoreMeeting(container, meeting.id);
            };
        m_list->setActions(std::move(actions));
    }
    if (list.value) {
        m_list->setData(
            {meetings, folderList, m_state->viewMode(), !selectedFolderId.has_value(), trashView});
        m_listPane->setCurrentWidget(m_list);
    } else if (list.hasError()) {
        m_listError->setText(list.errorText);
        m_listPane->setCurrentWidget(m_listError);
    } else {
        m_listPane->setCurrentIndex(0);
    }
}

void HomeScreen::startRecord()
{
    const std::optional<QString> folderId =
        isTrashFolder(m_state->selectedFolderId()) ? std::nullopt : m_state->selectedFolderId();
    m_router.push(QStringLiteral("/record"),
                  RecordSettings{l10n().untitledMeeting(), folderId, false, false});
}

void HomeScreen::openMeeting(const Meeting& meeting)
{
    runOwned(this, openMeetingFlow(meeting), showInMessageBar(m_container));
}

QCoro::Task<void> HomeScreen::openMeetingFlow(Meeting meeting)
{
    if (meeting.status != MeetingStatus::recording) {
        m_router.push(QStringLiteral("/review/") + meeting.id);
        co_return;
    }
    // A bundle that cannot be fetched counts as no uploaded audio.
    const std::optional<MeetingBundle> bundle =
        co_await whileAlive(this, valueOrNone(apiClient(m_container).getMeeting(meeting.id)));
    const bool audioUploaded =
        bundle && bundle->hasMicrophone && bundle->meeting.status == MeetingStatus::recording;
    const bool recordingSaved = findKeptRecording(meeting.id).has_value();
    if (audioUploaded || recordingSaved) {
        const std::optional<int> answer =
            co_await whileAlive(this, askHowToFinish(audioUploaded, recordingSaved));
        if (answer == AudioUploadedDialog::processNowAnswer) {
            co_await whileAlive(this, meeting_actions::startProcessing(m_container, meeting.id));
            co_return;
        }
        if (answer == AudioUploadedDialog::uploadSavedAnswer) {
            m_router.push(QStringLiteral("/record/") + meeting.id, UploadSavedRecordingRequest{});
            co_return;
        }
    }
    m_router.push(QStringLiteral("/record/") + meeting.id);
}

QCoro::Task<std::optional<int>> HomeScreen::askHowToFinish(bool audioUploaded, bool recordingSaved)
{
    auto* dialog = new AudioUploadedDialog(this, audioUploaded, recordingSaved);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_audioDialog = dialog;
    dialog->open();
    // Nothing of the screen or the dialog is touched after the wait: either may be gone.
    const std::optional<int> result = co_await dialogFinished(dialog);
    co_return result;
}

} // namespace vorlen
