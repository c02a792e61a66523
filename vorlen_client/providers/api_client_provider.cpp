/*
 * Keeps one API client matched to two providers. A new base URL replaces the client and announces
 * the change, while a new token is only pushed into the existing client. client() copies the token
 * again on each call.
 */
#include "vorlen_client/providers/api_client_provider.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/providers/auth_providers.h"

namespace vorlen {

ApiClientHolder::ApiClientHolder(ProviderContainer& container) : m_container(container)
{
    auto& baseUrl = container.read(apiBaseUrlProvider);
    auto& token = container.read(authTokenProvider);
    connect(&baseUrl, &ProviderNode::changed, this, &ApiClientHolder::rebuild);
    connect(&token, &ProviderNode::changed, this, [this, &token] { m_client->setToken(token.value()); });
    rebuild();
}

ApiClientHolder::~ApiClientHolder() = default;

VorlenApiClient& ApiClientHolder::client()
{
    m_client->setToken(m_container.read(authTokenProvider).value());
    return *m_client;
}

void ApiClientHolder::rebuild()
{
    // The old client is destroyed here, so references obtained earlier from client() dangle after
    // a base URL change.
    m_client = std::make_unique<VorlenApiClient>(m_container.read(apiBaseUrlProvider).value());
    m_client->setToken(m_container.read(authTokenProvider).value());
    emit changed();
}

VorlenApiClient& apiClient(ProviderContainer& container)
{
    return container.read(apiClientProvider).client();
}

} // namespace vorlen
