#include "workspace/merge/PlacingDoc.h"

namespace corvanel
{

void PlacingDoc::load(const QByteArray &bytes, bool offsets)
{
    // Nothing may view the names' pool while it is written again.
    m_entries.clear();
    m_slots.clear();
    m_scan.marks.clear();
    m_bytes = bytes;
    m_light = LightScanRtf(bytes, m_scan, offsets ? &m_items : nullptr, &m_namePool, &m_lineBreaks);
    if (!m_light)
        m_scan =
            RtfScanner::scan(bytes, offsets && RtfScanner::looksLikeRtf(bytes) ? RtfScanner::Offsets : 0);
    m_offsets = offsets && m_scan.isRtf;
    const std::vector<RtfMark> &marks = m_scan.marks;
    if (marks.empty())
        return;
    // Room for every mark being a start of its own name, the slots at most half used.
    std::size_t size = 16;
    while (size < 2 * marks.size())
        size *= 2;
    m_slots.assign(size, -1);
    m_slotMask = size - 1;
    for (int i = 0; i < int(marks.size()); ++i) {
        const RtfMark &m = marks[std::size_t(i)];
        std::size_t free = 0;
        const int e = entryOf(m.name, slotHash(m.name), &free);
        if (m.isStart) {
            if (e < 0) {
                m_slots[free] = int(m_entries.size());
                m_entries.push_back({i, -1});
            }
        } else if (e >= 0 && m_entries[std::size_t(e)].endMark < 0) {
            m_entries[std::size_t(e)].endMark = i;
        }
    }
}

void PlacingDoc::release()
{
    // Memory kept for the next document: that of a document this large at most.
    constexpr qsizetype KeptBytes = qsizetype(1) << 20;
    if (m_bytes.size() > KeptBytes) {
        *this = PlacingDoc();
        return;
    }
    m_bytes = QByteArray();
}

} // namespace corvanel
