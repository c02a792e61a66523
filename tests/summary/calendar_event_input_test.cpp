// The calendar event input's pure rules, in the test's fixed time zone (Europe/Stockholm:
// UTC+1, UTC+2 from 30 March to 26 October 2025). "Now" is always given.

#include "qt_printers.h"
#include "vorlen_client/models/calendar_event_input.h"
#include "vorlen_models/calendar_event_draft.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

// Without a zone argument QDateTime uses the process's local time, so values built here depend on
// the fixed test zone. Seconds stay 0.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 0, ms));
}

// Thursday 6 March 2025, 14:00.
const QDateTime kNow = local(2025, 3, 6, 14, 0);

// The description and the attendee are fixed so that a test can tell a kept draft from a dropped
// one. Start and end are passed on as raw text, so rows can hold blanks or nonsense.
CalendarEventDraft draft(const char* start, const char* end, const char* title = "Budget review")
{
    CalendarEventDraft result;
    result.title = QString::fromUtf8(title);
    result.start = QString::fromUtf8(start);
    result.end = QString::fromUtf8(end);
    result.description = QStringLiteral("Bring numbers");
    result.attendees = {QStringLiteral("ann@example.test")};
    return result;
}

// With another zone, rows such as 09:00Z read as 10:00 local would fail for reasons unrelated to
// the code under test; this test names the cause.
TEST(CalendarEventInputTest, ZoneOfTheTestsIsFixed)
{
    // Everything below assumes these offsets.
    EXPECT_EQ(local(2025, 3, 4).offsetFromUtc(), 3600);
    EXPECT_EQ(local(2025, 6, 4).offsetFromUtc(), 7200);
}

// One row: the input and the editor values expected from it. For day modes `end` is the last day
// itself, not the day after. keepsDraftDetails may be true only when `draft` is set, since the
// test then dereferences it.
struct DefaultCase
{
    const char* name;
    std::optional<CalendarEventDraft> draft;
    CalendarEventMode mode;
    QDateTime start;
    QDateTime end;
    const char* title;
    bool keepsDraftDetails; // description and attendees from the draft
};

class DefaultCalendarInputTest : public ::testing::TestWithParam<DefaultCase>
{};

