// The review screen driven offscreen against the reference server.

#include "app_test_fixture.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/folders/folder_pane.h"
#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/screens/review/chat_input.h"
#include "vorlen_client/screens/review/chat_messages_view.h"
#include "vorlen_client/screens/review/meeting_header_section.h"
#include "vorlen_client/screens/review/meeting_review_tab_bar.h"
#include "vorlen_client/screens/review/processing_error_card.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/screens/review/review_tab_button.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/screens/review/summary/meeting_review_sidebar.h"
#include "vorlen_client/screens/review/transcript/meeting_participants_row.h"
#include "vorlen_client/screens/review/transcript/rename_speaker_dialog.h"
#include "vorlen_client/screens/review/transcript/speaker_names_panel.h"
#include "vorlen_client/screens/review/transcript/transcript_view.h"
#include "vorlen_client/screens/review/translation/translate_language_sheet.h"
#include "vorlen_client/screens/review/translation/translate_panel.h"
#include "vorlen_client/screens/review/translation/translation_modal_dialog.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_client/widgets/toggle_switch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using nlohmann::json;

// Drives the review screen from outside and compares what it shows with what the server holds. A
// test creates a meeting over HTTP, brings it to a known state through the /__test endpoints,
// opens it through the router and then reads widgets, screen state and the server's bundle. The
// screen works inside one provider container, while the direct calls carry the token from that
// container's sign-in, so both act for the same account. Replies arrive asynchronously, so a test
// waits for showsBundle() or the error page before it reads anything loaded from the meeting.
class ReviewScreenTest : public AppTest
{
protected:
    // Signing in needs the container, so it happens in the body, after m_container is built. The
    // token it yields is what call() and uploadMicrophone() send later.
    ReviewScreenTest() : m_container(makeContainer())
    {
        m_token = signIn(*m_container, "review@example.test").toStdString();
    }
    // The container is dropped by hand so that whatever it holds ends before m_token and the
    // AppTest base, whose server it talks to.
    ~ReviewScreenTest() override { m_container.reset(); }

    Router& router() { return m_container->read(appRouterProvider).router(); }

    // Returns as soon as the page is current, not when its meeting has loaded, so callers still
    // have to wait before reading bundle data. The cast directly after push() relies on the router
    // switching pages synchronously.
    ReviewScreen& open(const QString& meetingId)
    {
        router().view()->resize(1280, 820);
        router().view()->show();
        router().push(QStringLiteral("/review/") + meetingId);
        auto* screen = dynamic_cast<ReviewScreen*>(router().currentPage());
        EXPECT_NE(screen, nullptr) << "at " << router().location().toStdString();
        return *screen;
    }

