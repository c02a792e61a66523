#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/state_provider.h"

#include <memory>

namespace vorlen {

// Whether a take is being recorded (or paused, or being finished): background work that competes
// for the network or the disk waits while it is.
inline const ProviderDefinition<StateProvider<bool>> takeRunningProvider{
    [](ProviderContainer&) { return std::make_unique<StateProvider<bool>>(false); }};

} // namespace vorlen
