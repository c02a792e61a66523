#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>

namespace vorlen {

class ProviderContainer;

// The global name of a provider: how to create it in a container. Definitions are constants;
// each container creates its own provider from one on first use.
template <typename Provider> struct ProviderDefinition
{
    std::function<std::unique_ptr<Provider>(ProviderContainer&)> create;
};

// Owns every shared provider of the app for as long as the app lives. Providers are created
// on first read, in the container, which is their QObject parent.
class ProviderContainer : public QObject
{
public:
    explicit ProviderContainer(QObject* parent = nullptr) : QObject(parent) {}

    template <typename Provider> Provider& read(const ProviderDefinition<Provider>& definition)
    {
        auto it = m_providers.find(&definition);
        if (it == m_providers.end()) {
            const auto override = m_overrides.find(&definition);
            auto created =
                override != m_overrides.end()
                    ? std::unique_ptr<Provider>(static_cast<Provider*>(override->second(*this).release()))
                    : definition.create(*this);
            created->setParent(this);
            it = m_providers.emplace(&definition, created.release()).first;
        }
        return *static_cast<Provider*>(it->second);
    }

    // Replaces a definition's factory in this container; must come before its first read.
    template <typename Provider>
    void
    overrideWith(const ProviderDefinition<Provider>& definition,
                 std::type_identity_t<std::function<std::unique_ptr<Provider>(ProviderContainer&)>> create)
    {
        m_overrides[&definition] = [create = std::move(create)](ProviderContainer& container) {
            return std::unique_ptr<QObject>(create(container).release());
        };
    }

private:
    std::map<const void*, QObject*> m_providers; // owned through QObject parenthood
    std::map<const void*, std::function<std::unique_ptr<QObject>(ProviderContainer&)>> m_overrides;
};

} // namespace vorlen
