// Feeds arbitrary bytes to the merge's quicker readings (the key pass's names and opening, the
// placing's light reading) and checks each against the scanner: wherever a quicker reading reads
// a document, what it gives is the scanner's, byte offsets included.
#include "workspace/merge/KeyScan.h"
#include "workspace/merge/LightScan.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace corvanel;

// Any disagreement ends in abort, which the fuzzer reports as a crash; a quicker reading that
// declines a document (returns false) is checked only for declining it both with and without the
// item list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The scanner, with byte offsets, is the judge that every quicker reading is compared to; its
    // length n bounds the per-position item check below.
    const RtfScan whole = RtfScanner::scan(bytes, RtfScanner::Offsets);
    const int n = whole.length();

    RtfScan light;
    LightItems items;
    const bool read = LightScanRtf(bytes, light, &items);
    RtfScan plain;
    // Asking for the item list must not change whether a document is read, so both calls must read
    // or decline together.
    if (LightScanRtf(bytes, plain) != read)
        std::abort();
    if (read) {
        // The reading with items is compared on every field, while the plain reading is compared
        // only on text and mark count.
        if (light.text != whole.text || light.paragraphStarts != whole.paragraphStarts ||
            light.marks.size() != whole.marks.size() || light.endInsertOffset != whole.endInsertOffset ||
            plain.text != whole.text || plain.marks.size() != whole.marks.size())
            std::abort();
        for (std::size_t k = 0; k < whole.marks.size(); ++k) {
            const RtfMark &a = light.marks[k], &b = whole.marks[k];
            if (a.name != b.name || a.isStart != b.isStart || a.pos != b.pos || a.byteBegin != b.byteBegin ||
                a.byteEnd != b.byteEnd)
                std::abort();
        }
        // Each position's item span must be the scanner's; e.g. position 0 must give the pair
        // (itemBegin[0], itemEnd[0]).
        for (int pos = 0; pos < n; ++pos)
            if (items.item(pos) !=
                std::pair(whole.itemBegin[std::size_t(pos)], whole.itemEnd[std::size_t(pos)]))
                std::abort();
    }

    std::vector<QString> names;
    // Only start marks are compared, in the scanner's order, and only when the name reading reads
    // the document.
    if (ScanStartBookmarkNames(bytes, names)) {
        std::vector<QString> starts;
        for (const RtfMark &m : whole.marks)
            if (m.isStart)
                starts.push_back(m.name);
        if (names != starts)
            std::abort();
    }

    // The opening length, from 0 to 511, is taken from the input size, so each input checks one
    // length; e.g. 700 bytes check the first 188 characters. OpeningPositionText is always
    // checked, LightOpeningText only when it reads.
    const int count = int(size % 512);
    if (OpeningPositionText(bytes, count) != whole.text.left(count))
        std::abort();
    QString opening;
    if (LightOpeningText(bytes, count, opening) && opening != whole.text.left(count))
        std::abort();
    return 0;
}
