/*
 * Drives the folder tree as a user would, through clicks, keys, menus and dialogs, and checks what
 * reaches its host. Tests pass folders, selection, meetings and trash count in with setData and
 * look at the rows that result, while a HostRecorder behind the callbacks notes selections,
 * creations, renames, deletions and messages. A row exists only while its ancestors are open, so
 * many tests select a deep folder first to open the path to it. Creating and renaming run as
 * coroutines that can outlast a dialog, and the last tree tests cover how they end when the tree
 * is destroyed.
 */
#include "folder_tree_fixture.h"
#include "vorlen_client/folders/create_folder_dialog.h"
#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/folders/rename_folder_dialog.h"
#include "vorlen_client/folders/sidebar_row.h"
#include "vorlen_client/library/trash_folder.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace vorlen {
namespace {

using test::folderChain;
using test::makeFolder;
using test::meetingIn;
using test::menuAction;
using test::openFolderMenu;

class FolderTreeTest : public ::testing::Test
{
protected:
    // The tree is shown at a fixed size because clicks at a position, focus and isVisible depend
    // on a laid-out, visible widget.
    void SetUp() override
    {
        tree = std::make_unique<FolderTree>(host.callbacks());
        tree->resize(280, 600);
        tree->show();
    }

    // Hands over the complete state, not a change to it: whatever is left out falls back to its
    // default, so a call with folders alone selects "All meetings" and clears the counts.
    void setFolders(const QList<Folder>& folders, const std::optional<QString>& selected = std::nullopt,
                    const QList<Meeting>& meetings = {}, int trashCount = 0)
    {
        tree->setData(folders, selected, meetings, trashCount);
    }

    // Tells whether the row exists at the moment. A known folder under a closed parent has none
    // and counts as not shown.
    bool shown(const QString& folderId) const { return tree->folderRow(folderId) != nullptr; }

