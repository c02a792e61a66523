/*
 * Checks the form filled in before a recording: name, folder, camera and system audio. Folders
 * arrive as an unordered list with parent ids and become an indented drop-down under a "No folder"
 * entry. Values set by code must stay silent, while the user's own changes are emitted as signals,
 * with the folder as an optional id. The rest covers Tab order, labels and the switch of language.
 */
#include "record_ui_test_support.h"
#include "vorlen_client/record/folder_choices.h"
#include "vorlen_client/record/record_setup_panel.h"
#include "vorlen_client/widgets/toggle_switch.h"
#include "vorlen_models/folder.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// Leaving out the parent makes a folder at the top level.
Folder folder(const char* id, const char* name, std::optional<QString> parent = std::nullopt)
{
    Folder f;
    f.id = QString::fromLatin1(id);
    f.name = QString::fromUtf8(name);
    f.parentId = std::move(parent);
    return f;
}

// A tree handed over out of order: the drop-down must order it by path, ignoring case.
QList<Folder> tree()
{
    // Children come before their parents here, and "Zed" lies two levels down: b, then b1, then
    // b1z. The mixed case matters too: a plain comparison would put "Beta" before "alpha", as
    // capitals sort first.
    return {folder("g1", "delta", QStringLiteral("g")),
            folder("b1z", "Zed", QStringLiteral("b1")),
            folder("g", "Gamma"),
            folder("b", "Beta"),
            folder("b1", "alpha child", QStringLiteral("b")),
            folder("a", "alpha")};
}

QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

TEST(FolderChoicesTest, OrdersByPathLabelInLowerCaseAndIndentsByDepth)
{
    const QList<FolderChoice> choices = folderChoices(tree());
    ASSERT_EQ(choices.size(), 6);
    // Each level adds two spaces, so "Zed" at depth 2 gets four. Sorting by the whole path keeps
    // children under their parent: "alpha child" follows "Beta" rather than "alpha".
    const QList<FolderChoice> expected{{QStringLiteral("a"), QStringLiteral("alpha")},
                                       {QStringLiteral("b"), QStringLiteral("Beta")},
                                       {QStringLiteral("b1"), QStringLiteral("  alpha child")},
                                       {QStringLiteral("b1z"), QStringLiteral("    Zed")},
                                       {QStringLiteral("g"), QStringLiteral("Gamma")},
                                       {QStringLiteral("g1"), QStringLiteral("  delta")}};
    EXPECT_EQ(choices, expected);
    EXPECT_TRUE(folderChoices({}).isEmpty());
}

class RecordSetupPanelTest : public ::testing::Test
{
protected:
    RecordSetupPanelTest()
    {
        test::useAppFonts();
        panel.resize(420, 480);
        panel.show();
    }

    RecordSetupPanel panel;
    // Declared after the panel because members are built in order and each spy connects to it at
    // once. They listen from before the panel is shown, so the counts include anything emitted
    // during setup.
    QSignalSpy folders{&panel, &RecordSetupPanel::folderChanged};
    QSignalSpy camera{&panel, &RecordSetupPanel::includeCameraChanged};
    QSignalSpy systemAudio{&panel, &RecordSetupPanel::includeSystemAudioChanged};
};

TEST_F(RecordSetupPanelTest, ListsNoFolderFirstThenTheTree)
{
    panel.setFolders(tree());
    QComboBox* box = panel.folderBox();
    EXPECT_EQ(itemTexts(box),
              (QStringList{QStringLiteral("No folder"), QStringLiteral("alpha"), QStringLiteral("Beta"),
                           QStringLiteral("  alpha child"), QStringLiteral("    Zed"),
                           QStringLiteral("Gamma"), QStringLiteral("  delta")}));
    // "No folder" carries no data, which tells it apart from a folder with an id.
    EXPECT_FALSE(box->itemData(0).isValid());
    // The indentation is in the text alone; the item data holds the bare id.
    EXPECT_EQ(box->itemData(4).toString(), QStringLiteral("b1z"));
    EXPECT_EQ(box->currentIndex(), 0);
}