    // A null body, which is also the default, selects the overload that sends none. The status is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value; a
    // failed call marks the test and still hands back the reply's body.
    json call(const std::string& method, const std::string& path, const json& body = nullptr)
    {
        const auto reply = body.is_null() ? m_server.call(method, path, m_token)
                                          : m_server.call(method, path, m_token, body);
        EXPECT_LT(reply.status, 300) << method << ' ' << path << ": " << reply.raw;
        return reply.body;
    }
    QString createMeeting(const std::string& name)
    {
        const json meeting = call("POST", "/v1/meetings",
                                  {{"displayName", name},
                                   {"folderId", nullptr},
                                   {"includeCamera", false},
                                   {"includeSystemAudio", false}});
        return QString::fromStdString(meeting["id"].get<std::string>());
    }
    // The default result gives a ready meeting; passing status "error", with or without an
    // errorMessage, gives a failed one. It works both for a meeting held in processing and for one
    // that was just created and never sent to process.
    void finish(const QString& id, const json& result = {{"status", "ready"}})
    {
        call("POST", "/__test/process/" + id.toStdString() + "/complete", result);
    }
    // A second of silence as the meeting's microphone recording.
    void uploadMicrophone(const QString& meetingId)
    {
        // One second of audio: 16000 samples of 2 bytes on one channel make 32000 bytes.
        const std::uint32_t dataBytes = 32000;
        std::string wav = "RIFF";
        // WAV header numbers are little-endian, so the bytes are pushed lowest first whatever the
        // host's order: 32000 is 0x7D00 and comes out as 00 7D 00 00.
        auto le32 = [&wav](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                wav.push_back(char((v >> (8 * i)) & 0xff));
        };
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8
        // for the data chunk's header make 36, so the field holds 32036 and the whole file is
        // 32044 bytes.
        le32(36 + dataBytes);
        wav += "WAVEfmt ";
        le32(16);
        // Format 1 (PCM) and one channel, two bytes each. The explicit length matters: without it
        // the string would end at the first zero byte and the header would come out short.
        wav += std::string("\x01\x00\x01\x00", 4);
        le32(16000);
        // Bytes per second, which must agree with the fields around it: 16000 samples times 1
        // channel times 2 bytes.
        le32(32000);
        // 2 bytes per sample frame and 16 bits per sample, again with the length given because of
        // the embedded zeros.
        wav += std::string("\x02\x00\x10\x00", 4);
        wav += "data";
        le32(dataBytes);
        // In signed 16-bit PCM a zero sample is silence.
        wav.append(dataBytes, '\0');
        httplib::MultipartFormDataItems items = {{"kind", "microphone", "", ""},
                                                 {"file", wav, "microphone.wav", "audio/wav"}};
        // Media goes up as a multipart form and not as JSON, so this bypasses call() and has to
        // add the bearer header itself.
        const auto reply = m_server.client()->Post("/v1/meetings/" + meetingId.toStdString() + "/media",
                                                   {{"Authorization", "Bearer " + m_token}}, items);
        // The result is empty when no response came back at all, so it is tested before the status
        // is read. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200) << reply->body;
    }
    // A meeting the server holds in processing until the test finishes it.
    QString processingMeeting(const std::string& name)
    {
        // The order counts: the recording is uploaded first, and the hold is set before processing
        // is requested. Were the hold set last, the job could be over before the screen opened and
        // there would be no polling to observe. finish() ends it.
        const QString id = createMeeting(name);
        uploadMicrophone(id);
        call("POST", "/__test/processing", {{"held", true}});
        call("POST", "/v1/meetings/" + id.toStdString() + "/process");
        return id;
    }
    // Asks the server afresh on each call, so a test can compare the stored state before and after
    // an action. Unlike call(), it does not check the status.
    json serverBundle(const QString& id)
    {
        return m_server.call("GET", "/v1/meetings/" + id.toStdString(), m_token).body;
    }
    // Page 2 of the stack holds the loaded meeting. It is shown for processing and failed meetings
    // too, so it says that a bundle arrived, not that a transcript exists.
    bool showsBundle(ReviewScreen& screen) { return screen.bodyPages()->currentIndex() == 2; }
    QString message() { return m_container->read(messageBarProvider).text(); }

    std::unique_ptr<ProviderContainer> m_container;
    std::string m_token;
};

// Compares the loaded page with the server's own bundle instead of fixed texts, so most of it
// holds whatever sample content the server generates.
TEST_F(ReviewScreenTest, ShowsAFinishedMeetingsTranscriptSpeakersSummaryAndChat)
{
    const QString id = createMeeting("Budget review");
    finish(id);
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));

    const json bundle = serverBundle(id);
    // The heading is expected to be the summary's title, not the display name the meeting was
    // created with.
    EXPECT_EQ(screen.header()->titleLabel()->text().toStdString(),
              bundle["summary"]["title"].get<std::string>());
    EXPECT_FALSE(screen.header()->metaLabel()->text().isEmpty());
    EXPECT_EQ(screen.transcriptView()->model()->rowCount(), int(bundle["transcript"]["segments"].size()));
    ASSERT_EQ(screen.speakers().size(), 2);
    EXPECT_EQ(screen.speakers()[0].id, QStringLiteral("speaker_1"));
    EXPECT_TRUE(screen.participantsRow()->isVisibleTo(&screen));
    EXPECT_TRUE(screen.summarySidebar()->isVisibleTo(&screen));
    EXPECT_FALSE(screen.errorCard()->isVisibleTo(&screen));

    // The playhead on the second segment makes its speaker the active one.
    const json second = bundle["transcript"]["segments"][1];
    // The position is exactly the segment's startMs, so this also pins the boundary: a segment
    // already counts as current at its first millisecond.
    screen.setPlaybackPosition(second["startMs"].get<qint64>());
    EXPECT_EQ(screen.transcriptView()->currentSegment(), 1);

    // Tab changes apply within the click, which is why the checks after it need no waiting.
    screen.tabBar()->button(MeetingReviewTab::chat)->click();
    EXPECT_EQ(screen.state().activeTab(), MeetingReviewTab::chat);
    EXPECT_TRUE(screen.chatInput()->isVisibleTo(&screen));
    EXPECT_EQ(screen.chatMessages()->cardCount(), 0);
    screen.tabBar()->button(MeetingReviewTab::transcript)->click();
    EXPECT_FALSE(screen.chatInput()->isVisibleTo(&screen)) << "the question field belongs to the chat tab";
}

