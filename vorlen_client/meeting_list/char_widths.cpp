/*
 * Adds up character advances, asking the font metrics once per new UTF-16 unit.
 */
#include "vorlen_client/meeting_list/char_widths.h"

namespace vorlen {

CharWidths::CharWidths(const QFont& font) : m_metrics(font) {}

qreal CharWidths::width(const QString& text) const
{
    qreal total = 0;
    for (const QChar c : text) {
        auto found = m_widths.constFind(c.unicode());
        // This const method writes the cache, so concurrent calls need a lock.
        if (found == m_widths.cend())
            found = m_widths.insert(c.unicode(), m_metrics.horizontalAdvance(QString(c)));
        total += *found;
    }
    return total;
}

} // namespace vorlen
