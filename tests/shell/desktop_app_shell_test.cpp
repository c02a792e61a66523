/*
 * Checks the geometry, click routing, and focus handling of a shell widget that holds a sidebar, a
 * body, a floating footer and a drawer at the right edge. The fixture builds one 1000 by 700 shell
 * around a body button that counts its clicks, so a test can tell whether a click reached the body
 * or was taken by something above it. Each test installs its footer or drawer, shows the shell and
 * compares rectangles worked out from that size. Checks on the drawer's slide poll the event loop,
 * while its open flag is compared at once.
 */
#include "shell_test_support.h"
#include "vorlen_client/shell/desktop_app_shell.h"
#include "vorlen_client/shell/desktop_island_footer.h"
#include "vorlen_client/shell/desktop_sidebar.h"
#include "vorlen_client/shell/home_record_footer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

using test::click;

class DesktopAppShellTest : public ::testing::Test
{
protected:
    DesktopAppShellTest()
    {
        test::useAppFonts();
        m_body->setObjectName(QStringLiteral("body"));
        // A push button has a fixed vertical size policy by default, so in a layout it would keep
        // its hint height and not fill the 700 pixels the first test expects.
        m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QObject::connect(m_body, &QPushButton::clicked, [this] { ++m_bodyClicks; });
        m_shell.resize(1000, 700);
    }

    // The footer's rectangle in the shell.
    QRect footerRect() const { return m_shell.floatingFooter()->geometry(); }

    int m_bodyClicks = 0;
    // Must stay declared before m_shell, whose initializer reads this pointer; members are
    // initialized in order of declaration. The button becomes a descendant of the shell and is
    // deleted with it, so nothing here deletes it.
    QPushButton* m_body = new QPushButton(QStringLiteral("body"));
    DesktopAppShell m_shell{new QLabel(QStringLiteral("column")), m_body};
};

TEST_F(DesktopAppShellTest, SidebarAndBodyShareTheRow)
{
    m_shell.show();
    EXPECT_EQ(m_shell.sidebar()->geometry(), QRect(0, 0, DesktopSidebar::sidebarWidth, 700));
    EXPECT_EQ(m_body->geometry(),
              QRect(DesktopSidebar::sidebarWidth, 0, 1000 - DesktopSidebar::sidebarWidth, 700));
}

TEST_F(DesktopAppShellTest, CompactFooterKeepsItsWidthCentredAboveTheBottom)
{
    auto* footer = new HomeRecordFooter([] {});
    m_shell.setFooter(footer, DesktopFooterWidth::compact);
    m_shell.show();

    const QRect rect = footerRect();
    EXPECT_EQ(m_shell.floatingFooter(), footer);
    EXPECT_EQ(rect.width(), footer->sizeHint().width());
    EXPECT_LT(rect.width(), 1000 - 32);
    EXPECT_GE(rect.height(), DesktopIslandFooter::defaultMinimumHeight);
    // QRect::bottom() is top + height - 1, so the 1 gives the true lower edge: 700 - 16 = 684.
    EXPECT_EQ(rect.bottom() + 1, 700 - 16);
    // An odd remainder cannot be split evenly: a footer 301 wide leaves 699, so 349 on one side
    // and 350 on the other. Hence the tolerance of one pixel.
    EXPECT_LE(std::abs(rect.left() - (1000 - rect.right() - 1)), 1) << "centred";

    m_shell.resize(600, 500);
    EXPECT_EQ(footerRect().bottom() + 1, 500 - 16);
    EXPECT_LE(std::abs(footerRect().left() - (600 - footerRect().right() - 1)), 1);
}

TEST_F(DesktopAppShellTest, CompactFooterWithFixedSizeNeedsNoSizeHint)
{
    auto* footer = new QWidget; // a plain widget has no size hint, only its fixed size
    footer->setFixedSize(300, 50);
    m_shell.setFooter(footer, DesktopFooterWidth::compact);
    m_shell.show();
    // Centred: (1000 - 300) / 2 = 350. The height stays 50, so the island's minimum height is not
    // forced on a compact footer.
    EXPECT_EQ(footerRect(), QRect(350, 700 - 16 - 50, 300, 50));
}

TEST_F(DesktopAppShellTest, StretchFooterSpansTheWindowInAnIsland)
{
    auto* footer = new QLabel(QStringLiteral("playback"));
    m_shell.setFooter(footer, DesktopFooterWidth::stretch);
    m_shell.show();

    // With stretch, the floating footer is a wrapping island and not the widget that was handed
    // in, which becomes the island's child.
    auto* island = dynamic_cast<DesktopIslandFooter*>(m_shell.floatingFooter());
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->child(), footer);
    EXPECT_EQ(footerRect().left(), 16);
    EXPECT_EQ(footerRect().width(), 1000 - 32);
    EXPECT_EQ(footerRect().bottom() + 1, 700 - 16);
    EXPECT_EQ(footerRect().height(), DesktopIslandFooter::defaultMinimumHeight);

    m_shell.resize(720, 600);
    // After the resize the top is 600 - 16 - 68 = 516 and the width 720 - 32 = 688; the margins
    // and height stay the same.
    EXPECT_EQ(footerRect(), QRect(16, 600 - 16 - 68, 720 - 32, 68));
}