// Reaches the tabs by the routes other than a mouse click: toggling the button, the accessibility
// press action and setting the state directly. Each has to leave button, state and visible page in
// agreement.
TEST_F(ReviewScreenTest, TheTabsArePageTabsThatChangeThePageHoweverTheyAreChosen)
{
    const QString id = createMeeting("Tabs");
    finish(id);
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    MeetingReviewTabBar* bar = screen.tabBar();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    for (MeetingReviewTab tab : {MeetingReviewTab::transcript, MeetingReviewTab::summary,
                                 MeetingReviewTab::insights, MeetingReviewTab::chat}) {
        QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(bar->button(tab));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->role(), QAccessible::PageTab);
        // The transcript tab is the one selected on opening; the other three must report
        // themselves unselected.
        EXPECT_EQ(entry->state().selected, tab == MeetingReviewTab::transcript);
    }

    // What a screen reader's Toggle does to a check box.
    bar->button(MeetingReviewTab::chat)->toggle();
    EXPECT_EQ(screen.state().activeTab(), MeetingReviewTab::chat);
    EXPECT_TRUE(screen.chatInput()->isVisibleTo(&screen)) << "the page changed with the tab";
    // A second toggle would uncheck an ordinary checkable button. Here it must change nothing, or
    // the screen would be left without a chosen tab.
    bar->button(MeetingReviewTab::chat)->toggle();
    EXPECT_TRUE(bar->button(MeetingReviewTab::chat)->isChecked()) << "the chosen tab stays chosen";
    EXPECT_EQ(screen.state().activeTab(), MeetingReviewTab::chat);

    // The page tab's own action.
    QAccessibleInterface* summary =
        QAccessible::queryAccessibleInterface(bar->button(MeetingReviewTab::summary));
    QAccessibleActionInterface* actions = summary->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The action is looked up before it is used, so a missing press action is reported as such and
    // not as a tab that failed to change.
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(screen.state().activeTab(), MeetingReviewTab::summary);
    EXPECT_TRUE(summary->state().selected);
    EXPECT_FALSE(bar->button(MeetingReviewTab::chat)->isChecked());
    EXPECT_FALSE(screen.chatInput()->isVisibleTo(&screen));

    // The state is the one source: setting it moves the tab.
    screen.state().setActiveTab(MeetingReviewTab::insights);
    EXPECT_TRUE(bar->button(MeetingReviewTab::insights)->isChecked());
    EXPECT_FALSE(bar->button(MeetingReviewTab::summary)->isChecked());
}

// Covers both ways a poll ends: the meeting becomes ready, or the page is hidden. The second is
// only a pause, since returning to a meeting still in processing starts the poll again.
TEST_F(ReviewScreenTest, AProcessingMeetingPollsUntilItIsReadyAndLeavingStopsThePoll)
{
    const QString id = processingMeeting("Standup");
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    EXPECT_TRUE(screen.state().isPolling());
    EXPECT_EQ(screen.transcriptView()->isVisibleTo(&screen), false) << "no transcript yet";

    // Shortens the running timer to 50 ms so the refetch after finish() comes quickly. Polling is
    // asserted first, so the test does not start it by accident.
    screen.state().pollTimer()->setInterval(50);
    finish(id);
    ASSERT_TRUE(waitUntil([&] { return screen.transcriptView()->isVisibleTo(&screen); }));
    EXPECT_FALSE(screen.state().isPolling()) << "a ready meeting ends the poll by itself";

    // Back to processing, then away from the screen: the hidden page polls no more.
    const QString other = processingMeeting("Retro");
    ReviewScreen& second = open(other);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(second); }));
    ASSERT_TRUE(second.state().isPolling());
    // push() leaves the review page on the stack beneath the new one, so the reference stays valid
    // and pop() brings the same screen back.
    router().push(QStringLiteral("/"));
    EXPECT_FALSE(second.state().isPolling());
    router().pop();
    EXPECT_TRUE(second.state().isPolling()) << "shown again, still processing";
}

