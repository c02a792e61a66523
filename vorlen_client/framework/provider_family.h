#pragma once

#include "vorlen_client/framework/provider_node.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vorlen {

// How long a family keeps an entry: until its last watch handle goes, or as long as the family.
enum class FamilyRetention { whileWatched, keepAlive };

// Providers keyed by a value (a query, a meeting id). An entry is created on first use and
// shared by every watcher of an equal key; by default it is discarded when the last watch
// handle goes, so the next watch starts afresh. With keepAlive an entry, once created, holds
// its last result for as long as the family lives. Keys need operator<.
template <typename Key, typename Provider> class ProviderFamily : public ProviderNode
{
public:
    using Factory = std::function<std::unique_ptr<Provider>(const Key&)>;
    // Holding a handle keeps the entry alive; it is the RAII form of watching.
    using Handle = std::shared_ptr<Provider>;

    explicit ProviderFamily(Factory factory, FamilyRetention retention = FamilyRetention::whileWatched)
        : m_factory(std::move(factory)), m_retention(retention)
    {}

    Handle watch(const Key& key)
    {
        if (auto existing = m_entries[key].lock())
            return existing;
        std::weak_ptr<bool> alive = m_alive;
        Handle entry(m_factory(key).release(), [this, alive, key](Provider* provider) {
            if (alive.lock())
                m_entries.erase(key);
            provider->deleteLater(); // may be inside one of its own signals
        });
        m_entries[key] = entry;
        if (m_retention == FamilyRetention::keepAlive)
            m_kept.push_back(entry);
        return entry;
    }

    // The live entry for key, or null; reading does not create one.
    Provider* peek(const Key& key) const
    {
        const auto it = m_entries.find(key);
        return it == m_entries.end() ? nullptr : it->second.lock().get();
    }

    // Every live entry, e.g. to invalidate them all.
    std::vector<Handle> entries() const
    {
        std::vector<Handle> live;
        for (const auto& [key, weak] : m_entries) {
            if (auto entry = weak.lock())
                live.push_back(std::move(entry));
        }
        return live;
    }

private:
    Factory m_factory;
    FamilyRetention m_retention;
    std::map<Key, std::weak_ptr<Provider>> m_entries;
    std::vector<Handle> m_kept; // keepAlive only; released after m_alive, so nothing is erased
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vorlen
