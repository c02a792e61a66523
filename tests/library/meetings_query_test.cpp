// The key of a meeting list as the home screen builds it.

#include "qt_printers.h"
#include "vorlen_client/library/meetings_query.h"
#include "vorlen_client/library/processing_watch.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_models/meeting.h"

#include <QHash>
#include <QList>
#include <gtest/gtest.h>
#include <ranges>
#include <vector>

namespace vorlen {
namespace {

// Checks how a home screen selection becomes the key under which a meeting list is stored, and the
// small rules around it for the trash id and for polling. Selections that mean the same must give
// equal keys with equal hashes, and a difference in one field must keep keys apart. Most checks
// build a key and compare it with another, in a hash table as well as by order.
TEST(MeetingsQueryTest, SelectionBecomesFolderTrashAndTrimmedSearch)
{
    const auto all = MeetingsQuery::forSelection(std::nullopt, SortMode::date, QString());
    EXPECT_EQ(all, MeetingsQuery{});

    const auto folder =
        MeetingsQuery::forSelection(QStringLiteral("f1"), SortMode::name, QStringLiteral("  budget "));
    EXPECT_EQ(folder.folderId, QStringLiteral("f1"));
    EXPECT_EQ(folder.sort, SortMode::name);
    // Only the outer spaces go; the folder id and the sort order pass through as given.
    EXPECT_EQ(folder.query, QStringLiteral("budget"));
    EXPECT_FALSE(folder.trashed);

    const auto trash = MeetingsQuery::forSelection(trashFolderId(), SortMode::date, QString());
    EXPECT_EQ(trash.folderId, std::nullopt) << "the trash id never becomes a folder";
    EXPECT_TRUE(trash.trashed);
}

TEST(MeetingsQueryTest, BlankSearchIsTheSameEntryAsNoSearch)
{
    const auto blank = MeetingsQuery::forSelection(std::nullopt, SortMode::date, QStringLiteral(" \t  "));
    const auto none = MeetingsQuery::forSelection(std::nullopt, SortMode::date, QString());
    EXPECT_EQ(blank.query, std::nullopt);
    EXPECT_EQ(blank, none);
    // Equal keys must hash alike, or a hash table would miss the existing entry. Neither may sort
    // before the other, so ordered containers agree as well.
    EXPECT_EQ(qHash(blank), qHash(none));
    EXPECT_FALSE(blank < none || none < blank);
}

TEST(MeetingsQueryTest, EveryFieldTellsQueriesApart)
{
    MeetingsQuery base;
    base.folderId = QStringLiteral("f1");
    base.query = QStringLiteral("plan");
    auto otherSort = base;
    otherSort.sort = SortMode::updated;
    auto otherFolder = base;
    otherFolder.folderId = std::nullopt;
    auto otherSearch = base;
    // Differs from the base only in case, so search text is kept as typed and not folded.
    otherSearch.query = QStringLiteral("Plan");
    auto otherTrash = base;
    otherTrash.trashed = true;

    QHash<MeetingsQuery, int> seen;
    // Each variant changes one field of the base. If equality ignored a field, contains() would
    // find the earlier key and the final size would fall below five.
    for (const auto& query : {base, otherSort, otherFolder, otherSearch, otherTrash}) {
        EXPECT_FALSE(seen.contains(query));
        seen.insert(query, 1);
        EXPECT_TRUE(query == query && !(query < query));
    }
    EXPECT_EQ(seen.size(), 5);
    auto copy = base;
    EXPECT_EQ(copy, base);
    // Equal keys must also agree under a non-zero seed, since QHash seeds its hashing.
    EXPECT_EQ(qHash(copy, 7), qHash(base, 7));
    // A strict order: exactly one of two different queries comes first.
    EXPECT_NE(base < otherSort, otherSort < base);
    EXPECT_NE(base < otherFolder, otherFolder < base);
}

TEST(TrashFolderTest, OnlyTheReservedIdIsTheTrash)
{
    EXPECT_EQ(trashFolderId(), QStringLiteral("__trash__"));
    EXPECT_TRUE(isTrashFolder(QStringLiteral("__trash__")));
    EXPECT_FALSE(isTrashFolder(std::nullopt));
    // The id is compared exactly, so another case makes it an ordinary folder id.
    EXPECT_FALSE(isTrashFolder(QStringLiteral("__TRASH__")));
    EXPECT_FALSE(isTrashFolder(QString()));
}

TEST(ShouldPollProcessingTest, OnlyAProcessingMeetingNeedsPolling)
{
    std::vector<MeetingStatus> statuses = {MeetingStatus::ready, MeetingStatus::recording,
                                           MeetingStatus::error};
    // An empty range has nothing to wait for and asks for no polling.
    EXPECT_FALSE(shouldPollProcessing(std::vector<MeetingStatus>{}));
    EXPECT_FALSE(shouldPollProcessing(statuses));
    statuses.push_back(MeetingStatus::processing);
    EXPECT_TRUE(shouldPollProcessing(statuses));
    // Any range of statuses, e.g. a projection of a meeting list.
    QList<Meeting> meetings(2);
    // The first meeting keeps its default status, which is not processing, so the last check,
    // limited by take(1), finds no reason to poll.
    meetings[1].status = MeetingStatus::processing;
    EXPECT_TRUE(shouldPollProcessing(meetings | std::views::transform(&Meeting::status)));
    EXPECT_FALSE(
        shouldPollProcessing(meetings | std::views::take(1) | std::views::transform(&Meeting::status)));
}

} // namespace
} // namespace vorlen
