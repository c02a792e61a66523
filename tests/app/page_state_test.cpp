// Pages keep what the user did on them: going where the user already is, and another language,
// change nothing but the texts. The home screen is usable with the keyboard alone.

#include "app_test_fixture.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/folders/folder_tree.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/shell/desktop_search_field.h"
#include "vorlen_client/vorlen_app.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using nlohmann::json;

// Runs the whole app in one window, signed in as a user with one folder, "Team", and no meetings.
// The constructor waits until the page has settled, because the tests compare page pointers,
// labels and focus stops, which late answers could still change.
class PageStateTest : public AppTest
{
protected:
    PageStateTest()
    {
        m_app = std::make_unique<VorlenApp>(makeContainer(), &m_messenger);
        m_app->resize(1200, 800);
        m_app->show();
        EXPECT_TRUE(waitUntil([&] { return m_app->isReady(); }));
        const std::string token = signIn(m_app->container(), "pages@example.test").toStdString();
        const auto folder =
            m_server.call("POST", "/v1/folders", token, json{{"name", "Team"}, {"parentId", nullptr}});
        m_folderId = QString::fromStdString(folder.body.value("id", ""));
        EXPECT_TRUE(waitUntil([&] { return home() != nullptr; }));
        // The folders and the list have arrived: the tree and the list's header are shown.
        EXPECT_TRUE(waitUntil([&] {
            auto* tree = home()->folderTree();
            return tree->isVisible() && child("sortButton")->isVisible() &&
                   home()->meetingList()->isVisible() && tree->findChildren<QWidget*>().size() > 4;
        }));
        // Made after the first fetch: the tree learns of it as of any change.
        m_app->container().read(foldersProvider).invalidate();
        // A value alone could be the one from before the refetch, so loading has to be over as
        // well.
        EXPECT_TRUE(waitUntil([&] {
            const auto& folders = m_app->container().read(foldersProvider).state();
            return folders.value && !folders.value->isEmpty() && !folders.isLoading();
        }));
    }
    ~PageStateTest() override
    {
        // Back to the default language for the tests after this one in the same process.
        setL10nLocale(QLocale(QLocale::English));
    }

    // Null while the router shows another page, which the constructor relies on when it waits for
    // the home screen. Comparing two results tells whether the page was kept or built anew.
    HomeScreen* home() const
    {
        return dynamic_cast<HomeScreen*>(m_app->container().read(appRouterProvider).router().currentPage());
    }
    // Finds the first descendant of the app with this object name and type, or null, so the name
    // has to exist on the page shown.
    template <typename T = QWidget> T* child(const char* name) const
    {
        return m_app->findChild<T*>(QString::fromLatin1(name));
    }
    // Folder, sort, view and search as a user leaves them.
    void arrangeTheScreen()
    {
        HomeScreen* screen = home();
        screen->selectFolder(m_folderId);
        screen->setSortMode(SortMode::name);
        screen->setViewMode(MeetingsViewMode::grid);
        screen->searchField()->findChild<QLineEdit*>()->setText(QStringLiteral("weekly"));
    }
    // Covers the same four choices as arrangeTheScreen(); a choice added there needs its check
    // here.
    void expectTheScreenAsArranged(HomeScreen* screen)
    {
        EXPECT_EQ(screen->selectedFolderId(), m_folderId);
        EXPECT_EQ(screen->sortMode(), SortMode::name);
        EXPECT_EQ(screen->viewMode(), MeetingsViewMode::grid);
        EXPECT_EQ(screen->searchField()->findChild<QLineEdit*>()->text(), "weekly");
    }

    // Declared before m_app, which is given its address, so that it is destroyed after the app.
    InProcessMessenger m_messenger;
    std::unique_ptr<VorlenApp> m_app;
    QString m_folderId;
};

TEST_F(PageStateTest, PressingTheNavigationOfThePageShownKeepsIt)
{
    HomeScreen* before = home();
    arrangeTheScreen();
    // Each row is pressed on the already arranged page. Handling the pending events first gives a
    // delayed rebuild the chance to show; then the pointer tells a new page from the old one, and
    // the choices tell a reset within the same page.
    for (const char* row : {"navMeetings", "navHome"}) {
        child<QAbstractButton>(row)->click();
        QApplication::processEvents();
        EXPECT_EQ(home(), before) << row;
        expectTheScreenAsArranged(home());
    }
}

