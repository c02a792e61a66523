#pragma once

#include "vorlen_client/framework/provider_node.h"

#include <utility>

namespace vorlen {

// A settable value. Setting an equal value is not a change and notifies nobody.
template <typename T> class StateProvider : public ProviderNode
{
public:
    explicit StateProvider(T initial = T{}) : m_value(std::move(initial)) {}

    const T& value() const { return m_value; }

    void set(T value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        emit changed();
    }

private:
    T m_value;
};

} // namespace vorlen
