// The follow-up panel offscreen: against the reference server for the flows, and against a
// scripted loopback peer for answers the reference server never gives.

#include "loopback_http_peer.h"
#include "qt_printers.h"
#include "run_task.h"
#include "summary_test_fixture.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/summary/calendar_proposal_row.h"
#include "vorlen_client/summary/follow_up_actions.h"
#include "vorlen_client/summary/follow_up_button.h"
#include "vorlen_client/summary/summary_icon_button.h"
#include "vorlen_models/user.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace vorlen::test {
namespace {

using ::testing::HasSubstr;
using json = nlohmann::json;

// Serves both as the caption of an undated row and as the message for a calendar answer without
// usable results.
const QString kMissingDate = QStringLiteral("Missing date \u2014 pick a date before syncing");

// The dates stay plain text, exactly as given, so a test can pass blanks, surrounding spaces or
// time offsets. An empty start makes the proposal undated.
CalendarEventDraft proposal(const char* title, const char* start, const char* end)
{
    CalendarEventDraft draft;
    draft.title = QString::fromUtf8(title);
    draft.start = QString::fromUtf8(start);
    draft.end = QString::fromUtf8(end);
    return draft;
}

// The single action item is there besides the proposals under test, so the summary is not limited
// to calendar data.
MeetingSummary summaryWith(QList<CalendarEventDraft> proposals)
{
    MeetingSummary summary;
    summary.overview = QStringLiteral("Planning");
    summary.actionItems = {QStringLiteral("Send the budget")};
    summary.calendarEvents = std::move(proposals);
    return summary;
}

template <typename T> T* child(const QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    // An ASSERT cannot be used in a function that returns a value. A missing child is therefore
    // recorded with its name, and null goes back to the caller.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Routes links that the panel opens to a recorder for as long as it lives.
class OpenedLinks
{
public:
    // Qt calls the recorder's slot by its name, "open". The file scheme is routed as well, so that
    // a local link opened by mistake shows up in the list instead of starting a program on the
    // machine.
    OpenedLinks()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_recorder, "open");
    }
    // URL handlers are global to the process and hold a pointer to the recorder. They are removed
    // here, before the member is destroyed, and later tests get the normal behaviour back.
    ~OpenedLinks()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    const QList<QUrl>& urls() const { return m_recorder.opened; }

private:
    UrlRecorder m_recorder;
};

// The meeting is created on the server before the panel exists, and the query is built from its
// id. Tests usually connect Google if they need it, then call feedFromBundle, press a button, wait
// with settled, and compare the messages and the server's outbox.
class FollowUpServerTest : public SummaryServerTest
{
protected:
    FollowUpServerTest() : m_meetingId(createReadyMeeting()), m_query{m_meetingId, std::nullopt}
    {
        // The panel's editor shares the script with the fixture, so a test can still add answers
        // after the panel has been built.
        m_panel = std::make_unique<FollowUpActions>(*m_container, scriptedEditor(m_editor));
        m_panel->show();
    }

    // Gives the panel the bundle as the review screen does, now and after every refetch;
    // `summary` replaces the server's summary when given.
    void feedFromBundle(std::optional<MeetingSummary> summary = std::nullopt)
    {
        // The handle is kept in a member so that the bundle stays watched after this method
        // returns.
        m_bundle = m_container->read(meetingBundleProvider).watch(m_query);
        // Captures the summary by value, because the lambda runs again on later changes, long
        // after the argument is gone.
        auto feed = [this, summary] {
            const AsyncValue<MeetingBundle>& state = m_bundle->state();
            if (state.value)
                m_panel->setData(m_meetingId, m_query, summary ? summary : state.value->summary,
                                 state.value->meeting);
        };
        // The panel is the connection's context object, so the connection ends with the panel and
        // cannot call into a destroyed one.
        QObject::connect(m_bundle.get(), &ProviderNode::changed, m_panel.get(), feed);
        runTask(m_bundle->result());
        // Called once by hand, so the panel has its data even if the load brought no change signal
        // after the connection was made.
        feed();
    }

