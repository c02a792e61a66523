/*
 * Shows one meeting for review and turns what the user does there into calls on ReviewScreenState,
 * which supplies the bundle, the display settings and the player. The constructor builds the
 * widgets once; after that, signals from the state, the player and the providers lead to the show
 * methods, which read the current values again and push them into the widgets. User actions go the
 * other way: callbacks call the state or start a task tied to the screen, and the result comes
 * back through those signals or the message bar. An offline copy can be read and played, but the
 * handlers that would change the meeting return early.
 */
#include "vorlen_client/screens/review/review_screen.h"

#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/export/export_format.h"
#include "vorlen_client/export/meeting_export_content.h"
#include "vorlen_client/export/ui/meeting_export_actions.h"
#include "vorlen_client/folders/folder_pane.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/library/meeting_formatters.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/review/calendar/calendar_event_editor_sheet.h"
#include "vorlen_client/screens/review/chat_input.h"
#include "vorlen_client/screens/review/chat_messages_view.h"
#include "vorlen_client/screens/review/meeting_header_section.h"
#include "vorlen_client/screens/review/meeting_review_tab_bar.h"
#include "vorlen_client/screens/review/meeting_tools_panel.h"
#include "vorlen_client/screens/review/playback/meeting_note_dialog.h"
#include "vorlen_client/screens/review/playback/meeting_playback_bar.h"
#include "vorlen_client/screens/review/playback/meeting_video_picture_in_picture.h"
#include "vorlen_client/screens/review/playback/meeting_video_stage.h"
#include "vorlen_client/screens/review/playback/meeting_video_surface.h"
#include "vorlen_client/screens/review/processing_error_card.h"
#include "vorlen_client/screens/review/summary/follow_up_actions.h"
#include "vorlen_client/screens/review/summary/insights_decisions_view.h"
#include "vorlen_client/screens/review/summary/meeting_review_sidebar.h"
#include "vorlen_client/screens/review/summary/summary_actions.h"
#include "vorlen_client/screens/review/summary/summary_tab_view.h"
#include "vorlen_client/screens/review/transcript/meeting_participants_row.h"
#include "vorlen_client/screens/review/transcript/rename_speaker_dialog.h"
#include "vorlen_client/screens/review/transcript/speaker_names_panel.h"
#include "vorlen_client/screens/review/transcript/transcript_view.h"
#include "vorlen_client/screens/review/translation/translate_language_sheet.h"
#include "vorlen_client/screens/review/translation/translation_modal_dialog.h"
#include "vorlen_client/screens/review/translation/vorlen_locale.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/shell/desktop_primary_nav.h"
#include "vorlen_client/shell/desktop_recent_meetings.h"
#include "vorlen_client/shell/desktop_top_bar.h"
#include "vorlen_client/shell/library_search_field.h"
#include "vorlen_client/shell/library_sidebar.h"
#include "vorlen_client/utils/elapsed_time.h"
#include "vorlen_client/widgets/busy_spinner.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/page_helpers.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/google_status.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/user.h"

#include <QCoroTask>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// The label has no parent on return; the layout it is added to takes it over. Text is set later,
// so it can follow the language.
QLabel* mutedText(const char* objectName)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(objectName));
    label->setWordWrap(true);
    setThemeRole(label, "muted");
    return label;
}

// The children keep their order from top to bottom, and the closing stretch takes the spare
// height, so a short page stays at the top instead of spreading its widgets apart.
QWidget* stackedColumn(std::initializer_list<QWidget*> children)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(12);
    for (QWidget* child : children)
        layout->addWidget(child);
    layout->addStretch();
    return column;
}

// The server says why a language cannot be had ("not available on this server"); that is what
// the user needs, not the transport's wording around it.
QString translationFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VorlenApiException& error) {
        // A missing or empty server message falls through to the general wording, as does an
        // exception of another type, so the user does not get a blank notice.
        if (error.serverMessage() && !error.serverMessage()->isEmpty())
            return *error.serverMessage();
    } catch (...) {
    }
    return failureText(failure);
}

// A status that has not loaded yet has no value and counts as not connected, so calendar actions
// are not offered until the provider has answered.
bool googleConnected(ProviderContainer& container)
{
    const AsyncValue<GoogleStatus>& status = container.read(googleStatusProvider).state();
    return status.value && status.value->connected;
}

} // namespace

