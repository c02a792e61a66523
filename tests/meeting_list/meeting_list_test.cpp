// The meeting list as a user drives it: clicks on rows, the menu and its dialogs, the grid,
// and refreshes while scrolled.

#include "meeting_list_fixture.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/meeting_list/meeting_list_view.h"
#include "vorlen_client/meeting_list/meeting_menu_button.h"
#include "vorlen_client/theme/current_colors.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// What the list asked for through its callbacks, in the order of the calls. In a move, no folder
// is recorded as nullopt.
struct Calls
{
    QStringList opened;
    QList<std::pair<QString, QString>> renamed;
    QList<std::pair<QString, std::optional<QString>>> moved;
    QStringList deleted;
    QStringList restored;
};

// Shows a real list window and records its callbacks. Rename, move and restore finish at once, but
// a deletion is held at a gate until the test opens it, so the time in which a meeting is busy can
// be looked at for as long as needed.
class MeetingListTest : public ::testing::Test
{
protected:
    MeetingListTest()
    {
        useVorlenFonts();
        m_list.setActions(actions(true));
        m_list.resize(800, 600);
        m_list.show();
        // Mouse clicks and layout need a window that is really on screen, so no test starts before
        // that.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_list));
    }

    // A deletion still waiting for the gate finishes while everything it touches is alive.
    ~MeetingListTest() override
    {
        // The gate comes first: a held deletion can't finish while it's closed, and the wait below
        // would run into its time limit.
        openGate();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto* menu = m_list.findChild<MeetingMenuButton*>();
            return std::none_of(m_calls.deleted.cbegin(), m_calls.deleted.cend(),
                                [menu](const QString& id) { return menu->isBusy(id); });
        }));
    }

    MeetingListActions actions(bool withRestore)
    {
        MeetingListActions result;
        result.onOpen = [this](const Meeting& meeting) { m_calls.opened.append(meeting.id); };
        result.onRename = [this](const Meeting& meeting, const QString& name) -> QCoro::Task<void> {
            m_calls.renamed.append({meeting.id, name});
            co_return;
        };
        result.onMove = [this](const Meeting& meeting,
                               const std::optional<QString>& folder) -> QCoro::Task<void> {
            m_calls.moved.append({meeting.id, folder});
            co_return;
        };
        // The call is recorded before the wait, so a test sees that the deletion was asked for
        // while it's still running.
        result.onDelete = [this](const Meeting& meeting) -> QCoro::Task<void> {
            m_calls.deleted.append(meeting.id);
            // Once the gate has been opened its signal is past. A deletion that started later and
            // still waited would miss it and stay busy.
            if (!m_gateOpen)
                co_await qCoro(&m_gate, &SignalGate::opened);
        };
        if (withRestore) {
            result.onRestore = [this](const Meeting& meeting) -> QCoro::Task<void> {
                m_calls.restored.append(meeting.id);
                co_return;
            };
        }
        return result;
    }

    // Replaces all the data of the list, then waits until the first row has a place, since the
    // view may lay out later than the call. An empty list has no row to wait for.
    void show(const QList<Meeting>& meetings, bool isTrash = false,
              MeetingsViewMode mode = MeetingsViewMode::list)
    {
        MeetingListData data;
        data.meetings = meetings;
        data.viewMode = mode;
        data.isTrash = isTrash;
        m_list.setData(data);
        if (!meetings.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return card(0).isValid(); }));
        }
    }

    MeetingListView* view() { return m_list.view(); }
    QRect card(int row) { return view()->cardRect(row); }
    // The viewport and not the view gets the click: it receives the mouse events of a Qt item
    // view, and the card rectangles are in its coordinates.
    void click(const QPoint& at) { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at); }

    // Clicks the row's menu glyph and gives the menu that opened.
    QMenu* clickMenuGlyph(int row)
    {
        click(view()->menuButtonRect(row).center());
        QMenu* menu = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            // A closed menu may still exist under the same name, so only a visible one counts.
            for (QMenu* candidate : m_list.findChildren<QMenu*>(QStringLiteral("meetingMenu"))) {
                if (candidate->isVisible())
                    menu = candidate;
            }
            return menu != nullptr;
        });
        // A null result means that no menu appeared in time. Passing it to choose turns it into a
        // test failure and not a crash.
        return shown ? menu : nullptr;
    }

    static QStringList labels(const QMenu* menu)
    {
        QStringList result;
        for (const QAction* action : menu->actions())
            result.append(action->text());
        return result;
    }

    // Finds the item by its data and not its label, so rewording the menu leaves the tests that
    // use this alone. A null menu or an unknown value fails the test.
    void choose(QMenu* menu, const QString& value)
    {
        if (!menu) {
            ADD_FAILURE() << "no menu to choose " << value.toStdString() << " from";
            return;
        }
        for (QAction* action : menu->actions()) {
            if (action->data().toString() == value) {
                // A real click where the item is drawn, so the menu reacts and closes as it does
                // for a user.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << value.toStdString();
    }

    // Waits for the dialog to exist and be visible, since it may open only after the menu click
    // has been handled. The result is null if the dialog doesn't appear or has no such child.
    template <typename T> T* dialogChild(const char* dialogName, const char* childName)
    {
        QDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = m_list.findChild<QDialog*>(QString::fromLatin1(dialogName));
            return dialog && dialog->isVisible();
        });
        return shown ? dialog->findChild<T*>(QString::fromLatin1(childName)) : nullptr;
    }

    // Waits until the dialog no longer exists, not just until it's hidden. A leftover one would be
    // found by name when the next dialog of that kind is opened.
    bool dialogGone(const char* dialogName)
    {
        return QTest::qWaitFor([&] { return !m_list.findChild<QDialog*>(QString::fromLatin1(dialogName)); });
    }

    // Runs everything queued so far, since a call queued now runs after all of it: what a click
    // set off without acting at once has happened by then.
    void runQueued()
    {
        bool reached = false;
        QMetaObject::invokeMethod(
            &m_list, [&reached] { reached = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reached; }));
    }

    // Lets the view finish what a change started: the queued work runs, and asking where a row
    // is lays out whatever the view still had pending.
    void settle()
    {
        runQueued();
        (void)view()->indexAt(QPoint(4, 4));
    }

    void openGate()
    {
        // The flag is set before the signal goes out, so a deletion that begins while the signal
        // is being handled doesn't wait for one already sent.
        m_gateOpen = true;
        m_gate.open();
    }

    // The calls, the gate and its flag are declared before the list and so outlive it, as the
    // callbacks the list holds reach them through this fixture.
    Calls m_calls;
    // Holds onDelete until opened, and stays open. Not a QTimer: QCoro waits for a signal
    // through a queued call, which passes no QPrivateSignal argument for QTimer::timeout, and
    // binding it to that null pointer is undefined behaviour.
    SignalGate m_gate;
    bool m_gateOpen = false;
    MeetingList m_list;
};