    // Declared before the tree so that it is destroyed after it; the tree's callbacks refer to
    // this recorder.
    test::HostRecorder host;
    std::unique_ptr<FolderTree> tree;
};

TEST_F(FolderTreeTest, ShowsOnlyFoldersReachableFromTheTopLevelInNameOrder)
{
    // "orphan" names a parent that is not in the list, and "c1" and "c2" are each other's parent,
    // so no path from the top level leads to them. "z" has sort order -1 against the default 0.
    setFolders({makeFolder("b", "Beta"), makeFolder("a", "alpha"), makeFolder("orphan", "Orphan", "gone"),
                makeFolder("c1", "Left", "c2"), makeFolder("c2", "Right", "c1"),
                makeFolder("z", "Zed", {}, -1)});

    ASSERT_TRUE(shown("a") && shown("b") && shown("z"));
    EXPECT_FALSE(shown("orphan"));
    EXPECT_FALSE(shown("c1"));
    EXPECT_FALSE(shown("c2"));
    // Rows may sit in different parent widgets, so their positions are compared in the tree's
    // coordinates.
    const auto top = [this](const QString& id) {
        return tree->folderRow(id)->mapTo(tree.get(), QPoint()).y();
    };
    EXPECT_LT(top("z"), top("a")); // lower sortOrder first
    EXPECT_LT(top("a"), top("b")); // then by name, ignoring case
    EXPECT_LT(top("b"), tree->trashRow()->mapTo(tree.get(), QPoint()).y());
}

TEST_F(FolderTreeTest, AFolderRepeatedAsItsOwnChildIsNotNestedInsideItself)
{
    // The second "a" claims the first as its parent. Selecting "b" opens "a", which is when a
    // nested copy would appear, and following it again and again would never end.
    setFolders({makeFolder("a", "A"), makeFolder("a", "A again", "a"), makeFolder("b", "B", "a")}, "b");

    ASSERT_TRUE(shown("a"));
    EXPECT_TRUE(shown("b"));
}

TEST_F(FolderTreeTest, CountsMeetingsPerFolderAndShowsTheTrashCount)
{
    // "c" is selected so that its parent "a" opens and the row for "c" exists.
    setFolders({makeFolder("a", "A"), makeFolder("b", "B"), makeFolder("c", "C", "a")}, "c",
               {meetingIn("a"), meetingIn("a"), meetingIn("c"), meetingIn(std::nullopt)}, 7);

    EXPECT_EQ(tree->allMeetingsRow()->count(), 4);
    // Meetings in subfolders are not added to the parent: "a" shows 2, although its child "c"
    // holds one more. The total of 4 includes the meeting without a folder.
    EXPECT_EQ(tree->folderRow("a")->count(), 2);
    EXPECT_EQ(tree->folderRow("b")->count(), 0);
    EXPECT_EQ(tree->folderRow("c")->count(), 1);
    EXPECT_EQ(tree->trashRow()->count(), 7);

    // A refetch with fewer meetings updates the same rows.
    SidebarRow* rowA = tree->folderRow("a");
    setFolders(tree->folders(), "c", {meetingIn("a")}, 0);
    // Comparing pointers shows that the row was updated in place and not rebuilt, which would drop
    // its focus or an open menu.
    EXPECT_EQ(tree->folderRow("a"), rowA);
    EXPECT_EQ(rowA->count(), 1);
    EXPECT_EQ(tree->folderRow("c")->count(), 0);
    EXPECT_EQ(tree->trashRow()->count(), 0);
}

TEST_F(FolderTreeTest, ChoosingRowsSelectsFolderAllMeetingsOrTrash)
{
    setFolders({makeFolder("a", "A")});

    QTest::mouseClick(tree->folderRow("a"), Qt::LeftButton);
    QTest::mouseClick(tree->allMeetingsRow(), Qt::LeftButton);
    QTest::mouseClick(tree->trashRow(), Qt::LeftButton);

    // "All meetings" is reported as an empty optional, while the trash has an id of its own and
    // travels like a folder.
    const QList<std::optional<QString>> expected{QStringLiteral("a"), std::nullopt, trashFolderId()};
    EXPECT_EQ(host.selected, expected);
}

TEST_F(FolderTreeTest, MarksTheSelectedRowOnly)
{
    setFolders({makeFolder("a", "A")}, trashFolderId());
    EXPECT_TRUE(tree->trashRow()->isSelected());
    EXPECT_FALSE(tree->allMeetingsRow()->isSelected());
    EXPECT_FALSE(tree->folderRow("a")->isSelected());

    setFolders({makeFolder("a", "A")}, "a");
    EXPECT_TRUE(tree->folderRow("a")->isSelected());
    EXPECT_FALSE(tree->trashRow()->isSelected());

    setFolders({makeFolder("a", "A")});
    EXPECT_TRUE(tree->allMeetingsRow()->isSelected());
    EXPECT_FALSE(tree->folderRow("a")->isSelected());
}

TEST_F(FolderTreeTest, TheArrowTogglesChildrenWithoutSelecting)
{
    setFolders({makeFolder("a", "A"), makeFolder("b", "B", "a")});
    SidebarRow* row = tree->folderRow("a");
    ASSERT_TRUE(row->hasChildren());
    EXPECT_FALSE(row->isExpanded());
    EXPECT_FALSE(shown("b"));

    // The click has to land on the arrow; without a position it would hit the middle of the row
    // and select the folder.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->arrowRect().center());
    EXPECT_TRUE(row->isExpanded());
    ASSERT_TRUE(shown("b"));
    // Depth counts from 0 at the top level, so a direct child has depth 1.
    EXPECT_EQ(tree->folderRow("b")->depth(), 1);

    QTest::mouseClick(row, Qt::LeftButton, {}, row->arrowRect().center());
    EXPECT_FALSE(shown("b"));
    EXPECT_TRUE(host.selected.isEmpty());
}

TEST_F(FolderTreeTest, ASelectionFromOutsideOpensAllItsAncestorsAndARefetchKeepsWhatTheUserClosed)
{
    const QList<Folder> folders = folderChain(6);
    // With nothing selected no folder opens, and of the six just the top one has a row.
    setFolders(folders);
    EXPECT_TRUE(shown("f1"));
    EXPECT_FALSE(shown("f2"));

    // Opening goes through the selected folder itself and not merely its ancestors, which is why
    // its child "f6" appears too, at depth 5 for level 6.
    setFolders(folders, "f5");
    for (int level = 1; level <= 6; ++level)
        EXPECT_TRUE(shown(QStringLiteral("f%1").arg(level))) << level;
    EXPECT_EQ(tree->folderRow("f6")->depth(), 5);

    // Closing "f2" hides the selected "f5" along with the levels between, and the selection does
    // not reopen it by itself.
    tree->toggleExpanded("f2");
    EXPECT_FALSE(shown("f3"));
    // The same list and selection again: nothing reopens.
    setFolders(folders, "f5", {meetingIn("f1")});
    EXPECT_FALSE(shown("f3"));
    // A new folder list opens the path of the selection again.
    QList<Folder> renamed = folders;
    // Any difference in the list is enough to open the path again; here just the name of "f1"
    // changes while the selection stays "f5".
    renamed[0].name = QStringLiteral("Renamed");
    setFolders(renamed, "f5");
    EXPECT_TRUE(shown("f5"));
    EXPECT_EQ(tree->folderRow("f1")->label(), QStringLiteral("Renamed"));
}

TEST_F(FolderTreeTest, ALevel19FolderOffersANewSubfolderAndALevel20FolderDoesNot)
{
    // Selecting the deepest folder opens the whole chain, so both "f19" and "f20" have a row whose
    // menu can be opened.
    setFolders(folderChain(20), "f20");

    QMenu* menu19 = openFolderMenu(*tree, "f19");
    ASSERT_NE(menu19, nullptr);
    QAction* child = menuAction(menu19, "newSubfolderAction");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isEnabled());
    EXPECT_EQ(child->text(), QStringLiteral("New subfolder"));
    EXPECT_EQ(menuAction(menu19, "maxFolderDepthAction"), nullptr);
    menu19->close();

