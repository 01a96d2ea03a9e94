#include "workspace/merge/KeyScan.h"

#include "platform/richtext/RtfScanner.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvanel
{

namespace
{

// Control words that send a group's text elsewhere (or read bytes raw): a bookmark inside such a
// group may be no mark at all, so a group holding one of them and a bookmark is left to the
// scanner. The list is wider than what the scanner treats so: a word too many only costs a whole
// scan.
constexpr std::array<std::string_view, 66> RedirectingWords = {
    "aftnsep",
    "aftnsepc",
    "annotation",
    "atnauthor",
    "atnid",
    "background",
    "bin",
    "bkmkend",
    "bkmkstart",
    "colorschememapping",
    "colortbl",
    "datafield",
    "datastore",
    "docvar",
    "field",
    "filetbl",
    "fldinst",
    "fldrslt",
    "fonttbl",
    "footer",
    "footerf",
    "footerl",
    "footerr",
    "footnote",
    "formfield",
    "ftnsep",
    "ftnsepc",
    "generator",
    "header",
    "headerf",
    "headerl",
    "headerr",
    "info",
    "latentstyles",
    "listoverridetable",
    "listtable",
    "listtext",
    "nesttableprops",
    "nonesttables",
    "nonshppict",
    "object",
    "objdata",
    "pgdsctbl",
    "pict",
    "pn",
    "pntext",
    "pntxta",
    "pntxtb",
    "private",
    "result",
    "revtbl",
    "rsidtbl",
    "shp",
    "shpinst",
    "shppict",
    "shptxt",
    "stylesheet",
    "tc",
    "template",
    "themedata",
    "txe",
    "userprops",
    "xe",
    "xmlnstbl",
    "objclass",
    "objemb",
};

static_assert(std::all_of(RedirectingWords.begin(), RedirectingWords.end(),
                          [](std::string_view w) { return !w.empty() && w.size() < 32; }));

// The words the pass acts on besides the redirecting ones.
constexpr std::array<std::string_view, 5> ReadWords = {"ansicpg", "fcharset", "cpg", "uc", "u"};

// For each first letter, the lengths of the words of both lists that begin with it: most words of
// a body (\par, \b, \f0, \fs20) share no first letter and length with any of them, and are told
// apart by this table alone.
constexpr std::array<std::uint32_t, 128> WordLengthsByFirst = [] {
    std::array<std::uint32_t, 128> t{};
    for (const std::string_view w : RedirectingWords)
        t[std::size_t(w[0]) & 127] |= std::uint32_t(1) << w.size();
    for (const std::string_view w : ReadWords)
        t[std::size_t(w[0]) & 127] |= std::uint32_t(1) << w.size();
    return t;
}();

// Whether a word may be one of either list (word: not empty).
[[gnu::always_inline]] inline bool mayActOn(std::string_view word)
{
    return word.size() < 32 && (WordLengthsByFirst[std::size_t(static_cast<unsigned char>(word[0])) & 127] &
                                (std::uint32_t(1) << word.size())) != 0;
}

// What a word of either list does.
enum class Acts : std::uint8_t {
    Redirects, // sends its group's text elsewhere
    CodePage,  // \ansicpg: read for cp1252 alone
    Charset,   // \fcharset: read for the charsets of cp1252 alone
    Declines,  // another code page, binary data, a bookmark word outside its plain group
    Fallback,  // \uc
    Unicode,   // \u
};

struct ActedWord {
    std::string_view word;
    Acts acts;
};

constexpr std::array<ActedWord, RedirectingWords.size() + ReadWords.size()> ActedWords = [] {
    std::array<ActedWord, RedirectingWords.size() + ReadWords.size()> t{};
    std::size_t k = 0;
    for (const std::string_view w : RedirectingWords)
        t[k++] = {w, w == "bin" || w == "bkmkstart" || w == "bkmkend" ? Acts::Declines : Acts::Redirects};
    t[k++] = {"ansicpg", Acts::CodePage};
    t[k++] = {"fcharset", Acts::Charset};
    t[k++] = {"cpg", Acts::Declines};
    t[k++] = {"uc", Acts::Fallback};
    t[k++] = {"u", Acts::Unicode};
    return t;
}();
static_assert(ReadWords.size() == 5);

// The words of both lists by a hash of their length and letters, in a table of open addresses.
constexpr std::size_t ActedSlots = 256;

constexpr std::size_t actedHash(std::string_view w)
{
    return (w.size() * 131 + std::size_t(static_cast<unsigned char>(w[0])) * 31 +
            std::size_t(static_cast<unsigned char>(w[w.size() - 1])) * 7 +
            std::size_t(static_cast<unsigned char>(w[w.size() / 2])) * 3) %
           ActedSlots;
}

constexpr std::array<std::int16_t, ActedSlots> ActedTable = [] {
    std::array<std::int16_t, ActedSlots> t{};
    for (std::int16_t &slot : t)
        slot = -1;
    for (std::size_t k = 0; k < ActedWords.size(); ++k) {
        std::size_t h = actedHash(ActedWords[k].word);
        while (t[h] >= 0)
            h = (h + 1) % ActedSlots;
        t[h] = std::int16_t(k);
    }
    return t;
}();

// The word of either list that a word is, or null (word: not empty).
const ActedWord *actedWord(std::string_view word)
{
    for (std::size_t h = actedHash(word);; h = (h + 1) % ActedSlots) {
        const int k = ActedTable[h];
        if (k < 0)
            return nullptr;
        if (ActedWords[std::size_t(k)].word == word)
            return &ActedWords[std::size_t(k)];
    }
}

bool isAsciiLetter(unsigned char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// The value of a hexadecimal digit, -1 for any other byte.
constexpr std::array<signed char, 256> HexDigits = [] {
    std::array<signed char, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[std::size_t(b)] = b >= '0' && b <= '9'   ? static_cast<signed char>(b - '0')
                            : b >= 'a' && b <= 'f' ? static_cast<signed char>(b - 'a' + 10)
                            : b >= 'A' && b <= 'F' ? static_cast<signed char>(b - 'A' + 10)
                                                   : static_cast<signed char>(-1);
    return t;
}();

int hexValue(unsigned char c)
{
    return HexDigits[c];
}

// Whether p[i], p[i + 1] are two hexadecimal digits.
[[gnu::always_inline]] inline bool twoHexDigits(const unsigned char *p, qsizetype i)
{
    return (HexDigits[p[i]] | HexDigits[p[i + 1]]) >= 0;
}

// The characters of a name's text bytes: cp1252, a line end nothing (0xFFFF) and another control
// byte not read here (0).
const std::array<char16_t, 256> &nameChars()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] = b < 0x20 || b == 0x7f ? 0 : cp1252::toUnicode(static_cast<unsigned char>(b));
        t['\r'] = t['\n'] = 0xFFFF;
        return t;
    }();
    return table;
}

