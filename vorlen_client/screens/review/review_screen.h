#pragma once

#include "vorlen_client/models/meeting_speaker_info.h"
#include "vorlen_client/providers/meeting_cues_provider.h"
#include "vorlen_client/screens/review/review_screen_state.h"
#include "vorlen_client/screens/review/summary/calendar_editor_entry.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;

namespace vorlen {

class ChatInput;
class ChatMessagesView;
class DesktopAppShell;
class DesktopPrimaryNav;
class DesktopRecentMeetings;
class FolderPane;
class FollowUpActions;
class IconButton;
class InsightsDecisionsView;
class LibrarySidebar;
class MeetingHeaderSection;
class MeetingParticipantsRow;
class MeetingPlaybackBar;
class MeetingPlaybackController;
class MeetingToolsPanel;
class MeetingVideoPictureInPicture;
class MeetingVideoStage;
class MeetingVideoSurface;
class MeetingReviewSidebar;
class MeetingReviewTabBar;
class ProcessingErrorCard;
class ProviderContainer;
class Router;
class SpeakerNamesPanel;
class SummaryTabView;
class TranscriptView;
struct MeetingBundle;

// One stored meeting at "/review/:id": its header, the transcript, summary, insights and chat
// tabs, the participants and summary sidebar, and the follow-up drawer. Data changes update
// the views in place; a playback position moves only the highlight and the active speaker.
class ReviewScreen : public QWidget
{
public:
    ReviewScreen(ProviderContainer& container, Router& router, QString meetingId, QWidget* parent = nullptr);
    ~ReviewScreen() override;

    ReviewScreenState& state() const { return *m_state; }

    // Where playback is; the transcript and the participants row follow it.
    void setPlaybackPosition(qint64 positionMs);
    // Seeking offered to the transcript, only while a recording is open; empty when none is.
    void setSeekHandler(std::function<void(qint64)> seek);
    // Another calendar event editor for proposals and action items than the sheet.
    void setCalendarEditor(CalendarEditorEntry editor);

    void ask();
    void reprocessMeeting();
    void renameSpeaker(const QString& speakerId, const QString& currentName);
    void addActionToCalendar(int actionIndex, const QString& actionText);
    void openMeetingTools();
    // A mark, or a note asked for in a dialog, at the playback position; confirmed in the
    // message bar.
    void addMark();
    void addNote();
    // The translation dialog over the screen, with the current translation choices.
    void openTranslationModal();
    // The formats the meeting can be saved in and "Copy as Markdown"; with the translated
    // transcript too while the review shows a translation. None before the bundle has come.
    QMenu* openExportMenu();
    bool offersTranslatedExport() const;

