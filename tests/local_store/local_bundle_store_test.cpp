// Kept bundles read back as they were given.

#include "index_test_bundles.h"
#include "qt_printers.h"
#include "vorlen_client/services/local_store/local_bundle_store.h"

#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

TEST(LocalBundleStoreTest, KeepsTheLastBundleOfEachMeetingInAPrivateFile)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("bundles.db"));
    // The name, the line and the summary below hold letters outside ASCII, so the comparison after
    // reopening also shows that the text encoding survives the trip to disk.
    MeetingBundle first = bundleWithLines(QStringLiteral("m1"), QStringLiteral("Möte ünd Café"),
                                          {QStringLiteral("a: Hej, välkomna! ✓")});
    MeetingSummary summary;
    summary.overview = QStringLiteral("Översikt");
    first.summary = summary;
    {
        // This store lives only in the inner block. It's closed before the next one opens the same
        // path, so what is loaded later has come from the file and not from memory.
        LocalBundleStore store(path);
        store.keep(first);
        MeetingBundle newer = first;
        newer.meeting.updatedAt = 5000;
        store.keep(newer);
        // The newer version becomes the expected value: the second keep under the same id must
        // have replaced the first, leaving updatedAt at 5000.
        first = newer;
        store.keep(bundleWithLines(QStringLiteral("m2"), QStringLiteral("Other"), {QStringLiteral("b: x")}));
    }
    LocalBundleStore store(path);
    EXPECT_EQ(store.load(QStringLiteral("m1")), first);
    EXPECT_FALSE(store.load(QStringLiteral("missing")).has_value());
    store.remove(QStringLiteral("m1"));
    EXPECT_FALSE(store.load(QStringLiteral("m1")).has_value());
    // Removing one meeting leaves the other in place.
    EXPECT_TRUE(store.load(QStringLiteral("m2")).has_value());
    EXPECT_EQ(modeOf(path), 0600u);
}

} // namespace
} // namespace vorlen::test