// Checks the geometry and then the behaviour: the field's rectangle must not meet the footer's,
// and a real click at its centre must give it the focus.
TEST_F(ReviewScreenTest, TheChatFieldSitsClearOfTheFloatingPlaybackBarAndTakesAClick)
{
    const QString id = createMeeting("Chatty");
    finish(id);
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    QWidget* window = screen.window();
    window->activateWindow();
    // A widget gets keyboard focus only in an active window, so without this wait hasFocus() could
    // be false even though the click landed correctly.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    screen.tabBar()->button(MeetingReviewTab::chat)->click();
    QWidget* bar = screen.shell()->floatingFooter();
    QLineEdit* field = screen.chatInput()->field();
    // The field and the bar have different parents, so their own coordinates cannot be compared.
    // Both are mapped into the window first.
    const auto inWindow = [window](const QWidget* widget) {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    };
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && field->isVisible(); }));
    // Lets pending layout work finish, since being visible does not yet mean that a widget has its
    // final position.
    QApplication::processEvents();
    EXPECT_FALSE(inWindow(field).intersects(inWindow(bar)))
        << "field " << inWindow(field).y() << ".." << inWindow(field).bottom() << ", bar from "
        << inWindow(bar).y();

    // A click where the field shows lands on the field, not on whatever floats there.
    const QPoint centre = inWindow(field).center();
    // childAt() gives the topmost child at that point, so anything lying over the field would be
    // returned, and clicked, in its place.
    QWidget* hit = window->childAt(centre);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, centre));
    EXPECT_TRUE(field->hasFocus()) << "the click reached " << hit->metaObject()->className();
}

// Takes a poll through failure and back: the error page appears, the timer keeps running, and the
// next good answer replaces the error with the finished meeting.
TEST_F(ReviewScreenTest, AFailedRefetchWhileProcessingShowsTheFailureKeepsPollingAndRecovers)
{
    const QString id = processingMeeting("Sync");
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    ASSERT_TRUE(screen.state().isPolling());
    // Latches once the error page has been seen. The next successful poll, 50 ms later, may take
    // that page away again, so looking at it only from waitUntil could miss it. Sampling on
    // bundleChanged catches it.
    bool failureShown = false;
    QObject::connect(&screen.state(), &ReviewScreenState::bundleChanged, &screen, [&] {
        failureShown = failureShown || screen.bodyPages()->currentWidget() == screen.bodyError();
    });

    // A blip: the next refetch fails.
    call("POST", "/__test/faults",
         {{"method", "GET"},
          {"path", "/v1/meetings/" + id.toStdString() + "$"},
          {"status", 503},
          {"count", 1}});
    // The fault is in place before the timer is shortened, so the first quick refetch is the one
    // that meets it.
    screen.state().pollTimer()->setInterval(50);
    ASSERT_TRUE(waitUntil([&] { return failureShown; }));
    EXPECT_TRUE(screen.state().isPolling()) << "still processing as far as anyone knows";

    // Finished only after the failure was seen; otherwise the poll could end on a ready meeting
    // without ever showing the error page.
    finish(id);
    // The bundle page alone proves little here, as it was already up during processing. The
    // visible transcript is what tells a finished meeting from the earlier state.
    ASSERT_TRUE(waitUntil([&] {
        return showsBundle(screen) && screen.transcriptView()->isVisibleTo(&screen);
    })) << "the next good answer shows the finished meeting";
    EXPECT_FALSE(screen.state().isPolling());
}

TEST_F(ReviewScreenTest, AFailedFetchShowsItsTextWithTheLeftColumnStillThere)
{
    const QString id = createMeeting("Broken");
    // The fault is registered before the screen opens, so the very first fetch fails. The closing
    // $ ties the pattern to the meeting's own path; without it, longer paths such as the one for
    // its media would match as well.
    call("POST", "/__test/faults",
         {{"method", "GET"},
          {"path", "/v1/meetings/" + id.toStdString() + "$"},
          {"status", 500},
          {"count", -1}});
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return screen.bodyPages()->currentWidget() == screen.bodyError(); }));
    EXPECT_FALSE(screen.bodyError()->text().isEmpty());
    // The folder tree loads through its own request, so it must still arrive when the meeting's
    // fetch has failed.
    ASSERT_TRUE(waitUntil([&] {
        return screen.folderPane()->currentWidget() == static_cast<QWidget*>(screen.folderPane()->tree());
    }));
}