    DesktopAppShell* shell() const { return m_shell; }
    QStackedWidget* bodyPages() const { return m_bodyPages; }
    QLabel* bodyError() const { return m_bodyError; }
    MeetingHeaderSection* header() const { return m_header; }
    MeetingParticipantsRow* participantsRow() const { return m_participants; }
    MeetingReviewTabBar* tabBar() const { return m_tabBar; }
    ProcessingErrorCard* errorCard() const { return m_errorCard; }
    // Shown while the meeting is read from the copy on this computer.
    QWidget* offlineBanner() const { return m_offlineBanner; }
    TranscriptView* transcriptView() const { return m_transcriptView; }
    SpeakerNamesPanel* speakerNamesPanel() const { return m_speakerNames; }
    SummaryTabView* summaryTab() const { return m_summaryTab; }
    InsightsDecisionsView* decisionsView() const { return m_decisions; }
    ChatMessagesView* chatMessages() const { return m_chat; }
    ChatInput* chatInput() const { return m_chatInput; }
    MeetingReviewSidebar* summarySidebar() const { return m_sidebar; }
    FollowUpActions* followUpActions() const { return m_followUps; }
    MeetingToolsPanel* toolsPanel() const { return m_tools; }
    MeetingPlaybackController& playback() const { return *m_playback; }
    MeetingPlaybackBar* playbackBar() const { return m_playbackBar; }
    // The one video surface, moved between the stage and the floating window.
    MeetingVideoSurface* videoSurface() const { return m_videoSurface; }
    MeetingVideoStage* videoStage() const { return m_videoStage; }
    MeetingVideoPictureInPicture* videoPictureInPicture() const { return m_pictureInPicture; }
    MeetingCuesController& cues() const { return *m_cues; }
    FolderPane* folderPane() const { return m_folderPane; }
    IconButton* exportButton() const { return m_exportButton; }
    DesktopRecentMeetings* recentMeetings() const { return m_recent; }
    const QList<MeetingSpeakerInfo>& speakers() const { return m_state->speakers(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSidebar();
    QWidget* buildBody();
    QWidget* buildTabPages();
    void showLeftColumn();
    QCoro::Task<std::optional<CalendarEventInput>>
    openCalendarEditor(QString title, std::optional<CalendarEventDraft> draft);
    void showBundle();
    void showBundleContent(const MeetingBundle& bundle);
    void showTranscriptParts(const MeetingBundle& bundle);
    void showState();
    void watchRecentMeetings();
    void showPlayback();
    QWidget* buildOfflineBanner();
    // Read-only while the meeting is the copy on this computer: the banner says so and the
    // actions that would change the meeting on the server are off.
    void showOffline();
    void showVideo();
    // The playback bar floats over the bottom of both columns: they end above it, so that the
    // chat field, the transcript's last rows and the recent meetings are never under it.
    void keepClearOfFooter();

    ProviderContainer& m_container;
    Router& m_router;
    ReviewScreenState* m_state;
    CalendarEditorEntry m_calendarEditor;
    std::function<void(qint64)> m_seek;
    qint64 m_position = 0;

    // What the views were last given of the state's transcripts.
    std::shared_ptr<const Transcript> m_drawnSource;
    std::shared_ptr<const Transcript> m_drawnShown;
    bool m_drawnOnce = false;

    MeetingsFamily::Handle m_recentEntry;
    DesktopAppShell* m_shell = nullptr;
    DesktopPrimaryNav* m_nav = nullptr;
    FolderPane* m_folderPane = nullptr;
    DesktopRecentMeetings* m_recent = nullptr;
    LibrarySidebar* m_sidebarColumn = nullptr;
    QBoxLayout* m_bodyRow = nullptr;
    QStackedWidget* m_bodyPages = nullptr;
    QLabel* m_bodyError = nullptr;
    IconButton* m_translateButton = nullptr;
    IconButton* m_exportButton = nullptr;
    ProcessingErrorCard* m_errorCard = nullptr;
    MeetingHeaderSection* m_header = nullptr;
    MeetingParticipantsRow* m_participants = nullptr;
    MeetingReviewTabBar* m_tabBar = nullptr;
    QStackedWidget* m_tabPages = nullptr;
    QStackedWidget* m_transcriptPage = nullptr;
    TranscriptView* m_transcriptView = nullptr;
    QLabel* m_noTranscript = nullptr;
    SummaryTabView* m_summaryTab = nullptr;
    QLabel* m_noSummary = nullptr;
    InsightsDecisionsView* m_decisions = nullptr;
    QLabel* m_noInsights = nullptr;
    SpeakerNamesPanel* m_speakerNames = nullptr;
    ChatMessagesView* m_chat = nullptr;
    ChatInput* m_chatInput = nullptr;
    MeetingReviewSidebar* m_sidebar = nullptr;
    FollowUpActions* m_followUps = nullptr;
    MeetingToolsPanel* m_tools = nullptr;
    QWidget* m_offlineBanner = nullptr;
    MeetingPlaybackController* m_playback = nullptr;
    MeetingPlaybackBar* m_playbackBar = nullptr;
    MeetingVideoSurface* m_videoSurface = nullptr;
    QWidget* m_videoSlot = nullptr;
    MeetingVideoStage* m_videoStage = nullptr;
    MeetingVideoPictureInPicture* m_pictureInPicture = nullptr;
    MeetingCuesFamily::Handle m_cues;
    bool m_seekOffered = false;
};

} // namespace vorlen