// The state is made in the initialiser list because buildBody already reads the picture-in-picture
// offset from it. The two build calls are arguments of one call, whose evaluation order C++ leaves
// open, so neither may rely on widgets the other makes.
ReviewScreen::ReviewScreen(ProviderContainer& container, Router& router, QString meetingId, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router),
      m_state(new ReviewScreenState(container, std::move(meetingId), this))
{
    setObjectName(QStringLiteral("reviewScreen"));
    m_shell = new DesktopAppShell(buildSidebar(), buildBody());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    // Both the follow-up tools and the summary's calendar buttons go through openCalendarEditor,
    // so an editor set with setCalendarEditor serves the two alike. The lambda looks it up at the
    // time of use, which lets it be set after construction.
    m_followUps =
        new FollowUpActions(container, [this](QString title, std::optional<CalendarEventDraft> draft) {
            return openCalendarEditor(std::move(title), std::move(draft));
        });
    m_tools = new MeetingToolsPanel(m_followUps, [this] { m_shell->closeEndDrawer(); });
    m_shell->setEndDrawer(m_tools);

    // The player belongs to the state; this pointer is a shortcut and must not be used once the
    // state is gone.
    m_playback = &m_state->playback();
    m_playbackBar = new MeetingPlaybackBar(*m_playback);
    m_playbackBar->setOnMark([this] { addMark(); });
    m_playbackBar->setOnNote([this] { addNote(); });
    m_playbackBar->setOnCueChosen([this](const MeetingCue& cue) { m_playback->seek(cue.positionMs); });
    m_shell->setFooter(m_playbackBar, DesktopFooterWidth::stretch);
    // The footer's own geometry and visibility decide how much of the page it covers, so the
    // filter sits on the footer and not on the screen. It goes on after setFooter, when there is a
    // footer to watch.
    m_shell->floatingFooter()->installEventFilter(this);
    connect(m_playback, &MeetingPlaybackController::changed, this, &ReviewScreen::showPlayback);
    // The watched entry is kept in a member because its cues are read again on each change, and
    // addMark and addNote write through it. The direct setCues call below covers cues that were
    // already there before the connection.
    m_cues = container.read(meetingCuesProvider).watch(m_state->meetingId());
    connect(m_cues.get(), &ProviderNode::changed, this, [this] { m_playbackBar->setCues(m_cues->cues()); });
    m_playbackBar->setCues(m_cues->cues());

    followShown(this, [this](bool shown) { m_state->setShown(shown); });
    // The two signals have separate handlers: showBundle chooses between spinner, error and
    // content, while showState applies tabs, expanded sections and busy flags and then refills the
    // content if there is any.
    connect(m_state, &ReviewScreenState::bundleChanged, this, &ReviewScreen::showBundle);
    connect(m_state, &ReviewScreenState::changed, this, &ReviewScreen::showState);
    connect(m_state, &ReviewScreenState::videoModeChanged, this, &ReviewScreen::showVideo);
    for (ProviderNode* watched : std::initializer_list<ProviderNode*>{&container.read(foldersProvider),
                                                                      &container.read(authUserProvider)})
        connect(watched, &ProviderNode::changed, this, &ReviewScreen::showLeftColumn);
    // The Google connection decides whether calendar actions are offered in the summary and the
    // sidebar, so a change there refills the bundle's widgets although the meeting itself is
    // unchanged.
    connect(&container.read(googleStatusProvider), &ProviderNode::changed, this, &ReviewScreen::showBundle);
    // This has to come before showLeftColumn, which reads m_recentEntry without a null check. The
    // three show calls then paint what is already known, since the signals report later changes
    // only.
    watchRecentMeetings();
    showLeftColumn();
    showBundle();
    showState();
}

// The explicit delete fixes the order of destruction. The state is also a child of this widget and
// was created before the shell, so leaving both to Qt's child cleanup would remove the player
// while views still point at it.
ReviewScreen::~ReviewScreen()
{
    m_playback->dispose();
    // The views that draw the player go before the state that owns it.
    delete m_shell;
}

// Creates the left column and keeps pointers to the parts that showLeftColumn fills later.
QWidget* ReviewScreen::buildSidebar()
{
    m_sidebarColumn =
        new LibrarySidebar(m_router, DesktopNavDestination::meetings,
                           LibrarySidebar::offersTeams(m_container.read(authUserProvider).value()));
    m_nav = m_sidebarColumn->nav();
    Router& router = m_router;
    FolderTreeCallbacks callbacks = LibrarySidebar::serverFolderCallbacks(m_container);
    // The chosen folder is ignored: any choice leads back to the library's root page. It uses
    // replace, so the review gives up its place in the navigation, whereas a recent meeting is
    // pushed on top of it.
    callbacks.onSelect = [&router](const std::optional<QString>&) { router.replace(QStringLiteral("/")); };
    m_folderPane = m_sidebarColumn->addFolderPane(std::move(callbacks));
    m_recent = m_sidebarColumn->addRecentMeetings(
        [&router](const Meeting& meeting) { router.push(QStringLiteral("/review/") + meeting.id); });
    return m_sidebarColumn;
}