// The characters of escaped bytes (cp1252).
const std::array<char16_t, 256> &escapedChars()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] = cp1252::toUnicode(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

// A group being read: whether a word in it redirects its text, and whether a bookmark start or
// end stands in it or in a group inside it.
// (No initial values: the pass's stack of them is written as groups open.)
struct Group {
    bool redirected;
    bool holdsMark;
    std::uint8_t uc; // the length of a \u's fallback (\uc)
};

constexpr int MaxDepth = 1000; // far below the scanner's own limit

// The units of a name being read: kept by each thread from one name to the next, so that names
// cost no allocation.
class NameUnits
{
  public:
    char16_t *data() { return m_units.data(); }
    int size() const { return m_size; }
    void clear() { m_size = 0; }
    // Room for `more` units past the ones read: where they go.
    char16_t *room(std::size_t more)
    {
        if (m_units.size() < std::size_t(m_size) + more)
            m_units.resize(std::max(std::size_t(m_size) + more, 2 * m_units.size()));
        return m_units.data() + m_size;
    }
    void grow(std::ptrdiff_t by) { m_size += int(by); }
    void push(char16_t u) { *room(1) = u, ++m_size; }
    // A long name once read gives its memory back.
    void trim()
    {
        if (m_units.size() > 4096)
            std::vector<char16_t>().swap(m_units);
    }

  private:
    std::vector<char16_t> m_units = std::vector<char16_t>(256);
    int m_size = 0;
};

// Text from i (a byte of text, or an escape's backslash) on past its bytes and its escapes: the
// index of the next brace or backslash that starts no escape (an escape cut short by the end
// included), n at the end, or -1 at an escape without its two digits. The escapes found in a
// block of sixteen bytes are passed over without a new search.
[[gnu::always_inline]] inline qsizetype skipText(const unsigned char *p, qsizetype i, qsizetype n)
{
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'), slash = _mm_set1_epi8('\\');
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        // The bytes of an escape after its backslash are no brace or backslash: they set no bit.
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(
                 _mm_or_si128(_mm_cmpeq_epi8(x, open), _mm_cmpeq_epi8(x, close)), _mm_cmpeq_epi8(x, slash))));
             mask != 0; mask &= mask - 1) {
            const qsizetype j = i + qsizetype(__builtin_ctz(mask));
            if (p[j] != '\\' || j + 3 >= n || p[j + 1] != '\'')
                return j;
            if (!twoHexDigits(p, j + 2))
                return -1;
        }
    }
#endif
    for (;;) {
        while (i < n && p[i] != '{' && p[i] != '}' && p[i] != '\\')
            ++i;
        if (i + 3 >= n || p[i] != '\\' || p[i + 1] != '\'')
            return i;
        if (!twoHexDigits(p, i + 2))
            return -1;
        i += 4;
    }
}

// Whether p[i] starts a \u character: a backslash, "u" and a number.
bool startsUnicode(const unsigned char *p, qsizetype i, qsizetype n)
{
    return i + 2 < n && p[i + 1] == 'u' &&
           ((p[i + 2] >= '0' && p[i + 2] <= '9') ||
            (p[i + 2] == '-' && i + 3 < n && p[i + 3] >= '0' && p[i + 3] <= '9'));
}

// The \u character at p[i] (startsUnicode) in a name and its fallback of uc escapes or bytes (line
// ends left out), ended early by a closing brace: where reading goes on, or -1 for a fallback of
// anything else. unit: the character.
qsizetype readUnicode(const unsigned char *p, qsizetype i, qsizetype n, int uc, char16_t &unit)
{
    qsizetype j = i + 2;
    const bool negative = p[j] == '-';
    j += negative;
    long long v = 0;
    for (int digits = 0; j < n && p[j] >= '0' && p[j] <= '9'; ++j, ++digits)
        if (digits < 12) // as the scanner reads a parameter
            v = v * 10 + (p[j] - '0');
    v = std::clamp<long long>(negative ? -v : v, -2147483647LL, 2147483647LL);
    if (j < n && p[j] == ' ')
        ++j;
    unit = char16_t((v < 0 ? v + 65536 : v) & 0xFFFF);
    for (int left = uc; left > 0 && j < n;) {
        const unsigned char f = p[j];
        if (f == '\r' || f == '\n') {
            ++j;
            continue;
        }
        if (f == '}')
            break;
        if (f == '\\' && j + 3 < n && p[j + 1] == '\'' && twoHexDigits(p, j + 2))
            j += 4;
        else if ((f >= 0x20 || f == '\t') && f != '{' && f != '\\')
            ++j;
        else
            return -1;
        --left;
    }
    return j;
}

// The name of "{\*\bkmkstart name}" from the first byte after the word's blank, into name: text
// bytes, \'hh escapes (cp1252) and \u characters (their fallbacks left out), line ends left out
// as the scanner leaves them. Returns the index of the closing brace (the first after the name's
// start, as nothing the name may hold is one), or -1 when the name is empty or holds anything else.
qsizetype readStartName(const unsigned char *p, qsizetype i, qsizetype n, NameUnits &name, int uc)
{
    const std::array<char16_t, 256> &chars = nameChars();
    name.clear();
    const void *brace = std::memchr(p + i, '}', std::size_t(n - i));
    if (!brace)
        return -1;
    const qsizetype close = static_cast<const unsigned char *>(brace) - p;
    // No more units than bytes, and room for the sixteen a block writes.
    char16_t *const first = name.room(std::size_t(close - i) + 16);
    char16_t *out = first;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20 - 1), above = _mm_set1_epi8(0x7f), open = _mm_set1_epi8('{'),
                  slash = _mm_set1_epi8('\\'), zero = _mm_setzero_si128();
#endif
    while (i < close) {
#if defined(__SSE2__)
        if (i + 16 <= n) {
            // Sixteen units written, as many kept as bytes stand for themselves: printable ASCII
            // but a brace or a backslash (signed: the bytes from 0x80 on are below 0x1f too).
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const unsigned plain = unsigned(_mm_movemask_epi8(
                _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(x, open), _mm_cmpeq_epi8(x, slash)),
                                 _mm_and_si128(_mm_cmpgt_epi8(x, below), _mm_cmplt_epi8(x, above)))));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(x, zero));
            const qsizetype k = std::min<qsizetype>(16, close - i);
            const unsigned other = ~plain & ((1u << k) - 1);
            const qsizetype kept = other ? qsizetype(__builtin_ctz(other)) : k;
            out += kept;
            i += kept;
            if (!other)
                continue;
        }
#endif
        const unsigned char c = p[i];
        if (c == '\\') {
            // An escaped byte, a \u character, or something this pass does not read.
            if (i + 3 < n && p[i + 1] == '\'' && twoHexDigits(p, i + 2)) {
                *out++ = escapedChars()[std::size_t(hexValue(p[i + 2]) * 16 + hexValue(p[i + 3]))];
                i += 4;
                continue;
            }
            if (!startsUnicode(p, i, n))
                return -1;
            i = readUnicode(p, i, n, uc, *out++);
            if (i < 0)
                return -1;
            continue;
        }
        if (c == '{')
            return -1;
        const char16_t u = chars[c];
        if (u == 0)
            return -1;
        *out = u;
        out += u != 0xFFFF;
        ++i;
    }
    name.grow(out - first);
    return name.size() == 0 ? -1 : close;
}

// The end of "{\*\bkmkend name}" from the first byte after the word's blank: as readStartName
// finds it, but the name's bytes between escapes are not read (its name is not asked).
qsizetype readEndName(const unsigned char *p, qsizetype i, qsizetype n, int uc)
{
    const qsizetype begin = i;
    while (i < n) {
        i = skipText(p, i, n);
        if (i < 0 || i >= n || p[i] == '{')
            return -1; // an escape without its two digits, the end, a group
        if (p[i] == '}')
            return i == begin ? -1 : i;
        // A backslash that starts no escape: a \u character, or something this pass does not read.
        if (!startsUnicode(p, i, n))
            return -1;
        char16_t unit = 0;
        i = readUnicode(p, i, n, uc, unit);
        if (i < 0)
            return -1;
    }
    return -1;
}

// Whether the bytes at p begin with `what` (of at most eight bytes; that many readable at p),
// compared as one number.
template <std::size_t Size>
[[gnu::always_inline]] inline bool bytesAre(const unsigned char *p, const char (&what)[Size])
{
    static_assert(Size - 1 <= 8);
    std::uint64_t v = 0, w = 0;
    std::memcpy(&v, p, Size - 1);
    std::memcpy(&w, what, Size - 1);
    return v == w;
}

// The pass itself: each name goes to take(std::u16string_view) as it is read.
template <typename Take> bool scanStartNames(QByteArrayView bytes, Take &&take)
{
    if (!RtfScanner::looksLikeRtf(bytes))
        return true; // plain text holds no bookmarks
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    static constexpr std::string_view StartGroup = "{\\*\\bkmkstart ";
    static constexpr std::string_view EndGroup = "{\\*\\bkmkend ";
    static_assert(EndGroup.size() < StartGroup.size());
    const std::string_view all(bytes.data(), std::size_t(n));
    if (all.find("bkmkstart") == std::string_view::npos)
        return true; // no start can be read without its word
    // The open groups, the document's own first.
    std::array<Group, MaxDepth> stack;
    int depth = 0;
    qsizetype i = 0;
    while (i < n && p[i] != '{')
        ++i;
    thread_local NameUnits name;
    struct Trim {
        ~Trim() { name.trim(); }
    } trim;
    while (i < n) {
        const unsigned char c = p[i];
        if (c == '{') {
            if (depth >= MaxDepth)
                return false;
            // "{\*\bkmk": perhaps a mark (eight bytes read as one number, then the six or four
            // after them).
            if (depth > 0 && i + qsizetype(EndGroup.size()) <= n && bytesAre(p + i, "{\\*\\bkmk")) {
                const bool start = i + qsizetype(StartGroup.size()) <= n && bytesAre(p + i + 8, "start ");
                if (start || bytesAre(p + i + 8, "end ")) {
                    const int uc = stack[std::size_t(depth - 1)].uc;
                    const qsizetype close =
                        start ? readStartName(p, i + qsizetype(StartGroup.size()), n, name, uc)
                              : readEndName(p, i + qsizetype(EndGroup.size()), n, uc);
                    if (close < 0)
                        return false;
                    if (start)
                        take(std::u16string_view(name.data(), std::size_t(name.size())));
                    stack[std::size_t(depth - 1)].holdsMark = true;
                    i = close + 1;
                    continue;
                }
            }
            stack[std::size_t(depth)] = {false, false,
                                         depth == 0 ? std::uint8_t(1) : stack[std::size_t(depth - 1)].uc};
            ++depth;
            ++i;
            continue;
        }
        if (c == '}') {
            if (depth == 0)
                return false;
            const Group closing = stack[std::size_t(--depth)];
            if (closing.redirected && closing.holdsMark)
                return false;
            ++i;
            if (depth == 0) {
                // The document's end: nothing but blanks may follow.
                for (; i < n; ++i)
                    if (p[i] > ' ')
                        return false;
                return true;
            }
            stack[std::size_t(depth - 1)].holdsMark |= closing.holdsMark;
            continue;
        }
        if (c != '\\' || (i + 3 < n && p[i + 1] == '\'')) {
            // Text and the escaped bytes among it: on to the next brace or other backslash (an
            // escape cut short is left to the control's reading).
            i = skipText(p, i, n);
            if (i < 0)
                return false; // an escape without its two digits
            continue;
        }
        if (depth == 0)
            return false;
        Group &group = stack[std::size_t(depth - 1)];
        // A control word or symbol.
        if (i + 1 >= n)
            return false;
        const unsigned char s = p[i + 1];
        if (!isAsciiLetter(s)) {
            if (s == '\'') {
                if (i + 3 >= n || !twoHexDigits(p, i + 2))
                    return false;
                i += 4;
            } else if (s == '\\' || s == '{' || s == '}' || s == '~' || s == '-' || s == '_' || s == '\r' ||
                       s == '\n') {
                i += 2;
            } else if (s == '*') {
                group.redirected = true;
                i += 2;
            } else {
                return false;
            }
            continue;
        }
        qsizetype e = i + 2;
        while (e < n && isAsciiLetter(p[e]))
            ++e;
        const std::string_view word(bytes.data() + i + 1, std::size_t(e - i - 1));
        bool negative = false;
        if (e < n && p[e] == '-') {
            negative = true;
            ++e;
        }
        const qsizetype digits = e;
        long long value = 0;
        while (e < n && p[e] >= '0' && p[e] <= '9') {
            if (value < 100000000)
                value = value * 10 + (p[e] - '0');
            ++e;
        }
        const bool hasParam = e > digits;
        if (negative && !hasParam)
            return false;
        if (mayActOn(word))
            if (const ActedWord *acted = actedWord(word)) {
                if (negative)
                    value = -value;
                switch (acted->acts) {
                case Acts::Redirects:
                    group.redirected = true;
                    break;
                case Acts::CodePage: // the names are decoded as cp1252
                    if (value != 1252)
                        return false;
                    break;
                case Acts::Charset:
                    if (value != 0 && value != 1 && value != 2)
                        return false;
                    break;
                case Acts::Declines:
                    // Another code page, binary data, or a bookmark word outside the plain form
                    // "{\*\bkmkstart name}": left to the scanner.
                    return false;
                case Acts::Fallback:
                    group.uc = std::uint8_t(std::clamp<long long>(hasParam ? value : 1, 0, 8));
                    break;
                case Acts::Unicode:
                    // A \u fallback that could swallow a brace.
                    if (e < n && (p[e] == '{' || p[e] == '}'))
                        return false;
                    break;
                }
            }
        if (e < n && p[e] == ' ')
            ++e;
        i = e;
    }
    // Unbalanced braces: the scanner closes the groups left open at the end.
    while (depth > 0) {
        const Group closing = stack[std::size_t(--depth)];
        if (closing.redirected && closing.holdsMark)
            return false;
        if (depth > 0)
            stack[std::size_t(depth - 1)].holdsMark |= closing.holdsMark;
    }
    return true;
}

} // namespace

bool ScanStartBookmarkNames(QByteArrayView bytes, std::vector<QString> &names)
{
    names.clear();
    return scanStartNames(bytes, [&names](std::u16string_view name) {
        names.push_back(QString::fromUtf16(name.data(), qsizetype(name.size())));
    });
}

bool ForEachStartBookmarkName(QByteArrayView bytes, const std::function<void(QStringView name)> &take)
{
    return scanStartNames(
        bytes, [&take](std::u16string_view name) { take(QStringView(name.data(), qsizetype(name.size()))); });
}

QString OpeningPositionText(QByteArrayView bytes, int count)
{
    // Units this far before the end of the bytes read are what the whole document gives there: the
    // scanner writes units in order, and only the last token of a cut (an escape, a group left
    // open) can read otherwise, with two exceptions. A paragraph that a later word puts in a table
    // gets a cell start before its first unit, so only units of the paragraphs ended before the
    // cut are sure; and a table's end turns the unit of its last cell, however far back, so a
    // beginning that holds a table is read whole.
    constexpr int Margin = 64;
    // A header of some hundred bytes and two bytes a unit, at first.
    qsizetype take = std::min<qsizetype>(bytes.size(), 1024 + 2 * qsizetype(std::max(count, 0)));
    for (;;) {
        const RtfScan scan = RtfScanner::scan(bytes.first(take));
        if (take == bytes.size())
            return scan.text.left(count);
        if (scan.text.contains(QChar(RtfScanner::CellStart)))
            return RtfScanner::scan(bytes).text.left(count);
        // A paragraph that starts at or after the units asked, by a word well before the cut: the
        // cut's last word, cut short, may read as another ("\pard" as "\par").
        const auto next = std::lower_bound(scan.paragraphStarts.begin(), scan.paragraphStarts.end(), count);
        if (next != scan.paragraphStarts.end() && *next <= scan.text.size() - Margin)
            return scan.text.left(count);
        take = std::min<qsizetype>(bytes.size(), take * 2);
    }
}

} // namespace corvanel