TEST_F(DesktopAppShellTest, FooterShadowTakesNoClicks)
{
    int starts = 0;
    m_shell.setFooter(new HomeRecordFooter([&] { ++starts; }), DesktopFooterWidth::compact);
    m_shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_shell));
    const QRect rect = footerRect();

    // Just beside the panel lies its shadow; a click there belongs to the body.
    const QPoint beside(rect.left() - 8, rect.center().y());
    // childAt returns the visible child that would take the mouse at this point, so the body here
    // means that no footer widget claims the 8 pixels beside the panel.
    EXPECT_EQ(m_shell.childAt(beside), m_body);
    test::clickInWindow(&m_shell, beside);
    EXPECT_EQ(m_bodyClicks, 1);
    EXPECT_EQ(starts, 0);

    // The panel's edge, away from its button, starts a meeting.
    test::clickInWindow(&m_shell, QPoint(rect.right() - 3, rect.center().y()));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(m_bodyClicks, 1);
}

TEST_F(DesktopAppShellTest, EndDrawerSlidesInAndClosesOnAClickOutside)
{
    int drawerClicks = 0;
    auto* drawer = new QPushButton(QStringLiteral("account"));
    // The drawer takes its minimum width as its width, which puts its left edge at 1000 - 320 =
    // 680.
    drawer->setMinimumWidth(320);
    QObject::connect(drawer, &QPushButton::clicked, [&] { ++drawerClicks; });
    m_shell.setEndDrawer(drawer);
    m_shell.show();
    EXPECT_FALSE(drawer->isVisible());

    m_shell.openEndDrawer();
    EXPECT_TRUE(m_shell.isEndDrawerOpen());
    EXPECT_TRUE(drawer->isVisible());
    // The drawer counts as open and visible at once but reaches its place only as the slide runs,
    // so this polls until the rectangle matches.
    QTRY_COMPARE(drawer->geometry(), QRect(1000 - 320, 0, 320, 700));

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_shell));
    test::clickInWindow(&m_shell, QPoint(1000 - 100, 300)); // a click inside keeps it open
    EXPECT_TRUE(m_shell.isEndDrawerOpen());
    EXPECT_EQ(drawerClicks, 1);

    // Outside it the scrim takes the click: the body under it gets none.
    QWidget* scrim = m_shell.findChild<QWidget*>(QStringLiteral("endDrawerScrim"));
    ASSERT_NE(scrim, nullptr);
    // x = 400 is left of the drawer's edge at 680, so this click lands on the scrim.
    test::clickInWindow(&m_shell, QPoint(400, 300));
    EXPECT_EQ(m_bodyClicks, 0);
    EXPECT_FALSE(m_shell.isEndDrawerOpen());
    QTRY_VERIFY(!drawer->isVisible());
    QTRY_VERIFY(!scrim->isVisible());
}

TEST_F(DesktopAppShellTest, EndDrawerClosesOnRequestAndOnEscape)
{
    auto* drawer = new QWidget;
    drawer->setMinimumWidth(300);
    m_shell.setEndDrawer(drawer);
    m_shell.show();

    m_shell.openEndDrawer();
    // Closing directly after opening, with no wait for the slide to end, must still hide the
    // drawer.
    m_shell.closeEndDrawer();
    QTRY_VERIFY(!drawer->isVisible());

    m_shell.openEndDrawer();
    QTRY_COMPARE(drawer->x(), 700);
    QTest::keyClick(&m_shell, Qt::Key_Escape);
    EXPECT_FALSE(m_shell.isEndDrawerOpen());
    QTRY_VERIFY(!drawer->isVisible());

    // Opening again after a close works the same.
    m_shell.openEndDrawer();
    QTRY_COMPARE(drawer->x(), 700);
}

TEST_F(DesktopAppShellTest, EndDrawerTakesTheKeyboardFocusAndGivesItBack)
{
    auto* drawer = new QWidget;
    drawer->setMinimumWidth(300);
    // The label comes first in the drawer but accepts no focus by default, so opening has to pass
    // over it to the line edit.
    auto* title = new QLabel(QStringLiteral("Account"), drawer);
    auto* name = new QLineEdit(drawer);
    name->move(0, title->height());
    m_shell.setEndDrawer(drawer);
    m_shell.show();
    // hasFocus() is true only inside the active window, so the shell must be activated before any
    // focus check.
    QApplication::setActiveWindow(&m_shell);
    m_body->setFocus();
    ASSERT_TRUE(m_body->hasFocus());

    m_shell.openEndDrawer();
    EXPECT_TRUE(name->hasFocus());
    // Escape goes to the focused line edit, not to the shell, and must still close the drawer.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(m_shell.isEndDrawerOpen());
    EXPECT_TRUE(m_body->hasFocus());
}

TEST_F(DesktopAppShellTest, EndDrawerFollowsAResize)
{
    auto* drawer = new QWidget;
    drawer->setMinimumWidth(300);
    m_shell.setEndDrawer(drawer);
    m_shell.show();
    m_shell.openEndDrawer();
    QTRY_COMPARE(drawer->x(), 700);
    m_shell.resize(900, 650);
    // Compared without polling: an open drawer must follow the new size at once, to 900 - 300 =
    // 600, and not slide there.
    EXPECT_EQ(drawer->geometry(), QRect(600, 0, 300, 650));
}

TEST_F(DesktopAppShellTest, WithoutADrawerOpeningDoesNothing)
{
    m_shell.show();
    m_shell.openEndDrawer();
    EXPECT_FALSE(m_shell.isEndDrawerOpen());
}

} // namespace
} // namespace vorlen
