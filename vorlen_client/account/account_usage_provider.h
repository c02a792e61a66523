#pragma once

#include "vorlen_client/framework/async_provider.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_models/account_usage.h"

#include <memory>

namespace vorlen {

std::unique_ptr<AsyncProvider<AccountUsage>> createAccountUsageProvider(ProviderContainer& container);

// The plan and usage of the signed-in account, refetched with every new session; stale after a
// change that counts against the plan (a new team member).
inline const ProviderDefinition<AsyncProvider<AccountUsage>> accountUsageProvider{
    &createAccountUsageProvider};

} // namespace vorlen