TEST_F(PageStateTest, AnotherLanguageRelabelsThePageInPlace)
{
    HomeScreen* before = home();
    arrangeTheScreen();
    // A copy taken before the switch, so the English texts are still at hand for the comparison.
    const VorlenL10n english = l10n();
    // No wait follows, so the labels have to be updated by the time setLocale() returns.
    m_app->container().read(localeProvider).setLocale(QLocale(QLocale::Swedish));
    const VorlenL10n swedish = l10n();
    ASSERT_TRUE(swedish.isSwedish());

    EXPECT_EQ(home(), before);
    expectTheScreenAsArranged(before);
    struct Label
    {
        QString shown;
        QString english;
        QString swedish;
    };
    // Each entry holds what the widget says now, then the English and the Swedish text for it.
    // Accessible names, tooltips and a placeholder are mixed on purpose of coverage, and the
    // folder menu button belongs to "Team", the only folder there is.
    const QList<Label> labels = {
        {child<QAbstractButton>("navMeetings")->accessibleName(), english.meetings(), swedish.meetings()},
        {child<QWidget>("viewModeList")->toolTip(), english.listView(), swedish.listView()},
        {child<QWidget>("viewModeGrid")->accessibleName(), english.gridView(), swedish.gridView()},
        {child<QLineEdit>("searchField")->placeholderText(), english.searchMeetingsExtended(),
         swedish.searchMeetingsExtended()},
        {child<QWidget>("newFolderButton")->accessibleName(), english.newFolder(), swedish.newFolder()},
        {child<QWidget>("folderMenuButton")->accessibleName(),
         english.folderActionsFor(QStringLiteral("Team")), swedish.folderActionsFor(QStringLiteral("Team"))},
        {child<QWidget>("profileButton")->toolTip(), english.account(), swedish.account()},
        {child<QWidget>("startMeetingButton")->accessibleName(), english.startMeeting(),
         swedish.startMeeting()},
    };
    for (const Label& label : labels) {
        // If both languages had the same text, the next check would pass without any relabelling.
        EXPECT_NE(label.english, label.swedish) << "a text that tells the languages apart";
        EXPECT_EQ(label.shown, label.swedish);
    }
}

// Every stop of the Tab chain is named for assistive technology, and Tab reaches what a mouse
// user can reach, in the order the page reads: the sidebar, the body, the floating footer.
TEST_F(PageStateTest, TheHomeScreenIsWalkedWithTabAlone)
{
    // Qt gives the keyboard focus to a widget only in the active window, so the walk cannot start
    // before that.
    m_app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app.get()));
    QWidget* first = child("navHome");
    first->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), first);
    QStringList stops;
    // The walk ends when Tab comes back to its start. The limit of 100 stops it when the focus
    // gets stuck or circles without passing navHome again.
    for (QWidget* current = first; stops.size() < 100;) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(current);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
            << current->metaObject()->className() << " " << current->objectName().toStdString()
            << " has no accessible name";
        stops << current->objectName();
        QTest::keyClick(current, Qt::Key_Tab);
        current = QApplication::focusWidget();
        ASSERT_NE(current, nullptr);
        if (current == first)
            break;
    }
    const QStringList expected = {QStringLiteral("navHome"),         QStringLiteral("navMeetings"),
                                  QStringLiteral("newFolderButton"), QStringLiteral("allMeetingsRow"),
                                  QStringLiteral("searchField"),     QStringLiteral("profileButton"),
                                  QStringLiteral("sortButton"),      QStringLiteral("viewModeList"),
                                  QStringLiteral("viewModeGrid"),    QStringLiteral("startMeetingButton")};
    // Checks the order and not the exact chain, so other stops, such as folder rows, may lie
    // between. A missing name has index -1, which is never above previous, and fails too. Keeping
    // the maximum stops one misplaced name from lowering the bar: with positions 0, 5, 3, 4, both
    // 3 and 4 fail against 5.
    qsizetype previous = -1;
    for (const QString& name : expected) {
        const qsizetype at = stops.indexOf(name);
        EXPECT_GT(at, previous) << name.toStdString()
                                << " out of order in: " << stops.join(QStringLiteral(", ")).toStdString();
        previous = std::max(previous, at);
    }
    EXPECT_EQ(stops.last(), "startMeetingButton") << "the footer comes last";
}

// Selected, checked and expanded rows say so to assistive technology.
TEST_F(PageStateTest, RowsExposeTheirState)
{
    home()->setViewMode(MeetingsViewMode::grid);
    // Asks for the state anew on each call, since the returned state is a snapshot that would not
    // follow the selection made below.
    const auto state = [&](const char* name) {
        return QAccessible::queryAccessibleInterface(child<QWidget>(name))->state();
    };
    EXPECT_TRUE(state("viewModeGrid").checked);
    EXPECT_FALSE(state("viewModeList").checked);
    EXPECT_TRUE(state("navMeetings").checked);
    EXPECT_FALSE(state("navHome").checked);
    EXPECT_TRUE(state("allMeetingsRow").selected);
    // Choosing a folder has to take the mark off the row for all meetings, so its selected state
    // is seen both set and cleared.
    home()->selectFolder(m_folderId);
    EXPECT_FALSE(state("allMeetingsRow").selected);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(child<QWidget>("allMeetingsRow"))->role(),
              QAccessible::TreeItem);
}

} // namespace
} // namespace vorlen::test