    // Waits for the press's request to end.
    bool settled() const
    {
        // Both flags are false before a press too, so this is meaningful only after a press that
        // has set one of them. The result is false when the wait runs out.
        return waitUntil([this] { return !m_panel->googleBusy() && !m_panel->emailing(); });
    }

    // Declared before the query, which the constructor builds from it; members are initialized in
    // the order of declaration.
    QString m_meetingId;
    MeetingBundleQuery m_query;
    std::shared_ptr<EditorScript> m_editor = std::make_shared<EditorScript>();
    std::unique_ptr<FollowUpActions> m_panel;
    MeetingBundleFamily::Handle m_bundle;
};

TEST_F(FollowUpServerTest, MailsTheMeetingToTheSignedInUser)
{
    feedFromBundle();
    auto* mail = child<FollowUpButton>(*m_panel, "mailMeetingButton");
    ASSERT_TRUE(mail->isVisible());
    EXPECT_EQ(mail->text(), QStringLiteral("Mail meeting to me (summary@example.test)"));

    QTest::mouseClick(mail, Qt::LeftButton);
    // Checked with no wait in between, so the busy state has to be set within the press itself.
    EXPECT_TRUE(m_panel->emailing());
    EXPECT_FALSE(mail->isEnabled());
    EXPECT_TRUE(mail->isBusy());
    QTest::mouseClick(mail, Qt::LeftButton); // ignored while emailing
    ASSERT_TRUE(settled());
    EXPECT_TRUE(mail->isEnabled());
    EXPECT_FALSE(mail->isBusy());
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral("Meeting emailed to summary@example.test")});
    const json mails = outbox("email");
    // One mail after two presses shows that the second one sent nothing.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["to"], "summary@example.test");

    // Signing out must hide the button at once, without new data for the panel.
    m_container->read(authUserProvider).set(std::nullopt);
    EXPECT_FALSE(mail->isVisible());
}

TEST_F(FollowUpServerTest, WithoutGoogleOnlyTheConnectCaptionShows)
{
    // Loads the status first, so the panel sees a known "not connected" and not a status that has
    // yet to arrive.
    ASSERT_FALSE(loadGoogleStatus());
    feedFromBundle();
    auto* caption = child<QLabel>(*m_panel, "connectGoogleCaption");
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), QStringLiteral("Connect Google in Account to sync Drive and Calendar"));
    for (const char* hidden : {"syncDriveButton", "syncSheetButton", "openDriveFolderButton",
                               "openSheetButton", "calendarProposals", "createdEventsCaption"})
        EXPECT_FALSE(child<QWidget>(*m_panel, hidden)->isVisible()) << hidden;
    // The server's summary has proposals, but they need Google.
    ASSERT_FALSE(m_bundle->state().value->summary->calendarEvents.isEmpty());

    // No new setData follows: the panel has to react to the changed status by itself and show the
    // proposals it already holds.
    connectGoogle();
    EXPECT_FALSE(caption->isVisible());
    EXPECT_TRUE(child<QWidget>(*m_panel, "syncDriveButton")->isVisible());
    EXPECT_TRUE(child<QWidget>(*m_panel, "calendarProposals")->isVisible());
}

