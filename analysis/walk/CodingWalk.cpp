#include "analysis/walk/CodingWalk.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "store/base/Globals.h"
#include "store/base/TextHelpers.h"
#include "store/users/Users.h"
#include "workspace/coding/CodingName.h"

#include <QByteArray>
#include <QHash>
#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define CORVANEL_WIDE_WORDS 1
#endif

#include <atomic>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace corvanel
{

std::atomic<bool> NarrowWordCountForTesting{false};

namespace
{

// The codes and coders of codings, each text held once: segments share the strings of the codes
// and coders they repeat. One set is kept per thread from one document to the next, so the
// documents of a walk over a codebook make no new strings once its codes were met.
class PartTexts
{
  public:
    // The set kept on this thread, started again when it grew past MaxKept texts (a project of
    // very many distinct codes, or many walks over different ones).
    static PartTexts &forThread(int which)
    {
        thread_local PartTexts texts[2];
        PartTexts &t = texts[which];
        if (t.m_texts.size() > MaxKept)
            t = PartTexts();
        return t;
    }

    QString take(QStringView text)
    {
        // Looked up by a hash of the whole text in a table of open addresses, so a document with
        // many distinct codes costs one short probe per coding. A null text and an empty one are
        // told apart.
        const std::uint32_t hash = hashOf(text);
        if (m_slots.empty())
            m_slots.assign(64, -1);
        std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        for (; m_slots[i] >= 0; i = (i + 1) & mask) {
            const Known &k = m_texts[std::size_t(m_slots[i])];
            if (k.hash == hash && k.text.isNull() == text.isNull() && QStringView(k.text) == text)
                return k.text;
        }
        m_texts.push_back({text.toString(), hash});
        if (m_texts.size() * 2 <= m_slots.size()) {
            m_slots[i] = int(m_texts.size()) - 1;
        } else {
            // At most half full: twice as many slots, every text placed again.
            m_slots.assign(m_slots.size() * 2, -1);
            mask = m_slots.size() - 1;
            for (std::size_t t = 0; t < m_texts.size(); ++t) {
                std::size_t j = m_texts[t].hash & mask;
                while (m_slots[j] >= 0)
                    j = (j + 1) & mask;
                m_slots[j] = int(t);
            }
        }
        return m_texts.back().text;
    }

  private:
    static constexpr std::size_t MaxKept = 4096;
    static std::uint32_t hashOf(QStringView text)
    {
        std::uint32_t h = text.isNull() ? 0x9e3779b9u : 2166136261u;
        for (const QChar c : text)
            h = (h ^ c.unicode()) * 16777619u;
        return h ^ (h >> 15);
    }
    struct Known {
        QString text;
        std::uint32_t hash;
    };
    std::vector<Known> m_texts;
    std::vector<int> m_slots; // index in m_texts, -1 for a free slot
};

// A coding's words are CountWords of its plain text, read from the document's positions
// themselves. The plain text leaves out objects (marks, pictures) and turns paragraph, cell and
// line ends into characters that are no word characters, so the words are the runs of word
// characters among the positions other than objects.
//
// The words of a document from one pass over its positions: the document's own count (the
// editor's rule of BookmarkDoc::wordCount) and a bit map of where CountWords' words start, from
// which the words of any range are read with two look-ups. Read 64 positions at a time; kept per
// thread, so a walk makes no new buffers once its longest document was met.
class DocumentWords
{
  public:
    static DocumentWords &forThread()
    {
        thread_local DocumentWords words;
        return words;
    }

    void read(const BookmarkDoc &doc)
    {
        const QString &text = doc.positionText();
        const char16_t *u = reinterpret_cast<const char16_t *>(text.utf16());
        const int n = int(text.size());
        const std::size_t blocks = std::size_t(n + 63) / 64;
        m_length = n;
        // One block more, empty, so that a look-up at the document's end needs no test.
        m_blocks.resize(blocks + 1);
        m_blocks[blocks] = Block{};
        // The masks of every block first, then the runs in them; with the widest vectors and the
        // population count where the processor has them.
        const bool wide = wideAvailable();
        const std::size_t whole = std::size_t(n) / 64;
        const auto readMasks = [wide](const char16_t *p, std::size_t count, Block *out) {
#if defined(CORVANEL_WIDE_WORDS)
            if (wide)
                return readBlocksWide(p, count, out);
#endif
            for (std::size_t b = 0; b < count; ++b)
                readBlock(p + 64 * b, out[b]);
        };
        readMasks(u, whole, m_blocks.data());
        if (whole < blocks) {
            std::array<char16_t, 64> tail{}; // the last, partial block, padded with units of no word
            std::copy(u + whole * 64, u + n, tail.begin());
            readMasks(tail.data(), 1, m_blocks.data() + whole);
        }
        for (const RtfMark &m : doc.scan().marks)
            if (m.pos >= 0 && m.pos < n)
                m_blocks[std::size_t(m.pos) / 64].marks |= std::uint64_t(1) << (m.pos % 64);
#if defined(CORVANEL_WIDE_WORDS)
        if (wide)
            return findRunsWide(blocks);
#endif
        findRuns<false>(blocks);
    }

    int documentWords() const
    {
        return m_documentWords;
    }

    // CountWords of the plain text of the positions [from, to): the runs that start inside the
    // range, plus one when its first position other than an object goes on with a run begun before.
    int count(int from, int to) const
    {
        from = std::clamp(from, 0, m_length);
        to = std::clamp(to, from, m_length);
        if (from == to)
            return 0;
        int words = startsBefore(to) - startsBefore(from);
        int q = from;
        for (;;) {
            const std::size_t b = std::size_t(q) / 64;
            const std::uint64_t others = ~m_blocks[b].objects >> (q % 64);
            if (others) {
                q += std::countr_zero(others);
                break;
            }
            q = int(b + 1) * 64;
            if (q >= to)
                break;
        }
        if (q < to) {
            const Block &b = m_blocks[std::size_t(q) / 64];
            words += int(((b.words & ~b.starts) >> (q % 64)) & 1u);
        }
        return words;
    }

  private:
    struct Block {
        std::uint64_t starts = 0;   // where CountWords' runs start
        std::uint64_t words = 0;    // IsWordChar's positions (objects left out)
        std::uint64_t objects = 0;  // marks and pictures
        std::uint64_t docWords = 0; // the editor's word characters (pictures and marks left out)
        std::uint64_t marks = 0;    // bookmark marks
        int before = 0;             // runs that start before the block
    };

    // The runs of every block from its masks: the document's words and the starts of CountWords' runs.
    template <bool Popcount> [[gnu::always_inline]] inline void findRuns(std::size_t blocks)
    {
        const auto bits = [](std::uint64_t v) { return Popcount ? __builtin_popcountll(v) : bitsSet(v); };
        std::uint64_t inDocWord = 0, inWord = 0; // the state of the last position read, 0 or 1
        int documentWords = 0, starts = 0;
        for (std::size_t b = 0; b < blocks; ++b) {
            Block &block = m_blocks[b];
            // The editor's rule: marks are no characters and split no word; pictures are
            // characters of no word.
            documentWords += bits(runStarts(block.docWords & ~block.marks, block.marks, inDocWord));
            // CountWords' rule over positions: every object (mark or picture) is left out.
            block.words &= ~block.objects;
            block.starts = runStarts(block.words, block.objects, inWord);
            block.before = starts;
            starts += bits(block.starts);
        }
        m_blocks[blocks].before = starts;
        m_documentWords = documentWords;
    }

    // The bits set in a word (no population count instruction is assumed).
    static int bitsSet(std::uint64_t v)
    {
        v = v - ((v >> 1) & 0x5555555555555555ull);
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return int((v * 0x0101010101010101ull) >> 56);
    }

    int startsBefore(int pos) const
    {
        const Block &b = m_blocks[std::size_t(pos) / 64];
        const int r = pos % 64;
        return b.before + (r ? bitsSet(b.starts & ((std::uint64_t(1) << r) - 1)) : 0);
    }

    // The starts of the runs of word bits, where a skipped position takes the state of the one
    // before it (so it splits no run); state is the last position's state, carried to the next block.
    static std::uint64_t runStarts(std::uint64_t word, std::uint64_t skipped, std::uint64_t &state)
    {
        // The first position of each skipped run takes the state before it; adding that bit to
        // the run carries it through the run (and clears the run in the sum).
        const std::uint64_t firsts = skipped & ~(skipped << 1) & ((word << 1) | state);
        const std::uint64_t through = word | (skipped & ~(skipped + firsts));
        const std::uint64_t starts = word & ~((through << 1) | state);
        state = through >> 63;
        return starts;
    }

    // The position model's own units.
    static bool ownUnit(char16_t c)
    {
        return c == RtfScanner::ObjectChar || c == RtfScanner::ParagraphEnd || c == RtfScanner::LineBreak ||
               c == RtfScanner::CellStart || c == RtfScanner::TableEnd;
    }

    // The three masks of 64 units: the editor's word characters (65 and above, but the position
    // model's own units), IsWordChar's (objects left out), and objects.
    static void readBlock(const char16_t *p, Block &out)
    {
        std::uint64_t docWord = 0, word = 0, object = 0;
#if defined(__SSE2__)
        // Sixteen units at a time, as bytes: the Latin-1 units keep their value, the others are
        // told apart by a mask and looked at one by one (objects, and the rare letters beyond Latin-1).
        const __m128i high = _mm_set1_epi16(short(0xFF00));
        const __m128i zero = _mm_setzero_si128();
        const __m128i x20 = _mm_set1_epi8(0x20), a = _mm_set1_epi8('a'), n25 = _mm_set1_epi8(25);
        const __m128i d0 = _mm_set1_epi8('0'), n9 = _mm_set1_epi8(9), xF7 = _mm_set1_epi8(char(0xF7));
        const __m128i xC0 = _mm_set1_epi8(char(0xC0)), dollar = _mm_set1_epi8('$');
        const __m128i xAA = _mm_set1_epi8(char(0xAA)), xB5 = _mm_set1_epi8(char(0xB5));
        const __m128i xBA = _mm_set1_epi8(char(0xBA)), n65 = _mm_set1_epi8(65);
        const __m128i objectChar = _mm_set1_epi16(short(RtfScanner::ObjectChar));
        for (int j = 0; j < 64; j += 16) {
            const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + j));
            const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + j + 8));
            const __m128i latin1 = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(x0, high), zero),
                                                   _mm_cmpeq_epi16(_mm_and_si128(x1, high), zero));
            const __m128i b = _mm_and_si128(_mm_packus_epi16(x0, x1), latin1); // others: 0
            const __m128i lower = _mm_or_si128(b, x20);
            const __m128i fromA = _mm_sub_epi8(lower, a);
            const __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(fromA, n25), fromA);
            const __m128i from0 = _mm_sub_epi8(b, d0);
            const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(from0, n9), from0);
            // U+00C0 to U+00FF but U+00D7 and U+00F7.
            const __m128i upper =
                _mm_andnot_si128(_mm_cmpeq_epi8(lower, xF7), _mm_cmpeq_epi8(_mm_max_epu8(b, xC0), b));
            const __m128i single =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, dollar), _mm_cmpeq_epi8(b, xAA)),
                             _mm_or_si128(_mm_cmpeq_epi8(b, xB5), _mm_cmpeq_epi8(b, xBA)));
            const __m128i isWord = _mm_or_si128(_mm_or_si128(letter, digit), _mm_or_si128(upper, single));
            const __m128i atLeast65 = _mm_cmpeq_epi8(_mm_max_epu8(b, n65), b);
            std::uint64_t w = unsigned(_mm_movemask_epi8(isWord));
            std::uint64_t d = unsigned(_mm_movemask_epi8(atLeast65));
            const std::uint64_t o = unsigned(_mm_movemask_epi8(
                _mm_packs_epi16(_mm_cmpeq_epi16(x0, objectChar), _mm_cmpeq_epi16(x1, objectChar))));
            // The other units beyond Latin-1 (b is 0 there, so neither mask holds them yet), one
            // by one; objects are no word characters.
            for (unsigned others = ~unsigned(_mm_movemask_epi8(latin1)) & ~unsigned(o) & 0xFFFFu; others;
                 others &= others - 1) {
                const int k = std::countr_zero(others);
                const char16_t c = p[j + k];
                if (QChar(c).isLetter())
                    w |= 1u << k;
                if (!ownUnit(c))
                    d |= 1u << k;
            }
            word |= w << j;
            docWord |= d << j;
            object |= o << j;
        }
