/*
 * Builds, for each sorted mark position, the position where its run of consecutive marks begins.
 */
#include "platform/richtext/MarkRuns.h"

namespace corvanel
{

MarkRuns::MarkRuns(std::vector<int> positions)
    : m_positions(std::move(positions)), m_runStart(m_positions.size())
{
    // For example, positions 3, 4, 5, 9 give run starts 3, 3, 3, 9.
    for (std::size_t i = 0; i < m_positions.size(); ++i)
        m_runStart[i] =
            i > 0 && m_positions[i - 1] + 1 == m_positions[i] ? m_runStart[i - 1] : m_positions[i];
}

bool MarkRuns::isMark(int pos) const
{
    return std::binary_search(m_positions.begin(), m_positions.end(), pos);
}

int MarkRuns::runStartBefore(int pos) const
{
    // Looks up the mark directly before pos.
    const auto it = std::lower_bound(m_positions.begin(), m_positions.end(), pos - 1);
    if (it == m_positions.end() || *it != pos - 1)
        return pos;
    return m_runStart[std::size_t(it - m_positions.begin())];
}

} // namespace corvanel
