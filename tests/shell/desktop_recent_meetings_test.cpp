/*
 * Checks a list that picks up to five meetings by update time, newest first, and shows each as a
 * clickable row. The fixture places the view in a page and records the meetings that its callback
 * opens. Tests feed it whole lists through setMeetings and then read rows(), which holds only the
 * rows in use, while hidden spare rows remain children of the view. The selection and sorting are
 * also tested directly through the static recentOf, without any widget.
 */
#include "shell_test_support.h"
#include "vorlen_client/shell/desktop_recent_meetings.h"
#include "vorlen_client/shell/recent_meeting_row.h"

#include <QDateTime>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

using test::meetingWith;

QStringList idsOf(const QList<RecentMeetingRow*>& rows)
{
    QStringList ids;
    for (const RecentMeetingRow* row : rows)
        ids.append(row->meeting().id);
    return ids;
}

class DesktopRecentMeetingsTest : public ::testing::Test
{
protected:
    DesktopRecentMeetingsTest()
    {
        test::useAppFonts();
        auto* column = new QVBoxLayout(&m_page);
        // Adding the view to the page's layout makes it a child of m_page.
        column->addWidget(&m_view);
        m_page.resize(248, 400);
    }

    QList<Meeting> m_opened;
    QWidget m_page;
    // A reference to a heap object: the page owns it as its parent and deletes it, so the fixture
    // must not.
    DesktopRecentMeetings& m_view =
        *new DesktopRecentMeetings([this](const Meeting& meeting) { m_opened.append(meeting); });
};

