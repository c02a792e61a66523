/*
 * Lets a provider container make the echo removal setting without arguments, so on the default
 * store and with no parent.
 */
#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/services/recording/echo_removal_setting.h"

#include <memory>

namespace vorlen {

inline const ProviderDefinition<EchoRemovalSetting> echoRemovalProvider{
    [](ProviderContainer&) { return std::make_unique<EchoRemovalSetting>(); }};

} // namespace vorlen