// Pins three rules of asking: blank input sends nothing, surrounding spaces are dropped, and
// pressing Return twice gives a single question.
TEST_F(ReviewScreenTest, AskSendsTheTrimmedQuestionOnceAndTheAnswerAppears)
{
    const QString id = createMeeting("Planning");
    finish(id);
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    screen.tabBar()->button(MeetingReviewTab::chat)->click();

    QLineEdit* field = screen.chatInput()->field();
    // Three spaces are not an empty string, so this passes only if the text is trimmed before it
    // is tested for being empty.
    field->setText(QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(screen.state().asking()) << "blank questions are not sent";

    field->setText(QStringLiteral("  What did we decide?  "));
    QTest::keyClick(field, Qt::Key_Return);
    // The second Return follows with no wait, while the first question may still be on its way,
    // and must not send it again.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen.chatMessages()->cardCount() == 2; }));
    EXPECT_TRUE(field->text().isEmpty());
    // The count is taken from the server, where a duplicate would be stored even if the view hid
    // it: one question and one answer make 2 entries.
    const json chat = serverBundle(id)["chat"];
    ASSERT_EQ(chat.size(), 2u) << "one question, one answer";
    EXPECT_EQ(chat[0]["content"], "What did we decide?");
}

// Works on a failed meeting in two rounds: first a retry the server refuses, requested twice, then
// one that is accepted and brings the screen back to polling.
TEST_F(ReviewScreenTest, RetryProcessingPressedTwiceSendsOneRequest)
{
    const QString id = createMeeting("Failed");
    uploadMicrophone(id);
    finish(id, {{"status", "error"}, {"errorMessage", "The recording was silent"}});
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen) && screen.errorCard()->isVisibleTo(&screen); }));
    EXPECT_TRUE(screen.findChild<QLabel*>(QStringLiteral("processingErrorMessage"))
                    ->text()
                    .contains(QStringLiteral("silent")));

    // One refused request: had a second one gone out, it would have started processing.
    call("POST", "/__test/faults",
         {{"method", "POST"}, {"path", "/process$"}, {"status", 500}, {"count", 1}});
    // The method is called directly because the first call disables the button. A second click
    // would be swallowed there and would not show that the method itself ignores a repeat.
    screen.reprocessMeeting();
    screen.reprocessMeeting();
    EXPECT_FALSE(screen.errorCard()->retryButton()->isEnabled());
    // Waits for the refused reply to be handled; until then neither the message nor the end of the
    // retry can be relied on.
    ASSERT_TRUE(waitUntil([&] { return !screen.state().reprocessing(); }));
    EXPECT_EQ(message(), QStringLiteral("Injected failure"));
    EXPECT_EQ(serverBundle(id)["meeting"]["status"], "error");

    // Holds the job so the accepted retry stays in processing long enough for the poll to be seen
    // running.
    call("POST", "/__test/processing", {{"held", true}});
    screen.errorCard()->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen.state().isPolling(); })) << "processing again, so polling";
    EXPECT_FALSE(screen.errorCard()->isVisibleTo(&screen));
}

// Follows a rename from the dialog to the screen's speaker list and to the names stored on the
// server. The names panel is checked for being visible, not for its text.
TEST_F(ReviewScreenTest, RenamingASpeakerReachesEveryView)
{
    const QString id = createMeeting("Design review");
    finish(id);
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    screen.tabBar()->button(MeetingReviewTab::insights)->click();
    ASSERT_TRUE(screen.speakerNamesPanel()->isVisibleTo(&screen));

    screen.renameSpeaker(QStringLiteral("speaker_2"), QStringLiteral("Others"));
    RenameSpeakerDialog* dialog = nullptr;
    // The dialog is found by type among the screen's children. Assigning inside the condition
    // keeps the pointer from the attempt that succeeded.
    ASSERT_TRUE(waitUntil([&] { return (dialog = screen.findChild<RenameSpeakerDialog*>()) != nullptr; }));
    // The spaces around the name are deliberate: both the screen and the server must end up with
    // "Maja".
    dialog->nameField()->setText(QStringLiteral(" Maja "));
    dialog->saveButton()->click();
    // The size is tested before index 1 is read, so a list that is empty or shorter while the
    // bundle reloads makes the wait go on and does not read past its end.
    ASSERT_TRUE(
        waitUntil([&] { return screen.speakers().size() == 2 && screen.speakers()[1].name == "Maja"; }));
    EXPECT_EQ(serverBundle(id)["transcript"]["speakerNames"]["speaker_2"], "Maja");
}

