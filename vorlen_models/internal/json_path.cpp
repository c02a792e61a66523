/*
 * Spells a path by recursing to the root node, then appending one step per node on the way back.
 */
#include "vorlen_models/internal/json_path.h"

namespace vorlen {

QString JsonPath::text() const
{
    if (!m_parent)
        return m_root ? *m_root : QString();
    QString text = m_parent->text();
    if (m_isIndex)
        return text + QLatin1Char('[') + QString::number(m_index) + QLatin1Char(']');
    // An empty root gets no leading dot: key "a" under it gives "a", and index 2 below that gives
    // "a[2]".
    if (!text.isEmpty())
        text += QLatin1Char('.');
    return text + QString::fromUtf8(m_key.data(), qsizetype(m_key.size()));
}

} // namespace vorlen
