#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"

#include <QPointer>
#include <memory>

namespace vorlen {

class Router;

// The routed app's router. A new one is built at every change of the session token, so the
// guard always judges by the token its router was built with; it starts at "/".
class AppRouterHolder : public ProviderNode
{
public:
    explicit AppRouterHolder(ProviderContainer& container);
    ~AppRouterHolder() override;

    Router& router() { return *m_router; }

private:
    void rebuild();

    ProviderContainer& m_container;
    Router* m_router = nullptr;
};

inline const ProviderDefinition<AppRouterHolder> appRouterProvider{
    [](ProviderContainer& container) { return std::make_unique<AppRouterHolder>(container); }};

} // namespace vorlen