    QMenu* menu20 = openFolderMenu(*tree, "f20");
    ASSERT_NE(menu20, nullptr);
    // A new folder under "f19" lands on level 20, the last one allowed, while one under "f20"
    // would be level 21. The disabled notice takes the place of the action, so the menu still has
    // three entries.
    EXPECT_EQ(menuAction(menu20, "newSubfolderAction"), nullptr);
    QAction* limit = menuAction(menu20, "maxFolderDepthAction");
    ASSERT_NE(limit, nullptr);
    EXPECT_FALSE(limit->isEnabled());
    EXPECT_EQ(limit->text(), QStringLiteral("Max folder depth reached"));
    QStringList order;
    for (QAction* action : menu20->actions())
        order.append(action->text());
    EXPECT_EQ(order, (QStringList{"Max folder depth reached", "Rename", "Delete"}));
    menu20->close();
}

class FolderTreeCreateTest : public FolderTreeTest,
                             public ::testing::WithParamInterface<bool /* onCreate fails */>
{};

TEST_P(FolderTreeCreateTest, ANewSubfolderFromTheMenuIsCreatedUnderItsParentWhichOpensOnSuccessOnly)
{
    // Has to be set before the dialog is confirmed, since the host's answer decides whether the
    // parent opens.
    host.failCreate = GetParam();
    // Selecting f18 opens the path down to f19, which itself stays closed.
    setFolders(folderChain(19), "f18");
    // Without this the check for an open parent at the end could pass even if creating had not
    // opened it.
    ASSERT_FALSE(tree->state().isExpanded("f19"));
    QMenu* menu = openFolderMenu(*tree, "f19");
    ASSERT_NE(menu, nullptr);
    menuAction(menu, "newSubfolderAction")->trigger();
    menu->close();

    CreateFolderDialog* dialog = tree->openCreateFolderDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->chosenParentId(), QStringLiteral("f19"));
    QTest::keyClicks(dialog->nameField(), "  Leaf  ");
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);

    // The host is asked once in both variants, and with the name trimmed. A failure shows in two
    // ways: the parent stays closed, and the tree adds no message of its own.
    ASSERT_EQ(host.created.size(), 1);
    EXPECT_EQ(host.created[0].first, QStringLiteral("Leaf"));
    EXPECT_EQ(host.created[0].second, QStringLiteral("f19"));
    EXPECT_EQ(tree->state().isExpanded("f19"), !GetParam());
    // The dialog closes even when the host fails; it does not stay open for another try.
    EXPECT_EQ(tree->openCreateFolderDialog(), nullptr);
    EXPECT_TRUE(host.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Outcome, FolderTreeCreateTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CreateFails" : "CreateSucceeds"; });

struct ProposedParentCase
{
    const char* name;
    std::optional<QString> selected;
    std::optional<QString> menuFolder; // creation from this folder's menu instead of the plus button
    // Empty stands for the top level.
    std::optional<QString> expected;
};

void PrintTo(const ProposedParentCase& proposal, std::ostream* out)
{
    *out << proposal.name;
}

class FolderTreeProposalTest : public FolderTreeTest, public ::testing::WithParamInterface<ProposedParentCase>
{};

TEST_P(FolderTreeProposalTest, TheDialogProposesAParentThatCanTakeOne)
{
    // "b" sits at the top level beside a full chain of 20, so the cases have both a parent with
    // room and one without.
    QList<Folder> folders = folderChain(20);
    folders.append(makeFolder("b", "B"));
    setFolders(folders, GetParam().selected);

    if (GetParam().menuFolder) {
        QMenu* menu = openFolderMenu(*tree, *GetParam().menuFolder);
        ASSERT_NE(menu, nullptr);
        menuAction(menu, "newSubfolderAction")->trigger();
        menu->close();
    } else {
        tree->newFolderButton()->click();
    }
    CreateFolderDialog* dialog = tree->openCreateFolderDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->chosenParentId(), GetParam().expected);
    if (!GetParam().expected) {
        EXPECT_EQ(dialog->parentField()->currentText(), QStringLiteral("Top level"));
    }
    // Cancelling ends the flow without asking the host, so the proposal can be examined with
    // nothing created.
    dialog->cancelButton()->click();
    EXPECT_TRUE(host.created.isEmpty());
    EXPECT_EQ(tree->openCreateFolderDialog(), nullptr);
}

