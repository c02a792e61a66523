// Families whose entries outlive their watchers.

#include "vorlen_client/framework/provider_family.h"
#include "vorlen_client/framework/state_provider.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// Checks that a family with keepAlive retention holds on to an entry after its last watch handle
// is gone, gives that same entry to a later peek or watch, and releases it when the family is
// destroyed. The QPointer follows the entry without owning it, so it turns null once the entry is
// deleted.
TEST(ProviderFamilyRetentionTest, KeptEntriesSurviveTheirLastHandleAndGoWithTheFamily)
{
    int created = 0;
    QPointer<StateProvider<int>> kept;
    {
        ProviderFamily<QString, StateProvider<int>> family(
            [&](const QString&) { return std::make_unique<StateProvider<int>>(++created); },
            FamilyRetention::keepAlive);
        auto handle = family.watch(QStringLiteral("m1"));
        kept = handle.get();
        handle->set(42);
        handle.reset();
        // A release through deleteLater would only be queued, so it is flushed here before
        // checking that the entry survived.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ASSERT_FALSE(kept.isNull());
        EXPECT_EQ(family.peek(QStringLiteral("m1")), kept.data());
        EXPECT_EQ(family.watch(QStringLiteral("m1"))->value(), 42) << "the same entry, not a new one";
        EXPECT_EQ(created, 1);
        EXPECT_EQ(family.entries().size(), 1u);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull()) << "released with the family";
}

} // namespace
} // namespace vorlen
