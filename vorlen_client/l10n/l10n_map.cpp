/*
 * Converts a fixed table into a key list and a hash for lookup.
 */
#include "vorlen_client/l10n/l10n_map.h"

namespace vorlen {

L10nMap::L10nMap(std::span<const L10nEntry> entries)
{
    m_keys.reserve(qsizetype(entries.size()));
    m_texts.reserve(qsizetype(entries.size()));
    for (const L10nEntry& entry : entries) {
        const QString key = QString::fromUtf8(entry.key);
        // A repeated key would be listed twice here, while the hash keeps only its last text.
        m_keys.append(key);
        m_texts.insert(key, QString::fromUtf8(entry.text));
    }
}

const QString* L10nMap::find(const QString& key) const
{
    const auto it = m_texts.constFind(key);
    return it == m_texts.constEnd() ? nullptr : &it.value();
}

} // namespace vorlen