// Page order matters here: the spinner is index 0, the error label 1 and the meeting page 2, and
// showBundle selects the first and last by number. A page inserted between them would make it show
// the wrong one.
QWidget* ReviewScreen::buildBody()
{
    m_bodyPages = new QStackedWidget;
    m_bodyPages->setObjectName(QStringLiteral("reviewBody"));
    m_bodyPages->addWidget(centredPage(new BusySpinner));
    m_bodyError = paneLabel("reviewError", "error");
    m_bodyPages->addWidget(m_bodyError);

    auto* page = new QWidget;
    auto* pageLayout = tightColumn(page);

    auto* search = new LibrarySearchField;
    // The field serves as a link to the library: it takes no typing, and a tap leaves the review.
    search->setReadOnly(true);
    search->setOnTap([this] { m_router.replace(QStringLiteral("/")); });
    m_translateButton = new IconButton(QStringLiteral("translate"), 22);
    m_translateButton->setObjectName(QStringLiteral("translationButton"));
    connect(m_translateButton, &QAbstractButton::clicked, this, &ReviewScreen::openTranslationModal);
    m_exportButton = new IconButton(QStringLiteral("save_alt"), 22);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(m_exportButton, &QAbstractButton::clicked, this, [this] { openExportMenu(); });
    auto* more = new IconButton(QStringLiteral("more_horiz"), 22);
    more->setObjectName(QStringLiteral("followUpButton"));
    connect(more, &QAbstractButton::clicked, this, &ReviewScreen::openMeetingTools);
    relabelOnLanguageChange(page, [this, more] {
        m_translateButton->setLabel(l10n().translation());
        m_exportButton->setLabel(l10n().exportMeeting());
        more->setLabel(l10n().followUp());
    });
    pageLayout->addWidget(new DesktopTopBar(search, {m_translateButton, m_exportButton, more}));

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_bodyRow = row;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reviewContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);
    // There is one video surface for both places. It starts in the stage and showVideo moves it to
    // the floating window and back, so a single widget is ever bound to the player's output.
    m_videoSurface = new MeetingVideoSurface;
    m_videoSlot = new QWidget;
    auto* videoLayout = new QVBoxLayout(m_videoSlot);
    videoLayout->setContentsMargins(0, 0, 0, 12);
    m_videoStage = new MeetingVideoStage;
    m_videoStage->setOnModeChanged([this](MeetingVideoDisplayMode mode) { m_state->setVideoMode(mode); });
    m_videoStage->setSurface(m_videoSurface);
    videoLayout->addWidget(m_videoStage);
    // The slot stays hidden until showVideo finds an output, so a meeting without video leaves no
    // empty gap above the header.
    m_videoSlot->hide();
    column->addWidget(m_videoSlot);
    m_errorCard = new ProcessingErrorCard([this] { reprocessMeeting(); });
    column->addWidget(m_errorCard);
    column->addSpacing(12);
    m_header = new MeetingHeaderSection;
    column->addWidget(m_header);
    column->addSpacing(18);
    m_participants = new MeetingParticipantsRow;
    column->addWidget(m_participants);
    column->addSpacing(12);
    m_tabBar = new MeetingReviewTabBar([this](MeetingReviewTab tab) { m_state->setActiveTab(tab); });
    column->addWidget(m_tabBar);
    column->addSpacing(12);
    column->addWidget(buildTabPages(), 1);
    row->addWidget(content, 1);

    m_sidebar = new MeetingReviewSidebar;
    m_sidebar->setOnAddToCalendar(
        [this](int index, const QString& text) { addActionToCalendar(index, text); });
    row->addWidget(m_sidebar);
    pageLayout->addLayout(row, 1);

    // Index 1 puts the banner between the top bar at 0 and the content row, which moves to 2. The
    // row must already be in the layout for this to end in that order.
    pageLayout->insertWidget(1, buildOfflineBanner());

    // The floating window is a child of the page but in no layout, so it can lie over the content
    // and be dragged. Its offset is kept in the state, from which showVideo restores it.
    m_pictureInPicture = new MeetingVideoPictureInPicture(page);
    m_pictureInPicture->setOffset(m_state->pipOffset());
    m_pictureInPicture->setOnMove([this](QPoint offset) { m_state->setPipOffset(offset); });
    // Docking and minimising do the same: the mode becomes collapsed, and the change of mode
    // brings the surface back to the stage.
    const auto dock = [this] { m_state->setVideoMode(MeetingVideoDisplayMode::collapsed); };
    m_pictureInPicture->setOnDock(dock);
    m_pictureInPicture->setOnMinimise(dock);
    m_pictureInPicture->hide();
    m_bodyPages->addWidget(page);
    return m_bodyPages;
}