// When the selection cannot be a parent the proposal falls back to the top level: the trash, an id
// that is not in the list, and "f20", whose child would be on level 21. In the last case the
// selected "f5" serves to open the path so that "f3" has a menu, and the menu's folder wins over
// the selection.
INSTANTIATE_TEST_SUITE_P(Selection, FolderTreeProposalTest,
                         ::testing::Values(ProposedParentCase{"SelectedFolder", "b", {}, "b"},
                                           ProposedParentCase{"Trash", trashFolderId(), {}, std::nullopt},
                                           ProposedParentCase{"AllMeetings", std::nullopt, {}, std::nullopt},
                                           ProposedParentCase{"UnknownFolder", "gone", {}, std::nullopt},
                                           ProposedParentCase{"FolderAtTheLimit", "f20", {}, std::nullopt},
                                           ProposedParentCase{"MenuOverSelection", "f5", "f3", "f3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderTreeTest, ABlankNameCreatesNothingAndKeepsTheDialogOpen)
{
    setFolders({makeFolder("a", "A")});
    tree->newFolderButton()->click();
    CreateFolderDialog* dialog = tree->openCreateFolderDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->focusWidget(), dialog->nameField());

    // Return and the button are both tried, since either one can submit the dialog, and neither
    // may accept a name made of spaces.
    QTest::keyClicks(dialog->nameField(), "   ");
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    dialog->createButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(host.created.isEmpty());

    // Escape is the counterpart: it closes the dialog and, like a blank name, leaves the host
    // unasked.
    QTest::keyClick(dialog->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(host.created.isEmpty());
    EXPECT_EQ(tree->openCreateFolderDialog(), nullptr);
}

TEST_F(FolderTreeTest, AParentThatReachedTheLimitWhileTheDialogWasOpenGetsTheNestingMessage)
{
    QList<Folder> folders = folderChain(19);
    folders.append(makeFolder("x", "X"));
    // "f19" is on level 19 at this point and still has room for one child, so the dialog may
    // propose it.
    setFolders(folders, "f19");
    tree->newFolderButton()->click();
    CreateFolderDialog* dialog = tree->openCreateFolderDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->chosenParentId(), QStringLiteral("f19"));

    // Meanwhile f1 moved under x: f19 is now at level 20.
    folders[0].parentId = QStringLiteral("x");
    // Placing "f1" under "x" pushes the chain down one level while the dialog still has "f19"
    // chosen. The depth must therefore be checked against the current folders on confirming, not
    // just when the dialog opens.
    setFolders(folders, "f19");
    QTest::keyClicks(dialog->nameField(), "Deep");
    dialog->createButton()->click();

    EXPECT_TRUE(host.created.isEmpty());
    EXPECT_EQ(host.messages, QStringList{"Folders can nest up to 20 levels"});
}

TEST_F(FolderTreeTest, RenameHandsOnTheTrimmedNameEvenWhenUnchangedAndIgnoresABlankOne)
{
    setFolders({makeFolder("a", "Alpha")});
    // A failed ASSERT in here leaves the lambda, not the test, so the calls that follow still run.
    const auto rename = [this](const QString& typed, bool save) {
        QMenu* menu = openFolderMenu(*tree, "a");
        ASSERT_NE(menu, nullptr);
        menuAction(menu, "renameAction")->trigger();
        menu->close();
        RenameFolderDialog* dialog = tree->openRenameFolderDialog();
        ASSERT_NE(dialog, nullptr);
        // The field starts with the current name. It is "Alpha" in all four rounds, because the
        // recorder notes a rename without changing the folder list.
        EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Alpha"));
        EXPECT_EQ(dialog->focusWidget(), dialog->nameField());
        dialog->nameField()->setText(typed);
        (save ? dialog->saveButton() : dialog->cancelButton())->click();
        // The dialog closes on a blank name as well, unlike the one for creating, which stays
        // open.
        EXPECT_EQ(tree->openRenameFolderDialog(), nullptr);
    };

    rename("  Renamed  ", true);
    rename("Alpha", true);
    rename("    ", true);
    rename("Discarded", false);

    // Four rounds leave two entries: the trimmed name and the unchanged one. The blank name and
    // the cancelled one never reach the host.
    const QList<std::pair<QString, QString>> expected{{"a", "Renamed"}, {"a", "Alpha"}};
    EXPECT_EQ(host.renamed, expected);
}

TEST_F(FolderTreeTest, AFoldersMenuButtonIsNamedForItsActionsNotJustTheFolder)
{
    setFolders({makeFolder("a", "Team")});
    SidebarRow* row = tree->folderRow("a");
    auto* button = row->findChild<QWidget*>(QStringLiteral("folderMenuButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(row->accessibleName(), u"Team");
    EXPECT_EQ(button->accessibleName(), u"Actions for Team");
    setFolders({makeFolder("a", "Board")});
    // Uses the pointer found before the refetch, so the same button must have taken on the new
    // name.
    EXPECT_EQ(button->accessibleName(), u"Actions for Board");
}

TEST_F(FolderTreeTest, DeleteActsAtOnceWithoutADialog)
{
    setFolders({makeFolder("a", "A"), makeFolder("b", "B")});
    // From the keyboard this time: the menu key on the focused row.
    SidebarRow* row = tree->folderRow("b");
    // Sent straight to the row, so the menu has to open without the button being clicked; it is
    // then looked up as a child of the row.
    QTest::keyClick(row, Qt::Key_Menu);
    QMenu* menu = row->findChild<QMenu*>(QStringLiteral("folderMenu"));
    ASSERT_NE(menu, nullptr);
    menuAction(menu, "deleteAction")->trigger();
    menu->close();

    EXPECT_EQ(host.deleted, QStringList{"b"});
    // Menus are not QDialogs, so the menu just used does not count here.
    EXPECT_EQ(tree->findChildren<QDialog*>().size(), 0);
}

TEST_F(FolderTreeTest, DestroyingTheTreeEndsAnOpenDialogsFlow)
{
    setFolders({makeFolder("a", "A")});
    // Holding the tasks lets the test see whether the coroutines have ended. QCoro tasks run at
    // once up to their first wait, so both dialogs are already open on the next lines.
    QCoro::Task<void> creating = tree->createFolder(std::nullopt);
    QCoro::Task<void> renaming = tree->renameFolder("a");
    ASSERT_NE(tree->openCreateFolderDialog(), nullptr);
    ASSERT_NE(tree->openRenameFolderDialog(), nullptr);
    EXPECT_FALSE(creating.isReady());

    // Takes the dialogs with it while both coroutines are waiting on them. They must run to their
    // end instead of staying suspended, and must not report anything to the host.
    tree.reset();

    EXPECT_TRUE(creating.isReady());
    EXPECT_TRUE(renaming.isReady());
    EXPECT_TRUE(host.created.isEmpty());
    EXPECT_TRUE(host.renamed.isEmpty());
}

TEST_F(FolderTreeTest, AParentIsOpenedWhenTheServerAnswersAndNotWhenTheTreeIsGoneByThen)
{
    // Makes the host finish through the event loop, so there is a stretch between confirming the
    // dialog and the answer in which the tree can change or disappear.
    host.slowCreate = true;
    const auto createUnder = [this](const QString& parentId) {
        setFolders({makeFolder("a", "A"), makeFolder("b", "B")}, parentId);
        tree->toggleExpanded(parentId); // the selection opened it; start closed
        tree->newFolderButton()->click();
        CreateFolderDialog* dialog = tree->openCreateFolderDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->nameField()->setText("Child");
        dialog->createButton()->click();
    };

    createUnder("a");
    // No event loop has run since the click, so the answer is still pending. The QTRY macros below
    // process events until it arrives.
    EXPECT_FALSE(tree->state().isExpanded("a"));
    QTRY_COMPARE(host.createsFinished, 1);
    QTRY_VERIFY(tree->state().isExpanded("a"));

    createUnder("b");
    // Destroys the tree between request and answer. The host still finishes its second creation,
    // and what follows in the tree's flow must not touch the deleted tree.
    tree.reset();
    QTRY_COMPARE(host.createsFinished, 2);
    EXPECT_EQ(host.created.size(), 2);
}

TEST(SidebarRowTest, LeavesBelowTheTopLevelLineUpWithSiblingsThatHaveChildren)
{
    SidebarRow leaf(QStringLiteral("folder"));
    SidebarRow parent(QStringLiteral("folder"));
    SidebarRow topLeaf(QStringLiteral("folder"));
    leaf.setDepth(2);
    parent.setDepth(2);
    parent.setHasChildren(true);
    for (SidebarRow* row : {&leaf, &parent, &topLeaf})
        row->resize(240, SidebarRow::rowHeight);

    // A leaf below the top level keeps the space an arrow would take, although it has no arrow, so
    // its icon lines up with that of a sibling with children.
    EXPECT_EQ(leaf.iconRect().x(), parent.iconRect().x());
    // The indent grows with depth: 12 + 14 * 2 puts the arrow at x = 40 for depth 2.
    EXPECT_EQ(parent.arrowRect().x(), 12 + 14 * 2);
    EXPECT_TRUE(leaf.arrowRect().isEmpty());
    EXPECT_EQ(topLeaf.iconRect().x(), 12); // no arrow room at the top level
}

} // namespace
} // namespace vorlen