TEST_F(FollowUpServerTest, DriveAndSheetReportTheirCountsAndTheirLinksAppear)
{
    connectGoogle();
    feedFromBundle();
    OpenedLinks links;
    // Taken from the loaded bundle, so the expected message follows the server's summary and not a
    // number fixed here.
    const qsizetype actions = m_bundle->state().value->summary->actionItems.size();
    ASSERT_GT(actions, 0);
    auto* driveLink = child<QPushButton>(*m_panel, "openDriveFolderButton");
    auto* sheetLink = child<QPushButton>(*m_panel, "openSheetButton");
    EXPECT_FALSE(driveLink->isVisible());
    EXPECT_FALSE(sheetLink->isVisible());

    QTest::mouseClick(child<FollowUpButton>(*m_panel, "syncDriveButton"), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral("Synced 2 file(s) to Drive")});
    ASSERT_TRUE(waitUntil([&] { return driveLink->isVisible(); })); // the refetched bundle has the link
    EXPECT_EQ(driveLink->text(), QStringLiteral("Open Drive folder"));
    QTest::mouseClick(driveLink, Qt::LeftButton);
    ASSERT_EQ(links.urls().size(), 1);
    // The expected address is read from the refetched bundle, which proves that the button uses
    // the new link.
    EXPECT_EQ(links.urls()[0], QUrl(*m_bundle->state().value->meeting.driveWebViewLink));

    QTest::mouseClick(child<FollowUpButton>(*m_panel, "syncSheetButton"), Qt::LeftButton);
    ASSERT_TRUE(settled());
    // The Drive message is still in the log, so the latest entry is the one to compare.
    EXPECT_EQ(m_messages->texts().last(), QStringLiteral("Synced %1 action(s) to Google Sheet").arg(actions));
    ASSERT_TRUE(waitUntil([&] { return sheetLink->isVisible(); }));
    QTest::mouseClick(sheetLink, Qt::LeftButton);
    ASSERT_EQ(links.urls().size(), 2);
    EXPECT_EQ(links.urls()[1], QUrl(*m_bundle->state().value->meeting.sheetWebViewLink));
}

TEST_F(FollowUpServerTest, APressWhileAGoogleRequestRunsIsIgnored)
{
    connectGoogle();
    feedFromBundle();
    auto* drive = child<FollowUpButton>(*m_panel, "syncDriveButton");
    auto* sheet = child<FollowUpButton>(*m_panel, "syncSheetButton");
    QTest::mouseClick(drive, Qt::LeftButton);
    EXPECT_TRUE(m_panel->googleBusy());
    EXPECT_FALSE(drive->isEnabled());
    // Drive and Sheet share one busy state, so a request for either blocks both buttons.
    EXPECT_FALSE(sheet->isEnabled());
    QTest::mouseClick(drive, Qt::LeftButton);
    QTest::mouseClick(sheet, Qt::LeftButton);
    drive->click(); // also when a disabled button is pressed by other means
    ASSERT_TRUE(settled());
    EXPECT_EQ(outbox("drive").size(), 1u);
    EXPECT_TRUE(outbox("sheets").empty());
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral("Synced 2 file(s) to Drive")});
    EXPECT_TRUE(drive->isEnabled());
}