#else
        for (int k = 0; k < 64; ++k) {
            const char16_t c = p[k];
            const std::uint64_t one = std::uint64_t(1) << k;
            if (c == RtfScanner::ObjectChar)
                object |= one;
            else if (IsWordChar(QChar(c)))
                word |= one;
            if (c >= 65 && !ownUnit(c))
                docWord |= one;
        }
#endif
        out.docWords = docWord;
        out.words = word;
        out.objects = object;
        out.marks = 0;
    }

#if defined(CORVANEL_WIDE_WORDS)
    // IsWordChar of a Latin-1 byte as two looked-up nibbles: hi[b >> 4] & lo[b & 15] is not 0.
    // Each distinct row of 16 bytes (one high nibble) takes one bit; a low nibble holds the bits
    // of the rows in which it is a word character.
    struct NibbleTables {
        std::array<unsigned char, 16> lo{}, hi{};
    };
    static constexpr NibbleTables nibbleTables()
    {
        const auto isWord = [](unsigned b) {
            return (b >= '0' && b <= '9') || b == '$' || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') ||
                   b == 0xAA || b == 0xB5 || b == 0xBA || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
        };
        NibbleTables t;
        std::array<unsigned, 8> rows{};
        int used = 0;
        for (unsigned h = 0; h < 16; ++h) {
            unsigned row = 0;
            for (unsigned l = 0; l < 16; ++l)
                row |= unsigned(isWord(h * 16 + l)) << l;
            if (!row)
                continue;
            int bit = 0;
            while (bit < used && rows[std::size_t(bit)] != row)
                ++bit;
            if (bit == used) {
                if (used == 8)
                    throw "more than eight distinct rows"; // stops the compilation
                rows[std::size_t(used++)] = row;
            }
            t.hi[h] = static_cast<unsigned char>(1u << bit);
            for (unsigned l = 0; l < 16; ++l)
                if ((row >> l) & 1u)
                    t.lo[l] = static_cast<unsigned char>(t.lo[l] | (1u << bit));
        }
        return t;
    }

    // readBlock over count blocks with 256-bit vectors, 32 units at a time, and the nibble tables.
    __attribute__((target("avx2"))) static void readBlocksWide(const char16_t *units, std::size_t count,
                                                               Block *out)
    {
        static constexpr NibbleTables tables = nibbleTables();
        const __m256i lo =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(tables.lo.data())));
        const __m256i hi =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(tables.hi.data())));
        const __m256i high = _mm256_set1_epi16(short(0xFF00));
        const __m256i zero = _mm256_setzero_si256();
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        const __m256i n65 = _mm256_set1_epi8(65);
        const __m256i objectChar = _mm256_set1_epi16(short(RtfScanner::ObjectChar));
        for (std::size_t block = 0; block < count; ++block) {
            const char16_t *p = units + 64 * block;
            std::uint64_t docWord = 0, word = 0, object = 0;
            for (int j = 0; j < 64; j += 32) {
                const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + j));
                const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + j + 16));
                // Packing works within each 128-bit half; the permutation puts the units back in order.
                const __m256i latin1 = _mm256_permute4x64_epi64(
                    _mm256_packs_epi16(_mm256_cmpeq_epi16(_mm256_and_si256(x0, high), zero),
                                       _mm256_cmpeq_epi16(_mm256_and_si256(x1, high), zero)),
                    0xD8);
                const __m256i b =
                    _mm256_and_si256(_mm256_permute4x64_epi64(_mm256_packus_epi16(x0, x1), 0xD8), latin1);
                const __m256i classes = _mm256_and_si256(
                    _mm256_shuffle_epi8(lo, _mm256_and_si256(b, nibble)),
                    _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble)));
                std::uint64_t w =
                    ~std::uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(classes, zero)))) &
                    0xFFFFFFFFu;
                std::uint64_t d =
                    unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(b, n65), b)));
                const std::uint64_t o = unsigned(_mm256_movemask_epi8(
                    _mm256_permute4x64_epi64(_mm256_packs_epi16(_mm256_cmpeq_epi16(x0, objectChar),
                                                                _mm256_cmpeq_epi16(x1, objectChar)),
                                             0xD8)));
                // The other units beyond Latin-1 (rare), one by one; objects are no word characters.
                for (std::uint64_t others =
                         ~std::uint64_t(unsigned(_mm256_movemask_epi8(latin1))) & ~o & 0xFFFFFFFFu;
                     others; others &= others - 1) {
                    const int k = std::countr_zero(others);
                    const char16_t c = p[j + k];
                    if (QChar(c).isLetter())
                        w |= std::uint64_t(1) << k;
                    if (!ownUnit(c))
                        d |= std::uint64_t(1) << k;
                }
                word |= w << j;
                docWord |= d << j;
                object |= o << j;
            }
            out[block].docWords = docWord;
            out[block].words = word;
            out[block].objects = object;
            out[block].marks = 0;
        }
    }

    // findRuns with the population count instruction.
    __attribute__((target("popcnt"))) void findRunsWide(std::size_t blocks)
    {
        findRuns<true>(blocks);
    }
