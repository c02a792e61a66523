/*
 * Checks how a router turns a location string into a page. The location is matched against the
 * route patterns, the router's guard and the route's own guard may name another location, and the
 * builder of the final route makes the page. Pages are stacked by push, taken off by pop and
 * cleared by replace. The builders name each page after what they received, so a test can read the
 * outcome from the current page.
 */
#include "vorlen_client/framework/router/router.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// Returns a widget without a parent, for the router to place. The object name carries the text,
// which is what shown() reads.
QWidget* labelled(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(text);
    return label;
}

// Routes that echo what they were built from, and a sign-in guard over a flag.
class RouterTest : public ::testing::Test
{
protected:
    RouterTest()
        : m_router(
              {
                  {QStringLiteral("/login"),
                   [](const RouteMatch&) { return labelled(QStringLiteral("login")); },
                   {}},
                  {QStringLiteral("/"),
                   [](const RouteMatch&) { return labelled(QStringLiteral("home")); },
                   {}},
                  {QStringLiteral("/review/:id"),
                   [](const RouteMatch& m) {
                       return labelled(QStringLiteral("review ") + m.parameter("id"));
                   },
                   {}},
                  {QStringLiteral("/verify"),
                   [](const RouteMatch& m) {
                       return labelled(QStringLiteral("verify ") + m.queryValue("email"));
                   },
                   {}},
                  {QStringLiteral("/teams"),
                   [](const RouteMatch&) { return labelled(QStringLiteral("teams")); },
                   [this](const RouteMatch&) -> std::optional<QString> {
                       // Reads the flag at each navigation, so a test can close and open this
                       // route between two pushes.
                       if (m_subaccount)
                           return QStringLiteral("/");
                       return std::nullopt;
                   }},
                  {QStringLiteral("/loop"),
                   [](const RouteMatch&) { return labelled(QStringLiteral("loop")); },
                   {}},
              },
              [this](const RouteMatch& m) -> std::optional<QString> {
                  // Sends the location back to its own route, which lets the guard ask for the
                  // same redirect again and again. RedirectLoopEnds depends on it.
                  if (m.path == QStringLiteral("/loop"))
                      return QStringLiteral("/loop?again");
                  // The login page itself is exempt, or a signed-out user would be redirected to
                  // it without end.
                  if (!m_signedIn && m.path != QStringLiteral("/login"))
                      return QStringLiteral("/login");
                  if (m_signedIn && m.path == QStringLiteral("/login"))
                      return QStringLiteral("/");
                  return std::nullopt;
              })
    {}

    QString shown() const { return m_router.currentPage()->objectName(); }

    // Both flags are declared before the router whose guards read them through this, so they have
    // their values before it is constructed.
    bool m_signedIn = true;
    bool m_subaccount = false;
    Router m_router;
};

TEST_F(RouterTest, MatchesPatternsWithDecodedParametersAndQuery)
{
    // The escaped slash must not split the path: a%2Fb is one segment and id becomes "a/b".
    // Decoding before splitting would give three segments and match nothing.
    m_router.start(QStringLiteral("/review/a%2Fb?tab=2"));
    EXPECT_EQ(shown(), "review a/b");
    m_router.replace(QStringLiteral("/verify?email=ada%40example.test"));
    EXPECT_EQ(shown(), "verify ada@example.test");
    // An empty segment does not satisfy :id. None of the builders above makes a page of this name;
    // the router supplies it.
    m_router.replace(QStringLiteral("/review/"));
    EXPECT_EQ(shown(), "notFoundPage");
    // The pattern has two segments and the path three: a pattern must cover the whole path, not
    // just its start.
    EXPECT_FALSE(Router::match(QStringLiteral("/review/:id"), QStringLiteral("/review/1/extra")));
}

