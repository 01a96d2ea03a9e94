/*
 * Counts, over many coded documents, how often a segment of one code is followed by a segment of
 * another within an optional distance, and tests each pair. SearchSequencesInTable walks the table
 * and hands each document to addDocument, with DocumentGaps when the distance is in characters or
 * words. addDocument numbers codes, scans the later segments of each allowed first segment, and
 * updates pair counts, stored segments and hits. pairs() then turns the counts into rows with
 * percentages, z and a binomial probability. RecordMemory grows raw buffers, on Linux through
 * mapped blocks recycled by a process-wide store. ReadSegmentTexts reads back the selected text of
 * segments.
 */
#include "analysis/sequences/CodeSequences.h"

#include "analysis/numeric/Missing.h"
#include "analysis/numeric/Probability.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <numeric>
#include <set>
#include <tuple>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace corvanel
{

namespace
{

constexpr char16_t ObjectUnit = u'\uFFFC';
// Units taken as paragraph, line or block boundaries of the position text. They count as no
// character but, being shown and not letters, they end a letter run.
constexpr char16_t BlockUnits[] = {u'\u2029', u'\u2028', u'\uFDD0', u'\uFDD1'};

bool IsBlockUnit(char16_t c)
{
    return std::find(std::begin(BlockUnits), std::end(BlockUnits), c) != std::end(BlockUnits);
}

} // namespace

#ifdef __linux__
namespace
{

// Mapped blocks given back by finished lists, kept for the next search: first writes to fresh
// memory are what a list of millions of records costs most (page faults), and a search run
// again in the window fills lists of about the same sizes.
class SpareBlocks
{
  public:
    // Every kept block goes back to the system when the static store is destroyed at exit.
    ~SpareBlocks()
    {
        for (const Block &b : m_blocks)
            munmap(b.data, b.bytes);
    }
    // A kept block of at least bytes (the smallest that fits), or {nullptr, 0}.
    std::pair<void *, std::size_t> take(std::size_t bytes)
    {
        // Best fit, under the mutex. With 4 MiB and 8 MiB blocks kept, a request for 3 MiB gets
        // the 4 MiB block, and the caller then uses all 4 MiB as its size.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto best = m_blocks.end();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
            if (it->bytes >= bytes && (best == m_blocks.end() || it->bytes < best->bytes))
                best = it;
        if (best == m_blocks.end())
            return {nullptr, 0};
        const Block b = *best;
        m_blocks.erase(best);
        return {b.data, b.bytes};
    }
    // Keeps a block, or unmaps it (or the smallest kept one) when the store is full.
    void give(void *data, std::size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The new block is added before trimming, so it can itself be the one unmapped. A block
        // larger than MaxBytes leaves the store empty, because every smaller block goes first and
        // then it goes too.
        m_blocks.push_back({data, bytes});
        std::size_t total = 0;
        for (const Block &b : m_blocks)
            total += b.bytes;
        // Evicts the smallest block first, so the largest blocks are kept. For example, five kept
        // blocks of 8 MiB each lose one.
        while (m_blocks.size() > MaxBlocks || total > MaxBytes) {
            auto smallest =
                std::min_element(m_blocks.begin(), m_blocks.end(),
                                 [](const Block &a, const Block &b) { return a.bytes < b.bytes; });
            total -= smallest->bytes;
            munmap(smallest->data, smallest->bytes);
            m_blocks.erase(smallest);
        }
    }

  private:
    struct Block {
        void *data;
        std::size_t bytes;
    };
    static constexpr std::size_t MaxBlocks = 4;
    static constexpr std::size_t MaxBytes = std::size_t(128) << 20;
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
};

SpareBlocks &Spares()
{
    // A function-local static, so it is built on first use and destroyed at exit.
    static SpareBlocks spares;
    return spares;
}

} // namespace
#endif

RecordMemory::~RecordMemory()
{
#ifdef __linux__
    // A mapped buffer is handed to the spare store instead of being unmapped, so the next large
    // list can reuse its pages. A malloc'd or null buffer goes to free.
    if (m_mapped) {
        Spares().give(m_data, m_bytes);
        return;
    }
#endif
    std::free(m_data);
}

void RecordMemory::grow(std::size_t bytes)
{
#ifdef __linux__
    // From this size on, whole large pages.
    constexpr std::size_t Large = std::size_t(2) << 20;
    // Requests of 2 MiB or more are rounded up to whole 2 MiB units; for example, 5 MiB becomes 6
    // MiB. Smaller requests fall through to realloc below.
    if (bytes >= Large) {
        bytes = (bytes + Large - 1) / Large * Large;
        void *grown = MAP_FAILED;
        const auto [spare, spareBytes] = Spares().take(bytes);
        if (spare) {
            // A block a finished list left: its pages are already there.
            grown = spare;
            // The old contents, m_bytes of them, are copied into the reused block, and its whole
            // size becomes the capacity.
            if (m_data)
                std::memcpy(grown, m_data, m_bytes);
            bytes = spareBytes;
        } else if (m_mapped) {
            // mremap keeps the contents. When it has to move the mapping, it releases the old one
            // itself.
            grown = mremap(m_data, m_bytes, bytes, MREMAP_MAYMOVE);
        } else {
            grown = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (grown != MAP_FAILED && m_data)
                std::memcpy(grown, m_data, m_bytes);
        }
        // On failure the old buffer, its size and the mapped flag are left untouched. A spare
        // block, once taken, never reaches this failure.
        if (grown == MAP_FAILED)
            throw std::bad_alloc();
        // Only a moved buffer needs releasing. An old mapping replaced by a spare block goes back
        // to the store, and a malloc'd one is freed. One moved by mremap is already gone.
        if (m_data && grown != m_data) {
            if (m_mapped && spare)
                Spares().give(m_data, m_bytes);
            else if (!m_mapped)
                std::free(m_data);
        }
        // Spare blocks were advised when they were first mapped here, so only new or remapped
        // memory is advised now.
        if (!spare)
            madvise(grown, bytes, MADV_HUGEPAGE); // a hint: without large pages it is plain memory
        m_data = grown;
        m_bytes = bytes;
        m_mapped = true;
        return;
    }
#endif
    // realloc keeps the contents. On failure the old buffer stays valid and is still owned.
    void *grown = std::realloc(m_data, bytes);
    if (!grown)
        throw std::bad_alloc();
    m_data = grown;
    m_bytes = bytes;
}

// Builds prefix tables over the n units, so any range is answered by two look-ups. m_chars[p]
// counts the counted characters before p, m_runStarts[p] counts the letter runs begun before p,
// and m_nextShown[p] is the first non-object position at or after p (n if there is none). Object
// units are neither counted nor letters, and they leave previousLetter as it is, so a word split
// by an embedded object stays one run. For example, "ab cd" gives m_runStarts 0,1,1,1,2,2.
DocumentGaps::DocumentGaps(QStringView units)
{
    const int n = int(units.size());
    m_chars.assign(std::size_t(n) + 1, 0);
    m_runStarts.assign(std::size_t(n) + 1, 0);
    m_nextShown.assign(std::size_t(n) + 1, n);
    m_letter.assign(std::size_t(n), 0);
    bool previousLetter = false;
    for (int p = 0; p < n; ++p) {
        const char16_t c = units[p].unicode();
        const bool shown = c != ObjectUnit;
        const bool letter = shown && units[p].isLetter();
        m_letter[std::size_t(p)] = letter;
        // Paragraph ends and line breaks are CR LF in the plain text: no counted character.
        const bool counted = shown && c > 31 && !IsBlockUnit(c);
        // Control units below 32 are not counted either.
        m_chars[std::size_t(p) + 1] = m_chars[std::size_t(p)] + (counted ? 1 : 0);
        const bool start = letter && !previousLetter;
        m_runStarts[std::size_t(p) + 1] = m_runStarts[std::size_t(p)] + (start ? 1 : 0);
        if (shown)
            previousLetter = letter;
    }
    // Filled backwards, so each position copies its successor's answer in a single pass.
    for (int p = n - 1; p >= 0; --p)
        m_nextShown[std::size_t(p)] = units[p].unicode() != ObjectUnit ? p : m_nextShown[std::size_t(p) + 1];
}

int DocumentGaps::clamp(int pos) const
{
    // Positions outside the text are pulled into 0..n, the valid indexes of the tables of n+1
    // entries.
    return std::clamp(pos, 0, int(m_chars.size()) - 1);
}

int DocumentGaps::characters(int from, int to) const
{
    // Tables that were never filled give 0 for every distance. A reversed or empty range also
    // gives 0.
    if (m_chars.empty())
        return 0;
    from = clamp(from);
    to = clamp(to);
    return to > from ? m_chars[std::size_t(to)] - m_chars[std::size_t(from)] : 0;
}

int DocumentGaps::words(int from, int to) const
{
    if (m_chars.empty())
        return 0;
    from = clamp(from);
    to = clamp(to);
    if (to <= from)
        return 0;
    // For example, in "abc de", words(1, 6) starts from the run starts before 6 minus those before
    // 1, which is 2 − 1 = 1 (the run at "d"). The first shown unit, "b", continues the run begun
    // at "a", so the count becomes 2.
    int runs = m_runStarts[std::size_t(to)] - m_runStarts[std::size_t(from)];
    // A run that began before `from` still shows as a run of the range's text.
    const int first = m_nextShown[std::size_t(from)];
    if (first < to && m_letter[std::size_t(first)] &&
        m_runStarts[std::size_t(first) + 1] == m_runStarts[std::size_t(first)])
        ++runs;
    return runs;
}

CodeSequenceSearch::CodeSequenceSearch(SequenceOptions options) : m_options(std::move(options)) {}

bool CodeSequenceSearch::needsGaps() const
{
    // Only a limited distance measured in characters or words reads the text. Paragraph and code
    // distances come from the segments, and an unlimited search never stops at a distance.
    return m_options.maximum && (m_options.separatorType == SequenceSeparator::Characters ||
                                 m_options.separatorType == SequenceSeparator::Words);
}

bool CodeSequenceSearch::allowedFirst(const QString &code) const
{
    return m_options.anyFirst || m_options.firstCodes.contains(code);
}

bool CodeSequenceSearch::allowedSecond(const QString &code) const
{
    return m_options.anySecond || m_options.secondCodes.contains(code);
}

int CodeSequenceSearch::codeId(const QString &code)
{
    // Ids are given in order of first sight, and the parallel vectors all grow together. Whether a
    // code may be first or second is fixed at that point, from the options.
    const auto it = m_codeIds.constFind(code);
    if (it != m_codeIds.cend())
        return *it;
    const int id = int(m_codes.size());
    m_codeIds.insert(code, id);
    m_codes.push_back(code);
    m_counts.push_back(0);
    m_events.push_back(0);
    m_isFirst.push_back(allowedFirst(code));
    m_isSecond.push_back(allowedSecond(code));
    return id;
}

int CodeSequenceSearch::codeIndex(const QString &code) const
{
    // -1 for a code never seen.
    return m_codeIds.value(code, -1);
}

void CodeSequenceSearch::growDense()
{
    // The dense square covers only ids below DenseCodes. When it must grow, its side at least
    // doubles, capped at DenseCodes; for example, side 8 with 9 codes becomes 16. This keeps the
    // row-by-row copies few as codes arrive.
    const int codes = std::min(int(m_codes.size()), DenseCodes);
    if (codes <= m_stride)
        return;
    const int stride = std::min(std::max(codes, 2 * m_stride), DenseCodes);
    // New cells are value-initialised PairCounts, and the old rows keep their counts at the new
    // stride.
    std::vector<PairCounts> grown(std::size_t(stride) * std::size_t(stride));
    for (int a = 0; a < m_stride; ++a)
        std::copy_n(m_dense.begin() + std::ptrdiff_t(a) * m_stride, m_stride,
                    grown.begin() + std::ptrdiff_t(a) * stride);
    m_dense = std::move(grown);
    m_stride = stride;
}

const CodeSequenceSearch::PairCounts &CodeSequenceSearch::countsOf(int first, int second) const
{
    // Pairs with both ids below DenseCodes live in the square. Others live in m_sparse, found
    // through a key with first in the high 32 bits and second in the low 32. The map value is the
    // position plus one, so 0 means absent, and the pair must already have been counted.
    if (first < DenseCodes && second < DenseCodes)
        return m_dense[std::size_t(first) * std::size_t(m_stride) + std::size_t(second)];
    return m_sparse[std::size_t(m_sparseIndex.value((quint64(quint32(first)) << 32) | quint32(second))) - 1];
}

const std::map<QString, int> &CodeSequenceSearch::codeFrequencies() const
{
    // Rebuilt only after addDocument has marked it stale; codes with no segment are left out.
    if (m_frequencyDirty) {
        m_frequency.clear();
        for (std::size_t id = 0; id < m_codes.size(); ++id)
            if (m_counts[id] > 0)
                m_frequency.emplace(m_codes[id], m_counts[id]);
        m_frequencyDirty = false;
    }
    return m_frequency;
}

void CodeSequenceSearch::addDocument(const AnalysisDocument &document, const DocumentGaps *gaps)
{
    const std::vector<AnalysisSegment> &segs = document.segments;
    const std::size_t n = segs.size();
    // An empty document changes nothing, not even the frequency cache.
    if (n == 0)
        return;
    m_frequencyDirty = true;
    // The code of every segment as a number, looked up once. The segments of one document
    // share the strings of the codes they repeat (see the walk): a string met before in this
    // document needs no look-up.
    std::vector<int> &ids = m_ids;
    ids.resize(n);
    m_known.clear();
    for (std::size_t k = 0; k < n; ++k) {
        const QString &code = segs[k].code;
        const QChar *data = code.constData();
        int id = -1;
        // Strings are recognised by their data pointer and length, which only helps when segments
        // share one string. At most 64 strings are remembered per document; later ones are looked
        // up by value each time.
        for (const KnownCode &known : m_known)
            if (known.data == data && known.size == code.size()) {
                id = known.id;
                break;
            }
        if (id < 0) {
            id = codeId(code);
            if (m_known.size() < 64)
                m_known.push_back({data, code.size(), id});
        }
        ids[k] = id;
        ++m_counts[std::size_t(id)];
    }
    // The square must cover every new id below DenseCodes before the row pointers below are taken
    // from it.
    growDense();
    // The segments in the order of their starts (as the walk gives them, mostly).
    std::vector<int> &byStart = m_order;
    byStart.resize(n);
    std::iota(byStart.begin(), byStart.end(), 0);
    const auto earlier = [&](int a, int b) {
        return segs[std::size_t(a)].startPos < segs[std::size_t(b)].startPos;
    };
    // Sorts only when needed; the stable sort keeps equal starts in walk order.
    if (!std::is_sorted(byStart.begin(), byStart.end(), earlier))
        std::stable_sort(byStart.begin(), byStart.end(), earlier);
    // Used when no gaps are passed. needsGaps makes the table walk supply gaps whenever a
    // character or word distance limits the search.
    static const DocumentGaps noGaps;
    const DocumentGaps &g = gaps ? *gaps : noGaps;
    const SequenceSeparator type = m_options.separatorType;
    const bool limited = m_options.maximum;
    const int most = m_options.separators;
    // Each segment of the document is stored once, when it first takes part in a pair.
    std::vector<int> &stored = m_stored;
    // Maps a segment of this document to its index in m_segments, or -1 until it is stored. A
    // segment that takes part in no pair is never stored.
    stored.assign(n, -1);
    const auto keep = [&](std::size_t k) {
        if (stored[k] < 0) {
            const AnalysisSegment &s = segs[k];
            stored[k] = int(m_segments.size());
            m_segments.push_back(
                {document.recNo, document.field, ids[k], s.startPos, s.endPos, s.selStart, s.selEnd});
        }
        return stored[k];
    };
    // For each second segment of this document, a list through m_secondLinks of the pair keys it
    // has already been counted for. Both are reset for each document.
    m_secondHead.assign(n, -1);
    m_secondLinks.clear();

    for (std::size_t i = 0; i < n; ++i) {
        const AnalysisSegment &a = segs[i];
        const int codeA = ids[i];
        if (!m_isFirst[std::size_t(codeA)])
            continue;
        // Unique over all documents, because m_serial advances by each document's segment count.
        // lastFirst equal to serial means this first segment was already counted for the pair.
        const int serial = m_serial + int(i);
        PairCounts *row = codeA < DenseCodes ? m_dense.data() + std::ptrdiff_t(codeA) * m_stride : nullptr;
        // Candidates start strictly after r: after the first segment's start when overlap is
        // allowed, otherwise after its end. upper_bound finds the first such start in byStart.
        const int r = m_options.canOverlap ? a.startPos : a.endPos;
        auto it = std::upper_bound(byStart.begin(), byStart.end(), r,
                                   [&](int value, int k) { return value < segs[std::size_t(k)].startPos; });
        // Ends of the segments passed so far (all start after r), for the code distance: a
        // heap with the smallest end on top.
        std::vector<int> &ends = m_ends;
        ends.clear();
        int between = 0;
        for (; it != byStart.end(); ++it) {
            const std::size_t j = std::size_t(*it);
            const AnalysisSegment &b = segs[j];
            int distance = 0;
            switch (type) {
            case SequenceSeparator::Characters:
                distance = g.characters(a.endPos, b.startPos);
                break;
            case SequenceSeparator::Words:
                distance = g.words(a.endPos, b.startPos);
                break;
            case SequenceSeparator::Paragraphs:
                distance = b.startPara - a.endPara;
                break;
            case SequenceSeparator::Codes:
                // Passed segments whose end lies before b's start sit wholly between the two. With
                // X at 10..12 and B starting at 15, X is popped and B's distance is 1. Every
                // passed segment is pushed, whatever its code, so codes that are not allowed
                // second still separate.
                while (!ends.empty() && ends.front() < b.startPos) {
                    std::pop_heap(ends.begin(), ends.end(), std::greater<int>());
                    ends.pop_back();
                    ++between;
                }
                distance = between;
                ends.push_back(b.endPos);
                std::push_heap(ends.begin(), ends.end(), std::greater<int>());
                break;
            }
            // Every distance grows with the second segment's start: none further on is nearer.
            if (limited && distance > most)
                break;
            const int codeB = ids[j];
            if (!m_isSecond[std::size_t(codeB)])
                continue;
            const quint64 key = (quint64(quint32(codeA)) << 32) | quint32(codeB);
            PairCounts *counts = nullptr;
            // The row pointer is null for a first id at or above DenseCodes, so such pairs always
            // go to the sparse map. operator[] creates an index of 0 for a new key.
            if (row && codeB < DenseCodes) {
                counts = row + codeB;
            } else {
                int &index = m_sparseIndex[key];
                if (index == 0) {
                    m_sparse.emplace_back();
                    index = int(m_sparse.size());
                }
                counts = &m_sparse[std::size_t(index) - 1];
            }
            // m_found lists each pair once, in order of discovery, at the moment its first count
            // is still 0.
            if (counts->firsts == 0)
                m_found.emplace_back(codeA, codeB);
            if (counts->lastFirst != serial) {
                counts->lastFirst = serial;
                ++counts->firsts;
            }
            // A second segment counts once for each pair, however many first segments it
            // follows: the pairs it was counted for are listed with it.
            int link = m_secondHead[j];
            while (link >= 0 && m_secondLinks[std::size_t(link)].first != key)
                link = m_secondLinks[std::size_t(link)].second;
            if (link < 0) {
                m_secondLinks.emplace_back(key, m_secondHead[j]);
                m_secondHead[j] = int(m_secondLinks.size()) - 1;
                ++counts->seconds;
            }
            // With segments A1, A2, B1 and B2 all in range, firsts ends at 2 and seconds at 2
            // (each B once). The events of A reach 4, and four hits are added.
            ++m_events[std::size_t(codeA)];
            const int first = keep(i);
            // Each hit pairs the stored indexes of the first and the second segment.
            m_hits.push_back({first, keep(j)});
        }
    }
    // Moves the serial past this document's segments, so first-segment serials never repeat.
    m_serial += int(n);
}

int CodeSequenceSearch::secondCodeTotal() const
{
    // The number of segments whose code may be second. pairs() divides a code's frequency by it to
    // get the chance that such a segment has that code.
    int total = 0;
    for (std::size_t id = 0; id < m_codes.size(); ++id)
        if (m_isSecond[id])
            total += m_counts[id];
    return total;
}

void SequenceTest(int k, int n, double p, double &z, double &probability)
{
    // Normal approximation of k successes in n trials. For example, n 10 and p 0.2 give e 2 and
    // variance 1.6. Then k 5 gives z about 2.37 and the upper tail P(X >= 5), while k 1 takes the
    // lower tail 1 − P(X >= 1) + P(X = 1) = P(X <= 1).
    const double e = n * p;
    const double variance = e * (1 - p);
    z = variance > 0 ? (k - e) / std::sqrt(variance) : MissingDouble;
    double prob = MissingDouble;
    const double upper = BinomialUpperTail(k, n, p);
    if (k > e) {
        prob = upper;
    } else {
        const double point = BinomialPointProb(k, n, p);
        if (upper != MissingDouble && point != MissingDouble)
            prob = std::clamp(1 - upper + point, 0.0, 1.0);
    }
    // When the exact tail cannot be computed, the normal tail beyond abs(z) is used instead. With
    // zero variance the probability stays missing.
    if (prob == MissingDouble && z != MissingDouble)
        prob = NormalTailProb(z);
    probability = prob;
}

std::vector<SequencePair> CodeSequenceSearch::pairs() const
{
    const int total = secondCodeTotal();
    const auto percent = [](double part, double whole) {
        return whole > 0 ? part / whole * 100 : MissingDouble;
    };
    std::vector<SequencePair> result;
    result.reserve(m_found.size());
    for (const auto &[first, second] : m_found) {
        const PairCounts &counts = countsOf(first, second);
        SequencePair row;
        row.codeA = m_codes[std::size_t(first)];
        row.codeB = m_codes[std::size_t(second)];
        row.freqA = m_counts[std::size_t(first)];
        row.freqB = m_counts[std::size_t(second)];
        row.freqBgivenA = counts.firsts;
        row.freqAgivenB = counts.seconds;
        row.firstCodeEvents = m_events[std::size_t(first)];
        row.percentOfA = percent(row.freqBgivenA, row.freqA);
        row.percentOfB = percent(row.freqAgivenB, row.freqB);
        // The second segments counted for the pair, out of all hits started by code A.
        row.percentEvents = percent(row.freqAgivenB, row.firstCodeEvents);
        // p is the share of allowed second segments that have code B. The test compares k, the
        // seconds counted for the pair, over n, the events of A, with that share.
        const double p = total > 0 ? double(row.freqB) / total : 0;
        if (total > 0) {
            SequenceTest(row.freqAgivenB, row.firstCodeEvents, p, row.z, row.probability);
        } else {
            row.z = MissingDouble;
            row.probability = MissingDouble;
        }
        result.push_back(std::move(row));
    }
    // In the order of "code A, tab, code B" without regard to case. Codes hold no control
    // characters, so that is the order of code A, then of code B, each without regard to case:
    // the codes are ranked once and the pairs sorted by their ranks (pairs of equal ranks in the
    // order of their code numbers).
    std::vector<int> byName(m_codes.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::sort(byName.begin(), byName.end(), [&](int a, int b) {
        return QString::compare(m_codes[std::size_t(a)], m_codes[std::size_t(b)], Qt::CaseInsensitive) < 0;
    });
    // Codes that are equal without regard to case share a rank; for example, "abc", "ABC" and
    // "abd" rank 0, 0 and 1.
    std::vector<int> rank(m_codes.size(), 0);
    for (std::size_t k = 1; k < byName.size(); ++k) {
        const QString &previous = m_codes[std::size_t(byName[k - 1])];
        const QString &code = m_codes[std::size_t(byName[k])];
        rank[std::size_t(byName[k])] = rank[std::size_t(byName[k - 1])] +
                                       (QString::compare(previous, code, Qt::CaseInsensitive) != 0 ? 1 : 0);
    }
    std::vector<std::size_t> keys(result.size());
    std::iota(keys.begin(), keys.end(), std::size_t(0));
    // The keys index result and m_found alike, since both are in discovery order. Ties of rank
    // fall back to the code ids, so the order is total.
    std::sort(keys.begin(), keys.end(), [&](std::size_t a, std::size_t b) {
        const auto &[xa, xb] = m_found[a];
        const auto &[ya, yb] = m_found[b];
        return std::make_tuple(rank[std::size_t(xa)], rank[std::size_t(xb)], xa, xb) <
               std::make_tuple(rank[std::size_t(ya)], rank[std::size_t(yb)], ya, yb);
    });
    std::vector<SequencePair> sorted;
    sorted.reserve(result.size());
    for (const std::size_t k : keys)
        sorted.push_back(std::move(result[k]));
    return sorted;
}

bool SearchSequencesInTable(DbfTable &table, const CodingWalkOptions &walk, CodeSequenceSearch &search)
{
    // A copy, so the caller's options keep their text and word flags; the search reads only
    // segment positions from each document.
    CodingWalkOptions o = walk;
    o.wantText = false;
    o.wantWords = false;
    // Without a character or word limit the document text is not needed, and plain WalkCodings is
    // used.
    if (!search.needsGaps())
        return WalkCodings(table, o, [&search](AnalysisDocument &&d) { search.addDocument(d); });
    // The character and word distances read the document's text too: both from one parse.
    return WalkCodingsWith<DocumentGaps>(
        table, o, [](const BookmarkDoc &doc) { return DocumentGaps(doc.positionText()); },
        [&search](AnalysisDocument &&d, DocumentGaps &gaps) { search.addDocument(d, &gaps); });
}

std::vector<QString> ReadSegmentTexts(DbfTable &table, const std::vector<SequenceSegment> &segments)
{
    std::vector<QString> texts(segments.size());
    // The segments by document.
    std::map<std::pair<int, int>, std::vector<std::size_t>> byDocument;
    QList<int> fields;
    // Records and fields are gathered, so the walk visits only documents that hold a wanted
    // segment.
    for (std::size_t k = 0; k < segments.size(); ++k) {
        byDocument[{segments[k].recNo, segments[k].field}].push_back(k);
        if (!fields.contains(segments[k].field))
            fields << segments[k].field;
    }
    if (byDocument.empty())
        return texts;
    std::sort(fields.begin(), fields.end());
    std::set<int> records;
    for (const auto &entry : byDocument)
        records.insert(entry.first.first);
    CaseWalk walk(table);
    // The walk is limited to the gathered fields and, through the filter, to the records that hold
    // a wanted segment.
    walk.setFields(fields);
    walk.setThreads(1);
    walk.setEventInterval(0);
    walk.setRecordFilter([&records](int recNo) { return records.count(recNo) > 0; });
    walk.run([&](const CaseDocument &d) {
        const auto it = byDocument.find({d.recNo, d.field});
        // A document that holds no wanted segment, or is empty, is skipped. Each wanted document
        // is parsed once for all its segments.
        if (it == byDocument.end() || d.bytes.isEmpty())
            return;
        const BookmarkDoc doc(d.bytes);
        for (const std::size_t k : it->second) {
            const SequenceSegment &s = segments[k];
            // A selection outside the parsed document leaves its text empty, and texts keep the
            // order of the segments.
            if (s.selStart >= 0 && s.selEnd >= s.selStart && s.selEnd <= doc.length())
                texts[k] = doc.plainText(s.selStart, s.selEnd - s.selStart);
        }
    });
    return texts;
}

} // namespace corvanel
