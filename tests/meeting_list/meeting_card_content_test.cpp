// What the meeting cards say: summary titles, facts lines, folder names and chips.

#include "meeting_list_fixture.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/meeting_list/meeting_card_content.h"
#include "vorlen_client/meeting_list/meeting_grid_card.h"
#include "vorlen_client/meeting_list/meeting_list_card.h"
#include "vorlen_client/meeting_list/painted_text.h"
#include "vorlen_client/theme/vorlen_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// Checks the text, colours and geometry of meeting cards by calling the functions that produce
// them, without showing a window. Meetings come from the fixture with fixed times, and the current
// time is passed in, so the expected strings do not depend on the clock. The facts strings feed
// the list and grid layouts, whose results are inspected as plain values such as lines, chips and
// heights. Tests that depend on exact text widths register the app's fonts first. This moment lies
// in the same year as the fixture's dates but months later, so dates appear without a year and not
// as relative times.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

VorlenL10n english()
{
    return VorlenL10n::of(QLocale(QLocale::English));
}

struct TitleCase
{
    // Becomes part of the generated test name, so it must be unique and made of ASCII letters,
    // digits or underscores.
    const char* name;
    const char* title;
    const char* displayName;
    // Holds nullopt where the card should show no summary title at all.
    std::optional<const char*> expected;
};

class SummaryTitleTest : public ::testing::TestWithParam<TitleCase>
{};

TEST_P(SummaryTitleTest, GivesTheTitleOnlyWhenItSaysMore)
{
    Meeting meeting = makeMeeting(QStringLiteral("m"));
    meeting.title = QString::fromUtf8(GetParam().title);
    meeting.displayName = QString::fromUtf8(GetParam().displayName);
    const std::optional<QString> title = summaryTitle(meeting);
    // A missing title compares unequal to the expected string and fails without being
    // dereferenced. In the other branch the title is dereferenced only for the failure message,
    // when it does hold a value.
    if (GetParam().expected)
        EXPECT_EQ(title, QString::fromUtf8(*GetParam().expected));
    else
        EXPECT_EQ(title, std::nullopt) << title->toStdString();
}