TEST_P(DefaultCalendarInputTest, FillsTheEditorFromTheDraftOrTheDefault)
{
    const DefaultCase& c = GetParam();
    const CalendarEventInput input = defaultCalendarInput(QStringLiteral("Fallback"), c.draft, kNow);
    EXPECT_EQ(input.mode, c.mode);
    EXPECT_EQ(input.start, c.start) << input.start.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(input.end, c.end) << input.end.toString(Qt::ISODateWithMs).toStdString();
    // QDateTime compares instants, so a UTC value for the same moment would pass the checks above.
    // Only this check proves that the values are in local time.
    EXPECT_EQ(input.start.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(input.end.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(input.title, QString::fromUtf8(c.title));
    if (c.keepsDraftDetails) {
        EXPECT_EQ(input.description, c.draft->description);
        EXPECT_EQ(input.attendees, c.draft->attendees);
    } else {
        // No description means nullopt, not an empty string.
        EXPECT_EQ(input.description, std::nullopt);
        EXPECT_TRUE(input.attendees.isEmpty());
    }
}

// The slot expected when the draft gives no usable dates: the day after kNow, a Friday, so no
// weekend is skipped in these rows.
const QDateTime kTomorrowNine = local(2025, 3, 7, 9, 0);
const QDateTime kTomorrowTen = local(2025, 3, 7, 10, 0);

// A draft's end date is exclusive: 4 to 5 March is one all-day event on the 4th, and 4 to 7 March
// a span whose last day is the 6th. Times become local: 08:00-01:00 is 09:00 UTC, so 11:00 in
// summer. A blank start or an empty end drops the whole draft, title included, while an empty
// title only brings in the fallback title. Text that is no date, or a day paired with a time,
// replaces the dates but keeps the rest.
INSTANTIATE_TEST_SUITE_P(
    Drafts, DefaultCalendarInputTest,
    ::testing::Values(
        DefaultCase{"NoDraft", std::nullopt, CalendarEventMode::timed, kTomorrowNine, kTomorrowTen,
                    "Fallback", false},
        DefaultCase{"OneDay", draft("2025-03-04", "2025-03-05"), CalendarEventMode::allDay, local(2025, 3, 4),
                    local(2025, 3, 4), "Budget review", true},
        DefaultCase{"DaysWithSpaces", draft(" 2025-03-04 ", "\t2025-03-05"), CalendarEventMode::allDay,
                    local(2025, 3, 4), local(2025, 3, 4), "Budget review", true},
        DefaultCase{"Span", draft("2025-03-04", "2025-03-07"), CalendarEventMode::dateSpan, local(2025, 3, 4),
                    local(2025, 3, 6), "Budget review", true},
        DefaultCase{"SpanOverDaylightSaving", draft("2025-03-29", "2025-04-01"), CalendarEventMode::dateSpan,
                    local(2025, 3, 29), local(2025, 3, 31), "Budget review", true},
        DefaultCase{"UtcInstants", draft("2025-03-04T09:00:00Z", "2025-03-04T10:30:00Z"),
                    CalendarEventMode::timed, local(2025, 3, 4, 10, 0), local(2025, 3, 4, 11, 30),
                    "Budget review", true},
        DefaultCase{"Milliseconds", draft("2025-03-04T09:00:00.250Z", "2025-03-04T10:00:00.000Z"),
                    CalendarEventMode::timed, local(2025, 3, 4, 10, 0, 250), local(2025, 3, 4, 11, 0),
                    "Budget review", true},
        DefaultCase{"OffsetInSummer", draft("2025-06-10T09:00:00+02:00", "2025-06-10T08:00:00-01:00"),
                    CalendarEventMode::timed, local(2025, 6, 10, 9, 0), local(2025, 6, 10, 11, 0),
                    "Budget review", true},
        DefaultCase{"NoZoneIsLocal", draft("2025-03-04T09:00:00", "2025-03-04T09:45"),
                    CalendarEventMode::timed, local(2025, 3, 4, 9, 0), local(2025, 3, 4, 9, 45),
                    "Budget review", true},
        DefaultCase{"BlankStart", draft("  ", "2025-03-05"), CalendarEventMode::timed, kTomorrowNine,
                    kTomorrowTen, "Fallback", false},
        DefaultCase{"EmptyEnd", draft("2025-03-04", ""), CalendarEventMode::timed, kTomorrowNine,
                    kTomorrowTen, "Fallback", false},
        DefaultCase{"EmptyTitle", draft("2025-03-04", "2025-03-05", ""), CalendarEventMode::allDay,
                    local(2025, 3, 4), local(2025, 3, 4), "Fallback", true},
        // Dates that do not read as dates: default dates, the rest of the draft kept.
        DefaultCase{"Words", draft("next Friday", "soon"), CalendarEventMode::timed, kTomorrowNine,
                    kTomorrowTen, "Budget review", true},
        DefaultCase{"NoSuchDay", draft("2025-02-30", "2025-03-01"), CalendarEventMode::timed, kTomorrowNine,
                    kTomorrowTen, "Budget review", true},
        DefaultCase{"DayThenTime", draft("2025-03-04", "2025-03-05T10:00:00Z"), CalendarEventMode::timed,
                    kTomorrowNine, kTomorrowTen, "Budget review", true},
        DefaultCase{"BadTime", draft("2025-03-04T25:00:00Z", "2025-03-04T10:00:00Z"),
                    CalendarEventMode::timed, kTomorrowNine, kTomorrowTen, "Budget review", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BusinessDayCase
{
    const char* name;
    QDateTime now;
    QDate expected;
};

class NextBusinessDayTest : public ::testing::TestWithParam<BusinessDayCase>
{};

TEST_P(NextBusinessDayTest, SkipsTheWeekend)
{
    EXPECT_EQ(nextBusinessDay(GetParam().now), GetParam().expected);
}

// The result is a later day than `now`, even early on a working day: Friday at 09:00 gives Monday
// the 10th. Saturday 00:00 is the first moment of the weekend. Sunday 30 March is also the day the
// clocks change, so it lasts only 23 hours.
INSTANTIATE_TEST_SUITE_P(
    Days, NextBusinessDayTest,
    ::testing::Values(BusinessDayCase{"Thursday", local(2025, 3, 6, 14), QDate(2025, 3, 7)},
                      BusinessDayCase{"Friday", local(2025, 3, 7, 9), QDate(2025, 3, 10)},
                      BusinessDayCase{"FridayNight", local(2025, 3, 7, 23, 59), QDate(2025, 3, 10)},
                      BusinessDayCase{"Saturday", local(2025, 3, 8, 0), QDate(2025, 3, 10)},
                      BusinessDayCase{"Sunday", local(2025, 3, 9, 12), QDate(2025, 3, 10)},
                      BusinessDayCase{"SundayBeforeMonthEnd", local(2025, 3, 30, 12), QDate(2025, 3, 31)}),
    [](const auto& info) { return std::string(info.param.name); });

struct WireCase
{
    const char* name;
    QDateTime value;
    CalendarEventMode mode;
    bool isEnd;
    const char* expected;
};

class FormatCalendarValueTest : public ::testing::TestWithParam<WireCase>
{};

TEST_P(FormatCalendarValueTest, WritesTheWireValue)
{
    const WireCase& c = GetParam();
    EXPECT_EQ(formatCalendarValue(c.value, c.mode, c.isEnd), QString::fromUtf8(c.expected));
}

// Timed values go out in UTC, so 01:30 on 4 June becomes 23:30 on the 3rd, and isEnd changes
// nothing. A span's end is written as the following day: 6 March gives 2025-03-07. That step has
// to be a calendar day, not 24 hours: 26 October lasts 25 hours, so midnight plus 24 hours would
// still be the 26th. An all-day end stays on its own day.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatCalendarValueTest,
    ::testing::Values(
        WireCase{"TimedWinter", local(2025, 3, 4, 10, 0), CalendarEventMode::timed, false,
                 "2025-03-04T09:00:00.000Z"},
        WireCase{"TimedEndSame", local(2025, 3, 4, 10, 0), CalendarEventMode::timed, true,
                 "2025-03-04T09:00:00.000Z"},
        WireCase{"TimedSummer", local(2025, 6, 4, 1, 30), CalendarEventMode::timed, false,
                 "2025-06-03T23:30:00.000Z"},
        WireCase{"TimedMilliseconds", local(2025, 3, 4, 10, 0, 7), CalendarEventMode::timed, false,
                 "2025-03-04T09:00:00.007Z"},
        WireCase{"TimedGivenInUtc", QDateTime(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC),
                 CalendarEventMode::timed, false, "2025-03-04T09:00:00.000Z"},
        WireCase{"AllDayStart", local(2025, 3, 4), CalendarEventMode::allDay, false, "2025-03-04"},
        WireCase{"AllDayEndIsTheSameDay", local(2025, 3, 4), CalendarEventMode::allDay, true, "2025-03-04"},
        WireCase{"SpanStart", local(2025, 3, 4), CalendarEventMode::dateSpan, false, "2025-03-04"},
        WireCase{"SpanEndIsExclusive", local(2025, 3, 6), CalendarEventMode::dateSpan, true, "2025-03-07"},
        WireCase{"SpanEndOnSpringChange", local(2025, 3, 30), CalendarEventMode::dateSpan, true,
                 "2025-03-31"},
        WireCase{"SpanEndOnAutumnChange", local(2025, 10, 26), CalendarEventMode::dateSpan, true,
                 "2025-10-27"},
        WireCase{"SpanEndOverNewYear", local(2025, 12, 31), CalendarEventMode::dateSpan, true, "2026-01-01"},
        WireCase{"PaddedYear", local(999, 1, 2), CalendarEventMode::allDay, false, "0999-01-02"}),
    [](const auto& info) { return std::string(info.param.name); });

// `expected` is compared as text, so the order of the keys and the absence of a key count as much
// as the values.
struct JsonCase
{
    const char* name;
    CalendarEventDraft draft;
    const char* expected;
};

class CalendarInputJsonTest : public ::testing::TestWithParam<JsonCase>
{};

// Runs a draft in both directions: defaultCalendarInput reads the text into local dates and toJson
// writes it out again. A day lost or added in only one of them shows up as a shifted date.
TEST_P(CalendarInputJsonTest, DraftsComeBackInTheirWireForm)
{
    const CalendarEventInput input = defaultCalendarInput(QStringLiteral("Fallback"), GetParam().draft, kNow);
    // nlohmann's default json type sorts keys by name, which would put allDay first. The expected
    // text starts with title, so toJson has to return a type that keeps insertion order.
    EXPECT_EQ(input.toJson().dump(), GetParam().expected);
}

// Works on its own copy of the draft. Rows pass nullopt or an empty QString, because both must end
// up with no description key.
CalendarEventDraft withoutDetails(CalendarEventDraft draft, std::optional<QString> description)
{
    draft.description = std::move(description);
    draft.attendees.clear();
    return draft;
}

// The one-day draft goes in with end 2025-03-05 and comes out with 2025-03-04, since an all-day
// event ends on its own day. The span keeps its exclusive end: reading turns the 7th into the 6th
// and writing adds the day back. Attendees are written even when the list is empty, unlike the
// description.
INSTANTIATE_TEST_SUITE_P(
    Drafts, CalendarInputJsonTest,
    ::testing::Values(
        JsonCase{"OneDay", draft("2025-03-04", "2025-03-05"),
                 R"({"title":"Budget review","start":"2025-03-04","end":"2025-03-04","allDay":true,)"
                 R"("description":"Bring numbers","attendees":["ann@example.test"]})"},
        JsonCase{"Span", draft("2025-03-04", "2025-03-07"),
                 R"({"title":"Budget review","start":"2025-03-04","end":"2025-03-07","allDay":true,)"
                 R"("description":"Bring numbers","attendees":["ann@example.test"]})"},
        JsonCase{
            "Timed", withoutDetails(draft("2025-03-04T09:00:00Z", "2025-03-04T10:00:00Z"), std::nullopt),
            R"({"title":"Budget review","start":"2025-03-04T09:00:00.000Z","end":"2025-03-04T10:00:00.000Z",)"
            R"("allDay":false,"attendees":[]})"},
        JsonCase{
            "EmptyDescriptionLeftOut", withoutDetails(draft("2025-03-04", "2025-03-05"), QString()),
            R"({"title":"Budget review","start":"2025-03-04","end":"2025-03-04","allDay":true,"attendees":[]})"}),
    [](const auto& info) { return std::string(info.param.name); });

// `end` is the last day shown, in contrast to the exclusive end on the wire.
struct PreviewCase
{
    const char* name;
    CalendarEventMode mode;
    QDateTime start;
    QDateTime end;
    const char* locale;
    const char* expected;
};

class CalendarPreviewLabelTest : public ::testing::TestWithParam<PreviewCase>
{};

TEST_P(CalendarPreviewLabelTest, ShowsDaysAndTimes)
{
    const PreviewCase& c = GetParam();
    CalendarEventInput input;
    input.title = QStringLiteral("Event");
    input.mode = c.mode;
    input.start = c.start;
    input.end = c.end;
    EXPECT_EQ(calendarPreviewLabel(input, QString::fromUtf8(c.locale)), QString::fromUtf8(c.expected));
}

// Swedish, with or without a region, gets weekday and month names. The other locales here, and an
// empty one, get day/month/year without padding, so 4/3/2025 is 4 March. A timed event shows its
// day once and then both times; a span shows both days, even across a new year.
INSTANTIATE_TEST_SUITE_P(
    Labels, CalendarPreviewLabelTest,
    ::testing::Values(PreviewCase{"SwedishTimed", CalendarEventMode::timed, local(2025, 3, 4, 9),
                                  local(2025, 3, 4, 10), "sv", "tis 4 mar \u00B7 09:00\u201310:00"},
                      PreviewCase{"EnglishTimed", CalendarEventMode::timed, local(2025, 3, 4, 9, 5),
                                  local(2025, 3, 4, 17, 30), "en", "4/3/2025 \u00B7 09:05\u201317:30"},
                      PreviewCase{"EnglishAllDay", CalendarEventMode::allDay, local(2025, 3, 3),
                                  local(2025, 3, 3), "en", "3/3/2025"},
                      PreviewCase{"SwedishRegionAllDay", CalendarEventMode::allDay, local(2025, 3, 3),
                                  local(2025, 3, 3), "sv_SE", "m\u00E5n 3 mar"},
                      PreviewCase{"SwedishWeekend", CalendarEventMode::dateSpan, local(2025, 5, 10),
                                  local(2025, 5, 11), "sv", "l\u00F6r 10 maj \u2013 s\u00F6n 11 maj"},
                      PreviewCase{"OtherRegionSpan", CalendarEventMode::dateSpan, local(2025, 12, 30),
                                  local(2026, 1, 2), "en_GB", "30/12/2025 \u2013 2/1/2026"},
                      PreviewCase{"NoLocale", CalendarEventMode::allDay, local(2025, 10, 26),
                                  local(2025, 10, 26), "", "26/10/2025"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlen::test
