/*
 * Clicks and toggles the rows of the primary navigation against a real router, then reads the
 * router's location and whether it can still pop. The fixture starts the router before any
 * navigation object is built, and each test passes that router in with the destination to
 * highlight. The highlight belongs to the screen that created the navigation: moving the router
 * does not change it, while setSelected does.
 */
#include "shell_test_support.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/shell/desktop_nav_row.h"
#include "vorlen_client/shell/desktop_primary_nav.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

using test::click;

// The builder keeps its own copy of the pattern, since it runs after this function has returned.
// The label makes each page a trivial widget.
Router::Route page(const QString& pattern)
{
    return {pattern, [pattern](const RouteMatch&) { return new QLabel(pattern); }, {}};
}

// A router with a page pushed over home, so a push and a replace can be told apart.
class DesktopPrimaryNavTest : public ::testing::Test
{
protected:
    DesktopPrimaryNavTest()
        : m_router({page(QStringLiteral("/")), page(QStringLiteral("/teams")),
                    page(QStringLiteral("/review/:id"))},
                   [](const RouteMatch&) -> std::optional<QString> { return std::nullopt; })
    {
        test::useAppFonts();
        m_router.start(QStringLiteral("/"));
        m_router.push(QStringLiteral("/review/7"));
    }

    // Gives null when no row has the name. Hidden rows are found too, so visibility needs its own
    // check.
    DesktopNavRow* row(const DesktopPrimaryNav& nav, const char* name) const
    {
        return nav.findChild<DesktopNavRow*>(QString::fromLatin1(name));
    }

    Router m_router;
};

TEST_F(DesktopPrimaryNavTest, WithoutTeamsOnlyHomeAndMeetingsBothLeadHomeByReplacing)
{
    DesktopPrimaryNav nav(m_router, DesktopNavDestination::meetings, /*showTeams=*/false);
    nav.show();
    // A row that is not offered is hidden, not left out, so the lookup must still succeed.
    ASSERT_NE(row(nav, "navTeams"), nullptr);
    EXPECT_FALSE(row(nav, "navTeams")->isVisible());
    EXPECT_EQ(row(nav, "navHome")->text(), QStringLiteral("Home"));
    EXPECT_EQ(row(nav, "navMeetings")->text(), QStringLiteral("Meetings"));
    EXPECT_TRUE(row(nav, "navHome")->isVisible());
    EXPECT_TRUE(row(nav, "navMeetings")->isVisible());

    for (const char* name : {"navHome", "navMeetings"}) {
        // Each pass needs a fresh page to replace, because the previous click left nothing to pop.
        // In the first pass two pages lie over home, 7 from the fixture and 8 from here, and one
        // click must clear both.
        m_router.push(QStringLiteral("/review/8"));
        ASSERT_TRUE(m_router.canPop());
        click(row(nav, name));
        EXPECT_EQ(m_router.location(), QStringLiteral("/")) << name;
        EXPECT_FALSE(m_router.canPop()) << name << " replaces, it does not push";
    }
}

TEST_F(DesktopPrimaryNavTest, TeamsRowLeadsToTeams)
{
    DesktopPrimaryNav nav(m_router, DesktopNavDestination::meetings, /*showTeams=*/true);
    nav.show();
    ASSERT_TRUE(row(nav, "navTeams")->isVisible());
    EXPECT_EQ(row(nav, "navTeams")->text(), QStringLiteral("Team"));
    click(row(nav, "navTeams"));
    EXPECT_EQ(m_router.location(), QStringLiteral("/teams"));
    EXPECT_FALSE(m_router.canPop());
}

TEST_F(DesktopPrimaryNavTest, ToggleActionOfARowNavigatesAndTheHighlightStaysTheScreens)
{
    DesktopPrimaryNav nav(m_router, DesktopNavDestination::meetings, /*showTeams=*/true);
    nav.show();
    test::toggleAsAssistiveTechnology(row(nav, "navTeams"));
    EXPECT_EQ(m_router.location(), QStringLiteral("/teams"));
    EXPECT_FALSE(row(nav, "navTeams")->isChecked()) << "this screen still has meetings selected";
    EXPECT_TRUE(row(nav, "navMeetings")->isChecked());

    // This row is already checked, so a plain toggle would uncheck it. It must navigate and still
    // read as checked afterwards.
    test::toggleAsAssistiveTechnology(row(nav, "navMeetings")); // the selected row leads there too
    EXPECT_EQ(m_router.location(), QStringLiteral("/"));
    EXPECT_TRUE(row(nav, "navMeetings")->isChecked());
}

TEST_F(DesktopPrimaryNavTest, HighlightsOnlyTheSelectedDestination)
{
    // The navigation is not shown here: isSelected is plain state and, unlike isVisible, does not
    // depend on a visible window.
    DesktopPrimaryNav nav(m_router, DesktopNavDestination::teams, /*showTeams=*/true);
    EXPECT_TRUE(row(nav, "navTeams")->isSelected());
    EXPECT_FALSE(row(nav, "navHome")->isSelected());
    EXPECT_FALSE(row(nav, "navMeetings")->isSelected());

    nav.setSelected(DesktopNavDestination::meetings);
    EXPECT_TRUE(row(nav, "navMeetings")->isSelected());
    EXPECT_FALSE(row(nav, "navTeams")->isSelected());
}

} // namespace
} // namespace vorlen
