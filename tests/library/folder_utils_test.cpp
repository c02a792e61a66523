// Folder rules over flat folder lists as the server sends them.

#include "qt_printers.h"
#include "vorlen_client/library/folder_utils.h"

#include <gtest/gtest.h>

namespace vorlen {
namespace {

// Without a parent the folder is at the top level. Names are read as UTF-8, ids as Latin-1.
Folder folder(const char* id, const char* name, std::optional<QString> parentId = std::nullopt,
              qint64 sortOrder = 0)
{
    Folder f;
    f.id = QString::fromLatin1(id);
    f.name = QString::fromUtf8(name);
    f.parentId = std::move(parentId);
    f.sortOrder = sortOrder;
    return f;
}

// Keeps the order of the input, so comparing the ids also checks sorting.
QStringList idsOf(const QList<Folder>& folders)
{
    QStringList ids;
    for (const Folder& f : folders)
        ids.append(f.id);
    return ids;
}

// A chain f1 (top level) > f2 > ... > f<levels>.
QList<Folder> chain(int levels)
{
    // chain(3) gives f1 without a parent, f2 inside f1 and f3 inside f2. A folder's number is thus
    // also its depth.
    QList<Folder> folders;
    for (int level = 1; level <= levels; ++level) {
        const QByteArray id = "f" + QByteArray::number(level);
        const QByteArray name = "Level " + QByteArray::number(level);
        std::optional<QString> parent;
        if (level > 1)
            parent = QStringLiteral("f%1").arg(level - 1);
        folders.append(folder(id.constData(), name.constData(), parent));
    }
    return folders;
}

TEST(FolderChildrenTest, SortOrderFirstThenNameIgnoringCase)
{
    const QList<Folder> folders = {
        folder("z", "Zulu", std::nullopt, 2),  folder("b", "Beta", std::nullopt, 1),
        folder("a", "alpha", std::nullopt, 1), folder("c", "Child", QStringLiteral("a"), 0),
        folder("m", "mid", std::nullopt, 1),
    };
    // Zulu comes last through its sort order 2. The other three share order 1 and go by name; a
    // comparison that respected case would put "Beta" before "alpha". "Child" is absent because
    // only direct children are listed.
    EXPECT_EQ(idsOf(folderChildren(folders, std::nullopt)), (QStringList{"a", "b", "m", "z"}));
    EXPECT_EQ(idsOf(folderChildren(folders, QStringLiteral("a"))), QStringList{"c"});
    EXPECT_TRUE(folderChildren(folders, QStringLiteral("nobody")).isEmpty());
}

TEST(FolderByIdTest, LaterDuplicateWins)
{
    const auto index = folderById({folder("a", "First"), folder("b", "Other"), folder("a", "Second")});
    // Both folders with the id "a" share one entry, so three folders give two keys.
    EXPECT_EQ(index.size(), 2);
    EXPECT_EQ(index.value(QStringLiteral("a")).name, QStringLiteral("Second"));
}

TEST(FolderWalkTest, NestedFoldersHaveLevelsAncestorsAndPaths)
{
    const QList<Folder> folders = {folder("p", "Projects"), folder("l", "Launch", QStringLiteral("p")),
                                   folder("d", "Design", QStringLiteral("l"))};
    const auto index = folderById(folders);
    // Depth counts the folder itself: no folder is 0, a top-level folder is 1, and d inside l
    // inside p is 3. The ancestor list likewise starts with the folder and goes upwards, while the
    // path label runs the other way, from the top down.
    EXPECT_EQ(folderDepth(std::nullopt, index), 0);
    EXPECT_EQ(folderDepth(QStringLiteral("p"), index), 1);
    EXPECT_EQ(folderDepth(QStringLiteral("d"), index), 3);
    EXPECT_EQ(ancestorFolderIds(QStringLiteral("d"), index), (QStringList{"d", "l", "p"}));
    EXPECT_EQ(folderPathLabel(folders[2], index), QStringLiteral("Projects / Launch / Design"));
    EXPECT_EQ(folderPathLabel(folders[0], index), QStringLiteral("Projects"));
}

TEST(FolderWalkTest, MissingParentEndsTheWalk)
{
    const Folder orphan = folder("o", "Orphan", QStringLiteral("gone"));
    const auto index = folderById({orphan});
    // An id is counted before it is looked up, so even an unknown one has depth 1. For the orphan,
    // "o" and "gone" make 2, but the label can use just the one name that is known.
    EXPECT_EQ(folderDepth(QStringLiteral("unknown"), index), 1);
    EXPECT_EQ(folderDepth(QStringLiteral("o"), index), 2) << "the missing parent still counts as a level";
    EXPECT_EQ(ancestorFolderIds(QStringLiteral("o"), index), (QStringList{"o", "gone"}));
    EXPECT_EQ(folderPathLabel(orphan, index), QStringLiteral("Orphan"));
    // Top level means having no parent id, which differs from naming a parent that is not in the
    // list.
    EXPECT_TRUE(folderChildren({orphan}, std::nullopt).isEmpty()) << "not shown at the top level";
}

TEST(FolderWalkTest, FoldersNamingEachOtherEndTheWalkWithoutRepeating)
{
    const QList<Folder> folders = {folder("a", "Alpha", QStringLiteral("b")),
                                   folder("b", "Beta", QStringLiteral("a"))};
    const auto index = folderById(folders);
    // The walk stops at an id it has already visited: from a it goes to b, whose parent a ends it,
    // giving 2. Without that stop it would never finish.
    EXPECT_EQ(folderDepth(QStringLiteral("a"), index), 2);
    EXPECT_EQ(folderDepth(QStringLiteral("b"), index), 2);
    EXPECT_EQ(ancestorFolderIds(QStringLiteral("a"), index), (QStringList{"a", "b"}));
    EXPECT_EQ(folderPathLabel(folders[0], index), QStringLiteral("Beta / Alpha"));
    EXPECT_EQ(folderPathLabel(folders[1], index), QStringLiteral("Alpha / Beta"));
    EXPECT_TRUE(folderChildren(folders, std::nullopt).isEmpty());
    // The loop counts as depth 2, well below the limit.
    EXPECT_TRUE(canCreateSubfolder(QStringLiteral("a"), index));
}

TEST(FolderWalkTest, SelfParentIsOneLevel)
{
    const Folder self = folder("s", "Self", QStringLiteral("s"));
    const auto index = folderById({self});
    // The folder has already been visited when it turns up as its own parent, so it is not counted
    // twice.
    EXPECT_EQ(folderDepth(QStringLiteral("s"), index), 1);
    EXPECT_EQ(folderPathLabel(self, index), QStringLiteral("Self"));
}

TEST(CanCreateSubfolderTest, NestingStopsAtTwentyLevels)
{
    // The ids written out below tie maxFolderDepth to 20. With 21, f20 would still accept a
    // subfolder; with 19, f20 would not be in the index and its depth would be 1.
    const auto index = folderById(chain(maxFolderDepth));
    EXPECT_TRUE(canCreateSubfolder(std::nullopt, index)) << "top level always";
    EXPECT_EQ(folderDepth(QStringLiteral("f19"), index), 19);
    // A folder created in f19 lands on level 20, the last one allowed; one created in f20 would be
    // on level 21.
    EXPECT_TRUE(canCreateSubfolder(QStringLiteral("f19"), index));
    EXPECT_EQ(folderDepth(QStringLiteral("f20"), index), 20);
    EXPECT_FALSE(canCreateSubfolder(QStringLiteral("f20"), index));
    EXPECT_EQ(ancestorFolderIds(QStringLiteral("f20"), index).size(), 20);
    EXPECT_EQ(ancestorFolderIds(QStringLiteral("f20"), index).last(), QStringLiteral("f1"));
}

} // namespace
} // namespace vorlen
