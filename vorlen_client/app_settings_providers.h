#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/l10n/locale_controller.h"
#include "vorlen_client/theme/theme_mode_controller.h"

#include <memory>

namespace vorlen {

// The theme mode and display language, persisted in the settings store.
inline const ProviderDefinition<ThemeModeController> themeModeProvider{
    [](ProviderContainer&) { return std::make_unique<ThemeModeController>(); }};

inline const ProviderDefinition<LocaleController> localeProvider{
    [](ProviderContainer&) { return std::make_unique<LocaleController>(); }};

} // namespace vorlen