// A calendar sync whose editor answers while a Drive sync runs cannot be sent then: the user is told
// so, and the date just picked is kept for the next press.
TEST_F(FollowUpServerTest, ACalendarSyncWhileAnotherGoogleRequestRunsSaysSoAndKeepsTheEdit)
{
    connectGoogle();
    SignalGate answer;
    // The date the editor will return once the gate opens.
    const CalendarEventInput picked = allDayInput(QStringLiteral("One"), QDate(2030, 3, 4));
    // Replaces the fixture's panel with one whose editor stays suspended until the gate opens. The
    // coroutine reads its captures through the lambda object, so that object has to outlive the
    // suspended call.
    m_panel = std::make_unique<FollowUpActions>(*m_container,
                                                [&answer, picked](QString, std::optional<CalendarEventDraft>)
                                                    -> QCoro::Task<std::optional<CalendarEventInput>> {
                                                    co_await gateOpened(answer);
                                                    co_return picked;
                                                });
    m_panel->show();
    // Without a start date the sync must ask the editor first, which is what holds it open here.
    feedFromBundle(summaryWith({proposal("One", "", "")}));
    auto* syncCalendar = child<FollowUpButton>(*m_panel, "syncCalendarButton");
    QTest::mouseClick(syncCalendar, Qt::LeftButton); // the editor is open
    // The Drive press is accepted because an open editor does not yet count as a running Google
    // request.
    QTest::mouseClick(child<FollowUpButton>(*m_panel, "syncDriveButton"), Qt::LeftButton);
    ASSERT_TRUE(m_panel->googleBusy());

    // Opening the gate resumes the sync before this call returns, so the message and the edit can
    // be checked without waiting.
    answer.open();
    EXPECT_EQ(m_messages->texts(),
              QStringList{QStringLiteral(
                  "Another Google request is still running. Try again when it has finished.")});
    EXPECT_EQ(m_panel->editedProposals().value(0), picked);
    ASSERT_TRUE(settled());
    // The Drive request has ended by now, so an empty outbox shows that the calendar sync was
    // dropped and not queued.
    EXPECT_TRUE(outbox("calendar").empty());

    // Drive's refetch may have fed the panel the same summary again, which does not discard the
    // edit, so this press has a date to send.
    QTest::mouseClick(syncCalendar, Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(outbox("calendar").size(), 1u);
}

TEST_F(FollowUpServerTest, AFailedRequestShowsItsTextAndFreesTheButtons)
{
    connectGoogle();
    feedFromBundle();
    // Makes the test server answer the Drive sync with status 500. The path is a pattern anchored
    // at both ends, so other Google requests are left alone.
    const auto fault = m_server.call("POST", "/__test/faults", "",
                                     json{{"path", "^/v1/google/drive/sync$"}, {"status", 500}});
    // Without this check a fault that was not accepted would show up later as a confusing success
    // message.
    ASSERT_EQ(fault.status, 201);
    QTest::mouseClick(child<FollowUpButton>(*m_panel, "syncDriveButton"), Qt::LeftButton);
    ASSERT_TRUE(settled());
    ASSERT_EQ(m_messages->texts().size(), 1);
    // This operation keeps the HTTP layer's wording.
    EXPECT_THAT(m_messages->texts()[0].toStdString(), HasSubstr("Internal Server Error"));
    EXPECT_TRUE(child<FollowUpButton>(*m_panel, "syncDriveButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*m_panel, "openDriveFolderButton")->isVisible());
}

TEST_F(FollowUpServerTest, DatedProposalsAreSentExactlyAsReceived)
{
    connectGoogle();
    CalendarEventDraft timed = proposal("Kickoff", "2030-03-06T09:30:00+01:00", "2030-03-06T10:00:00+01:00");
    timed.description = QStringLiteral("Agenda first");
    // The spaces around these dates are deliberate: they must survive into the caption and the
    // request, so nothing may trim or reformat a date the user did not edit.
    feedFromBundle(summaryWith({proposal("Send budget", " 2030-03-04", "2030-03-05 "), timed}));
    const QList<CalendarProposalRow*> rows = m_panel->proposalRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->captionLabel()->text(), QStringLiteral(" 2030-03-04"));
    EXPECT_TRUE(rows[0]->checkBox()->isChecked());

    QTest::mouseClick(child<FollowUpButton>(*m_panel, "syncCalendarButton"), Qt::LeftButton);
    ASSERT_TRUE(settled());
    // Each proposal has a start, so the editor is not asked.
    EXPECT_TRUE(m_editor->calls.isEmpty());
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral("Created 2 calendar event(s).")});
    const json sent = outbox("calendar");
    ASSERT_EQ(sent.size(), 2u);
    // The two spaces after "Start:" are one from the server's label and one from the date itself.
    EXPECT_THAT(sent[0]["body"].get<std::string>(),
                HasSubstr("Event: Send budget\nStart:  2030-03-04\nEnd: 2030-03-05 \nAll day: no"));
    EXPECT_THAT(sent[1]["body"].get<std::string>(),
                HasSubstr("Start: 2030-03-06T09:30:00+01:00\nEnd: 2030-03-06T10:00:00+01:00"));
    EXPECT_THAT(sent[1]["body"].get<std::string>(), HasSubstr("Agenda first"));

    // The refetched meeting has event ids: the proposals give way to the count.
    auto* created = child<QLabel>(*m_panel, "createdEventsCaption");
    ASSERT_TRUE(waitUntil([&] { return created->isVisible(); }));
    EXPECT_EQ(created->text(), QStringLiteral("Created 2 calendar event(s)."));
    EXPECT_FALSE(child<QWidget>(*m_panel, "calendarProposals")->isVisible());
}