TEST_F(ReviewScreenTest, CopyPutsTheOverviewOnTheClipboard)
{
    const QString id = createMeeting("Sync");
    finish(id);
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    // Found by object name, so renaming the button in the sidebar makes this lookup return null
    // and stops the test at the next line.
    auto* copy = screen.summarySidebar()->findChild<QAbstractButton*>(QStringLiteral("copySummaryButton"));
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              serverBundle(id)["summary"]["overview"].get<std::string>());
    EXPECT_EQ(message(), QStringLiteral("Copied to clipboard"));
}

// A meeting that ended in error without a transcript still loads its bundle page, but the parts
// that depend on a transcript stay hidden and placeholder labels take their place.
TEST_F(ReviewScreenTest, AMeetingWithoutTranscriptHidesTheSidebarParticipantsAndSpeakerPanel)
{
    const QString id = createMeeting("Empty");
    finish(id, {{"status", "error"}});
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    EXPECT_FALSE(screen.summarySidebar()->isVisibleTo(&screen));
    EXPECT_FALSE(screen.participantsRow()->isVisibleTo(&screen));
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("noTranscript"))->text(),
              QStringLiteral("Transcript"));
    screen.tabBar()->button(MeetingReviewTab::insights)->click();
    EXPECT_FALSE(screen.speakerNamesPanel()->isVisibleTo(&screen));
    // The insights tab shows this label where the speaker panel would otherwise stand, so the tab
    // is not left blank.
    EXPECT_TRUE(screen.findChild<QLabel*>(QStringLiteral("noInsights"))->isVisibleTo(&screen));
}

// Checks the icon buttons, which carry no text of their own, for a name and a place in the tab
// order, and then works a tab with the keyboard alone.
TEST_F(ReviewScreenTest, TabsAndActionsAreNamedAndReachableByKeyboard)
{
    const QString id = createMeeting("Keyboard");
    finish(id);
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    for (const char* name : {"translationButton", "followUpButton", "sendQuestionButton"}) {
        auto* button = screen.findChild<IconButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
        // The spoken name and the tooltip must be the same text, so changing one without the other
        // fails here.
        EXPECT_EQ(button->accessibleName(), button->toolTip()) << button->objectName().toStdString();
        // Tests one bit of the policy. StrongFocus is 11 and 11 & 1 gives 1, so it passes;
        // ClickFocus is 2 and 2 & 1 gives 0, so a button reachable by mouse alone fails.
        EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0) << button->objectName().toStdString();
    }
    ReviewTabButton* summary = screen.tabBar()->button(MeetingReviewTab::summary);
    EXPECT_EQ(summary->accessibleName(), QStringLiteral("Summary"));
    summary->setFocus(Qt::TabFocusReason);
    QTest::keyClick(summary, Qt::Key_Space);
    EXPECT_EQ(screen.state().activeTab(), MeetingReviewTab::summary);
}

TEST_F(ReviewScreenTest, AMeetingInAnotherLanguageShowsItsOwnTextUntilTranslationsAreAskedFor)
{
    const QString id = createMeeting("Veckomöte");
    finish(id);
    // A meeting spoken in Swedish whose bundle already carries a translation.
    json bundle = call("POST", "/v1/meetings/" + id.toStdString() + "/translate", {{"locale", "es"}});
    // Without a translation in the bundle the row check below would pass trivially, so its
    // presence is made certain first.
    ASSERT_TRUE(bundle.contains("translatedTranscript"));
    // Only this local copy becomes Swedish. It is then served as the answer to the meeting's GET
    // with status 200, so the stored meeting keeps its language.
    bundle["transcript"]["language"] = "sv";
    call("POST", "/__test/faults",
         {{"method", "GET"},
          {"path", "/v1/meetings/" + id.toStdString() + "$"},
          {"status", 200},
          {"body", bundle},
          {"count", -1}});
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    const json& segments = bundle["transcript"]["segments"];
    QAbstractItemModel* rows = screen.transcriptView()->model();
    ASSERT_EQ(rows->rowCount(), int(segments.size()));
    for (int row = 0; row < rows->rowCount(); ++row)
        EXPECT_EQ(rows->index(row, 0).data(Qt::DisplayRole).toString().toStdString(),
                  segments[row]["text"].get<std::string>())
            << "row " << row << " carries a translation nobody asked for";

    // Asked for: each translated segment carries it under its own text.
    screen.state().setShowTranslations(true);
    // A translation shares the row's display string with the original, set off by a Unicode line
    // separator, so finding that character shows that one was added.
    ASSERT_TRUE(waitUntil([&] {
        return rows->index(0, 0).data(Qt::DisplayRole).toString().contains(QChar(QChar::LineSeparator));
    }));
}