#endif

    // True when the 256-bit vectors and the population count may be used.
    static bool wideAvailable()
    {
#if defined(CORVANEL_WIDE_WORDS)
        static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
        return wide && !NarrowWordCountForTesting.load(std::memory_order_relaxed);
#else
        return false;
#endif
    }

    int m_length = 0;
    int m_documentWords = 0;
    std::vector<Block> m_blocks;
};

AnalysisDocument ReadAnalysisDocument(const BookmarkDoc &doc, bool wantText, bool wantWords,
                                      const CoderAccess &access, const QSet<QString> *codes)
{
    AnalysisDocument result;
    DocumentWords *words = nullptr;
    if (wantWords) {
        words = &DocumentWords::forThread();
        words->read(doc);
        result.words = words->documentWords();
    }
    const bool everyCoder = MaySeeOtherCoders(access.rights);
    const auto skipped = [&doc](int pos) { return doc.isObject(pos) || doc.isHidden(pos); };
    PartTexts &codeTexts = PartTexts::forThread(0);
    PartTexts &coderTexts = PartTexts::forThread(1);
    result.segments.reserve(std::size_t(doc.bookmarkCount()));
    doc.forEachBookmark([&](const QString &name, const BookmarkRange &range) {
        // The code and coder as ParseCodeAndCoder finds them, read in place.
        const qsizetype mark = name.indexOf(CodingCommentMark);
        QStringView head = mark >= 0 ? QStringView(name).left(mark) : QStringView(name);
        const qsizetype colon = head.indexOf(u':');
        if (colon < 0 && !name.contains(QLatin1Char(':')))
            return;
        QStringView code, coder;
        bool hasAmpersand = false, hasPercent = false;
        if (colon >= 0) {
            code = head.left(colon);
            head = head.mid(colon + 1);
        }
        if (const qsizetype amp = head.indexOf(u'&'); amp >= 0) {
            hasAmpersand = true;
            head = head.mid(amp + 1);
        }
        if (const qsizetype percent = head.indexOf(u'%'); percent >= 0) {
            hasPercent = true;
            coder = head.left(percent);
        }
        if (codes && !codes->isEmpty() && !codes->contains(code.toString().toUpper()))
            return;
        AnalysisSegment s;
        s.code = codeTexts.take(code);
        s.coder = coderTexts.take(coder);
        if (!everyCoder) {
            CodingNameParts parts;
            parts.code = s.code;
            parts.coder = s.coder;
            parts.hasColon = colon >= 0;
            parts.hasAmpersand = hasAmpersand;
            parts.hasPercent = hasPercent;
            parts.hasCommentMark = mark >= 0;
            if (!CodingVisibleTo(parts, access.rights, access.coderName))
                return;
        }
        s.name = name;
        s.selStart = range.innerStart();
        s.selEnd = range.end;
        int start = s.selStart;
        int end = s.selEnd;
        while (start < end && skipped(start))
            ++start;
        while (end > start && skipped(end - 1))
            --end;
        s.startPos = start;
        s.endPos = end;
        s.startPara = doc.paragraphAt(start);
        s.endPara = doc.paragraphAt(end > start ? end - 1 : start);
        if (words)
            s.words = words->count(range.innerStart(), range.end);
        if (wantText)
            s.text = doc.plainText(range.innerStart(), range.innerLength());
        result.segments.push_back(std::move(s));
    });
    return result;
}

} // namespace

