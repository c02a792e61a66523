#include "vorlen_client/screens/review/transcript/segment_locator.h"

#include "vorlen_models/transcript_segment.h"

#include <algorithm>

namespace vorlen {

SegmentLocator::SegmentLocator(const QList<TranscriptSegment>& segments)
{
    const std::size_t count = std::size_t(segments.size());
    m_starts.reserve(count);
    m_ends.reserve(count);
    m_endsSoFar.reserve(count);
    for (const TranscriptSegment& segment : segments) {
        if (!m_starts.empty() && segment.startMs < m_starts.back())
            m_sortedByStart = false;
        m_starts.push_back(segment.startMs);
        m_ends.push_back(segment.endMs);
        m_endsSoFar.push_back(m_endsSoFar.empty() ? segment.endMs
                                                  : std::max(m_endsSoFar.back(), segment.endMs));
    }
}

std::optional<int> SegmentLocator::segmentAt(qint64 positionMs) const
{
    if (!m_sortedByStart) {
        for (std::size_t i = 0; i < m_starts.size(); ++i) {
            if (m_starts[i] <= positionMs && positionMs <= m_ends[i])
                return int(i);
        }
        return std::nullopt;
    }
    // The first index whose running maximum of ends reaches the position is the first segment
    // that ends at or after it: every earlier one ends before. Starts being in order, that
    // segment holds the position exactly when it starts at or before it.
    const auto reaching = std::lower_bound(m_endsSoFar.cbegin(), m_endsSoFar.cend(), positionMs);
    if (reaching == m_endsSoFar.cend())
        return std::nullopt;
    const std::size_t index = std::size_t(reaching - m_endsSoFar.cbegin());
    if (m_starts[index] > positionMs)
        return std::nullopt;
    return int(index);
}

} // namespace vorlen