TEST_F(MeetingListTest, ClickingACardOpensItsMeetingAndTheGlyphDoesNot)
{
    show({makeMeeting("a"), makeMeeting("b"), makeMeeting("c")});
    // At mid-height and 80 pixels from the left edge, which is on the card but away from its menu
    // glyph.
    click(QPoint(card(1).left() + 80, card(1).center().y()));
    EXPECT_EQ(m_calls.opened, QStringList{"b"});

    QMenu* menu = clickMenuGlyph(2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(m_calls.opened, QStringList{"b"}) << "the glyph opens the menu only";
    menu->close();

    // QRect's bottom is the last row of pixels inside the card. Rows are 8 apart, so 4 further
    // down is about the middle of the gap.
    click(QPoint(card(0).center().x(), card(0).bottom() + 4));
    EXPECT_EQ(m_calls.opened, QStringList{"b"}) << "the gap between rows is no card";
}

TEST_F(MeetingListTest, KeyboardOpensMeetingsAndTheirMenus)
{
    show({makeMeeting("a"), makeMeeting("b"), makeMeeting("c")});
    view()->setFocus();
    // Starting from the first row, two presses of Down reach the third, "c", which Return then
    // opens.
    view()->setCurrentIndex(view()->model()->index(0, 0));
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(m_calls.opened, QStringList{"c"});

    // Back to the second row. The menu key acts on the current row, which shows when the trash
    // choice below records "b".
    QTest::keyClick(view(), Qt::Key_Up);
    QTest::keyClick(view(), Qt::Key_Menu);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = m_list.findChild<QMenu*>("meetingMenu")) != nullptr; }));
    choose(menu, "trash");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_calls.deleted.isEmpty(); }));
    EXPECT_EQ(m_calls.deleted, QStringList{"b"});
}