// The pages are added as transcript, summary, insights and chat. showState turns the active tab's
// enum value straight into a page index, so this order and the enum must change together.
QWidget* ReviewScreen::buildTabPages()
{
    auto* area = new QWidget;
    auto* layout = tightColumn(area);
    m_tabPages = new QStackedWidget;
    layout->addWidget(m_tabPages, 1);

    m_transcriptView = new TranscriptView;
    // These hooks let the transcript view ask for a language, name it, translate one segment and
    // report a message without knowing the state or the providers.
    m_transcriptView->setTranslatePromptHooks(
        {[this](QString language) { return showTranslateLanguageSheet(this, std::move(language)); },
         &vorlenLocaleName,
         [this](QString segmentId, QString locale) {
             return m_state->translateSegmentTo(std::move(segmentId), std::move(locale));
         },
         [this](const QString& text) { m_container.read(messageBarProvider).show(text); }});
    m_noTranscript = mutedText("noTranscript");
    // Index 0 is the transcript and index 1 the notice that stands in for it; showTranscriptParts
    // switches by these numbers.
    m_transcriptPage = new QStackedWidget;
    m_transcriptPage->addWidget(m_transcriptView);
    m_transcriptPage->addWidget(stackedColumn({m_noTranscript}));
    m_tabPages->addWidget(m_transcriptPage);

    m_summaryTab = new SummaryTabView;
    // The toggles change the state and not the widget. The new expanded flag reaches the view
    // through showState, which keeps the two from drifting apart.
    m_summaryTab->onToggleKeyPoints = [this] { m_state->toggleKeyPoints(); };
    m_summaryTab->onToggleActions = [this] { m_state->toggleActions(); };
    m_summaryTab->onAddToCalendar = [this](int index, const QString& text) {
        addActionToCalendar(index, text);
    };
    m_noSummary = mutedText("noSummary");
    m_tabPages->addWidget(scrollingPage(stackedColumn({m_summaryTab, m_noSummary})));

    m_decisions = new InsightsDecisionsView;
    m_decisions->onToggleDecisions = [this] { m_state->toggleDecisions(); };
    m_noInsights = mutedText("noInsights");
    m_speakerNames = new SpeakerNamesPanel;
    m_speakerNames->setOnRename(
        [this](const QString& speakerId, const QString& label) { renameSpeaker(speakerId, label); });
    m_tabPages->addWidget(scrollingPage(stackedColumn({m_decisions, m_noInsights, m_speakerNames})));

    m_chat = new ChatMessagesView;
    m_tabPages->addWidget(scrollingPage(stackedColumn({m_chat})));
    // The input sits below the page stack and outside the scrolling chat page, so it stays in view
    // while messages scroll. showState hides it on the other tabs.
    m_chatInput = new ChatInput([this] { ask(); });
    layout->addWidget(m_chatInput);

    relabelOnLanguageChange(area, [this] {
        const VorlenL10n texts = l10n();
        m_noTranscript->setText(texts.transcript());
        m_noSummary->setText(texts.noSummaryYet());
        m_noInsights->setText(texts.noInsightsYet());
    });
    return area;
}

void ReviewScreen::watchRecentMeetings()
{
    MeetingsQuery query;
    query.sort = SortMode::updated;
    m_recentEntry = m_container.read(meetingsProvider).watch(query);
    connect(m_recentEntry.get(), &ProviderNode::changed, this, &ReviewScreen::showLeftColumn);
}

// Runs on changes to the user, the folders or the recent meetings, and refills all three parts
// each time. Recent meetings that have no value yet give an empty list.
void ReviewScreen::showLeftColumn()
{
    m_nav->setShowTeams(LibrarySidebar::offersTeams(m_container.read(authUserProvider).value()));
    m_folderPane->setData(m_container.read(foldersProvider).state(), std::nullopt, {}, 0);
    m_recent->setMeetings(m_recentEntry->state().value.value_or(QList<Meeting>{}));
    m_recent->setSelectedMeetingId(m_state->meetingId());
}

