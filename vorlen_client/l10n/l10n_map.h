#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <span>

namespace vorlen {

struct L10nEntry
{
    const char* key;
    const char* text; // UTF-8
};

// One language's texts by key, built once from a fixed table.
class L10nMap
{
public:
    explicit L10nMap(std::span<const L10nEntry> entries);

    // Null when the key is not in this map.
    const QString* find(const QString& key) const;
    // Keys in table order.
    const QStringList& keys() const { return m_keys; }

private:
    QStringList m_keys;
    QHash<QString, QString> m_texts;
};

const L10nMap& englishL10nMap();
const L10nMap& swedishL10nMap();

} // namespace vorlen