// What a screen reader does with a meeting: its item's default action opens it, the other shows
// its menu, and the item says it is focused only while the list has the focus.
TEST_F(MeetingListTest, AMeetingsAccessibleItemOpensItAndIsFocusedOnlyWithTheList)
{
    show({makeMeeting("a", QStringLiteral("Planning")), makeMeeting("b", QStringLiteral("Retro"))});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), u"Meetings");
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* item = list->child(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), u"Retro");
    // The way back from a child to its position must agree with child(1) above.
    EXPECT_EQ(list->indexOfChild(item), 1);
    QAccessibleActionInterface* actions = item->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_FALSE(actions->actionNames().isEmpty());
    EXPECT_EQ(actions->actionNames().first(), QAccessibleActionInterface::pressAction())
        << "the default action";
    // Nothing in this list can be checked, so an item must not offer to be toggled.
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(m_calls.opened, QStringList{"b"});

    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = m_list.findChild<QMenu*>("meetingMenu")) != nullptr; }));
    menu->close();

    // Somewhere else for the focus to go. It's a child of the list but lives on the stack, so it's
    // destroyed at the end of the test and has left the list before the list deletes its children.
    QLineEdit elsewhere(&m_list);
    elsewhere.show();
    // Widgets gain the keyboard focus only in the active window, so the window has to be active
    // before the focus checks mean anything.
    m_list.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_list.window()));
    view()->setFocus();
    // Focus on the list is reported for its current item, so the row under test is made current.
    view()->setCurrentIndex(view()->model()->index(1, 0));
    EXPECT_TRUE(item->state().focused);
    // Compared by pointer: the list must hand out the same interface object for a row each time,
    // not a new one per question.
    EXPECT_EQ(list->focusChild(), item);
    elsewhere.setFocus();
    EXPECT_FALSE(item->state().focused) << "the focus has left the list";
    EXPECT_EQ(list->focusChild(), nullptr);
}

TEST_F(MeetingListTest, MenuOffersRenameMoveAndTrashOutsideTheTrash)
{
    show({makeMeeting("a")});
    QMenu* menu = clickMenuGlyph(0);
    ASSERT_NE(menu, nullptr);
    // The whole list is compared, so the order counts too, and a separator would show up as an
    // empty text.
    EXPECT_EQ(labels(menu), QStringList({"Rename", "Move to all meetings", "Move to trash"}));
}

TEST_F(MeetingListTest, MenuOffersOnlyRestoreAndPermanentDeletionInTheTrash)
{
    show({makeMeeting("a")}, true);
    QMenu* menu = clickMenuGlyph(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(labels(menu), QStringList({"Restore", "Delete permanently"}));
    choose(menu, "restore");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_calls.restored.isEmpty(); }));
    EXPECT_EQ(m_calls.restored, QStringList{"a"});
    // Both entries of the trash menu act on the same meeting, so this makes sure that restoring
    // didn't delete as well.
    EXPECT_TRUE(m_calls.deleted.isEmpty());
}

TEST_F(MeetingListTest, CancellingPermanentDeletionDeletesNothingAndConfirmingDeletes)
{
    show({makeMeeting("a"), makeMeeting("b")}, true);
    choose(clickMenuGlyph(1), "delete");
    QDialog* dialog = m_list.findChild<QDialog*>("deleteMeetingDialog");
    auto* cancel = dialogChild<QPushButton>("deleteMeetingDialog", "meetingDialogCancel");
    ASSERT_NE(cancel, nullptr);
    // Looked up again after dialogChild has waited for the dialog to be shown. Before that it may
    // not have existed yet.
    dialog = m_list.findChild<QDialog*>("deleteMeetingDialog");
    EXPECT_EQ(dialog->windowTitle(), "Delete permanently");
    QStringList shown;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        shown.append(label->text());
    EXPECT_TRUE(shown.contains("This meeting will be permanently deleted and cannot be recovered."));
    EXPECT_EQ(dialog->findChild<QPushButton*>("deleteMeetingConfirm")->text(), "Delete");
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(dialogGone("deleteMeetingDialog"));
    // Work set off by the cancelled dialog may still be queued. Without running it first, the
    // empty list below would prove nothing.
    runQueued();
    EXPECT_TRUE(m_calls.deleted.isEmpty());

    // The menu opens only for a row without a deletion running.
    QMenu* again = clickMenuGlyph(1);
    // A deletion started by mistake would be held at the gate and keep this row busy, so an
    // opening menu is a second sign that none is running.
    ASSERT_NE(again, nullptr) << "cancelling started no deletion";
    choose(again, "delete");
    QTest::keyClick(dialogChild<QPushButton>("deleteMeetingDialog", "meetingDialogCancel"), Qt::Key_Escape);
    ASSERT_TRUE(dialogGone("deleteMeetingDialog"));
    runQueued();
    EXPECT_TRUE(m_calls.deleted.isEmpty()) << "Escape answers no";

    choose(clickMenuGlyph(1), "delete");
    QTest::mouseClick(dialogChild<QPushButton>("deleteMeetingDialog", "deleteMeetingConfirm"),
                      Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_calls.deleted.isEmpty(); }));
    // The deletion is recorded but still held at the gate. The fixture's destructor lets it
    // finish.
    EXPECT_EQ(m_calls.deleted, QStringList{"b"});
}

