/*
 * Builds the page table and the sign-in guard, and puts a complete new router in place whenever
 * the token provider reports a change. The builders capture the router they belong to, so a page
 * navigates with the router that created it. A rebuild fills the router, makes it current, passes
 * it to the recording control, starts it and only then announces the change.
 */
#include "vorlen_client/app_router.h"

#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/login_screen.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/screens/teams/teams_screen.h"
#include "vorlen_client/screens/verify_email_screen.h"
#include "vorlen_client/services/recording_control/recording_control.h"
#include "vorlen_models/user.h"

namespace vorlen {

namespace {

// Only "/login" has to match exactly; the other test is by prefix, so "/verify-email/x" counts
// too.
bool isSignInLocation(const QString& path)
{
    return path == QStringLiteral("/login") || path.startsWith(QStringLiteral("/verify-email"));
}

} // namespace

AppRouterHolder::AppRouterHolder(ProviderContainer& container) : m_container(container)
{
    connect(&container.read(authTokenProvider), &ProviderNode::changed, this, &AppRouterHolder::rebuild);
    rebuild();
}

AppRouterHolder::~AppRouterHolder() = default;

void AppRouterHolder::rebuild()
{
    ProviderContainer& container = m_container;
    const std::optional<QString> token = container.read(authTokenProvider).value();
    // A missing token and an empty one both count as signed out.
    const bool signedIn = token && !token->isEmpty();

    // Created empty because the page builders below need its pointer; setRoutes fills it before
    // start.
    auto* router = new Router({}, {}, this);
    auto record = [router, &container](const RouteMatch& match) -> QWidget* {
        return new RecordScreen(container, *router, RecordScreen::inputsFor(match));
    };
    QList<Router::Route> routes = {
        {QStringLiteral("/login"),
         [router, &container](const RouteMatch&) -> QWidget* { return new LoginScreen(container, *router); },
         {}},
        {QStringLiteral("/verify-email"),
         [router, &container](const RouteMatch& match) -> QWidget* {
             return new VerifyEmailScreen(container, *router, match.queryValue(QStringLiteral("email")));
         },
         {}},
        {QStringLiteral("/"),
         [router, &container](const RouteMatch&) -> QWidget* { return new HomeScreen(container, *router); },
         {}},
        {QStringLiteral("/teams"),
         [router, &container](const RouteMatch&) -> QWidget* { return new TeamsScreen(container, *router); },
         [&container](const RouteMatch&) -> std::optional<QString> {
             // Read when the guard runs, not at rebuild. While no user is known, the page is let
             // through.
             const auto& user = container.read(authUserProvider).value();
             if (user && user->isSubaccount())
                 return QStringLiteral("/");
             return std::nullopt;
         }},
        {QStringLiteral("/record"), record, {}},
        {QStringLiteral("/record/:id"), record, {}},
        {QStringLiteral("/review/:id"),
         [router, &container](const RouteMatch& match) -> QWidget* {
             return new ReviewScreen(container, *router, match.parameter(QStringLiteral("id")));
         },
         {}},
    };
    // Signed out, "/teams" leads to "/login"; signed in, "/login" leads to "/". Neither target is
    // redirected again, so the guard cannot loop.
    Router::Guard guard = [signedIn](const RouteMatch& match) -> std::optional<QString> {
        const bool signInLocation = isSignInLocation(match.path);
        if (!signedIn && !signInLocation)
            return QStringLiteral("/login");
        if (signedIn && signInLocation)
            return QStringLiteral("/");
        return std::nullopt;
    };
    router->setRoutes(std::move(routes), std::move(guard));

    // The old router's pages may be running the code that changed the token.
    if (m_router)
        m_router->deleteLater();
    m_router = router;
    container.read(recordingControlProvider).setRouter(router);
    m_router->start(QStringLiteral("/"));
    // Comes last, so a listener calling router() gets the new router, already started.
    emit changed();
}

} // namespace vorlen