TEST_F(FollowUpServerTest, OnlyTickedProposalsAreSent)
{
    connectGoogle();
    feedFromBundle(summaryWith(
        {proposal("First", "2030-03-04", "2030-03-05"), proposal("Second", "2030-03-05", "2030-03-06")}));
    const QList<CalendarProposalRow*> rows = m_panel->proposalRows();
    auto* sync = child<FollowUpButton>(*m_panel, "syncCalendarButton");
    // Unticks the first proposal; the second is still ticked, so the sync stays possible.
    QTest::mouseClick(rows[0]->checkBox(), Qt::LeftButton);
    EXPECT_EQ(m_panel->selectedProposals().value(0), false);
    EXPECT_TRUE(sync->isEnabled());
    QTest::mouseClick(rows[1]->checkBox(), Qt::LeftButton);
    EXPECT_FALSE(sync->isEnabled()); // nothing ticked
    // Ticked again, which leaves the second proposal as the one to send.
    QTest::mouseClick(rows[1]->checkBox(), Qt::LeftButton);

    QTest::mouseClick(sync, Qt::LeftButton);
    // Read right after the press: the request works with the ticks as they were, so they are
    // locked until it ends.
    EXPECT_FALSE(rows[1]->checkBox()->isEnabled()); // no changes while the request runs
    ASSERT_TRUE(settled());
    const json sent = outbox("calendar");
    ASSERT_EQ(sent.size(), 1u);
    // The line break ends the title, so a longer title that merely starts with "Second" would not
    // match.
    EXPECT_THAT(sent[0]["body"].get<std::string>(), HasSubstr("Event: Second\n"));
}

TEST_F(FollowUpServerTest, CancellingTheSecondOfThreeUndatedProposalsSendsNothingButKeepsTheFirstEdit)
{
    connectGoogle();
    // None of the three has a usable start: the first is empty, the second has just an end, and
    // the third holds blanks.
    const MeetingSummary summary = summaryWith(
        {proposal("One", "", ""), proposal("Two", "", "2030-03-05"), proposal("Three", " ", " ")});
    feedFromBundle(summary);
    const QList<CalendarProposalRow*> rows = m_panel->proposalRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->captionLabel()->text(), kMissingDate);
    const CalendarEventInput first = allDayInput(QStringLiteral("One"), QDate(2030, 3, 4));
    // The script answers in order: a date for One, a cancel for Two, and a date for Three that
    // must stay unused because the cancel stops the run.
    m_editor->answers = {first, std::nullopt, allDayInput(QStringLiteral("Three"), QDate(2030, 3, 6))};

    QTest::mouseClick(child<FollowUpButton>(*m_panel, "syncCalendarButton"), Qt::LeftButton);
    ASSERT_TRUE(settled());
    // Two calls, not three: the sync gave up at the cancel.
    ASSERT_EQ(m_editor->calls.size(), 2);
    EXPECT_EQ(m_editor->calls[0].first, QStringLiteral("One"));
    EXPECT_EQ(m_editor->calls[0].second, summary.calendarEvents[0]);
    EXPECT_EQ(m_editor->calls[1].second, summary.calendarEvents[1]);
    // Cancelling is the user's own choice, so it is not reported as a failure.
    EXPECT_TRUE(m_messages->texts().isEmpty());
    EXPECT_TRUE(outbox("calendar").empty());
    // Edits are kept by the proposal's position, so key 0 is One.
    EXPECT_EQ(m_panel->editedProposals().keys(), QList<int>{0});
    EXPECT_EQ(m_panel->editedProposals().value(0), first);
    // Day, then month: 4 March 2030.
    EXPECT_EQ(rows[0]->captionLabel()->text(), QStringLiteral("4/3/2030"));
    EXPECT_EQ(rows[1]->captionLabel()->text(), kMissingDate);

    // The same values again keep the edit; a different summary starts afresh.
    m_panel->setData(m_meetingId, m_query, summary, m_bundle->state().value->meeting);
    EXPECT_EQ(m_panel->editedProposals().size(), 1);
    // Unticked so that the reset below has a selection to clear as well as an edit.
    QTest::mouseClick(rows[2]->checkBox(), Qt::LeftButton);
    MeetingSummary changed = summary;
    changed.calendarEvents[2].title = QStringLiteral("Three, renamed");
    m_panel->setData(m_meetingId, m_query, changed, m_bundle->state().value->meeting);
    EXPECT_TRUE(m_panel->editedProposals().isEmpty());
    EXPECT_TRUE(m_panel->selectedProposals().isEmpty());
    // The row pointers were taken before the summary changed, so the panel has to refill its
    // existing rows when their number stays the same. A rebuild would leave these pointers
    // dangling.
    EXPECT_TRUE(rows[2]->checkBox()->isChecked());
    EXPECT_EQ(rows[0]->captionLabel()->text(), kMissingDate);
}