TEST_F(MeetingListTest, MoveToTrashActsAtOnceAndTheMenuWaitsForIt)
{
    show({makeMeeting("a"), makeMeeting("b")});
    choose(clickMenuGlyph(0), "trash");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_calls.deleted.isEmpty(); }));
    EXPECT_EQ(m_calls.deleted, QStringList{"a"});
    // Searched without a name, so no dialog of any kind may have opened.
    EXPECT_EQ(m_list.findChild<QDialog*>(), nullptr) << "no confirmation";

    // The deletion of "a" waits at the gate, and until it ends openMenu gives null for that row.
    // Being busy goes by meeting: the next row still opens its menu.
    EXPECT_EQ(m_list.openMenu(0), nullptr) << "busy until the callback has finished";
    QMenu* other = m_list.openMenu(1);
    ASSERT_NE(other, nullptr) << "other meetings stay usable";
    other->close();

    openGate();
    // Asked repeatedly, because the deletion finishes through the event loop some time after the
    // gate has opened. openMenu stays null until then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_list.openMenu(0) != nullptr; }));
}

TEST_F(MeetingListTest, MoveToAllMeetingsPassesNoFolder)
{
    Meeting inFolder = makeMeeting("a");
    // Puts the meeting in a folder, so that the move has something to take it out of.
    inFolder.folderId = "f1";
    show({inFolder});
    choose(clickMenuGlyph(0), "inbox");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_calls.moved.isEmpty(); }));
    ASSERT_EQ(m_calls.moved.size(), 1);
    EXPECT_EQ(m_calls.moved[0].first, "a");
    // No value stands for "in no folder". An empty string would be a different answer and fail
    // here.
    EXPECT_EQ(m_calls.moved[0].second, std::nullopt);
}

