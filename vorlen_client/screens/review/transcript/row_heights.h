#pragma once

#include <QtGlobal>
#include <vector>

namespace vorlen {

// Heights of a list's rows with their running sums, so that a row's top and the row at a given
// offset are found in O(log n) and one row's height changes in O(log n) (a Fenwick tree).
class RowHeights
{
public:
    void reset(std::vector<int> heights);

    int count() const { return int(m_heights.size()); }
    int height(int row) const { return m_heights[std::size_t(row)]; }
    // The change in height.
    int setHeight(int row, int height);

    // The sum of the heights of the rows before `row` (row may be count()).
    qint64 top(int row) const;
    qint64 total() const { return m_total; }
    // The row that covers offset y, the first or the last row for offsets outside; -1 when empty.
    int rowAt(qint64 y) const;

private:
    std::vector<int> m_heights;
    // 1-based: m_tree[i] holds the sum of the heights of rows (i - lowbit(i), i].
    std::vector<qint64> m_tree;
    qint64 m_total = 0;
    std::size_t m_topStep = 0;
};

} // namespace vorlen