// A value takes precedence over an error: if a reload fails while the old bundle is still held,
// the meeting stays on screen. The error page appears only when there is nothing to show, and the
// spinner when there is neither value nor error.
void ReviewScreen::showBundle()
{
    const AsyncValue<MeetingBundle>& bundle = m_state->bundle();
    // Without a meeting there is nothing to play, so the bar is hidden. That change reaches
    // eventFilter, which gives the covered space back to the columns.
    if (QWidget* footer = m_shell->floatingFooter())
        footer->setVisible(bool(bundle.value));
    if (bundle.value) {
        showBundleContent(*bundle.value);
        m_bodyPages->setCurrentIndex(2);
    } else if (bundle.hasError()) {
        m_bodyError->setText(bundle.errorText);
        m_bodyPages->setCurrentWidget(m_bodyError);
    } else {
        m_bodyPages->setCurrentIndex(0);
    }
    m_recent->setSelectedMeetingId(m_state->meetingId());
}

// Refills the costly transcript widgets only when their content is new, because the caller runs on
// each state change, even a switch of tabs. It tracks the source and the shown transcript
// separately: a change of translation replaces the shown one while speakers and names still come
// from the source.
void ReviewScreen::showTranscriptParts(const MeetingBundle& bundle)
{
    // The state keeps a transcript's identity while its content stays: a new address is new
    // content.
    if (m_drawnSource != m_state->sourceTranscript() || !m_drawnOnce) {
        // The flag forces the first pass. A meeting without a transcript has a null source, which
        // would equal the initial null pointer and leave the speaker widgets unfilled.
        m_drawnOnce = true;
        m_drawnSource = m_state->sourceTranscript();
        m_speakerNames->setTranscript(m_drawnSource ? *m_drawnSource : Transcript{});
        m_participants->setSpeakers(m_state->speakers());
    }
    const std::shared_ptr<const Transcript>& shown = m_state->shownTranscript();
    if (shown && shown != m_drawnShown)
        m_transcriptView->setTranscript(shown);
    // Null is recorded too. If a transcript disappears and the same one returns, the comparison
    // sees a difference and hands it to the view again.
    m_drawnShown = shown;
    m_transcriptView->setSourceLanguage(bundle.transcript ? std::optional(bundle.transcript->language)
                                                          : std::nullopt);
    m_transcriptPage->setCurrentIndex(shown ? 0 : 1);
    // Replays the last known position, so fresh text and speakers get their highlight at once,
    // even while playback is paused and sends no updates.
    setPlaybackPosition(m_position);
}

// Called from both showBundle and showState, so it must be repeatable: it sets each widget from
// current values and may not add to what an earlier call left behind.
void ReviewScreen::showBundleContent(const MeetingBundle& bundle)
{
    showTranscriptParts(bundle);
    const std::optional<MeetingSummary>& summary = m_state->shownSummary();
    const QList<MeetingSpeakerInfo>& speakers = m_state->speakers();
    // A kept copy reads like the meeting, but adds nothing to a calendar.
    const bool connected = googleConnected(m_container) && !m_state->isOfflineCopy();
    const bool hasTranscript = bundle.transcript.has_value();

    m_errorCard->setVisible(bundle.meeting.status == MeetingStatus::error);
    m_errorCard->setErrorMessage(bundle.meeting.errorMessage);
    m_header->setContent(reviewTitle(bundle, summary), meetingMeta(bundle.meeting),
                         reviewTopics(bundle, summary));
    m_participants->setVisible(!speakers.isEmpty());

    m_summaryTab->setSummary(summary);
    m_summaryTab->setGoogleConnected(connected);
    m_noSummary->setVisible(!summary);
    m_decisions->setSummary(summary);
    // A missing summary and a summary without decisions are treated alike: the decisions view is
    // hidden and the notice takes its place.
    const bool hasDecisions = summary && !summary->decisions.isEmpty();
    m_decisions->setVisible(hasDecisions);
    m_noInsights->setVisible(!hasDecisions);
    // Speakers are renamed against the source transcript, so the panel is withdrawn while the full
    // translation is shown.
    m_speakerNames->setVisible(hasTranscript && !m_state->fullTranslatedMode());
    m_chat->setMessages(bundle.chat);

    m_sidebar->setVisible(hasTranscript);
    m_sidebar->setData(speakers, m_state->talkPercentages(), summary, connected);
    if (summary) {
        // The handler keeps its own copy of the text, since the summary belongs to the state and
        // may be replaced before the click. With no summary the handler is cleared, otherwise the
        // button would still copy the previous text.
        const QString overview = summary->overview;
        ProviderContainer& container = m_container;
        m_sidebar->setOnCopy([&container, overview] { copyTextToClipboard(container, overview); });
    } else {
        m_sidebar->setOnCopy({});
    }
    // The follow-up tools receive the bundle's own summary, not the shown one, which may be a
    // translation.
    m_followUps->setData(bundle.meeting.id, m_state->bundleQuery(), bundle.summary, bundle.meeting);
    m_playbackBar->setTitle(reviewTitle(bundle, summary));
    m_playbackBar->setSpeakerName(speakers.isEmpty() ? std::nullopt : std::optional(speakers.first().name));
    m_playbackBar->setLive(bundle.meeting.status == MeetingStatus::recording);
}

