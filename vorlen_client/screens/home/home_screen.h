#pragma once

#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/library/meetings_query.h"
#include "vorlen_client/library/meetings_view_mode.h"
#include "vorlen_models/sort_mode.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QStackedWidget;
class QTimer;

namespace vorlen {

class AudioUploadedDialog;
class DesktopAppShell;
class DesktopPillSortButton;
class DesktopPrimaryNav;
class DesktopRecentMeetings;
class DesktopSearchField;
class DesktopViewModeToggle;
class FolderPane;
class FolderTree;
class MeetingList;
class ProcessingPoll;
class ProviderContainer;
class Router;
struct Folder;
struct Meeting;

// The meeting library at "/": folders and recent meetings in the sidebar, the searchable,
// sortable list of the selected folder (or the trash), and the start of a new recording.
// The list shown is always the shared list of the query built from this screen's state.
class HomeScreen : public QWidget
{
public:
    HomeScreen(ProviderContainer& container, Router& router, QWidget* parent = nullptr);
    ~HomeScreen() override;

    const std::optional<QString>& selectedFolderId() const { return m_selectedFolderId; }
    SortMode sortMode() const { return m_sortMode; }
    MeetingsViewMode viewMode() const { return m_viewMode; }
    const MeetingsQuery& currentQuery() const { return m_query; }

    void selectFolder(const std::optional<QString>& folderId);
    void setSortMode(SortMode mode);
    void setViewMode(MeetingsViewMode mode);
    // Opens a meeting for review, or one still recording in the recorder (offering to process
    // audio that was uploaded but never transcribed, or to upload a recording kept on this
    // computer after a failed finish).
    // Failures show in the message bar.
    void openMeeting(const Meeting& meeting);
    void startRecord();

    DesktopAppShell* shell() const { return m_shell; }
    DesktopSearchField* searchField() const { return m_search; }
    FolderTree* folderTree() const;
    MeetingList* meetingList() const { return m_list; }
    // Tests shorten it rather than wait for the real interval.
    QTimer* pollTimer() const;
    // The "Audio already uploaded" question while it is open.
    AudioUploadedDialog* audioUploadedDialog() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildSidebar();
    QWidget* buildBody();
    // Takes up the state (and the search text) and shows the list of its query.
    void rebuild();
    void showData();

    QCoro::Task<void> openMeetingFlow(Meeting meeting);
    QCoro::Task<void> deleteFolder(QString folderId);
    // The dialog's result code; none when it went without an answer.
    QCoro::Task<std::optional<int>> askHowToFinish(bool audioUploaded, bool recordingSaved);

    ProviderContainer& m_container;
    Router& m_router;
    std::optional<QString> m_selectedFolderId;
    SortMode m_sortMode = SortMode::date;
    MeetingsViewMode m_viewMode = MeetingsViewMode::list;
    MeetingsQuery m_query;
    MeetingsFamily::Handle m_entry;
    QMetaObject::Connection m_entryConnection;
    std::optional<bool> m_listShowsTrash; // which actions the list has; none before the first

    DesktopAppShell* m_shell = nullptr;
    DesktopPrimaryNav* m_nav = nullptr;
    FolderPane* m_folderPane = nullptr;
    DesktopRecentMeetings* m_recent = nullptr;
    DesktopSearchField* m_search = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    DesktopPillSortButton* m_sortButton = nullptr;
    DesktopViewModeToggle* m_viewToggle = nullptr;
    QStackedWidget* m_listPane = nullptr;
    QLabel* m_listError = nullptr;
    MeetingList* m_list = nullptr;
    ProcessingPoll* m_poll = nullptr;
    QPointer<AudioUploadedDialog> m_audioDialog;
};

} // namespace vorlen
