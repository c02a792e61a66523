// Each account's local data in its own private folder, gone at sign-out.

#include "index_test_bundles.h"
#include "qt_printers.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/services/local_store/account_store.h"
#include "vorlen_client/services/local_store/local_bundle_store.h"
#include "vorlen_client/services/local_store/transcript_index.h"
#include "vorlen_models/user.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// The name is the same for all users made here, because the tests tell accounts apart by id and
// email alone.
User userWith(const QString& id, const QString& email)
{
    User user;
    user.id = id;
    user.email = email;
    user.name = QStringLiteral("Someone");
    return user;
}

class AccountStoreTest : public ::testing::Test
{
protected:
    // The root is set before any test reads accountStoreProvider, so the store works under the
    // temporary folder. Reading the store first could let it start with another root.
    AccountStoreTest() { m_container.read(localDataRootProvider).set(m_root.path()); }

    AccountStore& store() { return m_container.read(accountStoreProvider); }
    void signIn(const QString& id, const QString& email)
    {
        // Signing in is nothing more than setting the user that the store follows. Setting a
        // second user without a sign-out between them is a switch of account.
        m_container.read(authUserProvider).set(userWith(id, email));
    }
    void signOut() { m_container.read(authUserProvider).set(std::nullopt); }

    // Declared before the container and so destroyed after it: the container lets go of the store
    // first, and then the folder is removed from disk.
    TempFolder m_root;
    ProviderContainer m_container;
};

TEST_F(AccountStoreTest, NothingIsOpenUntilSomeoneSignsIn)
{
    EXPECT_EQ(store().index(), nullptr);
    EXPECT_EQ(store().bundles(), nullptr);
    EXPECT_FALSE(store().offlineCopy(QStringLiteral("m1")).has_value());
}

TEST_F(AccountStoreTest, EachAccountHasAPrivateFolderThatSignOutRemoves)
{
    // The id holds a path step on purpose. Used as it stands in a folder name, "user/../1" would
    // add levels or climb out of them, which the parent name and root checks below would catch.
    signIn(QStringLiteral("user/../1"), QStringLiteral("ada@example.test"));
    ASSERT_NE(store().index(), nullptr);
    const QString adaFolder = store().folder();
    store().index()->indexBundle(
        bundleWithLines(QStringLiteral("m1"), QStringLiteral("M"), {QStringLiteral("a: pelican")}));
    store().keepBundle(
        bundleWithLines(QStringLiteral("m1"), QStringLiteral("M"), {QStringLiteral("a: pelican")}));

    // One plain folder under the root, its name telling nothing of the account.
    EXPECT_EQ(QFileInfo(adaFolder).dir().dirName(), QStringLiteral("accounts"));
    // Both sides are canonical because the temporary folder may itself be reached through a
    // symbolic link. A missing folder has an empty canonical path, so this also fails if nothing
    // was created.
    EXPECT_TRUE(
        QFileInfo(adaFolder).canonicalFilePath().startsWith(QFileInfo(m_root.path()).canonicalFilePath()));
    EXPECT_FALSE(adaFolder.contains(QStringLiteral("ada")));
    EXPECT_FALSE(adaFolder.contains(QStringLiteral("user")));
    EXPECT_EQ(modeOf(adaFolder), 0700u);
    for (const QFileInfo& file : QDir(adaFolder).entryInfoList(QDir::Files))
        EXPECT_EQ(modeOf(file.filePath()), 0600u) << file.fileName().toStdString();

    // Another account sees nothing of the first.
    signIn(QStringLiteral("2"), QStringLiteral("bob@example.test"));
    ASSERT_NE(store().index(), nullptr);
    EXPECT_NE(store().folder(), adaFolder);
    EXPECT_TRUE(store().index()->search(QStringLiteral("pelican")).isEmpty());
    // The bundle id "m1" was kept for the first account, so finding it here would mean the two
    // accounts share a store.
    EXPECT_FALSE(store().bundles()->load(QStringLiteral("m1")).has_value());

    signIn(QStringLiteral("user/../1"), QStringLiteral("ada@example.test"));
    // Switching accounts is no sign-out: the first account gets the same folder back, with its one
    // indexed line still in it. Only setting no user, further down, removes the folder.
    EXPECT_EQ(store().folder(), adaFolder);
    EXPECT_EQ(store().index()->search(QStringLiteral("pelican")).size(), 1);

    signOut();
    EXPECT_EQ(store().index(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(adaFolder));
}

TEST_F(AccountStoreTest, AnOfflineCopyIsMarkedUntilTheServerGivesTheBundleAgain)
{
    signIn(QStringLiteral("1"), QStringLiteral("ada@example.test"));
    const MeetingBundle bundle =
        bundleWithLines(QStringLiteral("m1"), QStringLiteral("M"), {QStringLiteral("a: pelican")});
    QStringList changes;
    QObject::connect(&store(), &AccountStore::offlineChanged, &store(),
                     [&changes](const QString& id) { changes.append(id); });
    store().keepBundle(bundle);
    // Keeping a bundle leaves it unmarked. The mark comes from offlineCopy, and only when it finds
    // something: "m1" gets marked below, while the failed lookup of "m2" marks nothing.
    EXPECT_FALSE(store().isOffline(QStringLiteral("m1")));

    EXPECT_EQ(store().offlineCopy(QStringLiteral("m1")), bundle);
    EXPECT_TRUE(store().isOffline(QStringLiteral("m1")));
    EXPECT_FALSE(store().offlineCopy(QStringLiteral("m2")).has_value());
    EXPECT_FALSE(store().isOffline(QStringLiteral("m2")));

    store().keepBundle(bundle);
    EXPECT_FALSE(store().isOffline(QStringLiteral("m1")));
    // One signal for the mark set by offlineCopy and one for the mark cleared by the second
    // keepBundle. The first keepBundle and the lookup of "m2" changed no mark, so they add no
    // entry.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("m1"), QStringLiteral("m1")}));
}

} // namespace
} // namespace vorlen::test
