#pragma once

#include "vorlen_client/screens/home/home_screen_state.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QStackedWidget;
class QTimer;

namespace vorlen {

class AudioUploadedDialog;
class DesktopAppShell;
class DesktopPrimaryNav;
class DesktopRecentMeetings;
class DesktopSearchField;
class FolderPane;
class FolderTree;
class LibraryListHeader;
class MeetingList;
class PendingTakesPanel;
class ProviderContainer;
class Router;
class TranscriptHitsSection;
struct Folder;
struct Meeting;
struct TranscriptHit;

// The meeting library at "/": folders and recent meetings in the sidebar, the searchable,
// sortable list of the selected folder (or the trash), and the start of a new recording.
// The list shown is always the shared list of the query built from this screen's state; the
// widget draws the state and forwards what the person does to it.
class HomeScreen : public QWidget
{
public:
    HomeScreen(ProviderContainer& container, Router& router, QWidget* parent = nullptr);
    ~HomeScreen() override;

    HomeScreenState& state() const { return *m_state; }
    const std::optional<QString>& selectedFolderId() const { return m_state->selectedFolderId(); }
    SortMode sortMode() const { return m_state->sortMode(); }
    MeetingsViewMode viewMode() const { return m_state->viewMode(); }
    const MeetingsQuery& currentQuery() const { return m_state->currentQuery(); }

    void selectFolder(const std::optional<QString>& folderId) { m_state->selectFolder(folderId); }
    void setSortMode(SortMode mode) { m_state->setSortMode(mode); }
    void setViewMode(MeetingsViewMode mode) { m_state->setViewMode(mode); }
    // Opens a meeting for review, or one still recording in the recorder (offering to process
    // audio that was uploaded but never transcribed, or to upload a recording kept on this
    // computer after a failed finish).
    // Failures show in the message bar.
    void openMeeting(const Meeting& meeting);
    void startRecord();
    // Opens the review at the moment the hit was said.
    void openTranscriptHit(const TranscriptHit& hit);

    DesktopAppShell* shell() const { return m_shell; }
    DesktopSearchField* searchField() const { return m_search; }
    FolderTree* folderTree() const;
    MeetingList* meetingList() const { return m_list; }
    TranscriptHitsSection* transcriptHits() const { return m_hits; }
    PendingTakesPanel* pendingTakes() const { return m_pendingTakes; }
    // Tests shorten it rather than wait for the real interval.
    QTimer* pollTimer() const { return m_state->pollTimer(); }
    // The "Audio already uploaded" question while it is open.
    AudioUploadedDialog* audioUploadedDialog() const;

private:
    QWidget* buildSidebar();
    QWidget* buildBody();
    void showData();

    QCoro::Task<void> openMeetingFlow(Meeting meeting);
    // The dialog's result code; none when it went without an answer.
    QCoro::Task<std::optional<int>> askHowToFinish(bool audioUploaded, bool recordingSaved);

    ProviderContainer& m_container;
    Router& m_router;
    HomeScreenState* m_state;
    std::optional<bool> m_listShowsTrash; // which actions the list has; none before the first

    DesktopAppShell* m_shell = nullptr;
    DesktopPrimaryNav* m_nav = nullptr;
    FolderPane* m_folderPane = nullptr;
    DesktopRecentMeetings* m_recent = nullptr;
    DesktopSearchField* m_search = nullptr;
    LibraryListHeader* m_header = nullptr;
    QStackedWidget* m_listPane = nullptr;
    QLabel* m_listError = nullptr;
    MeetingList* m_list = nullptr;
    TranscriptHitsSection* m_hits = nullptr;
    PendingTakesPanel* m_pendingTakes = nullptr;
    QPointer<AudioUploadedDialog> m_audioDialog;
};

} // namespace vorlen
