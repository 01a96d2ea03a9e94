#include "workspace/merge/PlacingDoc.h"

namespace corvanel
{

void PlacingDoc::load(const QByteArray &bytes, bool offsets)
{
    // Nothing may view the names' pool while it is written again.
    m_entries.clear();
    m_byName.clear();
    m_scan.marks.clear();
    m_bytes = bytes;
    m_light = LightScanRtf(bytes, m_scan, offsets ? &m_items : nullptr, &m_namePool);
    if (!m_light)
        m_scan =
            RtfScanner::scan(bytes, offsets && RtfScanner::looksLikeRtf(bytes) ? RtfScanner::Offsets : 0);
    m_offsets = offsets && m_scan.isRtf;
    const std::vector<RtfMark> &marks = m_scan.marks;
    m_byName.reserve(qsizetype(marks.size() / 2 + 1));
    for (int i = 0; i < int(marks.size()); ++i) {
        const RtfMark &m = marks[std::size_t(i)];
        const auto it = m_byName.constFind(m.name);
        if (m.isStart) {
            if (it == m_byName.cend()) {
                m_byName.insert(m.name, int(m_entries.size()));
                m_entries.push_back({i, -1});
            }
        } else if (it != m_byName.cend() && m_entries[std::size_t(*it)].endMark < 0) {
            m_entries[std::size_t(*it)].endMark = i;
        }
    }
}

} // namespace corvanel
