/*
 * Keeps partial sums of row heights in a tree that reset builds and setHeight updates along one
 * path; top and rowAt read it from opposite sides, one summing rows, the other searching by
 * offset.
 */
#include "vorlen_client/screens/review/transcript/row_heights.h"

namespace vorlen {

namespace {

std::size_t lowBit(std::size_t i)
{
    // For unsigned values ~i + 1 is -i, so only the lowest set bit is left: 12 gives 4.
    return i & (~i + 1);
}

} // namespace

void RowHeights::reset(std::vector<int> heights)
{
    m_heights = std::move(heights);
    const std::size_t n = m_heights.size();
    m_tree.assign(n + 1, 0);
    m_total = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_heights[i - 1];
        m_total += m_heights[i - 1];
        const std::size_t parent = i + lowBit(i);
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
    // The largest power of two not above n, where rowAt starts: 5 rows give 4.
    m_topStep = 1;
    while (m_topStep * 2 <= n)
        m_topStep *= 2;
    if (n == 0)
        m_topStep = 0;
}

int RowHeights::setHeight(int row, int height)
{
    const int delta = height - m_heights[std::size_t(row)];
    if (delta == 0)
        return 0;
    m_heights[std::size_t(row)] = height;
    m_total += delta;
    for (std::size_t i = std::size_t(row) + 1; i < m_tree.size(); i += lowBit(i))
        m_tree[i] += delta;
    return delta;
}

qint64 RowHeights::top(int row) const
{
    qint64 sum = 0;
    for (std::size_t i = std::size_t(row); i > 0; i -= lowBit(i))
        sum += m_tree[i];
    return sum;
}

int RowHeights::rowAt(qint64 y) const
{
    if (m_heights.empty())
        return -1;
    if (y < 0)
        return 0;
    // The number of rows that end at or before y, found by descending the tree.
    std::size_t position = 0;
    qint64 remaining = y;
    for (std::size_t step = m_topStep; step > 0; step /= 2) {
        const std::size_t next = position + step;
        // Heights 10, 20, 30 and y = 30: step 2 takes the first two rows, step 1 does not fit, so
        // row 2 is found.
        if (next < m_tree.size() && m_tree[next] <= remaining) {
            position = next;
            remaining -= m_tree[next];
        }
    }
    return int(std::min(position, m_heights.size() - 1));
}

} // namespace vorlen
