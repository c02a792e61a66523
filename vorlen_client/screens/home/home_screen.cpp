/*
 * Builds the library page's widgets once and then redraws them from HomeScreenState. What the
 * person does goes into the state, to the router or to a meeting action; when the state emits
 * changed, showData copies the whole picture back into the sidebar, header, list and transcript
 * hits. Opening a meeting runs as a coroutine, because it may have to fetch the meeting and wait
 * for a dialog before it can pick a route. showData uses the widgets unchecked, so buildSidebar
 * and buildBody must both have run before it is first called.
 */
#include "vorlen_client/screens/home/home_screen.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/account/app_profile_drawer.h"
#include "vorlen_client/export/export_format.h"
#include "vorlen_client/export/ui/meeting_export_actions.h"
#include "vorlen_client/folders/folder_pane.h"
#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/library/transcript_index_filler.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/home/audio_uploaded_dialog.h"
#include "vorlen_client/screens/home/home_header_texts.h"
#include "vorlen_client/screens/home/pending_takes_panel.h"
#include "vorlen_client/screens/home/transcript_hits_section.h"
#include "vorlen_client/screens/record/kept_recording.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record/take_uploader.h"
#include "vorlen_client/screens/record_settings.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/shell/desktop_primary_nav.h"
#include "vorlen_client/shell/desktop_profile_button.h"
#include "vorlen_client/shell/desktop_recent_meetings.h"
#include "vorlen_client/shell/desktop_search_field.h"
#include "vorlen_client/shell/desktop_top_bar.h"
#include "vorlen_client/shell/home_record_footer.h"
#include "vorlen_client/shell/library_list_header.h"
#include "vorlen_client/shell/library_search_field.h"
#include "vorlen_client/shell/library_sidebar.h"
#include "vorlen_client/widgets/busy_spinner.h"
#include "vorlen_client/widgets/dialog_finished.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/page_helpers.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/processing_start_result.h"
#include "vorlen_models/user.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <ranges>

