#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"
#include "vorlen_client/framework/state_provider.h"

#include <memory>

namespace vorlen {

class VorlenApiClient;

// The one API client, built from apiBaseUrlProvider and kept in step with authTokenProvider.
class ApiClientHolder : public ProviderNode
{
public:
    explicit ApiClientHolder(ProviderContainer& container);
    ~ApiClientHolder() override;

    // Always carries the current token: whoever reacts to a new token first may call the server
    // before this holder has heard of it.
    VorlenApiClient& client();

private:
    void rebuild();

    ProviderContainer& m_container;
    std::unique_ptr<VorlenApiClient> m_client;
};

// The local reference server unless main overrides it with the build setting.
inline const ProviderDefinition<StateProvider<QString>> apiBaseUrlProvider{[](ProviderContainer&) {
    return std::make_unique<StateProvider<QString>>(QStringLiteral("http://127.0.0.1:8787"));
}};

inline const ProviderDefinition<ApiClientHolder> apiClientProvider{
    [](ProviderContainer& container) { return std::make_unique<ApiClientHolder>(container); }};

// Shorthand for the client of a container.
VorlenApiClient& apiClient(ProviderContainer& container);

} // namespace vorlen
