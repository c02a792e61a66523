#pragma once

#include "vorlen_client/framework/async_provider.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/state_provider.h"
#include "vorlen_client/providers/auth_controller.h"
#include "vorlen_client/providers/session_restore.h"
#include "vorlen_client/services/session/session_storage.h"
#include "vorlen_models/user.h"

#include <memory>
#include <optional>

namespace vorlen {

// The session token; none when nobody is signed in.
inline const ProviderDefinition<StateProvider<std::optional<QString>>> authTokenProvider{
    [](ProviderContainer&) { return std::make_unique<StateProvider<std::optional<QString>>>(); }};

// The signed-in user; none when nobody is signed in.
inline const ProviderDefinition<StateProvider<std::optional<User>>> authUserProvider{
    [](ProviderContainer&) { return std::make_unique<StateProvider<std::optional<User>>>(); }};

// Set once when the session cannot be kept on this device (no secure store); screens show it.
inline const ProviderDefinition<StateProvider<QString>> sessionNoticeProvider{
    [](ProviderContainer&) { return std::make_unique<StateProvider<QString>>(); }};

inline const ProviderDefinition<AsyncProvider<std::shared_ptr<SessionStorage>>> sessionStorageProvider{
    [](ProviderContainer&) {
        return std::make_unique<AsyncProvider<std::shared_ptr<SessionStorage>>>(
            [](ProviderScope) -> QCoro::Task<std::shared_ptr<SessionStorage>> {
                co_return std::make_shared<SessionStorage>();
            });
    }};

// The one-time restore of a stored session; its value means nothing, only that it ended.
inline const ProviderDefinition<AsyncProvider<bool>> authBootstrapProvider{[](ProviderContainer& container) {
    return std::make_unique<AsyncProvider<bool>>([&container](ProviderScope) -> QCoro::Task<bool> {
        co_await restoreSession(container);
        co_return true;
    });
}};

inline const ProviderDefinition<AuthController> authControllerProvider{
    [](ProviderContainer& container) { return std::make_unique<AuthController>(container); }};

} // namespace vorlen