namespace vorlen {

namespace {

// Room under the last row for the floating start-meeting footer.
constexpr int kFooterClearance = 100;

} // namespace

// The state is created in the initializer list because buildBody already reads its sort and view
// modes and connects the search field to it.
HomeScreen::HomeScreen(ProviderContainer& container, Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_state(new HomeScreenState(container, this))
{
    setObjectName(QStringLiteral("homeScreen"));
    // C++ does not fix which of the two arguments is built first, so neither builder may rely on
    // the other's widgets. m_shell itself is still null while they run; the profile button's
    // callback reads it only when pressed.
    m_shell = new DesktopAppShell(buildSidebar(), buildBody());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    m_shell->setFooter(new HomeRecordFooter([this] { startRecord(); }), DesktopFooterWidth::compact);
    m_shell->setEndDrawer(new AppProfileDrawer(container, router));

    connect(m_state, &HomeScreenState::changed, this, &HomeScreen::showData);
    followShown(this, [this](bool shown) { m_state->setShown(shown); });

    // The state ran its first requery inside its own constructor, before the connection above
    // existed, so that signal was missed and the first drawing has to be asked for here.
    showData();
    // A full redraw is enough for the title, the count and the name of a new recording, as they
    // are taken from l10n() at each use and not stored.
    relabelOnLanguageChange(this, [this] { showData(); });
}

HomeScreen::~HomeScreen() = default;

FolderTree* HomeScreen::folderTree() const
{
    return m_folderPane->tree();
}

AudioUploadedDialog* HomeScreen::audioUploadedDialog() const
{
    // Null before the first question and again once the dialog has been deleted, because a
    // QPointer clears itself when its object goes.
    return m_audioDialog;
}

QWidget* HomeScreen::buildSidebar()
{
    auto* sidebar =
        new LibrarySidebar(m_router, DesktopNavDestination::meetings,
                           LibrarySidebar::offersTeams(m_container.read(authUserProvider).value()));
    m_nav = sidebar->nav();
    FolderTreeCallbacks callbacks = LibrarySidebar::serverFolderCallbacks(m_container);
    callbacks.onSelect = [this](const std::optional<QString>& folderId) { selectFolder(folderId); };
    // Deletion goes through the state rather than straight to the server action, so that deleting
    // the selected folder also drops the selection.
    callbacks.onDelete = [this](const QString& folderId) { return m_state->deleteFolder(folderId); };
    m_folderPane = sidebar->addFolderPane(std::move(callbacks));
    m_recent = sidebar->addRecentMeetings([this](const Meeting& meeting) { openMeeting(meeting); });
    return sidebar;
}

QWidget* HomeScreen::buildBody()
{
    auto* body = new QWidget;
    auto* layout = tightColumn(body);

    m_search = new LibrarySearchField;
    // The text is only stored here. Submitting calls requery, which puts it into the query.
    connect(m_search->lineEdit(), &QLineEdit::textChanged, m_state, &HomeScreenState::setSearchText);
    m_search->setOnSubmit([this] { m_state->submitSearch(); });
    auto* profile = new DesktopProfileButton([this] { m_shell->openEndDrawer(); });
    layout->addWidget(new DesktopTopBar(m_search, {profile}));

    m_header = new LibraryListHeader(
        {"listHeader", "listTitle", "listCount"}, libraryContentMargin, m_state->sortMode(),
        m_state->viewMode(), [this](SortMode mode) { setSortMode(mode); },
        [this](MeetingsViewMode mode) { setViewMode(mode); });
    layout->addWidget(m_header);

    // Recordings not yet on the server come first.
    m_pendingTakes = new PendingTakesPanel(m_container.read(takeUploaderProvider));
    m_pendingTakes->setContentsMargins(libraryContentMargin, 0, libraryContentMargin, 0);
    layout->addWidget(m_pendingTakes);

    m_list = new MeetingList;
    m_listError = paneLabel("meetingsError", "error");
    m_listPane = new QStackedWidget;
    m_listPane->setContentsMargins(libraryContentMargin, 0, libraryContentMargin, kFooterClearance);
    // The spinner must stay the first page: showData selects it by index 0, while the error label
    // and the list are selected by pointer.
    m_listPane->addWidget(centredPage(new BusySpinner));
    m_listPane->addWidget(m_listError);
    m_listPane->addWidget(m_list);
    layout->addWidget(m_listPane, 1);
    // Stays hidden until a search is submitted. It has the same stretch factor as the list pane,
    // so the two divide the spare height between them while both are visible.
    m_hits = new TranscriptHitsSection([this](const TranscriptHit& hit) { openTranscriptHit(hit); });
    m_hits->setContentsMargins(libraryContentMargin, 0, libraryContentMargin, kFooterClearance);
    m_hits->hide();
    layout->addWidget(m_hits, 1);
    return body;
}

// Draws the complete state on each call instead of working out what changed. The one thing it
// remembers between calls is m_listShowsTrash, which spares the list a new set of actions on each
// redraw.
void HomeScreen::showData()
{
    const VorlenL10n texts = l10n();
    const AsyncValue<QList<Meeting>>& list = m_state->list();
    const std::optional<QString>& selectedFolderId = m_state->selectedFolderId();
    const AsyncValue<QList<Folder>>& folders = m_container.read(foldersProvider).state();
    const AsyncValue<QList<Meeting>>& trash = m_container.read(trashedMeetingsProvider).state();
    // A list or folder list without a value counts as empty, so the sidebar can be drawn before
    // the data arrives. Likewise the trash count is 0 until the trash has loaded.
    const QList<Meeting> meetings = list.value.value_or(QList<Meeting>{});
    const QList<Folder> folderList = folders.value.value_or(QList<Folder>{});
    const int trashCount = trash.value ? int(trash.value->size()) : 0;

    m_nav->setShowTeams(LibrarySidebar::offersTeams(m_container.read(authUserProvider).value()));
    m_folderPane->setData(folders, selectedFolderId, meetings, trashCount);
    m_recent->setMeetings(meetings);

    // The header waits for both values. With the meetings loaded but the folders not, a selected
    // folder's id would be found nowhere and the title would briefly read "Meetings" instead of
    // the folder's name; without the meetings the count would claim zero.
    m_header->setVisible(list.value && folders.value);
    m_header->setTexts(meetingsListTitle(selectedFolderId, folderList, texts),
                       meetingsListSubtitle(meetings.size()));
    m_header->setModes(m_state->sortMode(), m_state->viewMode());

    const bool trashView = isTrashFolder(selectedFolderId);
    // An empty optional differs from both true and false, so the first call installs the actions
    // whichever view is shown. Later calls replace them only when the view changes between the
    // trash and the rest.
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
        // The same delete command has two meanings: in the trash it removes the meeting for good,
        // elsewhere it moves it to the trash. trashView is captured by value, which stays right
        // because the actions are rebuilt whenever that flag changes.
        actions.onDelete = [&container, trashView](const Meeting& meeting) {
            return trashView ? meeting_actions::deletePermanently(container, meeting.id)
                             : meeting_actions::moveToTrash(container, meeting.id);
        };
        // Restoring is offered only in the trash, export and copying only outside it; the
        // callbacks for the other view stay unset.
        if (trashView)
            actions.onRestore = [&container](const Meeting& meeting) {
                return meeting_actions::restoreMeeting(container, meeting.id);
            };
        else {
            actions.onExport = [&container, this](const Meeting& meeting, ExportFormat format) {
                return meeting_export::saveMeetingById(container, this, meeting.id, format);
            };
            actions.onCopyMarkdown = [&container](const Meeting& meeting) {
                return meeting_export::copyMarkdownById(container, meeting.id);
            };
        }
        m_list->setActions(std::move(actions));
    }
    // Searching shows where the words were said, under the meetings that match by name; the room
    // for the floating footer then moves under it.
    const bool searching = m_state->currentQuery().query.has_value();
    // Without a search the section keeps its last data and is merely hidden below, so it must be
    // filled again before it is shown.
    if (searching) {
        const TranscriptIndexFiller& filler = m_state->indexFiller();
        m_hits->setData(
            {m_state->transcriptHits(), filler.indexedCount(), filler.readyCount(), filler.isPaused()});
    }
    m_hits->setVisible(searching);
    m_listPane->setContentsMargins(libraryContentMargin, 0, libraryContentMargin,
                                   searching ? 0 : kFooterClearance);
    // A value is tested before an error, so a list that carries both stays on screen. The error
    // text appears only when there is nothing to show, and the spinner when there is neither.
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
    // The trash is selected like a folder but cannot receive a new recording, so a recording
    // started from there gets no folder.
    const std::optional<QString> folderId =
        isTrashFolder(m_state->selectedFolderId()) ? std::nullopt : m_state->selectedFolderId();
    m_router.push(QStringLiteral("/record"),
                  RecordSettings{l10n().untitledMeeting(), folderId, false, false});
}

void HomeScreen::openTranscriptHit(const TranscriptHit& hit)
{
    // Encoding the id keeps its characters from being read as part of the route: "a/b" becomes
    // "a%2Fb" and remains one path segment.
    QString location =
        QStringLiteral("/review/") + QString::fromLatin1(QUrl::toPercentEncoding(hit.meetingId));
    // Only segment and note hits add a position; other kinds open the plain review route. A
    // segment hit in meeting m1 at 1500 ms with segment id s2 gives
    // "/review/m1?at=1500&segment=s2", and an empty segment id leaves out the last part.
    if (hit.kind == TranscriptHitKind::segment || hit.kind == TranscriptHitKind::note) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("at"), QString::number(hit.startMs));
        if (!hit.segmentId.isEmpty())
            query.addQueryItem(QStringLiteral("segment"), hit.segmentId);
        location += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    }
    m_router.push(location);
}