TEST_F(MeetingListTest, RenameSavesTheTrimmedNameAndIgnoresAnEmptyOne)
{
    show({makeMeeting("a", "Weekly sync")});
    choose(clickMenuGlyph(0), "rename");
    auto* field = dialogChild<QLineEdit>("renameMeetingDialog", "renameMeetingField");
    ASSERT_NE(field, nullptr);
    QDialog* dialog = m_list.findChild<QDialog*>("renameMeetingDialog");
    EXPECT_EQ(dialog->windowTitle(), "Rename meeting");
    EXPECT_EQ(field->text(), "Weekly sync");
    // Asks the dialog for its own focus child, which doesn't depend on the window being active.
    EXPECT_EQ(dialog->focusWidget(), field);
    // Only spaces, so nothing is left after trimming. Save then closes the dialog as usual but no
    // rename is asked for.
    field->setText("   ");
    QTest::mouseClick(dialog->findChild<QPushButton*>("renameMeetingSave"), Qt::LeftButton);
    ASSERT_TRUE(dialogGone("renameMeetingDialog"));
    runQueued();
    EXPECT_TRUE(m_calls.renamed.isEmpty());

    choose(clickMenuGlyph(0), "rename");
    field = dialogChild<QLineEdit>("renameMeetingDialog", "renameMeetingField");
    ASSERT_NE(field, nullptr);
    // The text is changed before cancelling, so a dialog that saved on Cancel would be caught with
    // a new, valid name.
    field->setText("Planning");
    // The delete and rename dialogs use the same name for this button. Looking it up from the list
    // works because the earlier dialogs are gone and just one is open.
    QTest::mouseClick(m_list.findChild<QPushButton*>("meetingDialogCancel"), Qt::LeftButton);
    ASSERT_TRUE(dialogGone("renameMeetingDialog"));
    runQueued();
    EXPECT_TRUE(m_calls.renamed.isEmpty()) << "Cancel gives no result";

    choose(clickMenuGlyph(0), "rename");
    field = dialogChild<QLineEdit>("renameMeetingDialog", "renameMeetingField");
    ASSERT_NE(field, nullptr);
    // Selected so that typing replaces "Weekly sync" and isn't added to it.
    field->selectAll();
    QTest::keyClicks(field, "  Budget review  ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_calls.renamed.isEmpty(); }));
    ASSERT_EQ(m_calls.renamed.size(), 1);
    // The outer spaces are gone and the one between the words is kept. Return in the field has the
    // same effect as the Save button.
    EXPECT_EQ(m_calls.renamed[0], std::make_pair(QString("a"), QString("Budget review")));
}

TEST_F(MeetingListTest, EmptyListsSayWhy)
{
    show({});
    // The same label is used through the whole test: new data changes its text or hides it, so the
    // pointer has to stay valid across the calls of show.
    auto* empty = m_list.findChild<QLabel*>("meetingListEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "No meetings yet.\nUse Start meeting below.");
    show({}, true);
    EXPECT_EQ(empty->text(), "Trash is empty.");
    show({makeMeeting("a")}, true);
    // Still the trash, but with a meeting in it, so the label depends on the list being empty and
    // not on which list it is.
    EXPECT_FALSE(empty->isVisible());
}

TEST_F(MeetingListTest, GridHasTwoColumnsOfTilesTwelveApartWithoutMenus)
{
    show(makeMeetings(5)); // the view toggle switches a shown list
    show(makeMeetings(5), false, MeetingsViewMode::grid);
    // show waits for the first card only, and the checks below need tiles further down to be
    // placed as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(4).isValid(); }));
    const QRect first = card(0);
    const QRect second = card(1);
    const QRect third = card(2);
    EXPECT_EQ(second.top(), first.top());
    // Left plus width and not right(), since QRect's right edge is the last pixel inside and would
    // make the gap one too large.
    EXPECT_EQ(second.left() - (first.left() + first.width()), 12);
    EXPECT_EQ(third.left(), first.left());
    EXPECT_EQ(third.top() - (first.top() + first.height()), 12);
    EXPECT_NEAR(double(first.width()) / first.height(), 1.55, 0.01);
    // Two tiles and the gap fill the width. Tile widths are whole pixels, so up to 2 may be lost
    // to rounding.
    EXPECT_NEAR(first.width() + second.width() + 12, view()->viewport()->width(), 2);

    // There is no menu in the grid, even when asked for directly. Back in rows, at the end of this
    // test, the same call gives one.
    EXPECT_EQ(m_list.openMenu(0), nullptr);
    click(second.center());
    EXPECT_EQ(m_calls.opened, QStringList{"1"});

    m_list.resize(500, 600);
    // The tiles are laid out again some time after the resize, so the narrower width is waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card(0).width() < first.width(); })) << "tiles follow the width";

    show(makeMeetings(5));
    EXPECT_EQ(card(0).width(), view()->viewport()->width()) << "back to rows";
    EXPECT_NE(m_list.openMenu(0), nullptr);
}

TEST_F(MeetingListTest, RowsAreEightApart)
{
    show(makeMeetings(3));
    // Top plus height is the first pixel below the card, so the difference is exactly the number
    // of empty pixels between rows.
    EXPECT_EQ(card(1).top() - (card(0).top() + card(0).height()), 8);
    EXPECT_EQ(card(0).width(), view()->viewport()->width());
}

TEST_F(MeetingListTest, RefreshingTheSameListKeepsTheScrollPosition)
{
    QList<Meeting> meetings = makeMeetings(1000);
    show(meetings);
    QScrollBar* scroll = view()->verticalScrollBar();
    // The scroll range grows as rows are laid out. Waiting until it's beyond 50000 pixels makes
    // sure there's room to scroll far down before a position is chosen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->maximum() > 50'000; }));
    const int position = scroll->maximum() - 2000;
    scroll->setValue(position);
    // Remembers the meeting at the top of the view by id. Row numbers won't do, since a row is put
    // in front further down.
    const QString topId = meetings[view()->indexAt(QPoint(4, 4)).row()].id;

    // The ids and their order stay the same and only the contents of two rows change, so the
    // refresh has no reason to move the view.
    meetings[950].displayName = "Renamed";
    meetings[951].categoryTopics = {"New topic"};
    show(meetings);
    settle();
    EXPECT_EQ(scroll->value(), position);

    // A new meeting on top of the same list: the rows in view stay in view.
    meetings.prepend(makeMeeting("new"));
    // How far the top row is cut off or set in. The refresh has to keep this offset too, not just
    // the same row somewhere in view.
    const int before = view()->visualRect(view()->indexAt(QPoint(4, 4))).top();
    show(meetings);
    settle();
    const QModelIndex top = view()->indexAt(QPoint(4, 4));
    ASSERT_TRUE(top.isValid());
    // The new meeting shifts every row by one, in the view as in this list, so the row number is
    // looked up in the changed list. For the same id to be on top, the scroll value itself must
    // have grown.
    EXPECT_EQ(meetings[top.row()].id, topId);
    EXPECT_EQ(view()->visualRect(top).top(), before);

    // Another list without that meeting starts at the top.
    show(makeMeetings(20).mid(0, 2));
    settle();
    EXPECT_EQ(scroll->value(), 0);
}

TEST_F(MeetingListTest, PaintsInTheColoursOfTheMoment)
{
    show(makeMeetings(3));
    // Mid-width and 4 pixels below the card's top edge, clear of the text. The rectangle is in
    // viewport coordinates, but the picture is of the whole list, hence the mapping.
    const QPoint inside = view()->viewport()->mapTo(&m_list, QPoint(card(0).center().x(), card(0).top() + 4));
    const VorlenColors before = currentVorlenColors();
    // Only the colours change and no data is set again, so the list must read them when it paints
    // and not keep a copy.
    setCurrentVorlenColors(VorlenColors::light());
    const QImage light = m_list.grab().toImage();
    // The colours are shared by the whole test program, so they're put back before anything is
    // checked. The last check then shows that the list follows them back as well.
    setCurrentVorlenColors(before);
    EXPECT_EQ(light.pixelColor(inside).rgb(), VorlenColors::light().surfaceRaised().rgb());
    EXPECT_EQ(m_list.grab().toImage().pixelColor(inside).rgb(), before.surfaceRaised().rgb());
}

// Runs with a view mode and a number of meetings, on top of everything the base fixture sets up.
class MeetingListRenderTest : public MeetingListTest,
                              public ::testing::WithParamInterface<std::tuple<MeetingsViewMode, int>>
{};

TEST_P(MeetingListRenderTest, PaintsOffscreen)
{
    const auto [mode, count] = GetParam();
    QList<Meeting> meetings = makeMeetings(count);
    if (count > 0) {
        // 25 characters repeated 8 times make a name of 200, which together with the six topics is
        // far more than a card can show on a line. The painting has to cut or leave out what
        // doesn't fit.
        meetings[0].displayName = QString("A very long meeting name ").repeated(8);
        meetings[0].categoryTopics = {"Budget", "Hiring", "Roadmap", "Office", "Travel", "Lunch"};
        meetings[0].status = MeetingStatus::recording;
        meetings[0].durationMs = 0;
    }
    show(meetings, false, mode);
    settle();
    const QImage image = m_list.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // An empty list has no card to look at. That it painted at all is the whole check.
    if (count == 0)
        return;
    // The card's raised surface shows inside its outline, clear of the text.
    const QRect first = card(0);
    const QPoint inside = view()->viewport()->mapTo(&m_list, QPoint(first.center().x(), first.top() + 4));
    EXPECT_EQ(image.pixelColor(inside).rgb(), currentVorlenColors().surfaceRaised().rgb());

    // Narrower than a card's fixed parts: nothing to show in the text column, still no crash.
    m_list.resize(60, 200);
    // The layout for the new width must be done before the grab, or the picture might still be
    // painted from the wide one.
    settle();
    EXPECT_FALSE(m_list.grab().toImage().isNull());
}

// Two modes with three sizes make six tests: an empty list, a single card, and many more than fit
// in the window.
INSTANTIATE_TEST_SUITE_P(ModesAndSizes, MeetingListRenderTest,
                         ::testing::Combine(::testing::Values(MeetingsViewMode::list, MeetingsViewMode::grid),
                                            ::testing::Values(0, 1, 1000)),
                         [](const auto& info) {
                             // Gives names such as List0 and Grid1000. GoogleTest needs them
                             // unique and made of letters, digits and underscores, which the
                             // default printing of an enum doesn't make readable.
                             return std::string(std::get<0>(info.param) == MeetingsViewMode::list ? "List"
                                                                                                  : "Grid") +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
} // namespace vorlen::test
