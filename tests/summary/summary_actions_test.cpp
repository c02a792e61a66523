// Copying and adding one action item to the calendar, against the reference server.

#include "qt_printers.h"
#include "run_task.h"
#include "summary_test_fixture.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/screens/review/summary/summary_actions.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QGuiApplication>

namespace vorlen::test {
namespace {

using ::testing::HasSubstr;

// Drives copyTextToClipboard and addActionToCalendar through a provider container and checks what
// comes out: the messages shown, the calls the scripted editor received and the calendar entries
// in the server's outbox. The calendar tests first set up the Google status, then script an
// answer, then run the action and read the results. That order counts, because the action goes by
// the status the app has already loaded and does not wait for it.
TEST(CopyTextToClipboardTest, PutsTheTextOnTheClipboardAndSaysSo)
{
    ProviderContainer container;
    MessageLog messages(container);
    copyTextToClipboard(container, QStringLiteral("The overview"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("The overview"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Copied to clipboard")});
}

class AddActionToCalendarTest : public SummaryServerTest
{
protected:
    AddActionToCalendarTest() : m_meetingId(createReadyMeeting()), m_query{m_meetingId, std::nullopt} {}

    // Watches the meeting's bundle as the review screen would, and waits for its value.
    MeetingBundleFamily::Handle watchBundle()
    {
        auto entry = m_container->read(meetingBundleProvider).watch(m_query);
        runTask(entry->result());
        return entry;
    }

    void run(int actionIndex, CalendarEditorEntry editor)
    {
        runTask(addActionToCalendar(*m_container, &m_owner, m_query, actionIndex,
                                    QStringLiteral("Send the budget"), std::move(editor)));
    }

    // Declared before m_query because members are initialised in this order and the query is built
    // from the id; swapped, it would read an id not yet constructed.
    QString m_meetingId;
    MeetingBundleQuery m_query;
    QObject m_owner;
    // Shared with the editor made from it, so the test can still read the recorded calls after
    // run() has moved that editor away.
    std::shared_ptr<EditorScript> m_editor = std::make_shared<EditorScript>();
};

TEST_F(AddActionToCalendarTest, WithoutGoogleItOnlySaysHowToConnect)
{
    ASSERT_FALSE(loadGoogleStatus());
    // An answer is ready, so an editor opened here by mistake would go on to create an event and
    // fail the checks below.
    m_editor->answers = {allDayInput(QStringLiteral("Send the budget"), QDate(2030, 3, 4))};
    run(0, scriptedEditor(m_editor));
    EXPECT_TRUE(m_editor->calls.isEmpty());
    EXPECT_EQ(m_messages->texts(),
              QStringList{QStringLiteral("Connect Google in Account to add calendar events")});
    EXPECT_TRUE(outbox("calendar").empty());
}

TEST_F(AddActionToCalendarTest, AnUnknownGoogleStatusCountsAsNotConnected)
{
    allowGoogleOnServer(); // connected, but the app has not heard yet: the status is not awaited
    m_editor->answers = {allDayInput(QStringLiteral("Send the budget"), QDate(2030, 3, 4))};
    run(0, scriptedEditor(m_editor));
    EXPECT_TRUE(m_editor->calls.isEmpty());
    EXPECT_EQ(m_messages->texts(),
              QStringList{QStringLiteral("Connect Google in Account to add calendar events")});
    EXPECT_TRUE(outbox("calendar").empty());

    // Loading the status is the only thing that changes between the two runs; the answer set above
    // still serves, as the first run never opened the editor.
    ASSERT_TRUE(loadGoogleStatus());
    run(0, scriptedEditor(m_editor));
    EXPECT_EQ(m_editor->calls.size(), 1);
    EXPECT_EQ(outbox("calendar").size(), 1u);
}

TEST_F(AddActionToCalendarTest, CreatesTheEditedEventAndRefetchesTheBundle)
{
    connectGoogle();
    const auto bundle = watchBundle();
    ASSERT_TRUE(bundle->state().value->meeting.calendarEventIds.isEmpty());
    m_editor->answers = {allDayInput(QStringLiteral("Budget to finance"), QDate(2030, 3, 4))};

    run(0, scriptedEditor(m_editor));

    ASSERT_EQ(m_editor->calls.size(), 1);
    EXPECT_EQ(m_editor->calls[0].first, QStringLiteral("Send the budget"));
    EXPECT_EQ(m_editor->calls[0].second, std::nullopt);
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral("Created 1 calendar event(s).")});
    // Must be checked before the result is awaited below: the action ends with the refetch started
    // but not finished, and the wait would end that state.
    EXPECT_TRUE(bundle->state().isRefreshing());
    EXPECT_EQ(runTask(bundle->result()).meeting.calendarEventIds.size(), 1);
    const auto sent = outbox("calendar");
    ASSERT_EQ(sent.size(), 1u);
    const std::string body = sent[0]["body"];
    EXPECT_THAT(body,
                HasSubstr("Event: Budget to finance\nStart: 2030-03-04\nEnd: 2030-03-04\nAll day: yes"));
}

TEST_F(AddActionToCalendarTest, DismissingTheEditorSendsNothing)
{
    connectGoogle();
    m_editor->answers = {std::nullopt};
    run(0, scriptedEditor(m_editor));
    EXPECT_EQ(m_editor->calls.size(), 1);
    EXPECT_TRUE(m_messages->texts().isEmpty());
    EXPECT_TRUE(outbox("calendar").empty());
}

TEST_F(AddActionToCalendarTest, AFailureShowsItsText)
{
    connectGoogle();
    m_editor->answers = {allDayInput(QStringLiteral("Nowhere"), QDate(2030, 3, 4))};
    run(99, scriptedEditor(m_editor)); // the server knows no such action item
    // This operation keeps the HTTP layer's wording.
    ASSERT_EQ(m_messages->texts().size(), 1);
    EXPECT_THAT(m_messages->texts()[0].toStdString(), HasSubstr("Bad Request"));
    EXPECT_TRUE(outbox("calendar").empty());
}

// An editor that answers only when the test opens the gate.
QCoro::Task<std::optional<CalendarEventInput>> answerLater(std::shared_ptr<SignalGate> gate,
                                                           CalendarEventInput input)
{
    // Both parameters are taken by value so they live in the coroutine's frame; the gate and the
    // input then outlast the call that started it.
    co_await qCoro(gate.get(), &SignalGate::opened);
    co_return input;
}

TEST_F(AddActionToCalendarTest, NothingHappensOnceTheOwnerIsGone)
{
    connectGoogle();
    auto gate = std::make_shared<SignalGate>();
    const CalendarEventInput input = allDayInput(QStringLiteral("Late"), QDate(2030, 3, 4));
    auto owner = std::make_unique<QObject>();
    bool ended = false;
    // The lambda captures nothing and gets its data as parameters, since the lambda object is gone
    // at the end of this statement while the coroutine stays suspended.
    auto flow = [](bool& ended, QCoro::Task<void> task) -> QCoro::Task<void> {
        co_await std::move(task);
        ended = true;
    }(ended, addActionToCalendar(*m_container, owner.get(), m_query, 0, QStringLiteral("Send the budget"),
                                 [gate, input](QString, std::optional<CalendarEventDraft>) {
                                     return answerLater(gate, input);
                                 }));
    EXPECT_FALSE(ended);
    owner.reset();
    // No event loop runs in between, so destroying the owner must itself end the awaiting task.
    EXPECT_TRUE(ended);
    // The editor answers only now. Pending events are then processed, so that a flow resumed late
    // would show up in the checks below.
    gate->open();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_messages->texts().isEmpty());
    EXPECT_TRUE(outbox("calendar").empty());
}

} // namespace
} // namespace vorlen::test