TEST_F(RecordSetupPanelTest, ValuesSetFromOutsideEmitNothing)
{
    // The id can't be shown yet, so the box stays on "No folder", but it is remembered and
    // selected when setFolders() brings it.
    panel.setSelectedFolder(QStringLiteral("g1")); // before the folders have arrived
    EXPECT_EQ(panel.folderBox()->currentIndex(), 0);
    panel.setFolders(tree());
    EXPECT_EQ(panel.folderBox()->currentText(), QStringLiteral("  delta"));
    // The first three entries are g1, b1z and g, so the chosen g1 survives, though at another
    // index. The choice has to be restored by id, not by position.
    panel.setFolders(tree().mid(0, 3)); // a new list keeps the choice where it still exists
    EXPECT_EQ(panel.folderBox()->currentData().toString(), QStringLiteral("g1"));
    panel.setSelectedFolder(std::nullopt);
    EXPECT_EQ(panel.folderBox()->currentIndex(), 0);
    panel.setIncludeCamera(true);
    panel.setIncludeSystemAudio(true);
    EXPECT_TRUE(panel.cameraSwitch()->isChecked());
    EXPECT_TRUE(panel.systemAudioSwitch()->isChecked());
    panel.setIncludeCamera(false);
    EXPECT_FALSE(panel.cameraSwitch()->isChecked());

    // Checked once at the end, so one stray signal from any setter above fails the test.
    EXPECT_EQ(folders.count(), 0);
    EXPECT_EQ(camera.count(), 0);
    EXPECT_EQ(systemAudio.count(), 0);
}

TEST_F(RecordSetupPanelTest, TheUsersChoicesAreEmitted)
{
    panel.setFolders(tree());
    QComboBox* box = panel.folderBox();
    box->setFocus();
    // On a closed box each press moves the selection by one: to "alpha", then to "Beta". Both
    // emit, and the second carries the id b.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(folders.count(), 2);
    EXPECT_EQ(folders.at(1).at(0).value<std::optional<QString>>(),
              std::optional<QString>(QStringLiteral("b")));
    EXPECT_EQ(panel.selectedFolder(), std::optional<QString>(QStringLiteral("b")));
    // Home jumps back to "No folder", which is emitted as an empty optional instead of an empty
    // string.
    QTest::keyClick(box, Qt::Key_Home);
    ASSERT_EQ(folders.count(), 3);
    EXPECT_EQ(folders.at(2).at(0).value<std::optional<QString>>(), std::nullopt);

    QTest::mouseClick(panel.cameraSwitch(), Qt::LeftButton);
    ASSERT_EQ(camera.count(), 1);
    EXPECT_TRUE(camera.at(0).at(0).toBool());
    panel.systemAudioSwitch()->setFocus();
    // The camera switch was clicked with the mouse; this one is toggled by keyboard, so both ways
    // are covered.
    QTest::keyClick(panel.systemAudioSwitch(), Qt::Key_Space);
    ASSERT_EQ(systemAudio.count(), 1);
    EXPECT_TRUE(systemAudio.at(0).at(0).toBool());
}

TEST_F(RecordSetupPanelTest, TabWalksTheChoicesInReadingOrder)
{
    panel.activateWindow();
    // Keyboard focus belongs to the active window. Without it focusWidget() could be null, and the
    // loop below sends its keys to that widget, hence the assertion.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.nameEdit()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> reached{QApplication::focusWidget()};
    // The name field is already in the list, so three Tabs complete the four stops.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    }
    EXPECT_EQ(reached, (QList<QWidget*>{panel.nameEdit(), panel.folderBox(), panel.cameraSwitch(),
                                        panel.systemAudioSwitch()}));
}

TEST_F(RecordSetupPanelTest, LabelsNameTheInputsInEitherLanguage)
{
    QLineEdit* name = panel.nameEdit();
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Untitled meeting"));
    EXPECT_EQ(name->accessibleName(), QStringLiteral("Meeting name (optional)"));
    // The buddy ties the visible label to its field, so a mnemonic in the label would move focus
    // there.
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("meetingNameLabel"))->buddy(), name);
    EXPECT_EQ(panel.cameraSwitch()->accessibleName(), QStringLiteral("Include camera (optional)"));
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("recordNameTip"))->text(),
              QStringLiteral("Tip: have each person say their name at the start."));

    // Filled before the language changes, so the first entry has to be translated in an existing
    // list.
    panel.setFolders(tree());
    test::ScopedLanguage swedish(&panel, QLocale::Swedish);
    EXPECT_EQ(panel.folderBox()->itemText(0), QStringLiteral("Ingen mapp"));
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("recordNameTip"))->text(),
              QStringLiteral("Tips: låt varje person säga sitt namn i början."));
    // Six folders plus "No folder": translating replaces the first entry and doesn't add a second
    // one.
    EXPECT_EQ(panel.folderBox()->count(), 7);
}

} // namespace
} // namespace vorlen