TEST_F(FollowUpServerTest, EditedDatesAreWhatTheSyncSends)
{
    connectGoogle();
    const MeetingSummary summary = summaryWith({proposal("Review", "2030-03-04", "2030-03-05")});
    feedFromBundle(summary);
    CalendarEventInput edited = allDayInput(QStringLiteral("Review, later"), QDate(2030, 4, 1));
    edited.mode = CalendarEventMode::dateSpan;
    // The end names the last day included. The caption shows it as 2/4/2030, while the sync sends
    // 2030-04-03, the day after, because the end of an all-day event is exclusive.
    edited.end = QDateTime(QDate(2030, 4, 2), QTime(0, 0));
    m_editor->answers = {edited};

    CalendarProposalRow* row = m_panel->proposalRows().at(0);
    EXPECT_EQ(row->editButton()->accessibleName(), QStringLiteral("Edit dates"));
    QTest::mouseClick(row->editButton(), Qt::LeftButton);
    // The scripted editor answers at once, so the edit is finished when the click returns.
    ASSERT_EQ(m_editor->calls.size(), 1);
    EXPECT_EQ(m_editor->calls[0].first, QStringLiteral("Review"));
    EXPECT_EQ(m_editor->calls[0].second, summary.calendarEvents[0]);
    EXPECT_EQ(row->captionLabel()->text(), QStringLiteral("1/4/2030 \u2013 2/4/2030"));

    QTest::mouseClick(child<FollowUpButton>(*m_panel, "syncCalendarButton"), Qt::LeftButton);
    ASSERT_TRUE(settled());
    // Still one call: the sync uses the stored edit and does not open the editor again.
    EXPECT_EQ(m_editor->calls.size(), 1);
    const json sent = outbox("calendar");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0]["body"].get<std::string>(),
                HasSubstr("Event: Review, later\nStart: 2030-04-01\nEnd: 2030-04-03\nAll day: yes"));
}