TEST_F(DesktopRecentMeetingsTest, ShowsTheFiveMostRecentlyUpdatedNewestFirst)
{
    // Seven listed meetings in the server's order, which is not the update order.
    QList<Meeting> meetings;
    for (const auto& [id, updated] :
         {std::pair{"a", 300}, {"b", 700}, {"c", 100}, {"d", 600}, {"e", 200}, {"f", 500}, {"g", 400}})
        meetings.append(meetingWith(QString::fromLatin1(id), updated));
    m_view.setMeetings(meetings);
    m_page.show();

    EXPECT_TRUE(m_view.isVisible());
    // By update time: b 700, d 600, f 500, g 400, a 300. The two oldest, e with 200 and c with
    // 100, fall outside the five.
    EXPECT_EQ(idsOf(m_view.rows()), (QStringList{"b", "d", "f", "g", "a"}));
    for (RecentMeetingRow* row : m_view.rows())
        EXPECT_TRUE(row->isVisible());
    auto* heading = m_view.findChild<QLabel*>(QStringLiteral("recentMeetingsHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Recent Meetings"));

    // A shorter list later reuses the rows and hides the rest.
    m_view.setMeetings({meetingWith(QStringLiteral("x"), 1)});
    EXPECT_EQ(idsOf(m_view.rows()), QStringList{"x"});
    // findChildren also returns hidden rows, so all five are still there although rows() reports
    // one.
    EXPECT_EQ(m_view.findChildren<RecentMeetingRow*>().size(), 5);
    int shown = 0;
    for (RecentMeetingRow* row : m_view.findChildren<RecentMeetingRow*>())
        shown += row->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

TEST_F(DesktopRecentMeetingsTest, LeavesOutAMeetingStillRecordingWithoutDuration)
{
    // A meeting is left out only if it is recording and also has no duration. "recording" is
    // missing despite the latest update, 900, while "resumable" has 45 seconds and "processing"
    // has another status, so both stay.
    m_view.setMeetings({meetingWith(QStringLiteral("old"), 100),
                        meetingWith(QStringLiteral("recording"), 900, 0, MeetingStatus::recording),
                        meetingWith(QStringLiteral("resumable"), 800, 45'000, MeetingStatus::recording),
                        meetingWith(QStringLiteral("processing"), 700, 0, MeetingStatus::processing)});
    EXPECT_EQ(idsOf(m_view.rows()), (QStringList{"resumable", "processing", "old"}));
}

TEST_F(DesktopRecentMeetingsTest, AbsentWithoutAnyListedMeeting)
{
    // The page is shown first, so that isVisible() below depends on the view alone and not on a
    // hidden parent.
    m_page.show();
    m_view.setMeetings({meetingWith(QStringLiteral("a"), 5)});
    EXPECT_TRUE(m_view.isVisible());

    // The list is not empty, but its one meeting is filtered out, which must hide the view just as
    // an empty list does.
    m_view.setMeetings({meetingWith(QStringLiteral("r"), 9, 0, MeetingStatus::recording)});
    EXPECT_FALSE(m_view.isVisible());
    EXPECT_TRUE(m_view.rows().isEmpty());

    m_view.setMeetings({});
    EXPECT_FALSE(m_view.isVisible());
}

TEST(DesktopRecentMeetings, EqualUpdateTimesKeepTheListOrder)
{
    QList<Meeting> meetings;
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g"})
        meetings.append(meetingWith(QString::fromLatin1(id), 50));
    // Index 4 is "e". With 60 it moves to the front, and the rest tie at 50 and must keep their
    // order, which takes a stable sort; f and g are cut by the limit.
    meetings[4].updatedAt = 60;
    QStringList ids;
    for (const Meeting& meeting : DesktopRecentMeetings::recentOf(meetings, 5))
        ids.append(meeting.id);
    EXPECT_EQ(ids, (QStringList{"e", "a", "b", "c", "d"}));
    EXPECT_EQ(DesktopRecentMeetings::recentOf(meetings.mid(0, 2), 5).size(), 2);
    EXPECT_TRUE(DesktopRecentMeetings::recentOf(meetings, 0).isEmpty());
}

TEST(DesktopRecentMeetings, OpensNoWindowOfItsOwnBeforeItIsPlaced)
{
    DesktopRecentMeetings view({});
    view.setMeetings({meetingWith(QStringLiteral("a"), 5)});
    // The view has no parent yet, so making itself visible now would open it as a separate
    // top-level window.
    EXPECT_FALSE(view.isVisible());

    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(&view);
    page.show();
    EXPECT_TRUE(view.isVisible());
    column->removeWidget(&view);
    // The view lives on the stack, and page, declared later, is destroyed first and deletes its
    // children. Removing the view from the layout does not change its parent, so it must be
    // detached here or it would be deleted wrongly.
    view.setParent(nullptr);
}

TEST_F(DesktopRecentMeetingsTest, RowShowsNameTimeAndShortDurationAndOpensItsMeeting)
{
    Meeting meeting = meetingWith(QStringLiteral("m1"), 1'000, 90'000);
    meeting.displayName = QStringLiteral("Weekly sync");
    // A fixed day in the past keeps the subtitle out of the "Today" and "Yesterday" forms whenever
    // the test runs.
    meeting.start = QDateTime(QDate(2021, 3, 3), QTime(15, 7)).toMSecsSinceEpoch();
    m_view.setMeetings({meetingWith(QStringLiteral("m0"), 2'000), meeting});
    m_page.show();

    // Row 1, because this meeting's update time of 1'000 is older than the 2'000 of m0.
    RecentMeetingRow* row = m_view.rows().at(1);
    EXPECT_EQ(row->text(), QStringLiteral("Weekly sync"));
    EXPECT_EQ(row->subtitle(), QStringLiteral("Mar 3, 3:07 PM"));
    EXPECT_EQ(row->duration(), QStringLiteral("2m"));

    test::click(row);
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first(), meeting);
}

TEST_F(DesktopRecentMeetingsTest, HighlightsTheSelectedMeeting)
{
    m_view.setMeetings({meetingWith(QStringLiteral("a"), 2), meetingWith(QStringLiteral("b"), 1)});
    m_view.setSelectedMeetingId(QStringLiteral("b"));
    EXPECT_FALSE(m_view.rows().at(0)->isSelected());
    EXPECT_TRUE(m_view.rows().at(1)->isSelected());

    // The mark stays with the meeting when the order changes.
    m_view.setMeetings({meetingWith(QStringLiteral("a"), 2), meetingWith(QStringLiteral("b"), 3)});
    // b now has 3 against a's 2 and moves up to row 0. Rows are reused, so each one's mark has to
    // be worked out again from its new meeting.
    EXPECT_TRUE(m_view.rows().at(0)->isSelected());
    EXPECT_FALSE(m_view.rows().at(1)->isSelected());

    m_view.setSelectedMeetingId(std::nullopt);
    EXPECT_FALSE(m_view.rows().at(0)->isSelected());
}

} // namespace
} // namespace vorlen