void HomeScreen::openMeeting(const Meeting& meeting)
{
    runOwned(this, openMeetingFlow(meeting), showInMessageBar(m_container));
}

// The meeting is taken by value because the coroutine outlives the call that started it; a
// reference to the caller's meeting could dangle after the first wait. The members used after a
// wait rely on whileAlive(this, ...) around each one.
QCoro::Task<void> HomeScreen::openMeetingFlow(Meeting meeting)
{
    if (meeting.status != MeetingStatus::recording) {
        m_router.push(QStringLiteral("/review/") + meeting.id);
        co_return;
    }
    // A bundle that cannot be fetched counts as no uploaded audio.
    const std::optional<MeetingBundle> bundle =
        co_await whileAlive(this, valueOrNone(apiClient(m_container).getMeeting(meeting.id)));
    // The status is checked again on the fetched bundle, since the meeting passed in comes from a
    // list that may be older. If the server has moved on from recording, its audio is no longer
    // offered for processing.
    const bool audioUploaded =
        bundle && bundle->hasMicrophone && bundle->meeting.status == MeetingStatus::recording;
    const bool recordingSaved = findKeptRecording(meeting.id).has_value();
    // The dialog requires at least one of the two to hold, and this test guarantees it.
    if (audioUploaded || recordingSaved) {
        const std::optional<int> answer =
            co_await whileAlive(this, askHowToFinish(audioUploaded, recordingSaved));
        if (answer == AudioUploadedDialog::processNowAnswer) {
            // Processing starts from here without leaving the library, so no route is pushed.
            co_await whileAlive(this, meeting_actions::startProcessing(m_container, meeting.id));
            co_return;
        }
        if (answer == AudioUploadedDialog::uploadSavedAnswer) {
            // This is the recorder's usual route for the meeting; the request object passed along
            // is what tells this visit apart from a plain opening.
            m_router.push(QStringLiteral("/record/") + meeting.id, UploadSavedRecordingRequest{});
            co_return;
        }
    }
    m_router.push(QStringLiteral("/record/") + meeting.id);
}

QCoro::Task<std::optional<int>> HomeScreen::askHowToFinish(bool audioUploaded, bool recordingSaved)
{
    auto* dialog = new AudioUploadedDialog(this, audioUploaded, recordingSaved);
    // The dialog deletes itself on closing, and as a child of the screen it also goes when the
    // screen does. open() returns at once, so the answer comes from the wait below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_audioDialog = dialog;
    dialog->open();
    // Nothing of the screen or the dialog is touched after the wait: either may be gone.
    const std::optional<int> result = co_await dialogFinished(dialog);
    co_return result;
}

} // namespace vorlen
