/*
 * Creates the provider that fetches the account's usage through the API client, with each fetch
 * tied to the auth token it watches.
 */
#include "vorlen_client/account/account_usage_provider.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"

namespace vorlen {

namespace {

// The scope is taken by value so that it lives in the coroutine frame; the lambda's own parameter
// is gone once the coroutine first suspends.
QCoro::Task<AccountUsage> fetchAccountUsage(ProviderContainer& container, ProviderScope scope)
{
    scope.watch(container.read(authTokenProvider));
    auto request = apiClient(container).getAccountUsage();
    AccountUsage usage = co_await std::move(request);
    co_return usage;
}

} // namespace

std::unique_ptr<AsyncProvider<AccountUsage>> createAccountUsageProvider(ProviderContainer& container)
{
    // The client follows the token through its own connection, made before this one.
    container.read(apiClientProvider);
    // The container is captured by reference and must outlive the provider.
    return std::make_unique<AsyncProvider<AccountUsage>>(
        [&container](ProviderScope scope) { return fetchAccountUsage(container, scope); });
}

} // namespace vorlen
