#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace vorlen {

struct TranscriptSegment;

// Finds the segment being played: the first segment, in transcript order, whose closed range
// [startMs, endMs] holds the position. Built once per transcript; a lookup takes O(log n) when
// the segments are in order of their starts (overlaps allowed) and a scan otherwise.
class SegmentLocator
{
public:
    SegmentLocator() = default;
    explicit SegmentLocator(const QList<TranscriptSegment>& segments);

    std::optional<int> segmentAt(qint64 positionMs) const;

    int size() const { return int(m_starts.size()); }

private:
    std::vector<qint64> m_starts;
    std::vector<qint64> m_ends;
    // Largest end among the segments up to each index; never decreasing.
    std::vector<qint64> m_endsSoFar;
    bool m_sortedByStart = true;
};

} // namespace vorlen