// Puts the single surface where the mode wants it and shows at most one of the two holders. With
// an output in picture-in-picture mode the slot hides and the window shows; with no output both
// hide, and the surface returns to the stage even if the mode is still picture-in-picture.
void ReviewScreen::showVideo()
{
    VideoOutput* output = m_playback->videoOutput();
    m_videoSurface->setOutput(output);
    const MeetingVideoDisplayMode mode = m_state->videoMode();
    const bool floating = mode == MeetingVideoDisplayMode::pictureInPicture;
    m_videoStage->setMode(mode);
    m_videoSlot->setVisible(output && !floating);
    if (output && floating) {
        // Once per change of mode: this runs at every playback position.
        if (m_videoSurface->parentWidget() == m_videoStage->videoArea()) {
            m_pictureInPicture->setSurface(m_videoSurface);
            m_pictureInPicture->setOffset(m_state->pipOffset());
            m_pictureInPicture->raise();
        }
    } else if (m_videoSurface->parentWidget() != m_videoStage->videoArea()) {
        m_videoStage->setSurface(m_videoSurface);
    }
    m_pictureInPicture->setVisible(output && floating);
}

// Runs at each change of the player, so it must stay cheap. The position is passed on each time,
// but the seek handler is replaced only when media appears or goes away, for example once when a
// recording finishes opening.
void ReviewScreen::showPlayback()
{
    showVideo();
    setPlaybackPosition(m_playback->positionMs());
    const bool offer = m_playback->hasMedia();
    if (offer != m_seekOffered) {
        m_seekOffered = offer;
        setSeekHandler(offer ? std::function<void(qint64)>([this](qint64 ms) { m_playback->seek(ms); })
                             : std::function<void(qint64)>());
    }
}

void ReviewScreen::addMark()
{
    if (m_state->isOfflineCopy())
        return;
    // The coroutine lambda captures nothing and takes the screen as a parameter. Captures live in
    // the lambda object, which is gone after this statement, while parameters are copied into the
    // coroutine's frame and last across the wait.
    runOwned(
        this,
        [](ReviewScreen* self) -> QCoro::Task<void> {
            // The message uses the position in the returned cue, not the player's, which may have
            // moved on during the wait.
            const MeetingCue cue =
                co_await whileAlive(self, self->m_cues->addMark(self->m_playback->positionMs()));
            self->m_container.read(messageBarProvider).show(l10n().markedAt(formatElapsed(cue.positionMs)));
        }(this),
        showInMessageBar(m_container));
}

// Opens the note dialog and stores its text at the playback position. A cancelled dialog gives no
// text and ends the task without a message.
void ReviewScreen::addNote()
{
    if (m_state->isOfflineCopy())
        return;
    runOwned(
        this,
        [](ReviewScreen* self) -> QCoro::Task<void> {
            const std::optional<QString> text = co_await whileAlive(self, showMeetingNoteDialog(self));
            if (!text)
                co_return;
            // Where playback is now: it may have moved while the dialog was open.
            co_await whileAlive(self, self->m_cues->addNote(self->m_playback->positionMs(), *text));
            self->m_container.read(messageBarProvider).show(l10n().noteSaved());
        }(this),
        showInMessageBar(m_container));
}

// The banner starts hidden and is switched by showOffline; its text follows the interface
// language.
QWidget* ReviewScreen::buildOfflineBanner()
{
    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("offlineBanner"));
    setThemeRole(banner, "snackBar");
    auto* layout = new QHBoxLayout(banner);
    layout->setContentsMargins(16, 10, 16, 10);
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("offlineBannerText"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    relabelOnLanguageChange(banner, [text] { text->setText(l10n().offlineReviewBanner()); });
    banner->hide();
    m_offlineBanner = banner;
    return banner;
}

// Disabling these widgets covers what can be clicked here. Marks, notes and calendar actions start
// from widgets that stay enabled, which is why their handlers test for an offline copy themselves.
void ReviewScreen::showOffline()
{
    const bool offline = m_state->isOfflineCopy();
    m_offlineBanner->setVisible(offline);
    for (QWidget* editing :
         std::initializer_list<QWidget*>{m_translateButton, m_chatInput, m_speakerNames, m_errorCard,
                                         m_participants})
        editing->setEnabled(!offline);
}

