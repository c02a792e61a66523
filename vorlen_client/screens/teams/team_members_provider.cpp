/*
 * Loads the team member list through the API client and wraps the fetch in an async provider. The
 * fetch looks at the token and the user first and answers with an empty list when either rules out
 * a request.
 */
#include "vorlen_client/screens/teams/team_members_provider.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_models/user.h"

namespace vorlen {

namespace {

QCoro::Task<QList<TeamMember>> fetchTeamMembers(ProviderContainer& container, ProviderScope scope)
{
    // Both values are watched before the test, so the user is watched even when there is no token.
    const std::optional<QString> token = scope.watch(container.read(authTokenProvider)).value();
    const std::optional<User> user = scope.watch(container.read(authUserProvider)).value();
    if (!token || token->isEmpty() || !user || user->isSubaccount())
        co_return QList<TeamMember>{};
    auto request = apiClient(container).listTeamMembers();
    QList<TeamMember> members = co_await std::move(request);
    co_return members;
}

} // namespace

std::unique_ptr<AsyncProvider<QList<TeamMember>>> createTeamMembersProvider(ProviderContainer& container)
{
    // The client follows the token through its own connection, made before this one.
    container.read(apiClientProvider);
    return std::make_unique<AsyncProvider<QList<TeamMember>>>(
        [&container](ProviderScope scope) { return fetchTeamMembers(container, scope); });
}

} // namespace vorlen
