#pragma once

#include "vorlen_client/framework/provider_node.h"

#include <QPointer>
#include <functional>

namespace vorlen {

// Handed to a computing provider: what it watches through the scope recomputes it when it
// changes. A scope belongs to one computation; a newer computation's scope replaces it and
// the older watches end with it.
class ProviderScope
{
public:
    ProviderScope(QObject* context, std::function<void()> onChange)
        : m_context(context), m_onChange(std::move(onChange))
    {}

    // Returns the watched provider's current value (StateProvider) or state (AsyncProvider).
    template <typename Provider> decltype(auto) watch(Provider& provider) const
    {
        listen(provider);
        if constexpr (requires { provider.value(); })
            return provider.value();
        else
            return provider.state();
    }

    // Recompute on the provider's next change without reading it now.
    void listen(ProviderNode& provider) const
    {
        if (m_context)
            QObject::connect(&provider, &ProviderNode::changed, m_context, m_onChange);
    }

    // False once a newer computation has replaced this one: its result would be dropped anyway.
    bool isCurrent() const { return !m_context.isNull(); }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_onChange;
};

} // namespace vorlen
