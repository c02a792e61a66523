#pragma once

#include "vorlen_client/framework/async_provider.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_models/team_member.h"

#include <QList>
#include <memory>

namespace vorlen {

std::unique_ptr<AsyncProvider<QList<TeamMember>>> createTeamMembersProvider(ProviderContainer& container);

// The signed-in owner's team in the server's order. Anyone else (nobody signed in, a
// sub-account) has an empty team, given without asking the server.
inline const ProviderDefinition<AsyncProvider<QList<TeamMember>>> teamMembersProvider{
    &createTeamMembersProvider};

} // namespace vorlen
