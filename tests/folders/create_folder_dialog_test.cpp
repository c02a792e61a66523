/*
 * Checks the dialog that asks for a new folder's name and parent, and the state that remembers
 * which folders are open. The dialog gets a flat folder list and a proposed parent, offers the
 * folders that can take a child, and reports through its answered signal exactly once, whether it
 * was submitted or destroyed. The last test covers opening the path to a selection. Parent links
 * that loop or lead nowhere are part of the input, so both have to cope with them.
 */
#include "folder_tree_fixture.h"
#include "vorlen_client/folders/create_folder_dialog.h"
#include "vorlen_client/folders/create_folder_input.h"
#include "vorlen_client/folders/folder_tree_state.h"
#include "vorlen_client/library/folder_utils.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

using test::folderChain;
using test::makeFolder;

QStringList itemTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

TEST(CreateFolderDialogTest, OffersTopLevelThenEveryFolderThatCanTakeOneByPathIndentedByDepth)
{
    // "Orphan" names a parent that is not in the list, and "Left" and "Right" name each other. All
    // three are still offered, and each looping path stops before an id repeats: c1 gives "Right /
    // Left".
    const QList<Folder> folders{makeFolder("w", "work"),        makeFolder("p", "Plans", "w"),
                                makeFolder("a", "Archive"),     makeFolder("o", "Orphan", "gone"),
                                makeFolder("c1", "Left", "c2"), makeFolder("c2", "Right", "c1"),
                                makeFolder("q", "q2", "p")};
    CreateFolderDialog dialog(folders, std::nullopt);

    // The order follows the path and not the indented text, so "Archive" comes before "  Left /
    // Right" despite the leading spaces.
    EXPECT_EQ(itemTexts(dialog.parentField()),
              (QStringList{"Top level", "Archive", "  Left / Right", "  Orphan", "  Right / Left", "work",
                           "  work / Plans", "    work / Plans / q2"}));
    EXPECT_EQ(dialog.chosenParentId(), std::nullopt);
}

TEST(CreateFolderDialogTest, NeverOffersAFolderAtTheNestingLimit)
{
    const QList<Folder> folders = folderChain(20);
    CreateFolderDialog dialog(folders, "f19");

    EXPECT_EQ(dialog.parentField()->findData(QStringLiteral("f20")), -1);
    // "Top level" plus f1 to f19. A child of f20 would be at level 21, so f20 is left out.
    EXPECT_EQ(dialog.parentField()->count(), 1 + 19);
    EXPECT_EQ(dialog.chosenParentId(), QStringLiteral("f19"));
    // f19 has 18 folders above it and each level indents by two spaces, so its text begins with 36
    // spaces.
    EXPECT_TRUE(
        dialog.parentField()->currentText().startsWith(QString(2 * 18, QLatin1Char(' ')) + "F1 / F2"));
}

TEST(CreateFolderDialogTest, AnswersTheTrimmedNameAndTheChosenParentOnceOnly)
{
    CreateFolderDialog dialog({makeFolder("a", "A"), makeFolder("b", "B")}, "a");
    QList<std::optional<CreateFolderInput>> answers;
    QObject::connect(&dialog, &CreateFolderDialog::answered,
                     [&answers](const std::optional<CreateFolderInput>& input) { answers.append(input); });
    dialog.open();

    dialog.parentField()->setCurrentIndex(dialog.parentField()->findData(QStringLiteral("b")));
    QTest::keyClicks(dialog.nameField(), "  Q3 notes ");
    dialog.createButton()->click();
    // The second click and the reject come after the answer and must not add another, or the
    // receiver would handle one dialog twice.
    dialog.createButton()->click();
    dialog.reject();

    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0], (CreateFolderInput{"Q3 notes", QStringLiteral("b")}));
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CreateFolderDialogTest, ChoosingTopLevelAnswersNoParent)
{
    CreateFolderDialog dialog({makeFolder("a", "A")}, "a");
    // The outer optional tells whether there was an input at all, and the parent inside it whether
    // a folder was chosen. Top level is therefore an answer without a parent, not a missing
    // answer.
    std::optional<CreateFolderInput> answer;
    QObject::connect(&dialog, &CreateFolderDialog::answered,
                     [&answer](const std::optional<CreateFolderInput>& input) { answer = input; });
    dialog.parentField()->setCurrentIndex(0);
    dialog.nameField()->setText("Top");
    // The dialog was never opened; submit() answers all the same.
    dialog.submit();

    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (CreateFolderInput{"Top", std::nullopt}));
}

TEST(CreateFolderDialogTest, DestroyedUnansweredItAnswersNone)
{
    int answers = 0;
    bool gotNone = false;
    {
        // The block ends the dialog while the connection still stands, so the one answer has to
        // come from its destruction. Code waiting for the signal would otherwise wait forever.
        CreateFolderDialog dialog({}, std::nullopt);
        QObject::connect(&dialog, &CreateFolderDialog::answered,
                         [&](const std::optional<CreateFolderInput>& input) {
                             ++answers;
                             gotNone = !input;
                         });
    }
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(gotNone);
}

TEST(FolderTreeStateTest, OpensTheWholePathOfASelectionThatLoopsAndOnlyEverAdds)
{
    // Walking up from c1 leads to c2 and back to c1, so the walk has to stop at an id it has
    // already seen.
    const FolderIndex index =
        folderById({makeFolder("c1", "Left", "c2"), makeFolder("c2", "Right", "c1"), makeFolder("x", "X")});
    FolderTreeState state;
    state.toggleExpanded("x");
    state.expandSelectionPath(QStringLiteral("c1"), index);
    EXPECT_EQ(state.expandedIds(), (QSet<QString>{"x", "c1", "c2"}));

    // No selection opens nothing and closes nothing. The toggle then takes out c1 alone, turning
    // {x, c1, c2} into {x, c2}.
    state.expandSelectionPath(std::nullopt, index);
    state.toggleExpanded("c1");
    EXPECT_EQ(state.expandedIds(), (QSet<QString>{"x", "c2"}));
}

} // namespace
} // namespace vorlen