// Walks through translation in order: a language the server refuses, one it accepts, full
// translation on and off again, and last a single phrase through the language sheet.
TEST_F(ReviewScreenTest, TranslatesTheMeetingThroughTheDialogAndSaysWhenALanguageIsMissing)
{
    const QString id = createMeeting("Budget");
    finish(id);
    ReviewScreen& screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return showsBundle(screen); }));
    // Kept from before any translation, so that a later difference in the first row can be put
    // down to full translation.
    const QString firstText = screen.transcriptView()->model()->index(0, 0).data(Qt::DisplayRole).toString();

    screen.findChild<IconButton*>(QStringLiteral("translationButton"))->click();
    auto* dialog = screen.findChild<TranslationModalDialog*>();
    ASSERT_NE(dialog, nullptr);
    TranslatePanel* panel = dialog->panel();
    auto choose = [panel](const QString& code) {
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so it is
        // emitted by hand. The entry is found by its language code and not by its visible label.
        QComboBox* picker = panel->localePicker();
        picker->setCurrentIndex(picker->findData(code));
        emit picker->activated(picker->currentIndex());
    };

    // A language no installed pair reaches: the server's reason, and nothing pretends otherwise.
    choose(QStringLiteral("sv"));
    // The choice is recorded in the query at once, before translating is attempted and even though
    // that attempt then fails.
    EXPECT_EQ(screen.state().bundleQuery().locale, QStringLiteral("sv"));
    panel->translateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !panel->data().busy; }));
    EXPECT_TRUE(message().contains(QStringLiteral("not available"))) << message().toStdString();
    EXPECT_TRUE(panel->chips().isEmpty());

    choose(QStringLiteral("es"));
    panel->translateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !panel->data().busy && !screen.state().translatingMeeting(); }));
    // The translate request being over is not enough: the bundle must also list the new locale
    // before the switch is used. The optional value is tested before it is read, since a reload
    // may leave it empty.
    ASSERT_TRUE(waitUntil([&] {
        const auto& bundle = screen.state().bundle();
        return bundle.value && bundle.value->translationLocales.contains(QStringLiteral("es"));
    }));
    panel->fullTranslationSwitch()->click();
    EXPECT_TRUE(screen.state().fullTranslatedMode());
    ASSERT_TRUE(waitUntil([&] {
        return screen.transcriptView()->model()->index(0, 0).data(Qt::DisplayRole).toString() != firstText;
    })) << "the transcript shows the Spanish text";

    // Back to the transcript's own language, in another case: full translation goes off.
    choose(QStringLiteral("en"));
    // "EN" goes straight to the state, as the picker has only its own codes to offer. It must
    // count as the transcript's own language, so the comparison has to ignore case.
    screen.state().chooseLocale(QStringLiteral("EN"));
    EXPECT_FALSE(screen.state().fullTranslatedMode());
    dialog->reject();
    // One phrase through the language sheet.
    screen.transcriptView()->promptTranslation(2);
    TranslateLanguageSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = screen.findChild<TranslateLanguageSheet*>()) != nullptr; }));
    // The filter has to narrow the list to a single entry, because the next step picks row 0
    // without looking at which language it is.
    sheet->searchField()->setText(QStringLiteral("catal"));
    ASSERT_EQ(sheet->list()->count(), 1);
    emit sheet->list()->itemClicked(sheet->list()->item(0));
    // Looks for the result under segment and then locale. Rows count from 0 and segment ids from
    // 1, so the row 2 prompted above is seg_3. A missing key yields an empty value, and the wait
    // simply continues.
    ASSERT_TRUE(waitUntil([&] {
        return screen.state()
            .localSegmentTranslations()
            .value(QStringLiteral("seg_3"))
            .contains(QStringLiteral("ca"));
    }));
}

} // namespace
} // namespace vorlen::test