// Placeholders are recognised in English and Swedish regardless of case and outer spaces, but only
// as the whole title, so "Untitled meeting 2" is kept. The comparison with the display name trims
// both sides yet respects case, so "weekly sync" still counts as saying more than "Weekly sync".
INSTANTIATE_TEST_SUITE_P(
    Titles, SummaryTitleTest,
    ::testing::Values(
        TitleCase{"SameAsName", "Weekly sync", "Weekly sync", std::nullopt},
        TitleCase{"SameAsNameAfterTrimming", "  Weekly sync ", "Weekly sync  ", std::nullopt},
        TitleCase{"Placeholder", "Untitled meeting", "Weekly sync", std::nullopt},
        TitleCase{"PlaceholderInCapitals", "UNTITLED MEETING", "Weekly sync", std::nullopt},
        TitleCase{"SwedishPlaceholder", "Namnlöst möte", "Weekly sync", std::nullopt},
        TitleCase{"SwedishPlaceholderInCapitals", " NAMNLÖST MÖTE ", "Weekly sync", std::nullopt},
        TitleCase{"Empty", "", "Weekly sync", std::nullopt},
        TitleCase{"Blank", "   ", "Weekly sync", std::nullopt},
        TitleCase{"Different", "Budget review", "Weekly sync", "Budget review"},
        TitleCase{"DifferentTrimmed", "  Budget review\t", "Weekly sync", "Budget review"},
        TitleCase{"DiffersOnlyInCase", "weekly sync", "Weekly sync", "weekly sync"},
        TitleCase{"PlaceholderWithMore", "Untitled meeting 2", "Weekly sync", "Untitled meeting 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeetingFactsTest, FolderPartOnlyForAKnownFolderWhenAskedFor)
{
    Meeting meeting = makeMeeting(QStringLiteral("m"));
    // The index below holds only "f1", so this id stands for a folder that no longer exists.
    meeting.folderId = QStringLiteral("gone");
    const FolderIndex folders = folderById({makeFolder(QStringLiteral("f1"), QStringLiteral("Design"))});
    const VorlenL10n texts = english();

    const std::optional<QString> unknown = folderName(meeting, folders);
    EXPECT_EQ(unknown, std::nullopt);
    // Show-folder is true here, yet an unknown folder adds nothing. The fixture's 90,000 ms appear
    // as "1m 30s" and its language "sv" as "Swedish"; the grid form leaves out the duration and
    // the update time.
    EXPECT_EQ(meetingListFacts(meeting, unknown, true, texts, kNow),
              QStringLiteral("Mar 3, 3:07 PM · 1m 30s · Swedish · Updated Mar 3, 3:07 PM"));
    EXPECT_EQ(meetingGridFacts(meeting, unknown, true, texts, kNow),
              QStringLiteral("Mar 3, 3:07 PM · Swedish"));

    meeting.folderId = QStringLiteral("f1");
    const std::optional<QString> known = folderName(meeting, folders);
    EXPECT_EQ(known, QStringLiteral("Design"));
    EXPECT_EQ(meetingListFacts(meeting, known, true, texts, kNow),
              QStringLiteral("Mar 3, 3:07 PM · 1m 30s · Swedish · Design · Updated Mar 3, 3:07 PM"));
    EXPECT_EQ(meetingGridFacts(meeting, known, true, texts, kNow),
              QStringLiteral("Mar 3, 3:07 PM · Swedish · Design"));
    // The folder is known but not asked for, so the text is the same as for the unknown folder
    // above.
    EXPECT_EQ(meetingListFacts(meeting, known, false, texts, kNow),
              QStringLiteral("Mar 3, 3:07 PM · 1m 30s · Swedish · Updated Mar 3, 3:07 PM"));
    EXPECT_EQ(meetingGridFacts(meeting, known, false, texts, kNow),
              QStringLiteral("Mar 3, 3:07 PM · Swedish"));

    meeting.folderId.reset();
    EXPECT_EQ(folderName(meeting, folders), std::nullopt);
}

TEST(MeetingFactsTest, ANamelessFolderLeavesNoEmptyPart)
{
    Meeting meeting = makeMeeting(QStringLiteral("m"));
    meeting.folderId = QStringLiteral("f1");
    const FolderIndex folders = folderById({makeFolder(QStringLiteral("f1"), QString())});
    const QString facts = meetingListFacts(meeting, folderName(meeting, folders), true, english(), kNow);
    // In the list form the folder stands between the language and the update time. An empty name
    // joined in as a part would give "Swedish ·  · Updated", which is the pattern searched for.
    // Whether folderName returns an empty string or nothing is left open.
    EXPECT_FALSE(facts.contains(QStringLiteral(" ·  · "))) << facts.toStdString();
}

TEST(MeetingChipsTest, ReadyWithoutTopicsHasNoChipRowInAListButAnEmptyOneInAGrid)
{
    const VorlenColors colors = VorlenColors::dark();
    const Meeting meeting = makeMeeting(QStringLiteral("m"));
    EXPECT_TRUE(meetingMetaChipList(meeting, false, colors, english()).isEmpty());
    EXPECT_TRUE(meetingMetaChipList(meeting, true, colors, english()).isEmpty());

    const auto row = MeetingListCard::layout(meeting, QStringLiteral("facts"), 600, colors, english());
    EXPECT_FALSE(row.chips.has_value());
    // The tile size has the 1.55 width to height ratio that the grid uses: 310 / 200.
    const auto tile =
        MeetingGridCard::layout(meeting, QStringLiteral("facts"), QSizeF(310, 200), colors, english());
    // A row has an optional chip block, while a tile holds one at all times. An empty block must
    // therefore measure zero, or tiles without chips would lose space to it.
    EXPECT_TRUE(tile.chips.chips().isEmpty());
    EXPECT_EQ(tile.chips.height(tile.contentWidth), 0);

    Meeting withTopic = meeting;
    withTopic.categoryTopics = {QStringLiteral("Budget")};
    EXPECT_TRUE(MeetingListCard::layout(withTopic, QStringLiteral("facts"), 600, colors, english()).chips);
    Meeting processing = meeting;
    processing.status = MeetingStatus::processing;
    const auto processingRow =
        MeetingListCard::layout(processing, QStringLiteral("facts"), 600, colors, english());
    // An ASSERT, since without a chip row the height comparison below would fail for a less
    // obvious reason.
    ASSERT_TRUE(processingRow.chips);
    EXPECT_GT(processingRow.height, row.height) << "the chip row takes room";
}

TEST(MeetingChipsTest, TopicsAreCutAtTwoInTheCompactFormAndFourOtherwise)
{
    const VorlenColors colors = VorlenColors::light();
    Meeting meeting = makeMeeting(QStringLiteral("m"));
    // Six topics exceed both limits, so each form has to cut: two remain in the compact one and
    // four in the other.
    meeting.categoryTopics = {"a", "b", "c", "d", "e", "f"};
    auto labels = [](const QList<MeetingChip>& chips) {
        QStringList result;
        for (const MeetingChip& chip : chips)
            result.append(chip.label());
        return result;
    };
    EXPECT_EQ(labels(meetingMetaChipList(meeting, true, colors, english())), QStringList({"a", "b"}));
    EXPECT_EQ(labels(meetingMetaChipList(meeting, false, colors, english())),
              QStringList({"a", "b", "c", "d"}));
    const MeetingChip topic = meetingMetaChipList(meeting, true, colors, english()).first();
    EXPECT_EQ(topic.background(), colors.surface());
    EXPECT_EQ(topic.foreground(), colors.textPrimary());

    // An error status adds a chip of its own. The compact form then has three chips, "Failed" and
    // two topics, which shows that the limit applies to topics alone.
    meeting.status = MeetingStatus::error;
    EXPECT_EQ(labels(meetingMetaChipList(meeting, true, colors, english())),
              QStringList({"Failed", "a", "b"}))
        << "the status chip comes first and does not count as a topic";
    meeting.categoryTopics = {"a"};
    EXPECT_EQ(labels(meetingMetaChipList(meeting, false, colors, english())), QStringList({"Failed", "a"}));
}

struct StatusChipCase
{
    MeetingStatus status;
    const char* label;
    VorlenColorRole background;
    // Multiplies the alpha the role's colour already has; 1.0 leaves the colour as it is.
    qreal backgroundOpacity;
    VorlenColorRole foreground;
};

class StatusChipTest : public ::testing::TestWithParam<StatusChipCase>
{};

TEST_P(StatusChipTest, ColoursFollowTheStatus)
{
    // Each status is checked in both themes, because the chip takes its colours from the palette
    // passed in and not from a fixed one.
    for (const VorlenColors& colors : {VorlenColors::dark(), VorlenColors::light()}) {
        Meeting meeting = makeMeeting(QStringLiteral("m"));
        meeting.status = GetParam().status;
        const QList<MeetingChip> chips = meetingMetaChipList(meeting, false, colors, english());
        // The fixture's meeting has no topics, so the single chip must be the status chip.
        // Stopping here also keeps first() from being called on an empty list.
        ASSERT_EQ(chips.size(), 1);
        QColor background = colors.color(GetParam().background);
        // With an opaque danger colour the result is an alpha of 0.12. The comparisons below use
        // rgba(), which has 8 bits per channel, and not QColor's finer stored components.
        background.setAlphaF(background.alphaF() * float(GetParam().backgroundOpacity));
        EXPECT_EQ(chips.first().label(), QString::fromLatin1(GetParam().label));
        EXPECT_EQ(chips.first().background().rgba(), background.rgba());
        EXPECT_EQ(statusChipColor(GetParam().status, colors).rgba(), background.rgba());
        EXPECT_EQ(chips.first().foreground(), colors.color(GetParam().foreground));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusChipTest,
    ::testing::Values(StatusChipCase{MeetingStatus::recording, "Recording", VorlenColorRole::danger, 0.12,
                                     VorlenColorRole::danger},
                      StatusChipCase{MeetingStatus::error, "Failed", VorlenColorRole::danger, 0.12,
                                     VorlenColorRole::danger},
                      StatusChipCase{MeetingStatus::processing, "Processing", VorlenColorRole::surface, 1.0,
                                     VorlenColorRole::textMuted}));

// A ready meeting gets no status chip in the chip list, so this colour can only be checked through
// statusChipColor.
TEST(MeetingChipsTest, ReadyChipColourIsTheSoftAccent)
{
    EXPECT_EQ(statusChipColor(MeetingStatus::ready, VorlenColors::light()),
              VorlenColors::light().accentSoft());
}

TEST(MeetingChipsTest, ChipsWrapSixPointsApart)
{
    useVorlenFonts();
    const VorlenColors colors = VorlenColors::dark();
    const MeetingMetaChips chips(
        QList<MeetingChip>{MeetingChip("Alpha", colors.surface(), colors.textPrimary()),
                           MeetingChip("Beta", colors.surface(), colors.textPrimary())});
    const QList<QRectF> wide = chips.boxes(400);
    ASSERT_EQ(wide.size(), 2);
    // These are QRectF boxes, whose right() is left plus width, so the difference is the gap
    // itself with no correction of one.
    EXPECT_EQ(wide[1].left() - wide[0].right(), 6);
    EXPECT_EQ(wide[1].top(), 0);
    // After the first chip and the gap of 6 only 4 are left, too little for "Beta", so it has to
    // wrap to a second line.
    const QList<QRectF> narrow = chips.boxes(wide[0].width() + 10);
    EXPECT_EQ(narrow[1].left(), 0);
    EXPECT_EQ(narrow[1].top(), narrow[0].bottom() + 6);
    // Two lines and one gap: there is no extra space after the last line.
    EXPECT_EQ(chips.height(wide[0].width() + 10), 2 * narrow[0].height() + 6);
}

TEST(MeetingCardTest, LongNamesAndFactsStopAtTwoLines)
{
    useVorlenFonts();
    // Ten words of 40 letters each, far more than two lines at this width can hold, so the name
    // has to be cut.
    Meeting meeting = makeMeeting(QStringLiteral("m"), QString(40, u'x').append(' ').repeated(10));
    const QString facts = QStringLiteral("fact ").repeated(100);
    const auto row = MeetingListCard::layout(meeting, facts, 420, VorlenColors::dark(), english());
    ASSERT_EQ(row.name.lines.size(), 2);
    // U+2026 is the ellipsis, which marks that text was left out.
    EXPECT_TRUE(row.name.lines.last().endsWith(QChar(0x2026))) << row.name.lines.last().toStdString();
    EXPECT_EQ(row.facts.lines.size(), 2);
    EXPECT_TRUE(row.facts.lines.last().endsWith(QChar(0x2026)));

    // The name stays clear of the duration painted at the end of its first line.
    meeting.durationMs = 88 * 3'600'000LL;
    const auto timed = MeetingListCard::layout(meeting, facts, 420, VorlenColors::dark(), english());
    // The duration set above is 88 hours, shown as "88h 00m". Only the font of the text style
    // matters for the width, so an empty colour will do.
    const qreal duration =
        tabularTextWidth(VorlenTextTheme::sectionMeta(QColor()).font(), QStringLiteral("88h 00m"));
    for (const QString& line : timed.name.lines)
        EXPECT_LE(QFontMetricsF(timed.name.font).horizontalAdvance(line), timed.columnWidth - duration)
            << line.toStdString();

    meeting.displayName = QStringLiteral("Short");
    const auto shortRow =
        MeetingListCard::layout(meeting, QStringLiteral("Today"), 420, VorlenColors::dark(), english());
    EXPECT_EQ(shortRow.name.lines, QStringList{"Short"});
    // One line of name and one of facts are lower than the icon of 44, so the icon and the padding
    // above and below it set the height.
    EXPECT_EQ(shortRow.height, 2 * MeetingListCard::padding + 44) << "a short row is as high as its icon";
}

TEST(MeetingCardTest, StatusIconsAreFortyFourSquareInRowsAndThirtySixInTiles)
{
    const Meeting meeting = makeMeeting(QStringLiteral("m"));
    const auto row =
        MeetingListCard::layout(meeting, QStringLiteral("Today"), 600, VorlenColors::dark(), english());
    EXPECT_EQ(row.icon.size(), QSizeF(44, 44));
    const auto tile = MeetingGridCard::layout(meeting, QStringLiteral("Today"), QSizeF(310, 200),
                                              VorlenColors::dark(), english());
    EXPECT_EQ(tile.icon.size(), QSizeF(36, 36));
}

// measure gives a row's height without colours or a full layout, so it has to agree exactly with
// what layout produces. If the two drift apart, rows get more or less room than their content
// needs.
TEST(MeetingCardTest, MeasuredHeightsMatchTheLaidOutCards)
{
    useVorlenFonts();
    const VorlenColors colors = VorlenColors::dark();
    QList<Meeting> meetings = makeMeetings(12);
    // The changed meetings cover the cases that affect height: a name that wraps, more topics than
    // are shown, a status chip, no name at all and a line break inside the name.
    meetings[0].displayName = QString("A long meeting name ").repeated(12);
    meetings[1].categoryTopics = {"Budget", "Hiring", "Roadmap", "Office", "Travel"};
    meetings[2].status = MeetingStatus::error;
    meetings[3].displayName.clear();
    meetings[4].displayName = "Line one\nline two";
    // From a width that leaves little room for text to one where most texts fit on a line. Each
    // meeting is tried with empty, short and wrapping facts.
    for (const qreal width : {120.0, 360.0, 900.0}) {
        for (const Meeting& meeting : meetings) {
            for (const QString& facts :
                 {QString(), QString("Today, 9:00 AM"), QString("fact ").repeated(60)}) {
                EXPECT_EQ(MeetingListCard::measure(meeting, facts, width, english()),
                          MeetingListCard::layout(meeting, facts, width, colors, english()).height)
                    << meeting.id.toStdString() << " at " << width << " with " << facts.size();
            }
        }
    }
}

// The bound is computed without the current time, so it cannot know whether a date will read as
// today, yesterday or a full date. It must be at least as wide as the facts for whichever form
// applies.
TEST(MeetingCardTest, FactsWidthBoundCoversEveryDateForm)
{
    const VorlenL10n swedish = VorlenL10n::of(QLocale(QLocale::Swedish));
    const QDateTime now(QDate(2026, 5, 28), QTime(22, 58));
    const std::optional<QString> folder = QStringLiteral("Design reviews");
    // Today, yesterday, this year, another year; updated just now, minutes, hours, days ago, and
    // long ago; wide digits and the longest clock times.
    const QList<QDateTime> starts = {
        now.addSecs(-60), now.addDays(-1), QDateTime(QDate(2026, 5, 8), QTime(8, 48)),
        QDateTime(QDate(2008, 12, 28), QTime(10, 58)), QDateTime(QDate(1999, 5, 30), QTime(0, 0))};
    // The last product is 34,560,000,000 ms, which does not fit in 32 bits, hence the LL. Counted
    // back from 28 May 2026 it gives 23 April 2025, an update in another year.
    const QList<qint64> ages = {0, 59 * 60'000, 23 * 3'600'000, 6 * 86'400'000LL, 400 * 86'400'000LL};
    for (const VorlenL10n& texts : {english(), swedish}) {
        for (const QDateTime& start : starts) {
            for (const qint64 age : ages) {
                Meeting meeting = makeMeeting(QStringLiteral("m"));
                meeting.start = start.toMSecsSinceEpoch();
                meeting.updatedAt = now.toMSecsSinceEpoch() - age;
                // Comes to 88 hours and 58 minutes, a long duration made of wide digits.
                meeting.durationMs = 88 * 3'600'000LL + 58 * 60'000;
                for (const bool show : {false, true}) {
                    const QString facts = meetingListFacts(meeting, folder, show, texts, now);
                    const std::optional<qreal> bound =
                        MeetingListCard::factsWidthBound(meeting, folder, show, texts);
                    // The bound is optional and must hold a value before it is dereferenced.
                    ASSERT_TRUE(bound);
                    EXPECT_GE(*bound, MeetingListCard::factsWidth(facts)) << facts.toStdString();
                }
            }
        }
    }
    Meeting distant = makeMeeting(QStringLiteral("m"));
    // No bound is given for such a date, so a caller has to be ready to measure the real text
    // instead.
    distant.start = QDateTime(QDate(12026, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(MeetingListCard::factsWidthBound(distant, std::nullopt, false, english()), std::nullopt)
        << "a five-digit year is longer than the bound allows for";
}

} // namespace
} // namespace vorlen::test