// The panel against a scripted peer that says Google is connected.
class FollowUpPeerTest : public ::testing::Test
{
protected:
    // Order matters here: the status answer, the server address and the signed-in user are set
    // before the panel is created, so its first status request reaches the peer and finds Google
    // connected.
    FollowUpPeerTest()
    {
        m_peer.on("GET", "/v1/google/status", {200, R"({"connected":true})"});
        m_container.read(apiBaseUrlProvider).set(QString::fromStdString(m_peer.baseUrl()));
        User user;
        user.id = QStringLiteral("u1");
        user.email = QStringLiteral("peer@example.test");
        m_container.read(authUserProvider).set(user);
        m_container.read(authTokenProvider).set(QStringLiteral("token"));
        m_panel = std::make_unique<FollowUpActions>(m_container, scriptedEditor(m_editor));
        m_panel->show();
        // The Drive button appears once the status answer has arrived, so tests start with a
        // connected panel. It is an EXPECT because ASSERT does not compile in a constructor.
        EXPECT_TRUE(waitUntil([this] { return child<QWidget>(*m_panel, "syncDriveButton")->isVisible(); }));
    }

    // Without event ids the meeting counts as not yet synced, and its proposals are shown.
    static Meeting meeting(QStringList calendarEventIds = {})
    {
        Meeting result;
        result.id = QStringLiteral("m1");
        result.calendarEventIds = std::move(calendarEventIds);
        return result;
    }

    // Members are destroyed in reverse order, so the panel goes before the container it uses, and
    // the peer stays up until both are gone.
    LoopbackHttpPeer m_peer;
    ProviderContainer m_container;
    MessageLog m_messages{m_container};
    std::shared_ptr<EditorScript> m_editor = std::make_shared<EditorScript>();
    std::unique_ptr<FollowUpActions> m_panel;
    const MeetingBundleQuery m_query{QStringLiteral("m1"), std::nullopt};
};

struct ResultCase
{
    const char* name;
    // The raw body the peer returns with status 200, so even a failure reported here is a
    // successful HTTP answer.
    const char* answer;
    QString message;
};

// Adds the parameter to the existing fixture through WithParamInterface, since TestWithParam would
// bring in a second Test base.
class CalendarResultTest : public FollowUpPeerTest, public ::testing::WithParamInterface<ResultCase>
{};

