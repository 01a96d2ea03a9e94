// Feeds arbitrary bytes to the scanner and to BookmarkDoc's edits and checks the position model's
// invariants: marks and paragraph starts lie inside the document, offsets cover the bytes, the
// header lies before the body, and adding then deleting a bookmark gives back the bytes.
#include "platform/richtext/BookmarkDoc.h"

#include <cstdint>
#include <cstdlib>

using namespace corvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const RtfScan s = RtfScanner::scan(bytes, RtfScanner::Offsets | RtfScanner::Formatting);
    const int n = s.length();
    if (s.paragraphStarts.empty() || s.paragraphStarts.size() != s.paragraphs.size())
        std::abort();
    for (int p : s.paragraphStarts)
        if (p < 0 || p > n)
            std::abort();
    for (const RtfMark &m : s.marks)
        if (m.pos < 0 || m.pos >= n || m.byteBegin < 0 || m.byteEnd > bytes.size() ||
            m.byteBegin >= m.byteEnd)
            std::abort();
    if (int(s.itemBegin.size()) != n || int(s.itemEnd.size()) != n)
        std::abort();
    // The kept header lies before every position's bytes and holds its tables whole.
    if (s.headerEnd > bytes.size() || (s.headerEnd >= 0 && n > 0 && s.itemBegin[0] < s.headerEnd))
        std::abort();
    for (const auto &[b, e] : {s.fontTableBytes, s.colorTableBytes})
        if (b >= 0 && (e > s.headerEnd || b >= e || bytes[b] != '{' || bytes[e - 1] != '}'))
            std::abort();
    for (const RtfField &f : s.fields)
        if (f.begin < 0 || f.begin > f.end || f.end > n)
            std::abort();
    for (const RtfOpaque &o : s.opaques)
        if (o.pos < 0 || o.pos > n || o.bytes.isEmpty() || o.bytes.front() != '{' || o.bytes.back() != '}')
            std::abort();
    for (const RtfParaFormat &p : s.paragraphs)
        if (p.tabs < 0 || p.tabs >= int(s.tabLists.size()) || s.tabLists[std::size_t(p.tabs)].size() > 64 ||
            p.borders < 0 || p.borders >= int(s.borderSets.size()))
            std::abort();
    for (int i = 0; i < n; ++i)
        if (s.itemBegin[i] > s.itemEnd[i] || s.itemEnd[i] > bytes.size() ||
            (i > 0 && s.itemBegin[i] < s.itemEnd[i - 1]))
            std::abort();

    BookmarkDoc d(bytes);
    if (d.isRtf() && n > 0) {
        const int start = int(size % std::size_t(n));
        const int length = std::min(n - start, int(size % 7));
        try {
            d.addBookmark(QStringLiteral("fuzz\u00A6{x}"), start, length);
            const auto r = d.bookmark(QStringLiteral("fuzz\u00A6{x}"));
            if (!r || r->start != start || r->end != start + length + 1)
                std::abort();
            d.deleteBookmark(QStringLiteral("fuzz\u00A6{x}"));
            if (d.bytes() != bytes)
                std::abort();
        } catch (const RtfError &) {
            // A document where the bookmark cannot be placed is refused and left as it was.
            if (d.bytes() != bytes)
                std::abort();
        }
    }
    for (const QString &name : d.bookmarkNames())
        d.selectBookmark(name);
    (void)d.wordCount();
    return 0;
}
