// The chrome the library pages share: the list header hands choices back and shows only what its
// screen tells it; the sidebar column's rules for the team entry and the room under it.

#include "shell_test_support.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/shell/desktop_pill_sort_button.h"
#include "vorlen_client/shell/desktop_view_mode_toggle.h"
#include "vorlen_client/shell/library_list_header.h"
#include "vorlen_client/shell/library_sidebar.h"
#include "vorlen_client/shell/view_mode_chip.h"
#include "vorlen_models/user.h"

#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <gtest/gtest.h>
#include <ostream>

namespace vorlen {
namespace {

using test::click;

class LibraryListHeaderTest : public ::testing::Test
{
protected:
    // The three strings become the object names of the header, its title and its count, which is
    // how the tests find them. Both callbacks append to members of this fixture.
    LibraryListHeaderTest()
        : m_header(
              {"someHeader", "someTitle", "someCount"}, 24, SortMode::date, MeetingsViewMode::list,
              [this](SortMode mode) { m_sorts.append(mode); },
              [this](MeetingsViewMode mode) { m_views.append(mode); })
    {
        test::useAppFonts();
        m_header.resize(900, LibraryListHeader::headerHeight);
        m_header.show();
    }

    // Gives null when the name is unknown, and the callers use the result unchecked, so a renamed
    // child ends the test run instead of failing one check.
    template <typename T> T* child(const char* name) const
    {
        return m_header.findChild<T*>(QString::fromLatin1(name));
    }

    // The two lists are declared before the header, so they exist before its callbacks can run and
    // are destroyed after it.
    QList<SortMode> m_sorts;
    QList<MeetingsViewMode> m_views;
    LibraryListHeader m_header;
};

TEST_F(LibraryListHeaderTest, HandsEveryChoiceBackAndShowsOnlyWhatItIsTold)
{
    click(child<ViewModeChip>("viewModeGrid"));
    EXPECT_EQ(m_views, QList<MeetingsViewMode>{MeetingsViewMode::grid});
    EXPECT_EQ(m_header.viewToggle()->mode(), MeetingsViewMode::list);

    click(m_header.sortButton());
    ASSERT_NE(m_header.sortButton()->menu(), nullptr);
    // Index 1 is the second entry of the sort menu, Name.
    m_header.sortButton()->menu()->actions().at(1)->trigger();
    EXPECT_EQ(m_sorts, QList<SortMode>{SortMode::name});
    EXPECT_EQ(m_header.sortButton()->currentMode(), SortMode::date);

    m_header.setModes(SortMode::name, MeetingsViewMode::grid);
    m_header.setTexts(QStringLiteral("Projects"), QStringLiteral("1 meeting"));
    EXPECT_EQ(m_header.sortButton()->text(), QStringLiteral("Name"));
    EXPECT_TRUE(child<ViewModeChip>("viewModeGrid")->isCurrent());
    EXPECT_FALSE(child<ViewModeChip>("viewModeList")->isCurrent());
    EXPECT_EQ(child<QLabel>("someTitle")->text(), QStringLiteral("Projects"));
    EXPECT_EQ(child<QLabel>("someCount")->text(), QStringLiteral("1 meeting"));
}

TEST_F(LibraryListHeaderTest, TitlesAtTheMarginAndTheControlsAtTheEndSortFirst)
{
    EXPECT_EQ(m_header.objectName(), QStringLiteral("someHeader"));
    // The fixture sized the header from headerHeight, so this pins that constant to 72.
    EXPECT_EQ(m_header.height(), 72);
    EXPECT_EQ(m_header.title()->x(), 24);
    // Geometry is relative to the parent, so comparing it with the header's width requires both
    // controls to sit directly in the header.
    const QRect sort = m_header.sortButton()->geometry();
    const QRect view = m_header.viewToggle()->geometry();
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: at width 900 with
    // a margin of 24 it must be 875.
    EXPECT_EQ(view.right(), m_header.width() - 24 - 1);
    // Counts the pixels strictly between the two: a sort button ending at 700 and a toggle
    // starting at 709 leave 8.
    EXPECT_GE(view.left() - sort.right() - 1, 8);
    EXPECT_EQ(sort.center().y(), view.center().y());
}

struct TeamEntryCase
{
    // Also used as the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    // Empty stands for a user that is not known.
    std::optional<User> user;
    bool offered;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name in its messages.
void PrintTo(const TeamEntryCase& entry, std::ostream* out)
{
    *out << entry.name;
}

class LibrarySidebarTeamEntryTest : public ::testing::TestWithParam<TeamEntryCase>
{};

TEST_P(LibrarySidebarTeamEntryTest, IsOfferedToAllButSubaccounts)
{
    EXPECT_EQ(LibrarySidebar::offersTeams(GetParam().user), GetParam().offered);
}

// Has a parent but keeps the default role. Together with the case below it shows that either sign
// alone marks a subaccount.
User subaccountByParent()
{
    User user;
    user.parentUserId = QStringLiteral("owner-1");
    return user;
}

User subaccountByRole()
{
    User user;
    user.role = UserRole::subaccount;
    return user;
}

// A missing user is offered the entry, so it is withheld only on a positive sign of a subaccount.
INSTANTIATE_TEST_SUITE_P(Users, LibrarySidebarTeamEntryTest,
                         ::testing::Values(TeamEntryCase{"unknownUser", std::nullopt, true},
                                           TeamEntryCase{"owner", User{}, true},
                                           TeamEntryCase{"subaccountByRole", subaccountByRole(), false},
                                           TeamEntryCase{"subaccountByParent", subaccountByParent(), false}),
                         [](const ::testing::TestParamInfo<TeamEntryCase>& info) { return info.param.name; });

TEST(LibrarySidebarTest, KeepsRoomUnderItsSectionsButNeverLessThanItsMargin)
{
    // No routes are needed, because this test does not navigate.
    Router router({}, [](const RouteMatch&) -> std::optional<QString> { return std::nullopt; });
    LibrarySidebar sidebar(router, DesktopNavDestination::meetings, true);
    EXPECT_EQ(sidebar.layout()->contentsMargins(), QMargins(12, 16, 12, 16));
    // The clearance replaces the bottom margin of 16 when it is larger and is not added to it: 96
    // gives 96, not 112, and 0 falls back to 16.
    sidebar.setBottomClearance(96);
    EXPECT_EQ(sidebar.layout()->contentsMargins(), QMargins(12, 16, 12, 96));
    sidebar.setBottomClearance(0);
    EXPECT_EQ(sidebar.layout()->contentsMargins(), QMargins(12, 16, 12, 16));
}

} // namespace
} // namespace vorlen