TEST_F(RouterTest, GuardRedirectsBeforeAnyPageIsBuilt)
{
    m_signedIn = false;
    m_router.start(QStringLiteral("/review/42"));
    EXPECT_EQ(m_router.location(), "/login");
    EXPECT_EQ(shown(), "login");

    m_signedIn = true;
    // Runs the guards again for the current location. Now that the flag is set, /login leads to
    // the home page.
    m_router.refresh();
    EXPECT_EQ(m_router.location(), "/");
}

TEST_F(RouterTest, RouteGuardRunsWhenItsRouteMatches)
{
    m_router.start();
    m_subaccount = true;
    // The guard answers "/", which is already on top, so the home page stays.
    m_router.push(QStringLiteral("/teams"));
    EXPECT_EQ(shown(), "home");
    m_subaccount = false;
    m_router.push(QStringLiteral("/teams"));
    EXPECT_EQ(shown(), "teams");
}

TEST_F(RouterTest, PushStacksAndReplaceStartsANewStack)
{
    m_router.start();
    m_router.push(QStringLiteral("/review/1"), 7);
    EXPECT_TRUE(m_router.canPop());
    m_router.pop();
    EXPECT_EQ(shown(), "home");
    EXPECT_FALSE(m_router.canPop());

    m_router.push(QStringLiteral("/review/1"));
    m_router.replace(QStringLiteral("/review/2"));
    EXPECT_FALSE(m_router.canPop());
    // The event loop does not run between the replace and this count, so the old pages must leave
    // the stack at once. The cast is valid only while view() is a QStackedWidget.
    EXPECT_EQ(static_cast<QStackedWidget*>(m_router.view())->count(), 1);
}

TEST_F(RouterTest, GoingWhereTheUserAlreadyIsKeepsThePage)
{
    // Attached before the start, so the start itself is the one move counted.
    QSignalSpy moved(&m_router, &Router::locationChanged);
    m_router.start();
    QWidget* home = m_router.currentPage();
    m_router.replace(QStringLiteral("/"));
    m_router.push(QStringLiteral("/"));
    EXPECT_EQ(m_router.currentPage(), home);
    EXPECT_FALSE(m_router.canPop());
    EXPECT_EQ(moved.count(), 1) << "only the start moved";

    // A replace to the page on top keeps it and drops the pages below.
    m_router.push(QStringLiteral("/review/1"));
    QWidget* review = m_router.currentPage();
    m_router.replace(QStringLiteral("/review/1"));
    EXPECT_EQ(m_router.currentPage(), review);
    EXPECT_FALSE(m_router.canPop());
    EXPECT_EQ(static_cast<QStackedWidget*>(m_router.view())->count(), 1);

    // Another location, or the same one with a value to build from, is a new page.
    m_router.replace(QStringLiteral("/review/2"));
    EXPECT_NE(m_router.currentPage(), review);
    QWidget* second = m_router.currentPage();
    m_router.push(QStringLiteral("/review/2"), 7);
    EXPECT_NE(m_router.currentPage(), second);
}

TEST_F(RouterTest, ExtraValueReachesThePage)
{
    // Outlives the router, whose builder writes to it by reference.
    std::any received;
    Router router({{QStringLiteral("/record"),
                    [&](const RouteMatch& m) {
                        received = m.extra;
                        return labelled(QStringLiteral("record"));
                    },
                    {}}},
                  {});
    router.start(QStringLiteral("/record"));
    EXPECT_FALSE(received.has_value());
    // The location is the same as the current one, but the value forces a new page, so the builder
    // runs again and overwrites received.
    router.push(QStringLiteral("/record"), true);
    ASSERT_TRUE(received.has_value());
    // any_cast throws if the value arrives with a type other than bool.
    EXPECT_TRUE(std::any_cast<bool>(received));
}

TEST_F(RouterTest, RedirectLoopEnds)
{
    m_router.start(QStringLiteral("/loop"));
    EXPECT_EQ(shown(), "loop");
}

} // namespace
} // namespace vorlen