TEST_P(CalendarResultTest, TellsWhatTheServerCreated)
{
    m_peer.on("POST", "/v1/google/calendar", {200, GetParam().answer});
    m_panel->setData(QStringLiteral("m1"), m_query,
                     summaryWith({proposal("Plan", "2030-03-04", "2030-03-05")}), meeting());
    QTest::mouseClick(child<FollowUpButton>(*m_panel, "syncCalendarButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !m_panel->googleBusy(); }));
    EXPECT_EQ(m_messages.texts(), QStringList{GetParam().message});

    const RecordedRequest request = m_peer.lastRequest();
    EXPECT_EQ(request.path, "/v1/google/calendar");
    // Compared as exact text, which pins the order of the keys as well as the explicit null
    // description and the empty attendee list.
    EXPECT_EQ(request.body,
              R"({"meetingId":"m1","events":[{"title":"Plan","start":"2030-03-04","end":"2030-03-05",)"
              R"("description":null,"attendees":[]}]})");
}

// The message depends on which lists have entries. Two created events and two errors give the
// count 2 and the text of the first error. With no created events the error is shown alone.
// Missing keys and null lists are treated alike and give the missing-date text.
INSTANTIATE_TEST_SUITE_P(
    Answers, CalendarResultTest,
    ::testing::Values(
        ResultCase{"Created", R"({"created":[{"id":"e1"}],"errors":[]})",
                   QStringLiteral("Created 1 calendar event(s).")},
        ResultCase{"Partly",
                   R"({"created":[{"id":"e1"},{"id":"e2"}],"errors":["Plan: no room","Other: no"]})",
                   QStringLiteral("Created 2, but one failed: Plan: no room")},
        ResultCase{"Failed", R"({"created":[],"errors":["Plan: the start date is missing"]})",
                   QStringLiteral("Could not create calendar event: Plan: the start date is missing")},
        ResultCase{"NeitherKey", "{}", kMissingDate},
        ResultCase{"BothNull", R"({"created":null,"errors":null})", kMissingDate}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowUpPeerTest, CreatedEventsReplaceTheProposals)
{
    const MeetingSummary summary = summaryWith({proposal("Plan", "2030-03-04", "2030-03-05")});
    m_panel->setData(QStringLiteral("m1"), m_query, summary,
                     meeting({QStringLiteral("e1"), QStringLiteral("e2")}));
    auto* created = child<QLabel>(*m_panel, "createdEventsCaption");
    EXPECT_TRUE(created->isVisible());
    EXPECT_EQ(created->text(), QStringLiteral("Created 2 calendar event(s)."));
    EXPECT_FALSE(child<QWidget>(*m_panel, "calendarProposals")->isVisible());

    // The same summary with no event ids brings the proposals back, so the choice follows the
    // meeting and is not remembered.
    m_panel->setData(QStringLiteral("m1"), m_query, summary, meeting());
    EXPECT_FALSE(created->isVisible());
    EXPECT_TRUE(child<QWidget>(*m_panel, "calendarProposals")->isVisible());
    EXPECT_EQ(child<QLabel>(*m_panel, "calendarProposalsTitle")->text(),
              QStringLiteral("Calendar proposals"));
}

TEST_F(FollowUpPeerTest, OnlyWebLinksAreOpened)
{
    OpenedLinks links;
    Meeting withLinks = meeting();
    withLinks.driveWebViewLink = QStringLiteral("file:///etc/passwd");
    withLinks.sheetWebViewLink = QStringLiteral("https://sheets.example.test/s/1");
    m_panel->setData(QStringLiteral("m1"), m_query, std::nullopt, withLinks);
    QTest::mouseClick(child<QPushButton>(*m_panel, "openDriveFolderButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*m_panel, "openSheetButton"), Qt::LeftButton);
    // The recorder also catches file links, so a single https entry proves that the Drive press
    // opened nothing.
    EXPECT_EQ(links.urls(), QList<QUrl>{QUrl(QStringLiteral("https://sheets.example.test/s/1"))});
    // No summary: no Sheet button and no proposals.
    EXPECT_FALSE(child<QWidget>(*m_panel, "syncSheetButton")->isVisible());
    EXPECT_FALSE(child<QWidget>(*m_panel, "calendarProposals")->isVisible());
}

TEST_F(FollowUpPeerTest, MessagesNeedThePanelButTheBundleRefetchesAnyway)
{
    // The meeting's bundle as the review screen keeps it; the peer answers it with nonsense.
    auto bundle = m_container.read(meetingBundleProvider).watch(m_query);
    bundle->state();
    // The first load must have ended before changes are counted; otherwise its own change could
    // pass for the refetch.
    ASSERT_TRUE(waitUntil([&] { return !bundle->state().isLoading(); }));
    int bundleChanges = 0;
    QObject::connect(bundle.get(), &ProviderNode::changed, [&bundleChanges] { ++bundleChanges; });

    m_peer.on("POST", "/v1/google/calendar", {200, R"({"created":[{"id":"e1"}]})"});
    m_panel->setData(QStringLiteral("m1"), m_query,
                     summaryWith({proposal("Plan", "2030-03-04", "2030-03-05")}), meeting());
    QTest::mouseClick(child<FollowUpButton>(*m_panel, "syncCalendarButton"), Qt::LeftButton);
    // Destroys the panel right after the press, with the request still under way. Handling the
    // answer must therefore not depend on the panel being there.
    m_panel.reset();
    // The answer came after the panel went: the bundle is marked stale, nothing is said.
    ASSERT_TRUE(waitUntil([&] { return bundleChanges > 0; }));
    EXPECT_TRUE(m_messages.texts().isEmpty());
    const auto requests = m_peer.requests();
    // Confirms that the request did reach the peer, so the silence above is not due to a sync that
    // was cancelled along with the panel.
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const RecordedRequest& request) {
        return request.path == "/v1/google/calendar";
    }));
}

} // namespace
} // namespace vorlen::test