void ReviewScreen::showState()
{
    showOffline();
    m_tabBar->setSelected(m_state->activeTab());
    // The enum value is the page index, so the tabs must be numbered from zero in the order
    // buildTabPages adds them.
    m_tabPages->setCurrentIndex(int(m_state->activeTab()));
    m_chatInput->setVisible(m_state->activeTab() == MeetingReviewTab::chat);
    m_chatInput->setAsking(m_state->asking());
    m_errorCard->setRetrying(m_state->reprocessing());
    m_summaryTab->setKeyPointsExpanded(m_state->keyPointsExpanded());
    m_summaryTab->setActionsExpanded(m_state->actionsExpanded());
    m_decisions->setDecisionsExpanded(m_state->decisionsExpanded());
    // The content is refilled as well, because the language and translation settings belong to the
    // state and change which transcript, summary and title are shown.
    if (m_state->bundle().value)
        showBundleContent(*m_state->bundle().value);
}

// Keeps the position for showTranscriptParts to replay, then moves the transcript highlight and
// the active speaker together so they cannot disagree.
void ReviewScreen::setPlaybackPosition(qint64 positionMs)
{
    m_position = positionMs;
    m_transcriptView->setPosition(positionMs);
    m_participants->setActiveSpeaker(m_state->activeSpeakerAt(positionMs));
}

// An empty function withdraws seeking from the transcript; showPlayback passes one when the player
// has no media.
void ReviewScreen::setSeekHandler(std::function<void(qint64)> seek)
{
    m_transcriptView->setSeek(std::move(seek));
}

// Replaces the built-in editor sheet for later calendar actions; an empty entry brings the sheet
// back.
void ReviewScreen::setCalendarEditor(CalendarEditorEntry editor)
{
    m_calendarEditor = std::move(editor);
}

void ReviewScreen::openTranslationModal()
{
    if (m_state->isOfflineCopy())
        return;
    const AsyncValue<MeetingBundle>& bundle = m_state->bundle();
    if (!bundle.value)
        return;
    // The dialog gets a snapshot of the settings as they are at opening, while its callbacks write
    // to the live state. Without a transcript the source language stays unset.
    TranslatePanel::Data data;
    if (bundle.value->transcript)
        data.sourceLanguage = bundle.value->transcript->language;
    data.activeLocale = m_state->targetLocale();
    data.translatedLocales = bundle.value->translationLocales;
    data.fullTranslation = m_state->fullTranslatedMode();
    data.showTranslations = m_state->showTranslations();
    data.busy = m_state->translatingMeeting();
    TranslationModalDialog::Callbacks callbacks;
    callbacks.setActiveLocale = [this](const QString& locale) { m_state->chooseLocale(locale); };
    callbacks.setFullTranslatedMode = [this](bool on) { m_state->setFullTranslatedMode(on); };
    callbacks.setShowTranslations = [this](bool on) { m_state->setShowTranslations(on); };
    callbacks.translateMeeting = [this](QString locale) -> QCoro::Task<void> {
        // failureOf hands the exception back as a value, so the dialog's task ends normally and
        // the server's reason can be shown in the message bar.
        const TaskFailure failure = co_await whileAlive(this, failureOf(m_state->translateMeeting(locale)));
        if (failure)
            m_container.read(messageBarProvider).show(translationFailureText(failure.error));
    };
    showTranslationModal(this, std::move(data), std::move(callbacks));
}

// The question is read before the task starts, and the field is cleared only when the state
// answers true. A question that was refused or failed stays in the field to be sent again.
void ReviewScreen::ask()
{
    if (m_state->isOfflineCopy())
        return;
    const QString question = m_chatInput->field()->text();
    runOwned(
        this,
        [](ReviewScreen* self, QString question) -> QCoro::Task<void> {
            if (co_await whileAlive(self, self->m_state->ask(question)))
                self->m_chatInput->field()->clear();
        }(this, question),
        showInMessageBar(m_container));
}

void ReviewScreen::reprocessMeeting()
{
    if (m_state->isOfflineCopy())
        return;
    runOwned(this, m_state->reprocessMeeting(), showInMessageBar(m_container));
}

void ReviewScreen::renameSpeaker(const QString& speakerId, const QString& currentName)
{
    if (m_state->isOfflineCopy())
        return;
    // The strings are taken by value because the references this method receives may be gone once
    // the dialog suspends the task. Closing the dialog without a name leaves the speaker
    // unchanged.
    runOwned(this, [](ReviewScreen* self, QString speakerId, QString currentName) -> QCoro::Task<void> {
        const std::optional<QString> name = co_await whileAlive(self, askSpeakerName(self, currentName));
        if (name)
            co_await whileAlive(self, self->m_state->renameSpeaker(speakerId, *name));
    }(this, speakerId, currentName));
}

