#pragma once
// A document as the merge's placing reads it, without a bookmark model: its bytes, the light
// reading's scan where that serves (LightScanRtf), else the scanner's, and its bookmarks paired
// as BookmarkDoc pairs them.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfScanner.h"
#include "workspace/merge/LightScan.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <vector>

namespace corvanel
{

// A document as the placing reads it: its bytes, its scan (the light reading where it serves,
// else the scanner's) and its bookmarks paired as BookmarkDoc pairs them (the first start of a
// name with the first end after it; a repeated start or an end without its start counts for
// nothing).
class PlacingDoc
{
  public:
    // offsets: keep each item's bytes (for an RTF document), as BookmarkDoc::loadForEditing. A
    // document loaded again reads into the memory of the last one.
    void load(const QByteArray &bytes, bool offsets);
    // Lets go of the bytes (the memory they share with their owner) and of memory kept from a
    // large document; what a small one read stays for the next load.
    void release();
    // Whether the light reading read the document (else the scanner did).
    bool readLightly() const { return m_light; }
    const QByteArray &bytes() const { return m_bytes; }
    const RtfScan &scan() const { return m_scan; }
    // With offsets: where the item at a position begins and ends in the bytes.
    bool hasOffsets() const { return m_offsets; }
    int itemBegin(int pos) const
    {
        return m_light ? m_items.item(pos).first : m_scan.itemBegin[std::size_t(pos)];
    }
    int itemEnd(int pos) const
    {
        return m_light ? m_items.item(pos).second : m_scan.itemEnd[std::size_t(pos)];
    }
    const QString &positionText() const { return m_scan.text; }
    // For a document read lightly, the positions of its line breaks (its paragraph ends stand
    // before its paragraph starts, and it holds no table); nullptr for one the scanner read.
    const std::vector<int> *lineBreaks() const { return m_light ? &m_lineBreaks : nullptr; }
    int length() const { return m_scan.length(); }
    bool isRtf() const { return m_scan.isRtf; }
    int bookmarkCount() const { return int(m_entries.size()); }
    bool hasBookmark(QStringView name) const { return entryOf(name, slotHash(name)) >= 0; }
    // visit(name, range) for every bookmark in the order of their first starts. A name read lightly
    // (as every name in the scan's marks) is a view of the document's memory: it, and every copy
    // of it, is valid while the document lives and is not loaded again (MergeTextPool keeps one longer).
    template <typename Visit> void forEachBookmark(Visit &&visit) const
    {
        for (const Entry &e : m_entries) {
            const RtfMark &start = m_scan.marks[std::size_t(e.startMark)];
            BookmarkRange r;
            r.start = start.pos;
            r.end = e.endMark >= 0 ? m_scan.marks[std::size_t(e.endMark)].pos : length();
            visit(start.name, r);
        }
    }

  private:
    struct Entry {
        int startMark = -1; // index in the scan's marks
        int endMark = -1;
    };
    QByteArray m_bytes;
    RtfScan m_scan;
    bool m_light = false; // read by LightScanRtf, its items in m_items
    bool m_offsets = false;
    LightItems m_items;
    QString m_namePool; // the units of the names read lightly
    std::vector<int> m_lineBreaks;
    std::vector<Entry> m_entries;
    // The entries by their names' hashes: open addresses, -1 for a free slot, at most half used.
    std::vector<int> m_slots;
    std::size_t m_slotMask = 0;
    static std::size_t slotHash(QStringView name)
    {
        // Four units at a time into two numbers (each step a bijection of the number), mixed at
        // the end (the slot is taken from the low bits).
        constexpr std::uint64_t K1 = 0x9E3779B97F4A7C15ull, K2 = 0xC2B2AE3D27D4EB4Full,
                                K3 = 0xFF51AFD7ED558CCDull;
        const char16_t *p = name.utf16();
        const qsizetype n = name.size();
        std::uint64_t a = 0x2545F4914F6CDD1Dull ^ std::uint64_t(n), b = K3;
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w0, w1;
            std::memcpy(&w0, p + i, sizeof w0);
            std::memcpy(&w1, p + i + 4, sizeof w1);
            a = (a ^ w0) * K1;
            b = (b ^ w1) * K2;
        }
        if (i + 4 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, sizeof w);
            a = (a ^ w) * K1;
            i += 4;
        }
        for (; i < n; ++i)
            b = (b ^ p[i]) * K2;
        std::uint64_t h = a ^ (b >> 32 | b << 32);
        h ^= h >> 29;
        h *= K3;
        return std::size_t(h ^ (h >> 32));
    }
    // The entry of a name (-1 when none) looked for from its hash's slot on; in free: the first free
    // slot met.
    int entryOf(QStringView name, std::size_t hash, std::size_t *free = nullptr) const
    {
        if (m_slots.empty())
            return -1;
        for (std::size_t s = hash & m_slotMask;; s = (s + 1) & m_slotMask) {
            const int e = m_slots[s];
            if (e < 0) {
                if (free)
                    *free = s;
                return -1;
            }
            if (QStringView(m_scan.marks[std::size_t(m_entries[std::size_t(e)].startMark)].name) == name)
                return e;
        }
    }
};

} // namespace corvanel
