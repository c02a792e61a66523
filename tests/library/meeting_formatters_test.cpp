// Meeting text formats over a fixed "now", in local time (the test runs in Europe/Stockholm).

#include "qt_printers.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meeting_formatters.h"
#include "vorlen_models/meeting.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <ostream>

namespace vorlen {
namespace {

// Checks the meeting formatters against tables of exact texts. A row holds the inputs and the
// expected wording, and a parameterized test passes it to one formatter and compares the result.
// The current time is handed in as an argument where a text depends on it, so the outcome does not
// move with the real clock. Times are built as local wall-clock times and passed on as epoch
// milliseconds, which ties the expected texts to the time zone of the test process. Row names
// double as test names and as the text printed when a row fails.
QDateTime local(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Mid-June afternoon: daylight saving time in Stockholm.
const QDateTime fixedNow = local(2026, 6, 15, 14, 0);

// Built from the language alone rather than the system locale, so the expected wording does not
// depend on the machine that runs the test.
VorlenL10n english()
{
    return VorlenL10n::of(QLocale(QLocale::English));
}

VorlenL10n swedish()
{
    return VorlenL10n::of(QLocale(QLocale::Swedish));
}

// One moment seen from one "now". The char pointers refer to string literals, which live as long
// as the program, so rows can be copied freely.
struct DateTimeCase
{
    const char* name;
    // Kept per row because the New Year and daylight saving cases need another "now" than
    // fixedNow.
    QDateTime now;
    QDateTime time;
    const char* english;
    const char* swedish;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct. Without it a failure would print the raw bytes of the row.
void PrintTo(const DateTimeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Empty on purpose: it only binds the suite name to its row type. The other parameterized fixtures
// here work the same way.
class FormatMeetingDateTimeTest : public ::testing::TestWithParam<DateTimeCase>
{};

TEST_P(FormatMeetingDateTimeTest, NamesTheDayOrTheDate)
{
    const auto& c = GetParam();
    // Milliseconds carry no time zone, so the formatter has to turn them back into local time
    // itself to find the day and the clock.
    const qint64 ms = c.time.toMSecsSinceEpoch();
    // Only the day word follows the language. Month names and the AM/PM clock are the same in both
    // expected texts.
    EXPECT_EQ(formatMeetingDateTime(ms, english(), c.now), QString::fromUtf8(c.english));
    EXPECT_EQ(formatMeetingDateTime(ms, swedish(), c.now), QString::fromUtf8(c.swedish));
}

// The day word follows calendar dates, not elapsed hours: 23:00 on 14 June is 15 hours before
// fixedNow, yet it reads "Yesterday". Future days get a date. The year appears once it differs
// from that of "now", but "Yesterday" goes first, as 31 December seen on 1 January shows. Over the
// long October night, 24 October 23:00 to 26 October 00:30 is 26.5 hours but two dates apart, so
// it is a date. Row names become test names, which must be unique and may hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatMeetingDateTimeTest,
    ::testing::Values(
        DateTimeCase{"FiveMinutesPastMidnightToday", fixedNow, local(2026, 6, 15, 0, 5), "Today, 12:05 AM",
                     "Idag, 12:05 AM"},
        DateTimeCase{"NoonToday", fixedNow, local(2026, 6, 15, 12, 0), "Today, 12:00 PM", "Idag, 12:00 PM"},
        DateTimeCase{"LaterToday", fixedNow, local(2026, 6, 15, 23, 59), "Today, 11:59 PM", "Idag, 11:59 PM"},
        DateTimeCase{"HalfPastNoonYesterday", fixedNow, local(2026, 6, 14, 12, 30), "Yesterday, 12:30 PM",
                     "Igår, 12:30 PM"},
        DateTimeCase{"LateYesterdayLessThanADayAgo", fixedNow, local(2026, 6, 14, 23, 0),
                     "Yesterday, 11:00 PM", "Igår, 11:00 PM"},
        DateTimeCase{"TwoDaysAgo", fixedNow, local(2026, 6, 13, 9, 1), "Jun 13, 9:01 AM", "Jun 13, 9:01 AM"},
        DateTimeCase{"TomorrowIsADate", fixedNow, local(2026, 6, 16, 9, 0), "Jun 16, 9:00 AM",
                     "Jun 16, 9:00 AM"},
        DateTimeCase{"ThisYearInWinterTime", fixedNow, local(2026, 3, 3, 15, 7), "Mar 3, 3:07 PM",
                     "Mar 3, 3:07 PM"},
        DateTimeCase{"OtherYear", fixedNow, local(2024, 3, 3, 15, 7), "Mar 3, 2024 · 3:07 PM",
                     "Mar 3, 2024 · 3:07 PM"},
        DateTimeCase{"NewYearsEveSeenOnNewYearsDay", local(2026, 1, 1, 10, 0), local(2025, 12, 31, 22, 0),
                     "Yesterday, 10:00 PM", "Igår, 10:00 PM"},
        DateTimeCase{"DecemberOfLastYear", local(2026, 1, 5, 10, 0), local(2025, 12, 20, 8, 15),
                     "Dec 20, 2025 · 8:15 AM", "Dec 20, 2025 · 8:15 AM"},
        // The night of 29 March 2026 is an hour short; the day before is still yesterday.
        DateTimeCase{"YesterdayAcrossTheShortDaylightSavingNight", local(2026, 3, 30, 10, 0),
                     local(2026, 3, 29, 9, 0), "Yesterday, 9:00 AM", "Igår, 9:00 AM"},
        DateTimeCase{"TwoDaysAcrossTheLongNight", local(2026, 10, 26, 0, 30), local(2026, 10, 24, 23, 0),
                     "Oct 24, 11:00 PM", "Oct 24, 11:00 PM"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test beside the parameterized suite of the same name. The two do not clash, since the
// instantiated suite is registered with the prefix "Cases/".
TEST(FormatMeetingDateTimeTest, NowGivenInUtcStillComparesLocalDates)
{
    // In Stockholm 01:30 local is still the day before in UTC.
    const QDateTime nowUtc = local(2026, 6, 15, 1, 30).toUTC();
    // 01:30 on 15 June is 23:30 UTC on 14 June. Taking the date of "now" without converting it to
    // local time would compare 14 June with 15 June and miss "Today".
    EXPECT_EQ(formatMeetingDateTime(local(2026, 6, 15, 0, 5).toMSecsSinceEpoch(), english(), nowUtc),
              QStringLiteral("Today, 12:05 AM"));
}

// One length in milliseconds and its text. There is a single text because this formatter takes no
// language.
struct DurationCase
{
    const char* name;
    qint64 ms;
    const char* text;
};

void PrintTo(const DurationCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatMeetingDurationTest : public ::testing::TestWithParam<DurationCase>
{};

TEST_P(FormatMeetingDurationTest, ShowsTheLargestUnits)
{
    EXPECT_EQ(formatMeetingDuration(GetParam().ms), QString::fromUtf8(GetParam().text));
}

// Text shows at most two units and cuts off the rest instead of rounding: 59'999 ms stays "59s".
// The second unit is padded to two digits. Hours do not roll over into days, so 25 hours plus 61
// seconds gives "25h 01m" and the last second is dropped. Zero and negative lengths give a dash,
// while a single millisecond already counts as a length and gives "0s".
INSTANTIATE_TEST_SUITE_P(Cases, FormatMeetingDurationTest,
                         ::testing::Values(DurationCase{"Zero", 0, "—"}, DurationCase{"Negative", -5000, "—"},
                                           DurationCase{"OneMillisecond", 1, "0s"},
                                           DurationCase{"JustShortOfAMinute", 59'999, "59s"},
                                           DurationCase{"OneMinute", 60'000, "1m 00s"},
                                           DurationCase{"MinutesAndSeconds", 125'000, "2m 05s"},
                                           DurationCase{"SecondShortOfAnHour", 3'599'000, "59m 59s"},
                                           DurationCase{"OneHour", 3'600'000, "1h 00m"},
                                           DurationCase{"HourAndAHalf", 5'400'000, "1h 30m"},
                                           DurationCase{"MoreThanADay", 25 * 3'600'000 + 61'000, "25h 01m"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UpdatedCase
{
    const char* name;
    // Age relative to fixedNow. A negative value places the update in the future.
    qint64 agoMs;
    const char* english;
    const char* swedish;
};

void PrintTo(const UpdatedCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatMeetingUpdatedTest : public ::testing::TestWithParam<UpdatedCase>
{};

TEST_P(FormatMeetingUpdatedTest, TellsTheAge)
{
    const auto& c = GetParam();
    // Subtracting the age gives the moment of the update, so -5 minutes lands at 14:05, after
    // "now".
    const qint64 ms = fixedNow.toMSecsSinceEpoch() - c.agoMs;
    EXPECT_EQ(formatMeetingUpdated(ms, english(), fixedNow), QString::fromUtf8(c.english));
    EXPECT_EQ(formatMeetingUpdated(ms, swedish(), fixedNow), QString::fromUtf8(c.swedish));
}

// These are qint64 so that products are computed in 64 bits: 400 * day is 34,560,000,000, which
// does not fit in a 32-bit int.
constexpr qint64 second = 1000;
constexpr qint64 minute = 60 * second;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// Ages below a minute and times in the future both read "just now". After that the largest whole
// unit is shown, cut off and not rounded: 61 minutes is "1h", 6 days 23 hours is "6d". At exactly
// seven days the text switches to the date format, so 15 June minus 7 days gives "Jun 8". 400 days
// back is 11 May 2025, where the year is added. Both dates fall in daylight saving time like
// fixedNow, so the clock still reads 2:00 PM.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatMeetingUpdatedTest,
    ::testing::Values(
        UpdatedCase{"FiftyNineSecondsAgo", 59 * second, "Updated just now", "Uppdaterad nyss"},
        UpdatedCase{"InTheFuture", -5 * minute, "Updated just now", "Uppdaterad nyss"},
        UpdatedCase{"OneMinuteAgo", minute, "Updated 1m ago", "Uppdaterad 1 min sedan"},
        UpdatedCase{"JustShortOfAnHour", hour - second, "Updated 59m ago", "Uppdaterad 59 min sedan"},
        UpdatedCase{"SixtyOneMinutesAgo", 61 * minute, "Updated 1h ago", "Uppdaterad 1 tim sedan"},
        UpdatedCase{"JustShortOfADay", day - minute, "Updated 23h ago", "Uppdaterad 23 tim sedan"},
        UpdatedCase{"OneDayAgo", day, "Updated 1d ago", "Uppdaterad 1 d sedan"},
        UpdatedCase{"SixDaysAndTwentyThreeHoursAgo", 6 * day + 23 * hour, "Updated 6d ago",
                    "Uppdaterad 6 d sedan"},
        UpdatedCase{"SevenDaysAgo", 7 * day, "Updated Jun 8, 2:00 PM", "Uppdaterad Jun 8, 2:00 PM"},
        UpdatedCase{"LastYear", 400 * day, "Updated May 11, 2025 · 2:00 PM",
                    "Uppdaterad May 11, 2025 · 2:00 PM"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LanguageCase
{
    const char* name;
    // The value as a meeting might carry it: a code, an English name, "auto", nothing, or
    // something the formatter does not know.
    const char* language;
    const char* english;
    const char* swedish;
};

void PrintTo(const LanguageCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatMeetingLanguageTest : public ::testing::TestWithParam<LanguageCase>
{};

TEST_P(FormatMeetingLanguageTest, NamesKnownLanguagesAndKeepsOthers)
{
    const auto& c = GetParam();
    const QString language = QString::fromUtf8(c.language);
    EXPECT_EQ(formatMeetingLanguage(language, english()), QString::fromUtf8(c.english));
    EXPECT_EQ(formatMeetingLanguage(language, swedish()), QString::fromUtf8(c.swedish));
}

// Codes and English names are matched without regard to case, so "SV" and "swedish" give the same
// label. Empty text counts as "Auto", which is not translated. Anything unknown comes back
// unchanged, including its case, so "pt-BR" is not cut down to "pt".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatMeetingLanguageTest,
    ::testing::Values(LanguageCase{"UpperCaseCode", "SV", "Swedish", "Svenska"},
                      LanguageCase{"SwedishName", "swedish", "Swedish", "Svenska"},
                      LanguageCase{"EnglishCode", "en", "English", "Engelska"},
                      LanguageCase{"EnglishNameInCapitals", "ENGLISH", "English", "Engelska"},
                      LanguageCase{"Norwegian", "no", "Norwegian", "Norska"},
                      LanguageCase{"Danish", "Danish", "Danish", "Danska"},
                      LanguageCase{"German", "de", "German", "Tyska"},
                      LanguageCase{"French", "fr", "French", "Franska"},
                      LanguageCase{"Spanish", "es", "Spanish", "Spanska"},
                      LanguageCase{"Auto", "AUTO", "Auto", "Auto"}, LanguageCase{"Empty", "", "Auto", "Auto"},
                      LanguageCase{"UnknownCodeUnchanged", "pt-BR", "pt-BR", "pt-BR"},
                      LanguageCase{"UnknownNameKeepsItsCase", "Finnish", "Finnish", "Finnish"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeetingStatusLabelTest, EveryStatusHasItsText)
{
    // Written out by hand, so a status added to the enum is only covered once it gets a row here.
    const std::vector<std::tuple<MeetingStatus, const char*, const char*>> cases = {
        {MeetingStatus::recording, "Recording", "Inspelning"},
        {MeetingStatus::processing, "Processing", "Bearbetas"},
        {MeetingStatus::ready, "Ready", "Klar"},
        {MeetingStatus::error, "Failed", "Misslyckades"},
    };
    for (const auto& [status, en, sv] : cases) {
        EXPECT_EQ(meetingStatusLabel(status, english()), QString::fromUtf8(en));
        EXPECT_EQ(meetingStatusLabel(status, swedish()), QString::fromUtf8(sv));
    }
}

TEST(MeetingClockTest, TwelveHourDialAndMonthNames)
{
    // On the twelve-hour dial hour 0 is shown as 12 AM and hour 13 as 1 PM. Minutes are padded to
    // two digits, the hour is not.
    EXPECT_EQ(formatMeetingClock(local(2026, 1, 1, 0, 0)), QStringLiteral("12:00 AM"));
    EXPECT_EQ(formatMeetingClock(local(2026, 1, 1, 11, 59)), QStringLiteral("11:59 AM"));
    EXPECT_EQ(formatMeetingClock(local(2026, 1, 1, 13, 7)), QStringLiteral("1:07 PM"));
    // Months count from 1, as in QDate. Numbers just outside 1 to 12 give an empty text instead of
    // a neighbouring month.
    EXPECT_EQ(meetingMonthAbbreviation(1), QStringLiteral("Jan"));
    EXPECT_EQ(meetingMonthAbbreviation(12), QStringLiteral("Dec"));
    // QString compares null and empty as equal, so this does not tell the two apart.
    EXPECT_EQ(meetingMonthAbbreviation(0), QString());
    EXPECT_EQ(meetingMonthAbbreviation(13), QString());
}

struct VisibilityCase
{
    const char* name;
    MeetingStatus status;
    qint64 durationMs;
    bool visible;
};

void PrintTo(const VisibilityCase& c, std::ostream* os)
{
    *os << c.name;
}

class IsVisibleMeetingTest : public ::testing::TestWithParam<VisibilityCase>
{};

// The other fields keep their defaults, so the answer depends on status and duration alone.
TEST_P(IsVisibleMeetingTest, HidesOnlyRecordingsWithoutDuration)
{
    Meeting meeting;
    meeting.status = GetParam().status;
    meeting.durationMs = GetParam().durationMs;
    EXPECT_EQ(isVisibleMeeting(meeting), GetParam().visible);
}

// A meeting is hidden only when both conditions hold: it is still recording, and its duration is
// zero or negative. One millisecond is enough to show it, and the other statuses stay visible even
// at zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsVisibleMeetingTest,
    ::testing::Values(VisibilityCase{"RecordingWithoutDuration", MeetingStatus::recording, 0, false},
                      VisibilityCase{"RecordingNegativeDuration", MeetingStatus::recording, -1, false},
                      VisibilityCase{"RecordingWithDuration", MeetingStatus::recording, 1, true},
                      VisibilityCase{"ProcessingWithoutDuration", MeetingStatus::processing, 0, true},
                      VisibilityCase{"ReadyWithoutDuration", MeetingStatus::ready, 0, true},
                      VisibilityCase{"ErrorWithoutDuration", MeetingStatus::error, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct MetaCase
{
    const char* name;
    QDateTime start;
    qint64 durationMs;
    const char* meta;
};

void PrintTo(const MetaCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeetingMetaTest : public ::testing::TestWithParam<MetaCase>
{};

// The meeting stores no end here, only a start and a duration, so the second clock has to come
// from their sum: 9:05 plus 42 minutes gives 9:47.
TEST_P(MeetingMetaTest, DateClocksAndRoundedMinutes)
{
    Meeting meeting;
    meeting.start = GetParam().start.toMSecsSinceEpoch();
    meeting.durationMs = GetParam().durationMs;
    EXPECT_EQ(meetingMeta(meeting), QString::fromUtf8(GetParam().meta));
}

// Minutes are rounded to the nearest whole one, unlike the cut-off durations above: 30000 ms gives
// "1m", while 29999 ms rounds to zero and the part is left out with its bullet. An end past
// midnight shows only its clock: 23:50 plus 20 minutes is 12:10 AM, with no second date. No "now"
// is passed in, so the year is part of the text in these rows.
INSTANTIATE_TEST_SUITE_P(Cases, MeetingMetaTest,
                         ::testing::Values(MetaCase{"FortyTwoMinutes", local(2025, 3, 4, 9, 5), 42 * 60000,
                                                    "Mar 4, 2025 \u2022 9:05 AM \u2013 9:47 AM \u2022 42m"},
                                           MetaCase{"HalfAMinuteRoundsUp", local(2025, 3, 4, 12, 30), 30000,
                                                    "Mar 4, 2025 \u2022 12:30 PM \u2013 12:30 PM \u2022 1m"},
                                           MetaCase{"UnderHalfAMinuteHasNoMinutes", local(2025, 3, 4, 12, 30),
                                                    29999, "Mar 4, 2025 \u2022 12:30 PM \u2013 12:30 PM"},
                                           MetaCase{"NoDuration", local(2026, 12, 31, 0, 0), 0,
                                                    "Dec 31, 2026 \u2022 12:00 AM \u2013 12:00 AM"},
                                           MetaCase{
                                               "EndsAfterMidnight", local(2026, 1, 9, 23, 50), 20 * 60000,
                                               "Jan 9, 2026 \u2022 11:50 PM \u2013 12:10 AM \u2022 20m"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlen
