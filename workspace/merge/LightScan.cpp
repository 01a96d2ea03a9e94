#include "workspace/merge/LightScan.h"
#include "platform/richtext/RtfMarkWord.h"
#include "workspace/merge/RtfBytes.h"

#include "platform/text/Cp1252.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvanel
{

namespace
{

// What a control word does to the positions.
enum class Word : std::uint8_t {
    Unknown,     // a word the scanner does not know: nothing, or after "\*" a group skipped
    Format,      // a format the scanner knows: nothing for the positions
    Unit,        // a word that stands for one unit
    Skip,        // a destination whose text takes no position
    Table,       // the font or colour table: no position, but its code pages are checked
    CodePage,    // \ansicpg: read here only for cp1252
    Unicode,     // \u: a character, then its fallback skipped
    UnicodeSkip, // \uc: the length of a \u's fallback in the group
    Declined,    // left to the scanner
};

struct WordEntry {
    std::string_view word;
    Word kind;
    char16_t unit;
};

// Every word the scanner knows, by what it does here.
constexpr WordEntry WordList[] = {
    // units
    {"par", Word::Unit, RtfScanner::ParagraphEnd},
    {"sect", Word::Unit, RtfScanner::ParagraphEnd},
    {"page", Word::Unit, RtfScanner::ParagraphEnd},
    {"line", Word::Unit, RtfScanner::LineBreak},
    {"column", Word::Unit, RtfScanner::LineBreak},
    {"tab", Word::Unit, u'\t'},
    {"emdash", Word::Unit, u'\u2014'},
    {"endash", Word::Unit, u'\u2013'},
    {"emspace", Word::Unit, u'\u2003'},
    {"enspace", Word::Unit, u'\u2002'},
    {"qmspace", Word::Unit, u'\u2005'},
    {"bullet", Word::Unit, u'\u2022'},
    {"lquote", Word::Unit, u'\u2018'},
    {"rquote", Word::Unit, u'\u2019'},
    {"ldblquote", Word::Unit, u'\u201C'},
    {"rdblquote", Word::Unit, u'\u201D'},
    {"zwj", Word::Unit, u'\u200D'},
    {"zwnj", Word::Unit, u'\u200C'},
    {"ltrmark", Word::Unit, u'\u200E'},
    {"rtlmark", Word::Unit, u'\u200F'},
    // destinations whose text takes no position (kept or not)
    {"stylesheet", Word::Skip, 0},
    {"info", Word::Skip, 0},
    {"header", Word::Skip, 0},
    {"headerl", Word::Skip, 0},
    {"headerr", Word::Skip, 0},
    {"headerf", Word::Skip, 0},
    {"footer", Word::Skip, 0},
    {"footerl", Word::Skip, 0},
    {"footerr", Word::Skip, 0},
    {"footerf", Word::Skip, 0},
    {"footnote", Word::Skip, 0},
    {"annotation", Word::Skip, 0},
    {"atnid", Word::Skip, 0},
    {"atnauthor", Word::Skip, 0},
    {"xe", Word::Skip, 0},
    {"tc", Word::Skip, 0},
    {"txe", Word::Skip, 0},
    {"listtable", Word::Skip, 0},
    {"listoverridetable", Word::Skip, 0},
    {"revtbl", Word::Skip, 0},
    {"rsidtbl", Word::Skip, 0},
    {"generator", Word::Skip, 0},
    {"listtext", Word::Skip, 0},
    {"pntext", Word::Skip, 0},
    {"objdata", Word::Skip, 0},
    {"nonshppict", Word::Skip, 0},
    {"shpinst", Word::Skip, 0},
    {"nonesttables", Word::Skip, 0},
    {"nesttableprops", Word::Skip, 0},
    {"private", Word::Skip, 0},
    {"pntxta", Word::Skip, 0},
    {"pntxtb", Word::Skip, 0},
    {"template", Word::Skip, 0},
    {"ftnsep", Word::Skip, 0},
    {"ftnsepc", Word::Skip, 0},
    {"aftnsep", Word::Skip, 0},
    {"aftnsepc", Word::Skip, 0},
    {"background", Word::Skip, 0},
    {"filetbl", Word::Skip, 0},
    {"themedata", Word::Skip, 0},
    {"colorschememapping", Word::Skip, 0},
    {"datastore", Word::Skip, 0},
    {"latentstyles", Word::Skip, 0},
    {"pgdsctbl", Word::Skip, 0},
    {"xmlnstbl", Word::Skip, 0},
    {"userprops", Word::Skip, 0},
    {"docvar", Word::Skip, 0},
    {"formfield", Word::Skip, 0},
    {"datafield", Word::Skip, 0},
    {"fonttbl", Word::Table, 0},
    {"colortbl", Word::Table, 0},
    {"ansicpg", Word::CodePage, 0},
    // tables, pictures, fields, bookmarks read word by word, hidden text, \u, binary data, code pages
    {"cell", Word::Declined, 0},
    {"row", Word::Declined, 0},
    {"nestcell", Word::Declined, 0},
    {"intbl", Word::Declined, 0},
    {"itap", Word::Declined, 0},
    {"trowd", Word::Declined, 0},
    {"cellx", Word::Declined, 0},
    {"pict", Word::Declined, 0},
    {"shppict", Word::Declined, 0},
    {"bkmkstart", Word::Declined, 0},
    {"bkmkend", Word::Declined, 0},
    {"field", Word::Declined, 0},
    {"fldinst", Word::Declined, 0},
    {"pn", Word::Declined, 0},
    {"u", Word::Unicode, 0},
    {"bin", Word::Declined, 0},
    {"v", Word::Declined, 0},
    {"cpg", Word::Declined, 0},
    {"fcharset", Word::Declined, 0},
    // formats
    {"uc", Word::UnicodeSkip, 0},
    {"plain", Word::Format, 0},
    {"b", Word::Format, 0},
    {"i", Word::Format, 0},
    {"strike", Word::Format, 0},
    {"striked", Word::Format, 0},
    {"ul", Word::Format, 0},
    {"uld", Word::Format, 0},
    {"uldb", Word::Format, 0},
    {"uldash", Word::Format, 0},
    {"ulwave", Word::Format, 0},
    {"ulw", Word::Format, 0},
    {"ulnone", Word::Format, 0},
    {"caps", Word::Format, 0},
    {"super", Word::Format, 0},
    {"sub", Word::Format, 0},
    {"nosupersub", Word::Format, 0},
    {"f", Word::Format, 0},
    {"fs", Word::Format, 0},
    {"cf", Word::Format, 0},
    {"cb", Word::Format, 0},
    {"highlight", Word::Format, 0},
    {"chcbpat", Word::Format, 0},
    {"deff", Word::Format, 0},
    {"ls", Word::Format, 0},
    {"ilvl", Word::Format, 0},
    {"pard", Word::Format, 0},
    {"ql", Word::Format, 0},
    {"qc", Word::Format, 0},
    {"qr", Word::Format, 0},
    {"qj", Word::Format, 0},
    {"li", Word::Format, 0},
    {"ri", Word::Format, 0},
    {"fi", Word::Format, 0},
    {"sb", Word::Format, 0},
    {"sa", Word::Format, 0},
    {"tx", Word::Format, 0},
    {"tqr", Word::Format, 0},
    {"tqc", Word::Format, 0},
    {"tqdec", Word::Format, 0},
    {"picwgoal", Word::Format, 0},
    {"pichgoal", Word::Format, 0},
    {"picscalex", Word::Format, 0},
    {"picscaley", Word::Format, 0},
    {"pngblip", Word::Format, 0},
    {"jpegblip", Word::Format, 0},
    {"emfblip", Word::Format, 0},
    {"wmetafile", Word::Format, 0},
    {"dibitmap", Word::Format, 0},
    {"wbitmap", Word::Format, 0},
    {"red", Word::Format, 0},
    {"green", Word::Format, 0},
    {"blue", Word::Format, 0},
};

// The words by their first eight letters (a number, the letters' bytes in memory order, zeros
// after a shorter word's end) and their length, in a table of open addresses.
constexpr std::size_t WordSlots = 512;

inline std::uint64_t wordKey(const char *w, std::size_t n)
{
    std::uint64_t key = 0;
    std::memcpy(&key, w, std::min<std::size_t>(n, 8));
    return key;
}

inline std::size_t wordSlot(std::uint64_t key, std::size_t n)
{
    return std::size_t(((key ^ n) * 0x9E3779B97F4A7C15ull) >> 55) % WordSlots;
}

struct WordSlot {
    std::uint64_t key = 0;
    std::int16_t entry = -1;
};

// The entry of a word (nullptr when the scanner does not know it). `readable`: the bytes that may
// be read from the word's first letter on (eight at once where there are).
[[gnu::always_inline]] inline const WordEntry *findWord(std::string_view word, std::size_t readable)
{
    static const std::array<WordSlot, WordSlots> wordSlots = [] {
        std::array<WordSlot, WordSlots> t{};
        for (std::size_t k = 0; k < std::size(WordList); ++k) {
            const std::string_view w = WordList[k].word;
            const std::uint64_t key = wordKey(w.data(), w.size());
            std::size_t h = wordSlot(key, w.size());
            while (t[h].entry >= 0)
                h = (h + 1) % WordSlots;
            t[h] = {key, std::int16_t(k)};
        }
        return t;
    }();
    static_assert(std::size(WordList) < WordSlots / 2);
    const std::size_t n = word.size();
    std::uint64_t key;
    if (std::endian::native == std::endian::little && readable >= 8) {
        std::memcpy(&key, word.data(), 8);
        if (n < 8)
            key &= (std::uint64_t(1) << (8 * n)) - 1; // little-endian: the first n bytes kept
    } else {
        key = wordKey(word.data(), n);
    }
    for (std::size_t h = wordSlot(key, n);; h = (h + 1) % WordSlots) {
        const WordSlot &slot = wordSlots[h];
        if (slot.entry < 0)
            return nullptr;
        if (slot.key != key)
            continue;
        const WordEntry &e = WordList[std::size_t(slot.entry)];
        if (e.word.size() == n && (n <= 8 || std::memcmp(e.word.data() + 8, word.data() + 8, n - 8) == 0))
            return &e;
    }
}

// Font character sets whose code page is not cp1252 (and not the document's).
bool otherCharset(long long charset)
{
    switch (charset) {
    case 77:
    case 128:
    case 129:
    case 130:
    case 134:
    case 136:
    case 161:
    case 162:
    case 163:
    case 177:
    case 178:
    case 186:
    case 204:
    case 222:
    case 238:
    case 254:
    case 255:
        return true;
    default:
        return false;
    }
}

struct Tables {
    std::array<char16_t, 256> unicode{};
    std::array<bool, 256> special{}; // ends a run of text: a brace, a backslash, a control byte
    std::array<signed char, 256> hex{};
    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            unicode[std::size_t(b)] = cp1252::toUnicode(static_cast<unsigned char>(b));
            Q_ASSERT(unicode[std::size_t(b)] != RtfScanner::ParagraphEnd); // escapes end no paragraph
            special[std::size_t(b)] = b < 0x20 && b != '\t';
            hex[std::size_t(b)] = -1;
        }
        special['{'] = special['}'] = special['\\'] = true;
        for (int d = 0; d < 10; ++d)
            hex[std::size_t('0' + d)] = static_cast<signed char>(d);
        for (int d = 0; d < 6; ++d) {
            hex[std::size_t('a' + d)] = static_cast<signed char>(10 + d);
            hex[std::size_t('A' + d)] = static_cast<signed char>(10 + d);
        }
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

inline bool isLetter(unsigned char c)
{
    return unsigned((c | 0x20) - 'a') < 26u; // a capital differs from its letter in bit 5 alone
}

inline bool isDigit(unsigned char c)
{
    return unsigned(c - '0') < 10u;
}

#if defined(__SSE2__)
// One bit for each of 16 bytes that ends a run of text.
inline unsigned specialMask(__m128i x)
{
    const __m128i control =
        _mm_andnot_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\t')),
                         _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x1F)), x)); // x <= 0x1F, unsigned
    const __m128i brace = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('{')), _mm_cmpeq_epi8(x, _mm_set1_epi8('}'))),
        _mm_cmpeq_epi8(x, _mm_set1_epi8('\\')));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(control, brace)));
}
#endif

// A control word read as the scanner reads it: its letters, its parameter, the blank after it.
struct ControlWord {
    std::string_view word;
    bool hasParam = false;
    long long param = 0;
    int end = 0; // the byte after the word
};

ControlWord readWord(const unsigned char *p, int i, int n)
{
    ControlWord w;
    int j = i + 1;
    while (j < n && isLetter(p[j]))
        ++j;
    w.word = std::string_view(reinterpret_cast<const char *>(p + i + 1), std::size_t(j - i - 1));
    bool negative = false;
    if (j + 1 < n && p[j] == '-' && isDigit(p[j + 1])) {
        negative = true;
        ++j;
    }
    int digits = 0;
    long long v = 0;
    while (j < n && isDigit(p[j])) {
        if (digits < 12)
            v = v * 10 + (p[j] - '0');
        ++digits;
        ++j;
    }
    w.hasParam = digits > 0;
    w.param = std::clamp<long long>(negative ? -v : v, -2147483647LL, 2147483647LL);
    if (j < n && p[j] == ' ')
        ++j;
    w.end = j;
    return w;
}

constexpr int MaxLightDepth = 256; // far below the scanner's own limit
constexpr int MaxUnicodeSkip = 8;  // the scanner's longest \u fallback

class Reader
{
  public:
    Reader(QByteArrayView bytes, RtfScan &out, LightItems *items, QString *namePool = nullptr,
           std::vector<int> *lineBreaks = nullptr)
        : m_p(reinterpret_cast<const unsigned char *>(bytes.data())), m_n(int(bytes.size())), m_items(items),
          m_namePool(namePool), m_lineBreaks(lineBreaks), m_out(out), m_t(tables())
    {
    }
    // Stops at the first paragraph end with at least count units before it: those units are then
    // the scanner's whatever follows (the scanner only ever puts a unit back into the paragraph it
    // reads, when a table starts in it).
    void stopAfter(int count) { m_stopAt = count; }

    bool read()
    {
        if (!RtfScanner::looksLikeRtf(QByteArrayView(m_p, m_n)))
            return false;
        int i = 0;
        while (i < m_n && m_p[i] != '{')
            ++i;
        // Room for every unit (one byte at least each) and for the 16 a run may write ahead. The
        // memory of the text, paragraph starts, marks and spans of the scan read before is used
        // again (a worker reads document after document into the same scan).
        {
            QString text = std::move(m_out.text);
            std::vector<int> starts = std::move(m_out.paragraphStarts);
            std::vector<RtfMark> marks = std::move(m_out.marks);
            m_out = RtfScan{};
            m_out.text = std::move(text);
            m_out.paragraphStarts = std::move(starts);
            m_out.paragraphStarts.clear();
            m_out.marks = std::move(marks);
            m_out.marks.clear();
        }
        m_out.isRtf = true;
        m_out.text.resize(m_n + 32);
        m_text = reinterpret_cast<char16_t *>(m_out.text.data());
        if (m_items) {
            m_items->spans.clear();
            m_items->spans.reserve(std::size_t(m_n / 4 + 16)); // an escape and a run every 8 bytes
        }
        if (m_namePool) {
            m_namePool->resize(m_n + 16);
            m_pool = reinterpret_cast<char16_t *>(m_namePool->data());
        }
        m_out.paragraphStarts.push_back(0);
        if (m_lineBreaks)
            m_lineBreaks->clear();
        m_out.marks.reserve(std::size_t(m_n / 128 + 8)); // a coded document's share of marks
        m_groups.push_back({i, 1});                      // the root group
        ++i;
        int rootEnd = -1;
        const auto &special = m_t.special;
        while (i < m_n) {
            const unsigned char c = m_p[i];
            if (!special[c] || (c == '\\' && i + 1 < m_n && m_p[i + 1] == '\'')) {
                // Text, and the escapes and line ends among it (an escape cut short is left to
                // the control's reading).
                const int next = textRun(i);
                if (next > i) {
                    m_ignorable = false;
                    i = next;
                    continue;
                }
            }
            if (c == '{') {
                const int next = mayBeMark(i) ? mark(i) : i;
                if (next < 0)
                    return false;
                if (next > i) {
                    i = next;
                    continue;
                }
                if (int(m_groups.size()) >= MaxLightDepth)
                    return false;
                m_groups.push_back({i, m_groups.back().uc});
                ++i;
                continue;
            }
            if (c == '}') {
                m_groups.pop_back();
                if (m_groups.empty()) {
                    rootEnd = i;
                    break;
                }
                ++i;
                continue;
            }
            if (c == '\\') {
                i = control(i);
                if (i < 0)
                    return false;
                if (m_stopped) { // a paragraph end (only a control gives one) past the opening
                    m_out.text.truncate(m_len);
                    return true;
                }
                continue;
            }
            if (c != '\r' && c != '\n')
                m_ignorable = false; // a control byte: nothing to show
            ++i;
        }
        if (m_stopped) {
            m_out.text.truncate(m_len);
            return true;
        }
        if (rootEnd < 0)
            return false; // the document ends inside a group
        for (int k = rootEnd + 1; k < m_n; ++k)
            if (m_p[k] > ' ')
                return false; // text after the document's end
        m_out.text.truncate(m_len);
        m_out.endInsertOffset = m_items && m_len > 0 ? m_items->item(m_len - 1).second : rootEnd;
        return true;
    }

  private:
    [[gnu::always_inline]] inline void unit(char16_t c, int b, int e)
    {
        m_text[m_len] = c;
        if (m_items)
            m_items->spans.push_back({m_len, b, e, false});
        ++m_len;
        if (c == RtfScanner::ParagraphEnd) {
            m_out.paragraphStarts.push_back(m_len);
            m_stopped = m_stopAt >= 0 && m_len >= m_stopAt;
        } else if (c == RtfScanner::LineBreak && m_lineBreaks) {
            m_lineBreaks->push_back(m_len - 1);
        }
    }

    // Text from i: runs of bytes (a unit and a byte each), with the escapes, line ends and control
    // bytes between them; stops at a brace, a control word or symbol, or an escape cut short.
    [[gnu::always_inline]] inline int textRun(int i)
    {
        const auto &uni = m_t.unicode;
        const auto &hex = m_t.hex;
        // The reading's state in locals: the spans' stores could otherwise stand for any of them.
        const unsigned char *const p = m_p;
        const int n = m_n;
        char16_t *const text = m_text;
        LightItems *const items = m_items;
        int len = m_len;
        for (;;) {
            const int s = i;
            char16_t *dst = text + len;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            while (i + 16 <= n) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
                const unsigned stop = specialMask(x);
                const int k = stop ? __builtin_ctz(stop) : 16;
                if (_mm_movemask_epi8(x) == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(x, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8), _mm_unpackhi_epi8(x, zero));
                } else {
                    for (int j = 0; j < k; ++j)
                        dst[j] = uni[p[i + j]];
                }
                dst += k;
                i += k;
                if (stop)
                    break;
            }
            if (i + 16 > n)
#endif
                for (; i < n && !m_t.special[p[i]]; ++i)
                    *dst++ = uni[p[i]];
            if (i > s) {
                if (items)
                    items->spans.push_back({len, s, i, true});
                len += i - s;
            }
            // What may stand between two runs: an escape, a line end, a control byte.
            if (i >= n)
                break;
            const unsigned char c = p[i];
            if (c == '\\') {
                if (i + 3 >= n || p[i + 1] != '\'' || hex[p[i + 2]] < 0 || hex[p[i + 3]] < 0)
                    break;
                // A unit as unit() writes one (no code page character is a paragraph end).
                const char16_t ch = uni[std::size_t(hex[p[i + 2]] * 16 + hex[p[i + 3]])];
                if (ch >= 0x20 || ch == u'\t') {
                    text[len] = ch;
                    if (items)
                        items->spans.push_back({len, i, i + 4, false});
                    ++len;
                }
                i += 4;
                continue;
            }
            if (c == '{' || c == '}')
                break;
            ++i; // a line end or another control byte: nothing to show
        }
        m_len = len;
        return i;
    }

    // Whether the group whose brace is at i may be a mark's. Most groups open with another word,
    // known by their first bytes: a mark's group opens with the symbol * and the word, or with the
    // word, and the word begins with "bkmk".
    [[gnu::always_inline]] inline bool mayBeMark(int i) const
    {
        return i + 3 >= m_n ||
               (m_p[i + 1] == '\\' && (m_p[i + 2] == '*' || (m_p[i + 2] == 'b' && m_p[i + 3] == 'k')));
    }

    // A bookmark mark "{\*\bkmkstart name}" at i read whole: its end. i when the group is no
    // mark; -1 when it is one of a form this reading leaves to the scanner.
    int mark(int i)
    {
        // The form writers give a mark, word for word, else the mark's word read as every reader
        // of marks reads it.
        static constexpr std::string_view StartGroup("{\\*\\bkmkstart "), EndGroup("{\\*\\bkmkend ");
        const std::string_view at(reinterpret_cast<const char *>(m_p + i), std::size_t(m_n - i));
        RtfMarkWord word;
        if (at.starts_with(StartGroup)) {
            word = {RtfMarkWord::Mark, true, i + int(StartGroup.size())};
        } else if (at.starts_with(EndGroup)) {
            word = {RtfMarkWord::Mark, false, i + int(EndGroup.size())};
        } else {
            word = ReadRtfMarkWord(m_p, i, m_n);
        }
        if (word.kind == RtfMarkWord::NotAMark)
            return i;
        if (word.kind == RtfMarkWord::Longer)
            return -1;
        const bool isStart = word.isStart;
        int j = word.nameBegin;
        // The closing brace: looked for here for a name of its own (its size), else met as the
        // name is read (no mark's name holds a brace).
        int close = -1;
        const auto findClose = [this, &close](int from) {
            const void *brace = std::memchr(m_p + from, '}', std::size_t(m_n - from));
            close = brace ? int(static_cast<const unsigned char *>(brace) - m_p) : -1;
            return close >= 0;
        };
        // The name's units go to the pool (no more units than bytes, and room for the 16 a run
        // writes ahead) or to a string of their own.
        QString name;
        if (!m_pool) {
            if (!findClose(j))
                return -1;
            name = QString(close - j + 16, Qt::Uninitialized);
        }
        char16_t *const nameBegin = m_pool ? m_pool + m_poolUsed : reinterpret_cast<char16_t *>(name.data());
        char16_t *d = nameBegin;
        const auto &uni = m_t.unicode;
        const auto &hex = m_t.hex;
        for (;;) {
            if (j >= m_n)
                return -1; // no closing brace
            const unsigned char c = m_p[j];
            if (c == '}') {
                close = j;
                break;
            }
            if (!m_t.special[c]) {
                // A run of the name's bytes (the closing brace, a special byte, ends it at the
                // latest: sixteen bytes are read wherever the document has them).
#if defined(__SSE2__)
                const __m128i zero = _mm_setzero_si128();
                while (j + 16 <= m_n) {
                    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p + j));
                    const unsigned stop = specialMask(x);
                    const int k = stop ? __builtin_ctz(stop) : 16;
                    if (_mm_movemask_epi8(x) == 0) {
                        // Sixteen units written, k kept: the name has room for 16 past its end.
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(x, zero));
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(x, zero));
                    } else {
                        for (int q = 0; q < k; ++q)
                            d[q] = uni[m_p[j + q]];
                    }
                    d += k;
                    j += k;
                    if (stop)
                        break;
                }
#endif
                for (; j < m_n && !m_t.special[m_p[j]]; ++j)
                    *d++ = uni[m_p[j]];
            } else if (c == '\\' && j + 3 < m_n && m_p[j + 1] == '\'' && hex[m_p[j + 2]] >= 0 &&
                       hex[m_p[j + 3]] >= 0) {
                // (None of its bytes is the closing brace.)
                *d++ = uni[std::size_t(hex[m_p[j + 2]] * 16 + hex[m_p[j + 3]])];
                j += 4;
            } else if (c == '\r' || c == '\n') {
                ++j;
            } else if (c == '\\' && j + 1 < m_n && m_p[j + 1] == 'u') {
                // A \u character and its fallback of escapes and bytes, as the scanner reads a
                // name that holds one.
                if (close < 0 && !findClose(j))
                    return -1;
                const ControlWord w = readWord(m_p, j, m_n);
                if (w.word != "u" || !w.hasParam || w.end > close)
                    return -1;
                *d++ = char16_t((w.param < 0 ? w.param + 65536 : w.param) & 0xFFFF);
                j = w.end;
                for (int left = m_groups.back().uc; left > 0 && j < close;) {
                    const unsigned char f = m_p[j];
                    if (f == '\r' || f == '\n') {
                        ++j;
                        continue;
                    }
                    if (f == '\\' && j + 3 < close && m_p[j + 1] == '\'' && hex[m_p[j + 2]] >= 0 &&
                        hex[m_p[j + 3]] >= 0)
                        j += 4;
                    else if (!m_t.special[f])
                        ++j;
                    else
                        return -1;
                    --left;
                }
            } else {
                return -1;
            }
        }
        if (m_pool) {
            name = QString::fromRawData(reinterpret_cast<const QChar *>(nameBegin), qsizetype(d - nameBegin));
            m_poolUsed += int(d - nameBegin);
        } else {
            name.truncate(qsizetype(d - nameBegin));
        }
        m_ignorable = false;
        RtfMark &m = m_out.marks.emplace_back();
        m.name = std::move(name);
        m.isStart = isStart;
        m.pos = m_len;
        m.byteBegin = i;
        m.byteEnd = close + 1;
        unit(RtfScanner::ObjectChar, i, close + 1);
        return close + 1;
    }

    // A control word or symbol at i: where reading goes on, or -1 to decline.
    int control(int i)
    {
        if (i + 1 >= m_n)
            return -1;
        const unsigned char c = m_p[i + 1];
        if (isLetter(c)) {
            // The words a body is mostly made of, known by their bytes: bold and italic with no
            // parameter, and the paragraph end with none.
            if (i + 4 < m_n) {
                if ((c == 'b' || c == 'i') && m_p[i + 2] == ' ') {
                    m_ignorable = false;
                    return i + 3;
                }
                const unsigned char after = m_p[i + 4];
                if (c == 'p' && m_p[i + 2] == 'a' && m_p[i + 3] == 'r' && !isLetter(after) &&
                    !isDigit(after) && after != '-') {
                    m_ignorable = false;
                    const int end = after == ' ' ? i + 5 : i + 4;
                    unit(RtfScanner::ParagraphEnd, i, end);
                    return end;
                }
            }
            const ControlWord w = readWord(m_p, i, m_n);
            const bool ignorable = m_ignorable;
            m_ignorable = false;
            const WordEntry *e = w.word.size() <= 32 ? findWord(w.word, std::size_t(m_n - i - 1)) : nullptr;
            switch (e ? e->kind : Word::Unknown) {
            case Word::Unknown:
                return ignorable ? skipGroup(w.end) : w.end;
            case Word::Format:
                return w.end;
            case Word::Unit:
                unit(e->unit, i, w.end);
                return w.end;
            case Word::Skip:
            case Word::Table:
                return skipGroup(w.end);
            case Word::CodePage:
                return w.hasParam && w.param != 1252 ? -1 : w.end;
            case Word::UnicodeSkip:
                m_groups.back().uc =
                    std::uint8_t(std::clamp<long long>(w.hasParam ? w.param : 1, 0, MaxUnicodeSkip));
                return w.end;
            case Word::Unicode: {
                // Characters of the position model's own and others the scanner mends or drops
                // are left to it.
                const char16_t ch = char16_t((w.param < 0 ? w.param + 65536 : w.param) & 0xFFFF);
                if (ch < 0x20 || ch == RtfScanner::LineBreak || ch == RtfScanner::ParagraphEnd ||
                    (ch >= 0xD800 && ch <= 0xDFFF) || ch == RtfScanner::ObjectChar ||
                    ch == RtfScanner::CellStart || ch == RtfScanner::TableEnd)
                    return -1;
                int end = w.end;
                const int next = skipFallback(w.end, end);
                if (next < 0)
                    return -1;
                unit(ch, i, end);
                return next;
            }
            case Word::Declined:
                return -1;
            }
            return -1;
        }
        if (c == '\'') {
            if (i + 3 >= m_n || m_t.hex[m_p[i + 2]] < 0 || m_t.hex[m_p[i + 3]] < 0)
                return -1;
            m_ignorable = false;
            const char16_t ch = m_t.unicode[std::size_t(m_t.hex[m_p[i + 2]] * 16 + m_t.hex[m_p[i + 3]])];
            if (ch >= 0x20 || ch == u'\t')
                unit(ch, i, i + 4);
            return i + 4;
        }
        if (c == '*') {
            // Only a \* that opens its group makes an unknown word skip the group.
            m_ignorable = m_groups.back().begin == i - 1;
            return i + 2;
        }
        m_ignorable = false;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            unit(char16_t(c), i, i + 2);
            break;
        case '~':
            unit(u'\u00A0', i, i + 2);
            break;
        case '_':
            unit(u'\u2011', i, i + 2);
            break;
        case '\t':
            unit(u'\t', i, i + 2);
            break;
        case '\r':
        case '\n':
            unit(RtfScanner::ParagraphEnd, i, i + 2);
            break;
        default:
            break; // an optional hyphen, an index mark: nothing to show
        }
        return i + 2;
    }

    // The fallback of a \u from i: as many items as the group's \uc says (an escape, a control
    // word or symbol, a byte; line ends count for nothing), ended early by a brace. Returns where
    // reading goes on, and in end where the last item ends (unchanged when none); -1 for a
    // fallback this reading leaves to the scanner.
    int skipFallback(int i, int &end) const
    {
        for (int left = m_groups.back().uc; left > 0 && i < m_n;) {
            const unsigned char c = m_p[i];
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c == '{' || c == '}')
                break;
            if (c != '\\') {
                ++i;
            } else if (i + 1 >= m_n) {
                return -1;
            } else if (isLetter(m_p[i + 1])) {
                const ControlWord w = readWord(m_p, i, m_n);
                if (w.word == "bin")
                    return -1;
                i = w.end;
            } else if (m_p[i + 1] == '\'') {
                if (i + 3 >= m_n || m_t.hex[m_p[i + 2]] < 0 || m_t.hex[m_p[i + 3]] < 0)
                    return -1;
                i += 4;
            } else if (m_p[i + 1] == '*') {
                return -1;
            } else {
                i += 2;
            }
            --left;
            end = i;
        }
        return i;
    }

    // The rest of the innermost group from i, whose text takes no position: its end, or -1 when
    // it is the root group or holds what could change a code page or hide raw bytes.
    int skipGroup(int i)
    {
        if (m_groups.size() < 2)
            return -1; // the root's text would go elsewhere
        int depth = 1;
        for (;;) {
            i = int(rtfbytes::NextBraceOrBackslash(m_p, i, m_n));
            if (i >= m_n)
                return -1;
            const unsigned char c = m_p[i];
            if (c == '{') {
                ++depth;
                ++i;
            } else if (c == '}') {
                ++i;
                if (--depth == 0) {
                    m_groups.pop_back();
                    return i;
                }
            } else if (i + 1 < m_n && isLetter(m_p[i + 1])) {
                const ControlWord w = readWord(m_p, i, m_n);
                if (w.word == "bin" || w.word == "cpg" || (w.word == "fcharset" && otherCharset(w.param)) ||
                    (w.word == "ansicpg" && w.hasParam && w.param != 1252))
                    return -1;
                i = w.end;
            } else {
                i += 2; // a control symbol, an escaped brace among them
            }
        }
    }

    const unsigned char *m_p;
    int m_n;
    LightItems *m_items;
    QString *m_namePool;
    std::vector<int> *m_lineBreaks; // the positions of the line breaks, when asked
    char16_t *m_pool = nullptr;     // the pool's units, when names are kept there
    int m_poolUsed = 0;
    RtfScan &m_out;
    const Tables &m_t;
    char16_t *m_text = nullptr;
    int m_len = 0;
    struct Group {
        int begin = 0;       // the group's brace
        std::uint8_t uc = 1; // the length of a \u's fallback
    };
    // The open groups, the root first: no deeper than the reading goes.
    struct Groups {
        std::array<Group, MaxLightDepth> items;
        int count = 0;
        void push_back(Group g) { items[std::size_t(count++)] = g; }
        void pop_back() { --count; }
        Group &back() { return items[std::size_t(count - 1)]; }
        const Group &back() const { return items[std::size_t(count - 1)]; }
        std::size_t size() const { return std::size_t(count); }
        bool empty() const { return count == 0; }
    } m_groups;
    bool m_ignorable = false;
    int m_stopAt = -1;
    bool m_stopped = false;
};

} // namespace

bool LightScanRtf(QByteArrayView bytes, RtfScan &out, LightItems *items, QString *namePool,
                  std::vector<int> *lineBreaks)
{
    if (bytes.size() > 0x3FFFFFFF)
        return false;
    Reader reader(bytes, out, items, namePool, lineBreaks);
    return reader.read();
}

bool LightOpeningText(QByteArrayView bytes, int count, QString &text)
{
    if (bytes.size() > 0x3FFFFFFF)
        return false;
    // No name of a mark is asked: they go to a pool the thread keeps rather than to strings of
    // their own.
    thread_local QString namePool;
    bool read = false;
    {
        RtfScan scan;
        Reader reader(bytes, scan, nullptr, &namePool);
        reader.stopAfter(std::max(count, 0));
        read = reader.read();
        if (read) {
            scan.text.truncate(std::max(count, 0));
            text = std::move(scan.text);
        }
    }
    if (namePool.capacity() > (1 << 20))
        namePool = QString(); // a long document's pool is not kept
    return read;
}

} // namespace corvanel
