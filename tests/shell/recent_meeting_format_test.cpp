/*
 * Table tests for two text functions: one rounds a duration to whole minutes, the other names the
 * day and time of a meeting. The current time is passed in, so the results do not depend on the
 * clock.
 */
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/recent_meeting_format.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace vorlen {
namespace {

struct DurationCase
{
    qint64 ms;
    const char* expected;

    // GoogleTest finds this by argument lookup and uses it to describe the parameter; otherwise it
    // would print the struct's raw bytes.
    friend void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.ms << " ms"; }
};

class FormatDurationShortTest : public ::testing::TestWithParam<DurationCase>
{};

TEST_P(FormatDurationShortTest, RoundsToWholeMinutes)
{
    EXPECT_EQ(formatDurationShort(GetParam().ms).toStdString(), GetParam().expected);
}

// Zero and negative durations give a dash, while 1 ms already counts as "0m". Halves round up:
// 30'000 gives 1m and 89'999 still 1m. An hour stays "60m". The largest value would overflow if
// half a minute were added before dividing.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatDurationShortTest,
    ::testing::Values(DurationCase{0, "—"}, DurationCase{-5'000, "—"}, DurationCase{1, "0m"},
                      DurationCase{29'999, "0m"}, DurationCase{30'000, "1m"}, DurationCase{90'000, "2m"},
                      DurationCase{89'999, "1m"}, DurationCase{3'600'000, "60m"},
                      DurationCase{std::numeric_limits<qint64>::max(), "153722867280913m"}));

struct SubtitleCase
{
    // Also used as the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    QDateTime now;
    QDateTime time;
    const char* expected;

    friend void PrintTo(const SubtitleCase& c, std::ostream* os) { *os << c.name; }
};

class RecentMeetingSubtitleTest : public ::testing::TestWithParam<SubtitleCase>
{};

// Without a time zone argument QDateTime means local time, so the expected texts hold in any zone.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

TEST_P(RecentMeetingSubtitleTest, ShowsTheDayWithoutAYear)
{
    const VorlenL10n texts = VorlenL10n::of(QLocale(QLocale::English));
    const SubtitleCase& c = GetParam();
    EXPECT_EQ(recentMeetingSubtitle(c.time.toMSecsSinceEpoch(), texts, c.now).toStdString(), c.expected);
}

const QDateTime kNow = local(2026, 12, 16, 14, 0);

// Days are compared by calendar date, not by elapsed hours: 12:30 PM on the 15th is 25.5 hours
// before kNow and is still "Yesterday". The year is never shown, neither for 2024 nor for 2027.
INSTANTIATE_TEST_SUITE_P(
    Table, RecentMeetingSubtitleTest,
    ::testing::Values(SubtitleCase{"Today", kNow, local(2026, 12, 16, 0, 5), "Today, 12:05 AM"},
                      SubtitleCase{"Yesterday", kNow, local(2026, 12, 15, 12, 30), "Yesterday, 12:30 PM"},
                      SubtitleCase{"EarlierThisYear", kNow, local(2026, 3, 3, 15, 7), "Mar 3, 3:07 PM"},
                      SubtitleCase{"AnotherYear", kNow, local(2024, 3, 3, 15, 7), "Mar 3, 3:07 PM"},
                      SubtitleCase{"NextYear", kNow, local(2027, 2, 1, 9, 0), "Feb 1, 9:00 AM"},
                      SubtitleCase{"YesterdayAcrossNewYear", local(2027, 1, 1, 10, 0),
                                   local(2026, 12, 31, 23, 59), "Yesterday, 11:59 PM"},
                      SubtitleCase{"TwoDaysAcrossNewYear", local(2027, 1, 1, 10, 0),
                                   local(2026, 12, 30, 8, 0), "Dec 30, 8:00 AM"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecentMeetingSubtitle, UsesTheLanguageForTodayOnly)
{
    const VorlenL10n swedish = VorlenL10n::of(QLocale(QLocale::Swedish));
    // Only the word for today is translated; the clock format stays the same in Swedish.
    EXPECT_EQ(recentMeetingSubtitle(local(2026, 12, 16, 13, 5).toMSecsSinceEpoch(), swedish, kNow),
              swedish.today() + QStringLiteral(", 1:05 PM"));
    // Same day and month as kNow but a year earlier, so it must not pass for today.
    EXPECT_EQ(recentMeetingSubtitle(local(2025, 12, 16, 13, 5).toMSecsSinceEpoch(), swedish, kNow),
              QStringLiteral("Dec 16, 1:05 PM"));
}

} // namespace
} // namespace vorlen