AnalysisDocument ReadAnalysisDocument(const QByteArray &bytes, bool wantText, bool wantWords,
                                      const CoderAccess &access, const QSet<QString> *codes)
{
    if (bytes.isEmpty())
        return AnalysisDocument();
    return ReadAnalysisDocument(BookmarkDoc(bytes), wantText, wantWords, access, codes);
}

CodingWalkRun::CodingWalkRun(DbfTable &table, const CodingWalkOptions &options)
    : m_options(options), m_access(options.access ? *options.access : CoderAccess{UserRights, CoderName}),
      m_cases(table)
{
    m_cases.setFields(m_options.fields);
    m_cases.setThreads(m_options.threads);
    m_cases.setEventInterval(m_options.eventInterval);
    if (m_options.progress)
        m_cases.setProgress(m_options.progress);
    m_cases.setStopRequest([this] { return stopNow(); });
    if (m_options.records)
        m_cases.setRecordFilter(m_options.records);
}

AnalysisDocument CodingWalkRun::read(const QByteArray &bytes,
                                     const std::function<void(const BookmarkDoc &)> &more) const
{
    if (bytes.isEmpty())
        return AnalysisDocument();
    const BookmarkDoc doc(bytes);
    if (more)
        more(doc);
    return ReadAnalysisDocument(doc, m_options.wantText, m_options.wantWords, m_access, &m_options.codes);
}

bool CodingWalkRun::stopNow()
{
    if (!m_stopped && m_options.stop && m_options.stop())
        m_stopped = true;
    return m_stopped;
}

bool CodingWalkRun::handOn(const CaseDocument &d, AnalysisDocument &doc)
{
    if (m_stopped || (d.slot == 0 && stopNow()))
        return false;
    doc.recNo = d.recNo;
    doc.field = d.field;
    doc.slot = d.slot;
    return true;
}

bool WalkCodings(DbfTable &table, const CodingWalkOptions &options,
                 const std::function<void(AnalysisDocument &&)> &sink)
{
    CodingWalkRun run(table, options);
    run.cases().runParallel<AnalysisDocument>([&run](const CaseDocument &d) { return run.read(d.bytes); },
                                              [&](const CaseDocument &d, AnalysisDocument &doc) {
                                                  if (run.handOn(d, doc))
                                                      sink(std::move(doc));
                                              });
    return run.finished();
}

} // namespace corvanel