// The namespace in the inner call is needed: inside the class the plain name finds this method,
// which hides the free function of the same name.
void ReviewScreen::addActionToCalendar(int actionIndex, const QString& actionText)
{
    if (m_state->isOfflineCopy())
        return;
    runOwned(this,
             vorlen::addActionToCalendar(m_container, this, m_state->bundleQuery(), actionIndex, actionText,
                                         [this](QString title, std::optional<CalendarEventDraft> draft) {
                                             return openCalendarEditor(std::move(title), std::move(draft));
                                         }),
             showInMessageBar(m_container));
}

QCoro::Task<std::optional<CalendarEventInput>>
ReviewScreen::openCalendarEditor(QString title, std::optional<CalendarEventDraft> draft)
{
    // A copy: the editor's captures must outlive the wait even if the screen goes first.
    const CalendarEditorEntry editor = m_calendarEditor;
    // The screen is used only to start the editor, never after the wait, so the result can be
    // returned even if the screen has gone by then.
    std::optional<CalendarEventInput> input;
    if (editor)
        input = co_await editor(std::move(title), std::move(draft));
    else
        input = co_await showCalendarEventEditorSheet(this, std::move(title), std::move(draft));
    co_return input;
}

// A translated export is offered only while the user is reading that translation. If the bundle
// holds a transcript in "de" but the target has moved to "fr", the result is false, so the file
// cannot be in a language other than the chosen one.
bool ReviewScreen::offersTranslatedExport() const
{
    const AsyncValue<MeetingBundle>& bundle = m_state->bundle();
    return bundle.value && bundle.value->translatedTranscript && m_state->fullTranslatedMode() &&
           bundle.value->translatedTranscript->locale == m_state->targetLocale();
}

// Returns null while no bundle is loaded. The menu is placed by its right edge: for a button 40
// wide and a menu 180 wide the offset is 40 - 180 = -140, so it opens to the left and stays within
// the window.
QMenu* ReviewScreen::openExportMenu()
{
    const AsyncValue<MeetingBundle>& bundle = m_state->bundle();
    if (!bundle.value)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("exportMenu"));
    // The menu deletes itself on closing, so the returned pointer is valid only while it is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    meeting_export::fillExportMenu(
        menu, offersTranslatedExport(),
        [this](ExportFormat format, ExportTranscript which) {
            // The bundle is read again at the moment of choice, because it may have been reloaded
            // or dropped while the menu was open.
            const AsyncValue<MeetingBundle>& shown = m_state->bundle();
            if (shown.value)
                runOwned(this, meeting_export::saveMeeting(m_container, this, *shown.value, format, which),
                         showInMessageBar(m_container));
        },
        [this](ExportTranscript which) {
            const AsyncValue<MeetingBundle>& shown = m_state->bundle();
            if (shown.value)
                meeting_export::copyMarkdown(m_container, *shown.value, which);
        });
    // Right-aligned under the button, which sits at the window's right edge.
    menu->popup(m_exportButton->mapToGlobal(
        QPoint(m_exportButton->width() - menu->sizeHint().width(), m_exportButton->height())));
    return menu;
}

void ReviewScreen::openMeetingTools()
{
    m_shell->openEndDrawer();
}

// The footer's move, resize, show and hide each change what it covers. The event is passed on to
// the base class and not consumed, so the footer still handles it as usual.
bool ReviewScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_shell->floatingFooter()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            keepClearOfFooter();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reserves room at the bottom of both columns so their last rows can be scrolled clear of the bar.
// With a shell 800 high and the footer's top at 700, it covers 100, the gap adds 12 and each
// column keeps 112 free. A missing or hidden footer gives 0, and the columns use the full height.
void ReviewScreen::keepClearOfFooter()
{
    const QWidget* footer = m_shell->floatingFooter();
    // What the bar covers from the bottom of the page, with the gap the shell leaves under it.
    const int covered = footer && footer->isVisibleTo(m_shell) ? m_shell->height() - footer->y() : 0;
    // The extra gap applies only when something is covered; otherwise a hidden bar would leave a
    // strip of 12 at the bottom.
    const int gap = covered > 0 ? 12 : 0;
    m_sidebarColumn->setBottomClearance(covered + gap);
    m_bodyRow->setContentsMargins(0, 0, 0, covered + gap);
}

} // namespace vorlen
