#include "platform/richtext/RtfScanner.h"
#include "platform/richtext/RtfMarkWord.h"

#include "platform/text/Cp1252.h"

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvanel
{

namespace
{

// Deepest group nesting kept; deeper groups are counted but share the innermost state.
constexpr int MaxDepth = 5000;
// Largest \ucN honoured; real writers use 0 to 2.
constexpr int MaxUnicodeSkip = 8;
// Most tab stops kept for one paragraph.
constexpr std::size_t MaxTabStops = 64;

enum class Dest : std::uint8_t { Text, Skip, FontTable, ColorTable, Picture, BookmarkStart, BookmarkEnd };

// ---- code pages
// A Windows code page as the scanner decodes it: one character per byte, and for the double-byte
// code pages the lead bytes, whose pairs are decoded (by iconv) when met.
struct CodePage {
    int number = 1252;
    std::array<char16_t, 256> single{};
    std::array<bool, 256> lead{};
    bool doubleByte = false;
    bool asciiIdentity = false; // bytes below 0x80 stand for themselves
    const char *iconvName = nullptr;
    // The unit of each byte written as a \'hh escape that a run of text takes in; 0 where the
    // general path must see it (a control character other than the tab, a line or paragraph
    // separator, a unit at or above U+D800).
    std::array<char16_t, 256> plain{};

    void noteTables()
    {
        asciiIdentity = true;
        for (int b = 0; b < 0x80; ++b)
            asciiIdentity = asciiIdentity && single[b] == char16_t(b);
        for (int b = 0; b < 256; ++b) {
            const char16_t ch = single[b];
            const bool stops = (ch < 0x20 && ch != u'\t') || ch == RtfScanner::LineBreak ||
                               ch == RtfScanner::ParagraphEnd || ch >= 0xD800;
            plain[b] = stops ? 0 : ch;
        }
    }
};

const char *iconvNameOf(int cp)
{
    switch (cp) {
    case 874:
        return "CP874";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    case 1361:
        return "JOHAB";
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 866:
        return "CP866";
    case 10000:
        return "MACINTOSH";
    default:
        return nullptr;
    }
}

// The code page of a font's \fcharset; 0 where the document's code page applies.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0; // 1 (default), 2 (symbol) and unknown sets
    }
}

const CodePage &cp1252Page()
{
    static const CodePage page = [] {
        CodePage p;
        for (int b = 0; b < 256; ++b)
            p.single[b] = cp1252::toUnicode(static_cast<unsigned char>(b));
        p.noteTables();
        return p;
    }();
    return page;
}

// The decoding tables of a code page; cp1252's for code pages this system cannot decode.
const CodePage &codePage(int cp)
{
    if (cp == 1252 || cp <= 0)
        return cp1252Page();
    static std::mutex lock;
    static std::map<int, std::unique_ptr<CodePage>> pages;
    const std::lock_guard<std::mutex> guard(lock);
    auto it = pages.find(cp);
    if (it != pages.end())
        return it->second ? *it->second : cp1252Page();
    std::unique_ptr<CodePage> page;
    const char *name = iconvNameOf(cp);
    iconv_t cd = name ? iconv_open("UTF-16LE", name) : iconv_t(-1);
    if (cd != iconv_t(-1)) {
        page = std::make_unique<CodePage>();
        page->number = cp;
        page->iconvName = name;
        for (int b = 0; b < 256; ++b) {
            char in[1] = {char(b)};
            char16_t outBuf[4] = {};
            char *ip = in;
            char *op = reinterpret_cast<char *>(outBuf);
            std::size_t il = 1, ol = sizeof outBuf;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
            if (r != std::size_t(-1) && ol < sizeof outBuf) {
                page->single[b] = outBuf[0];
            } else if (r == std::size_t(-1) && errno == EINVAL && b >= 0x80) {
                page->lead[b] = true;
                page->doubleByte = true;
                page->single[b] = u'\uFFFD';
            } else {
                page->single[b] = b < 0x80 ? char16_t(b) : u'\uFFFD';
            }
        }
        iconv_close(cd);
        page->noteTables();
    }
    const CodePage *result = page.get();
    pages.emplace(cp, std::move(page));
    return result ? *result : cp1252Page();
}

enum class Kw : std::uint8_t {
    Unknown,
    // destinations
    FontTbl,
    ColorTbl,
    Pict,
    BkmkStart,
    BkmkEnd,
    SkipDest,
    ShpPict,
    KeepDest,
    Field,
    FldInst,
    Pn,
    // characters
    Par,
    Line,
    Tab,
    Cell,
    Row,
    NestCell,
    Emdash,
    Endash,
    Emspace,
    Enspace,
    Qmspace,
    Bullet,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Zwj,
    Zwnj,
    Ltrmark,
    Rtlmark,
    U,
    Uc,
    Bin,
    // character formats
    Plain,
    B,
    I,
    Strike,
    Ul,
    Uld,
    Uldb,
    Uldash,
    Ulwave,
    Ulw,
    Ulnone,
    V,
    Caps,
    Super,
    Sub,
    NoSuperSub,
    F,
    Fs,
    Cf,
    Cb,
    Highlight,
    Deff,
    Fcharset,
    Cpg,
    Ansicpg,
    // paragraph formats
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Tx,
    Tqr,
    Tqc,
    Tqdec,
    Intbl,
    Itap,
    Ls,
    Ilvl,
    // paragraph borders: the sides in this order, then what the words after them set
    Brdrt,
    Brdrl,
    Brdrb,
    Brdrr,
    Box,
    OtherBorder,
    Brdrs,
    Brdrdb,
    Brdrth,
    Brdrdot,
    BrdrNone,
    Brdrw,
    Brdrcf,
    Brsp,
    // tables
    Trowd,
    Cellx,
    // pictures
    Picwgoal,
    Pichgoal,
    Picscalex,
    Picscaley,
    Pngblip,
    Jpegblip,
    Emfblip,
    Wmetafile,
    Dibitmap,
    Wbitmap,
    // colour table
    Red,
    Green,
    Blue,
};

// A control word's hash (FNV-1a), one letter at a time.
constexpr std::uint32_t KwHashStart = 2166136261u;
constexpr std::uint32_t kwHashStep(std::uint32_t h, unsigned char c)
{
    return (h ^ c) * 16777619u;
}
constexpr std::uint32_t kwHash(std::string_view s)
{
    std::uint32_t h = KwHashStart;
    for (char c : s)
        h = kwHashStep(h, static_cast<unsigned char>(c));
    return h;
}

// Whether the n bytes at a and at b are the same; in line, as the words and names compared are
// short.
inline bool sameBytes(const unsigned char *a, const unsigned char *b, int n)
{
    int k = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        // 16 at a time, the last 16 overlapping those before.
        const auto same16 = [a, b](int at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + at));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) == 0xFFFF;
        };
        for (; k + 16 < n; k += 16)
            if (!same16(k))
                return false;
        return same16(n - 16);
    }
#endif
    for (; k < n; ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

// The control words the scanner knows, by their names.
struct KwName {
    std::string_view text;
    Kw kw;
};

constexpr KwName KwNames[] = {
    {"fonttbl", Kw::FontTbl},
    {"colortbl", Kw::ColorTbl},
    {"pict", Kw::Pict},
    {"bkmkstart", Kw::BkmkStart},
    {"bkmkend", Kw::BkmkEnd},
    {"shppict", Kw::ShpPict},
    {"stylesheet", Kw::SkipDest},
    {"info", Kw::SkipDest},
    {"header", Kw::SkipDest},
    {"headerl", Kw::SkipDest},
    {"headerr", Kw::SkipDest},
    {"headerf", Kw::SkipDest},
    {"footer", Kw::SkipDest},
    {"footerl", Kw::SkipDest},
    {"footerr", Kw::SkipDest},
    {"footerf", Kw::SkipDest},
    {"footnote", Kw::KeepDest},
    {"annotation", Kw::KeepDest},
    {"atnid", Kw::KeepDest},
    {"atnauthor", Kw::KeepDest},
    {"xe", Kw::KeepDest},
    {"tc", Kw::KeepDest},
    {"txe", Kw::KeepDest},
    {"listtable", Kw::SkipDest},
    {"listoverridetable", Kw::SkipDest},
    {"revtbl", Kw::SkipDest},
    {"rsidtbl", Kw::SkipDest},
    {"generator", Kw::SkipDest},
    {"fldinst", Kw::FldInst},
    {"field", Kw::Field},
    {"listtext", Kw::SkipDest},
    {"pntext", Kw::SkipDest},
    {"objdata", Kw::SkipDest},
    {"nonshppict", Kw::SkipDest},
    {"shpinst", Kw::SkipDest},
    {"nonesttables", Kw::SkipDest},
    {"nesttableprops", Kw::SkipDest},
    {"private", Kw::SkipDest},
    {"pn", Kw::Pn},
    {"pntxta", Kw::SkipDest},
    {"pntxtb", Kw::SkipDest},
    {"template", Kw::SkipDest},
    {"ftnsep", Kw::SkipDest},
    {"ftnsepc", Kw::SkipDest},
    {"aftnsep", Kw::SkipDest},
    {"aftnsepc", Kw::SkipDest},
    {"background", Kw::SkipDest},
    {"filetbl", Kw::SkipDest},
    {"themedata", Kw::SkipDest},
    {"colorschememapping", Kw::SkipDest},
    {"datastore", Kw::SkipDest},
    {"latentstyles", Kw::SkipDest},
    {"pgdsctbl", Kw::SkipDest},
    {"xmlnstbl", Kw::SkipDest},
    {"userprops", Kw::SkipDest},
    {"docvar", Kw::SkipDest},
    {"formfield", Kw::SkipDest},
    {"datafield", Kw::SkipDest},
    {"par", Kw::Par},
    {"sect", Kw::Par},
    {"page", Kw::Par},
    {"line", Kw::Line},
    {"column", Kw::Line},
    {"tab", Kw::Tab},
    {"cell", Kw::Cell},
    {"row", Kw::Row},
    {"nestcell", Kw::NestCell},
    {"emdash", Kw::Emdash},
    {"endash", Kw::Endash},
    {"emspace", Kw::Emspace},
    {"enspace", Kw::Enspace},
    {"qmspace", Kw::Qmspace},
    {"bullet", Kw::Bullet},
    {"lquote", Kw::Lquote},
    {"rquote", Kw::Rquote},
    {"ldblquote", Kw::Ldblquote},
    {"rdblquote", Kw::Rdblquote},
    {"zwj", Kw::Zwj},
    {"zwnj", Kw::Zwnj},
    {"ltrmark", Kw::Ltrmark},
    {"rtlmark", Kw::Rtlmark},
    {"u", Kw::U},
    {"uc", Kw::Uc},
    {"bin", Kw::Bin},
    {"plain", Kw::Plain},
    {"b", Kw::B},
    {"i", Kw::I},
    {"strike", Kw::Strike},
    {"striked", Kw::Strike},
    {"ul", Kw::Ul},
    {"uld", Kw::Uld},
    {"uldb", Kw::Uldb},
    {"uldash", Kw::Uldash},
    {"ulwave", Kw::Ulwave},
    {"ulw", Kw::Ulw},
    {"ulnone", Kw::Ulnone},
    {"v", Kw::V},
    {"caps", Kw::Caps},
    {"super", Kw::Super},
    {"sub", Kw::Sub},
    {"nosupersub", Kw::NoSuperSub},
    {"f", Kw::F},
    {"fs", Kw::Fs},
    {"cf", Kw::Cf},
    {"cb", Kw::Cb},
    {"highlight", Kw::Highlight},
    {"chcbpat", Kw::Highlight},
    {"deff", Kw::Deff},
    {"fcharset", Kw::Fcharset},
    {"cpg", Kw::Cpg},
    {"ansicpg", Kw::Ansicpg},
    {"ls", Kw::Ls},
    {"ilvl", Kw::Ilvl},
    {"brdrt", Kw::Brdrt},
    {"brdrl", Kw::Brdrl},
    {"brdrb", Kw::Brdrb},
    {"brdrr", Kw::Brdrr},
    {"box", Kw::Box},
    {"brdrbtw", Kw::OtherBorder},
    {"brdrbar", Kw::OtherBorder},
    {"chbrdr", Kw::OtherBorder},
    {"clbrdrt", Kw::OtherBorder},
    {"clbrdrl", Kw::OtherBorder},
    {"clbrdrb", Kw::OtherBorder},
    {"clbrdrr", Kw::OtherBorder},
    {"trbrdrt", Kw::OtherBorder},
    {"trbrdrl", Kw::OtherBorder},
    {"trbrdrb", Kw::OtherBorder},
    {"trbrdrr", Kw::OtherBorder},
    {"trbrdrh", Kw::OtherBorder},
    {"trbrdrv", Kw::OtherBorder},
    {"pgbrdrt", Kw::OtherBorder},
    {"pgbrdrl", Kw::OtherBorder},
    {"pgbrdrb", Kw::OtherBorder},
    {"pgbrdrr", Kw::OtherBorder},
    {"brdrs", Kw::Brdrs},
    {"brdrhair", Kw::Brdrs},
    {"brdrdb", Kw::Brdrdb},
    {"brdrtriple", Kw::Brdrdb},
    {"brdrth", Kw::Brdrth},
    {"brdrdot", Kw::Brdrdot},
    {"brdrdash", Kw::Brdrdot},
    {"brdrdashsm", Kw::Brdrdot},
    {"brdrdashd", Kw::Brdrdot},
    {"brdrdashdd", Kw::Brdrdot},
    {"brdrnone", Kw::BrdrNone},
    {"brdrnil", Kw::BrdrNone},
    {"brdrw", Kw::Brdrw},
    {"brdrcf", Kw::Brdrcf},
    {"brsp", Kw::Brsp},
    {"pard", Kw::Pard},
    {"ql", Kw::Ql},
    {"qc", Kw::Qc},
    {"qr", Kw::Qr},
    {"qj", Kw::Qj},
    {"li", Kw::Li},
    {"ri", Kw::Ri},
    {"fi", Kw::Fi},
    {"sb", Kw::Sb},
    {"sa", Kw::Sa},
    {"tx", Kw::Tx},
    {"tqr", Kw::Tqr},
    {"tqc", Kw::Tqc},
    {"tqdec", Kw::Tqdec},
    {"intbl", Kw::Intbl},
    {"itap", Kw::Itap},
    {"trowd", Kw::Trowd},
    {"cellx", Kw::Cellx},
    {"picwgoal", Kw::Picwgoal},
    {"pichgoal", Kw::Pichgoal},
    {"picscalex", Kw::Picscalex},
    {"picscaley", Kw::Picscaley},
    {"pngblip", Kw::Pngblip},
    {"jpegblip", Kw::Jpegblip},
    {"emfblip", Kw::Emfblip},
    {"wmetafile", Kw::Wmetafile},
    {"dibitmap", Kw::Dibitmap},
    {"wbitmap", Kw::Wbitmap},
    {"red", Kw::Red},
    {"green", Kw::Green},
    {"blue", Kw::Blue},
};

// The words by their hashes, in a table of open addressing.
class KwTable
{
  public:
    KwTable()
    {
        for (const KwName &k : KwNames) {
            std::size_t at = kwHash(k.text) & Mask;
            while (m_slots[at].kw != Kw::Unknown)
                at = (at + 1) & Mask;
            m_slots[at] = {kwHash(k.text), std::uint8_t(k.text.size()), k.kw, k.text.data()};
        }
    }
    // The keyword of word w, whose kwHash is h.
    Kw find(std::string_view w, std::uint32_t h) const
    {
        for (std::size_t at = h & Mask;; at = (at + 1) & Mask) {
            const Slot &s = m_slots[at];
            if (s.kw == Kw::Unknown)
                return Kw::Unknown;
            if (s.hash == h && s.length == w.size() &&
                sameBytes(reinterpret_cast<const unsigned char *>(s.text),
                          reinterpret_cast<const unsigned char *>(w.data()), int(w.size())))
                return s.kw;
        }
    }

  private:
    static constexpr std::size_t Mask = 1023;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint8_t length = 0;
        Kw kw = Kw::Unknown;
        const char *text = nullptr;
    };
    std::array<Slot, Mask + 1> m_slots{};
};

const KwTable &kwTable()
{
    static const KwTable t;
    return t;
}

Kw keyword(std::string_view w, std::uint32_t hash)
{
    return kwTable().find(w, hash);
}

struct CharTables {
    std::array<char16_t, 256> unicode{};
    std::array<bool, 256> special{}; // ends a plain text run
    std::array<signed char, 256> hex{};
    CharTables()
    {
        for (int b = 0; b < 256; ++b) {
            unicode[b] = cp1252::toUnicode(static_cast<unsigned char>(b));
            special[b] = b < 0x20 && b != '\t';
            hex[b] = -1;
        }
        special['{'] = special['}'] = special['\\'] = true;
        for (int d = 0; d < 10; ++d)
            hex['0' + d] = static_cast<signed char>(d);
        for (int d = 0; d < 6; ++d) {
            hex['a' + d] = static_cast<signed char>(10 + d);
            hex['A' + d] = static_cast<signed char>(10 + d);
        }
    }
};

const CharTables &tables()
{
    static const CharTables t;
    return t;
}

bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

struct Group {
    Dest dest = Dest::Text;
    bool destRoot = false; // this group chose the destination
    std::uint8_t uc = 1;
    RtfCharFormat chr;
    RtfParaFormat para;
    int begin = 0;            // byte offset of the group's '{'
    int intblAt = -1;         // byte offset of the word that put the paragraph in a table
    int field = -1;           // index in RtfScan::fields of the field this group belongs to
    bool fieldOwner = false;  // this group is the field's "{\field ...}"
    bool keep = false;        // a skipped group kept whole (RtfOpaque)
    bool instruction = false; // the field's "{\*\fldinst ...}"
    bool oldList = false;     // a paragraph's "{\*\pn ...}"
};

// The position text as it is built, in the block of the string it becomes. Room for Slack units
// is always kept past the end, so that a run of text is decoded 16 units at a time without a
// check per unit; take() gives the string back cut to its length (the block shrinks in place).
class UnitText
{
  public:
    static constexpr qsizetype Slack = 32;

    void reserve(std::size_t n) { grow(qsizetype(n)); }
    std::size_t size() const { return std::size_t(m_len); }
    bool empty() const { return m_len == 0; }
    char16_t &operator[](std::size_t k) { return m_d[k]; }

    // The end of the text, with room for at least k + Slack units; added(k) then takes them in.
    char16_t *room(qsizetype k)
    {
        if (m_len + k + Slack > m_capacity)
            grow(std::max(m_len + k, 2 * m_capacity));
        return m_d + m_len;
    }
    void added(qsizetype k) { m_len += k; }
    void push_back(char16_t c)
    {
        *room(1) = c;
        ++m_len;
    }
    void insert(std::size_t at, char16_t c)
    {
        char16_t *end = room(1);
        std::memmove(m_d + at + 1, m_d + at, std::size_t(end - (m_d + at)) * sizeof(char16_t));
        m_d[at] = c;
        ++m_len;
    }
    QString take()
    {
        m_s.resize(m_len);
        m_s.squeeze();
        m_d = nullptr;
        m_len = m_capacity = 0;
        return std::move(m_s);
    }

  private:
    void grow(qsizetype n)
    {
        // The units past the end are written before they are read: the block is not cleared.
        m_capacity = n + Slack;
        QString bigger(m_capacity, Qt::Uninitialized);
        char16_t *d = reinterpret_cast<char16_t *>(bigger.data());
        if (m_len > 0)
            std::memcpy(d, m_d, std::size_t(m_len) * sizeof(char16_t));
        m_s = std::move(bigger);
        m_d = d;
    }
    QString m_s;
    char16_t *m_d = nullptr;
    qsizetype m_len = 0;
    qsizetype m_capacity = 0;
};

#if defined(__SSE2__)
// One bit for each of 16 bytes that is special (CharTables::special): a brace, a backslash, or a
// byte below 0x20 other than the tab.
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

// specialMask and more, in fewer steps: the bits of the special bytes and of the bytes that do not
// stand for themselves in every code page (0x80 and above) or that a mask of control bytes takes
// in with them (the tab). Bytes of no bit are ASCII and not special.
inline unsigned stopMask(__m128i x)
{
    const __m128i low = _mm_cmplt_epi8(x, _mm_set1_epi8(0x20)); // below 0x20 or from 0x80, signed
    const __m128i brace = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('{')), _mm_cmpeq_epi8(x, _mm_set1_epi8('}'))),
        _mm_cmpeq_epi8(x, _mm_set1_epi8('\\')));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(low, brace)));
}
#endif

// The first closing brace at or after j of the n bytes at p, or -1.
inline int closingBrace(const unsigned char *p, int j, int n)
{
#if defined(__SSE2__)
    for (; j + 16 <= n; j += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + j));
        if (const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('}')))))
            return j + __builtin_ctz(m);
    }
#endif
    for (; j < n; ++j)
        if (p[j] == '}')
            return j;
    return -1;
}

// The first special byte at or after i, or n.
int plainEnd(const unsigned char *p, int i, int n, const std::array<bool, 256> &special)
{
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        if (const unsigned stop = specialMask(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i))))
            return i + __builtin_ctz(stop);
    }
#endif
    while (i < n && !special[p[i]])
        ++i;
    return i;
}

// Decodes the run of plain text that starts at byte i by the single-byte code page cp, writing
// its units at dst (which has room for the run and 16 units more) and moving dst past them.
// The run ends at the first special byte (CharTables::special: a brace, a backslash or a
// control byte other than the tab), whose offset is returned, or at n.
int plainRun(const unsigned char *p, int i, int n, const std::array<bool, 256> &special, const CodePage &cp,
             char16_t *&dst)
{
    const auto &uni = cp.single;
#if defined(__SSE2__)
    // 16 bytes at a time: a mask of the special bytes gives the run's end; bytes all below 0x80
    // are widened as they are (when the code page keeps ASCII), others go through the table.
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const unsigned stop = specialMask(x);
        const int k = stop ? __builtin_ctz(stop) : 16;
        if (_mm_movemask_epi8(x) == 0 && cp.asciiIdentity) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8), _mm_unpackhi_epi8(x, zero));
        } else {
            for (int j = 0; j < k; ++j)
                dst[j] = uni[p[i + j]];
        }
        dst += k;
        i += k;
        if (stop)
            return i;
    }
#endif
    for (; i < n && !special[p[i]]; ++i)
        *dst++ = uni[p[i]];
    return i;
}

// Decodes a mark's name, the bytes from j up to its closing brace (of the n bytes at p): raw
// bytes, \'hh escapes and line ends, by the single-byte code page cp. The units go to out, which
// has room for room units (at least 32). Returns how many, with the brace's offset in close; -1
// when the name holds anything else or has no brace (the general path then reads the group); -2
// when the name needs more room than close - j + 32 units.
int decodeName(const unsigned char *p, int j, int n, const CodePage &cp, const CharTables &t, char16_t *out,
               int room, int &close)
{
    const auto &uni = cp.single;
    const auto &hex = t.hex;
    char16_t *d = out;
    // Past it, 16 units might not fit.
    const char16_t *const last = out + room - 32;
#if defined(__SSE2__)
    // 16 bytes at a time while an escape at the last of them is still whole in the input: the
    // bytes up to the first stop (stopMask) are ASCII and widened as they are.
    if (cp.asciiIdentity) {
        const __m128i zero = _mm_setzero_si128();
        while (j + 19 <= n) {
            if (d > last)
                return -2;
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + j));
            const unsigned stop = stopMask(x);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(x, zero));
            if (!stop) {
                d += 16;
                j += 16;
                continue;
            }
            const int k = __builtin_ctz(stop);
            d += k;
            j += k;
            const unsigned char c = p[j];
            if (c == '}') {
                close = j;
                return int(d - out);
            }
            if (c == '\\') {
                const int h = hex[p[j + 2]] << 4 | hex[p[j + 3]]; // negative for a bad digit
                if (p[j + 1] != '\'' || h < 0)
                    return -1;
                *d++ = uni[std::size_t(h)];
                j += 4;
            } else if (c == '\r' || c == '\n') {
                ++j;
            } else if (!t.special[c]) {
                *d++ = uni[c]; // from 0x80, or a tab
                ++j;
            } else {
                return -1;
            }
        }
    }
#endif
    for (;;) {
        if (d > last)
            return -2;
        if (j >= n)
            return -1;
        const unsigned char c = p[j];
        if (!t.special[c]) {
            *d++ = uni[c];
            ++j;
        } else if (c == '}') {
            close = j;
            return int(d - out);
        } else if (c == '\\' && j + 3 < n && p[j + 1] == '\'' && hex[p[j + 2]] >= 0 && hex[p[j + 3]] >= 0) {
            *d++ = uni[std::size_t(hex[p[j + 2]] * 16 + hex[p[j + 3]])];
            j += 4;
        } else if (c == '\r' || c == '\n') {
            ++j;
        } else {
            return -1;
        }
    }
}

// Writes the items of the bytes from s to e, one byte each, at b and x: begins s, s + 1, ... and
// ends one further, four at a time.
void fillByteItems(int *b, int *x, int s, int e)
{
    int k = s;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(4), one = _mm_set1_epi32(1);
    __m128i at = _mm_setr_epi32(k, k + 1, k + 2, k + 3);
    for (; k + 4 <= e; k += 4, b += 4, x += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(b), at);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(x), _mm_add_epi32(at, one));
        at = _mm_add_epi32(at, four);
    }
#endif
    for (; k < e; ++k) {
        *b++ = k;
        *x++ = k + 1;
    }
}

// The names of a scan's start marks, found by their bytes in the document and the code page that
// decoded them: an end mark whose name has the same bytes, read by the same page, decodes to the
// same units, so it takes the start's string (shared) without decoding its own. Entries of
// earlier scans are told apart by their generation, so that the table is not cleared between
// scans.
class MarkNames
{
  public:
    void begin()
    {
        if (++m_generation == 0) {
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
            m_generation = 1;
        }
        m_count = 0;
    }
    void end()
    {
        if (m_slots.size() > 65536)
            std::vector<Slot>().swap(m_slots); // not kept after a document of many marks
    }

    static std::uint32_t hashOf(const unsigned char *bytes, int length)
    {
        // The length and four pieces of eight bytes spread over the name (or its bytes one by one).
        std::uint64_t h = std::uint64_t(length) * 0x9E3779B97F4A7C15ull;
        const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0xFF51AFD7ED558CCDull; };
        if (length >= 8) {
            for (const int at : {0, (length - 8) / 3, 2 * (length - 8) / 3, length - 8}) {
                std::uint64_t v;
                std::memcpy(&v, bytes + at, sizeof v);
                mix(v);
            }
        } else {
            for (int k = 0; k < length; ++k)
                mix(bytes[k]);
        }
        return std::uint32_t(h >> 32);
    }

    // The index in the scan's marks of an earlier start mark whose name is the length bytes at
    // begin in p, decoded by page, or -1.
    int find(std::uint32_t hash, const unsigned char *p, int begin, int length, const void *page) const
    {
        if (m_slots.empty())
            return -1;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t k = hash & mask; m_slots[k].generation == m_generation; k = (k + 1) & mask) {
            const Slot &s = m_slots[k];
            if (s.hash == hash && s.length == length && s.page == page &&
                sameBytes(p + s.begin, p + begin, length))
                return s.index;
        }
        return -1;
    }

    void add(std::uint32_t hash, int index, int begin, int length, const void *page)
    {
        if (std::size_t(m_count + 1) * 2 > m_slots.size())
            grow();
        const std::size_t mask = m_slots.size() - 1;
        std::size_t k = hash & mask;
        while (m_slots[k].generation == m_generation)
            k = (k + 1) & mask;
        m_slots[k] = {m_generation, hash, index, begin, length, page};
        ++m_count;
    }

  private:
    struct Slot {
        std::uint32_t generation = 0;
        std::uint32_t hash = 0;
        int index = 0;
        int begin = 0; // the name's bytes
        int length = 0;
        const void *page = nullptr;
    };
    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(std::max<std::size_t>(256, old.size() * 2), Slot{});
        m_count = 0;
        for (const Slot &s : old)
            if (s.generation == m_generation)
                add(s.hash, s.index, s.begin, s.length, s.page);
    }
    std::vector<Slot> m_slots; // a power of two in size
    std::uint32_t m_generation = 0;
    int m_count = 0;
};

// What the thread keeps from scan to scan, so that a scan does not allocate them anew: the marks
// and the paragraph starts of a scan as they are found (the scan's own lists are then allocated
// once, at their size, when they are moved into them), the marks' names, and the group stack.
struct ScanLists {
    std::vector<RtfMark> marks;
    std::vector<int> paragraphStarts;
    MarkNames names;
    std::vector<Group> stack;

    void begin()
    {
        marks.clear();
        paragraphStarts.clear();
        names.begin();
        stack.clear();
    }
    // What is left is not kept after a large document.
    void end()
    {
        marks.clear();
        paragraphStarts.clear();
        stack.clear();
        if (marks.capacity() > 4096)
            std::vector<RtfMark>().swap(marks);
        if (paragraphStarts.capacity() > 65536)
            std::vector<int>().swap(paragraphStarts);
        if (stack.capacity() > 256)
            std::vector<Group>().swap(stack);
        names.end();
    }
};

ScanLists &scanLists()
{
    thread_local ScanLists lists;
    return lists;
}

class Scanner
{
  public:
    Scanner(QByteArrayView bytes, int options, RtfScan &out)
        : m_p(reinterpret_cast<const unsigned char *>(bytes.data())), m_n(int(bytes.size())), m_out(out),
          m_offsets(options & RtfScanner::Offsets), m_formatting(options & RtfScanner::Formatting),
          m_markNames(!(options & RtfScanner::NoMarkNames)), m_t(tables()), m_lists(scanLists()),
          m_marks(m_lists.marks), m_starts(m_lists.paragraphStarts), m_stack(m_lists.stack)
    {
        m_lists.begin();
    }

    ~Scanner()
    {
        for (auto &[cp, cd] : m_pairConverters)
            if (cd != iconv_t(-1))
                iconv_close(cd);
    }
    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    void scanRtf();
    void scanPlain();

  private:
    // ---- emitting positions
    int pos() const { return int(m_buf.size()); }

    void contentTransition(int byteBegin)
    {
        if (m_inTable || top().para.inTable)
            tableTransition(byteBegin);
    }

    void tableTransition(int byteBegin)
    {
        const bool intbl = top().para.inTable;
        if (intbl && !m_inTable)
            startTable(byteBegin);
        else if (!intbl && m_inTable && !m_rowOpen)
            endTable(byteBegin);
        if (m_inTable) {
            m_rowOpen = true;
            m_pendingCellContent = true;
        }
    }

    void noteFormat(int at)
    {
        if (!m_formatting || !m_fmtDirty)
            return;
        m_fmtDirty = false;
        const RtfCharFormat &f = top().chr;
        if (!m_out.runs.empty() && m_out.runs.back().format == f)
            return;
        if (!m_out.runs.empty() && m_out.runs.back().pos == at)
            m_out.runs.back().format = f;
        else
            m_out.runs.push_back({at, f});
    }

    [[gnu::always_inline]] void noteHidden(int from, int to)
    {
        if (!top().chr.hidden || from >= to)
            return;
        auto &h = m_out.hiddenRuns;
        if (!h.empty() && h.back().second == from)
            h.back().second = to;
        else
            h.emplace_back(from, to);
    }

    // One unit at the end of the position text.
    void put(char16_t ch, int b, int e)
    {
        putUnit(ch, b, e);
        if (RtfScanner::endsBlock(ch))
            newParagraph();
    }

    // put() for a unit that does not end a block.
    [[gnu::always_inline]] void putUnit(char16_t ch, int b, int e)
    {
        noteFormat(pos());
        m_buf.push_back(ch);
        if (m_offsets) {
            m_out.itemBegin.push_back(b);
            m_out.itemEnd.push_back(e);
        }
    }

    void newParagraph()
    {
        m_openTabs = -1;
        m_openBorders = -1;
        m_starts.push_back(pos());
        if (m_formatting)
            m_out.paragraphs.push_back(top().para);
    }

    // A content unit: text, tab, break, paragraph end, picture.
    void emitUnit(char16_t ch, int b, int e)
    {
        if (ch < 0x20 && ch != u'\t')
            return; // control characters have no place in the position text
        contentTransition(b);
        if (ch == RtfScanner::CellStart || ch == RtfScanner::TableEnd || ch == RtfScanner::ObjectChar)
            ch = u'\uFFFD'; // these units are reserved for the document's structure
        const int at = pos();
        put(ch, b, e);
        noteHidden(at, at + 1);
        if (ch >= 0xD800 && ch <= 0xDFFF)
            m_surrogates = true;
    }

    void emitObject(int b, int e)
    {
        contentTransition(b);
        const int at = pos();
        put(RtfScanner::ObjectChar, b, e);
        noteHidden(at, at + 1);
    }

    // The code page of the text that follows: the current font's, else the document's.
    const CodePage &page()
    {
        int cp = m_ansiCp;
        if (top().dest == Dest::FontTable) {
            cp = m_fontCp > 0 ? m_fontCp : m_ansiCp;
        } else {
            const int font = top().chr.font >= 0 ? top().chr.font : m_out.defaultFont;
            if (font == m_lastFont && m_lastPage)
                return *m_lastPage;
            auto it = m_fontPages.find(font);
            if (it != m_fontPages.end() && it->second > 0)
                cp = it->second;
            m_lastFont = font;
        }
        if (cp != m_lastCp || !m_lastPage) {
            m_lastCp = cp;
            m_lastPage = &codePage(cp);
        }
        if (top().dest == Dest::FontTable)
            m_lastFont = NoFont; // the font table's page is not a font's
        return *m_lastPage;
    }

    // A double-byte character from its lead and trail bytes.
    char16_t decodePair(const CodePage &cp, unsigned char lead, unsigned char trail)
    {
        const std::uint32_t key = std::uint32_t(cp.number) << 16 | lead << 8 | trail;
        auto hit = m_pairs.find(key);
        if (hit != m_pairs.end())
            return hit->second;
        auto conv = m_pairConverters.find(cp.number);
        if (conv == m_pairConverters.end())
            conv = m_pairConverters.emplace(cp.number, iconv_open("UTF-16LE", cp.iconvName)).first;
        char16_t result = u'\uFFFD';
        if (conv->second != iconv_t(-1)) {
            char in[2] = {char(lead), char(trail)};
            char16_t outBuf[4] = {};
            char *ip = in;
            char *op = reinterpret_cast<char *>(outBuf);
            std::size_t il = 2, ol = sizeof outBuf;
            iconv(conv->second, nullptr, nullptr, nullptr, nullptr);
            if (iconv(conv->second, &ip, &il, &op, &ol) != std::size_t(-1) && ol == sizeof outBuf - 2)
                result = outBuf[0];
        }
        if (m_pairs.size() < 100000)
            m_pairs.emplace(key, result);
        return result;
    }

    // A lead byte left without its trail byte shows as a replacement character.
    void flushLead()
    {
        if (m_leadByte < 0)
            return;
        const int b = m_leadBegin, e = m_leadEnd;
        m_leadByte = -1;
        destinationText(u'\uFFFD', b, e);
    }

    // One byte of text (raw or \'xx) at bytes b .. e.
    void textByte(unsigned char byte, int b, int e)
    {
        const CodePage &cp = page();
        if (m_leadByte >= 0) {
            const unsigned char lead = static_cast<unsigned char>(m_leadByte);
            const int lb = m_leadBegin;
            m_leadByte = -1;
            if (cp.doubleByte) {
                destinationText(decodePair(cp, lead, byte), lb, e);
                return;
            }
            destinationText(u'\uFFFD', lb, m_leadEnd);
        }
        if (cp.doubleByte && cp.lead[byte]) {
            m_leadByte = byte;
            m_leadBegin = b;
            m_leadEnd = e;
            return;
        }
        destinationText(cp.single[byte], b, e);
    }

    // The code page of the body's text that follows when textRun can read it (a single-byte code
    // page, no double-byte character begun, no \uN fallback to skip), else null.
    const CodePage *plainTextAhead()
    {
        if (top().dest != Dest::Text || m_skip != 0 || m_leadByte >= 0)
            return nullptr;
        const CodePage &cp = page();
        return cp.doubleByte ? nullptr : &cp;
    }

    int textRun(int i, const CodePage &cp);
    int textRunWithoutOffsets(int i, const CodePage &cp);
    void flushRunItems();

    // ---- tables
    // The table's first unit has no bytes of its own: it stands between the word that put the
    // paragraph in the table and the first content, so a mark can be put on either side of it.
    void startTable(int byteBegin)
    {
        m_inTable = true;
        m_rowOpen = false;
        m_pendingCellContent = false;
        m_curRowCells = 0;
        m_lastCellPos = -1;
        if (m_formatting)
            m_out.tables.push_back({pos(), {}, {}});
        const int intblAt = top().intblAt;
        // The word may stand before the header's groups (which are kept as read): not before them.
        const int lastEnd =
            m_offsets && !m_out.itemEnd.empty() ? m_out.itemEnd.back() : std::max(0, m_out.headerEnd);
        put(RtfScanner::CellStart, intblAt >= lastEnd && intblAt <= byteBegin ? intblAt : byteBegin,
            byteBegin);
    }

    // Text of the current paragraph came before the word that puts the paragraph in a table (the
    // paragraph's format holds for all of it): the table starts where the paragraph does.
    // True when the current paragraph holds more than bookmark marks.
    bool paragraphHasContent() const
    {
        const int p0 = m_starts.back();
        int marks = 0;
        for (auto it = m_marks.rbegin(); it != m_marks.rend() && it->pos >= p0; ++it)
            ++marks;
        return pos() - p0 > marks;
    }

    void startTableAtParagraph(int byteBegin)
    {
        const int p0 = m_starts.back();
        if (!paragraphHasContent()) {
            startTable(byteBegin);
            return;
        }
        m_buf.insert(std::size_t(p0), RtfScanner::CellStart);
        if (m_offsets) {
            const int b = m_out.itemBegin[std::size_t(p0)];
            m_out.itemBegin.insert(m_out.itemBegin.begin() + p0, b);
            m_out.itemEnd.insert(m_out.itemEnd.begin() + p0, b);
        }
        for (RtfMark &m : m_marks)
            if (m.pos >= p0)
                ++m.pos;
        for (RtfFormatRun &r : m_out.runs)
            if (r.pos >= p0)
                ++r.pos;
        for (auto &[from, to] : m_out.hiddenRuns) {
            if (from >= p0)
                ++from;
            if (to > p0)
                ++to;
        }
        for (RtfPicture &pic : m_out.pictures)
            if (pic.pos >= p0)
                ++pic.pos;
        for (RtfField &f : m_out.fields) {
            if (f.begin >= p0)
                ++f.begin;
            if (f.end > p0)
                ++f.end;
            f.end = std::max(f.end, f.begin); // a field still open
        }
        for (RtfOpaque &o : m_out.opaques)
            if (o.pos > p0)
                ++o.pos;
        if (m_unicodeItem >= p0)
            ++m_unicodeItem;
        // The cell start ends the (empty) block before the table.
        m_starts.push_back(p0 + 1);
        if (m_formatting) {
            RtfParaFormat before = top().para;
            before.inTable = false;
            m_out.paragraphs.insert(m_out.paragraphs.end(), before);
            m_out.tables.push_back({p0, {}, {}});
        }
        m_inTable = true;
        m_rowOpen = true;
        m_pendingCellContent = true;
        m_curRowCells = 0;
        m_lastCellPos = -1;
    }

    void cell(int b, int e)
    {
        if (!m_inTable)
            startTableAtParagraph(b);
        m_rowOpen = true;
        m_lastCellPos = pos();
        put(RtfScanner::CellStart, b, e);
        ++m_curRowCells;
        m_pendingCellContent = false;
    }

    void row(int b)
    {
        if (!m_inTable)
            return;
        if (m_pendingCellContent)
            cell(b, b);
        if (m_curRowCells > 0 && m_formatting) {
            RtfTable &t = m_out.tables.back();
            if (t.rowCells.empty())
                t.cellRightTwips = m_cellx;
            t.rowCells.push_back(m_curRowCells);
        }
        m_curRowCells = 0;
        m_rowOpen = false;
        m_pendingCellContent = false;
    }

    void endTable(int at)
    {
        if (m_rowOpen || m_pendingCellContent)
            row(at);
        if (m_lastCellPos < 0) {
            // A table start with no cell at all: close it with an empty cell.
            m_lastCellPos = pos();
            put(RtfScanner::CellStart, at, at);
            if (m_formatting)
                m_out.tables.back().rowCells.push_back(1);
        }
        m_buf[m_lastCellPos] = RtfScanner::TableEnd;
        m_inTable = false;
        m_rowOpen = false;
    }

    // ---- groups
    Group &top() { return m_stack.back(); }

    void openGroup(int at)
    {
        if (int(m_stack.size()) >= MaxDepth) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_stack.back());
        Group &g = m_stack.back();
        g.begin = at;
        g.destRoot = false;
        g.fieldOwner = g.keep = g.instruction = g.oldList = false;
        m_openTabs = -1;
        m_openBorders = -1;
    }

    void closeGroup(int end);
    int markGroup(int i, const CodePage *known = nullptr);
    // markGroup for the group at i, after a look at its first bytes: most groups that are no
    // mark are told at once.
    int markGroupAhead(int i, const CodePage *known = nullptr)
    {
        return MayOpenRtfMark(m_p, i, m_n) ? markGroup(i, known) : i;
    }

    // ---- control words
    // In line in the scanning loop, as it was before the border words made the loop larger.
    [[gnu::always_inline]] int control(int i);
    void consumeSkip(int end)
    {
        --m_skip;
        if (m_unicodeItem >= 0 && m_offsets)
            m_out.itemEnd[m_unicodeItem] = end;
    }
    void problem(const QString &what)
    {
        if (m_out.problems.size() < 20 && !m_out.problems.contains(what))
            m_out.problems.append(what);
    }
    // A border word changes the sides m_borderSide names in the paragraph's own set of borders
    // (one that no other paragraph or group shares, made as tab-stop lists are).
    template <typename Change> void changeBorders(RtfParaFormat &pa, Change change)
    {
        if (!m_formatting || m_borderSide < 0)
            return;
        if (pa.borders == 0 || pa.borders != m_openBorders ||
            m_openBorders != int(m_out.borderSets.size()) - 1) {
            m_out.borderSets.push_back(m_out.borderSets[std::size_t(pa.borders)]);
            pa.borders = m_openBorders = int(m_out.borderSets.size()) - 1;
        }
        RtfBorders &set = m_out.borderSets.back();
        if (m_borderSide == 4) {
            for (RtfBorder &s : set.sides)
                change(s);
        } else {
            change(set.sides[std::size_t(m_borderSide)]);
        }
    }

    void controlWord(Kw kw, bool hasParam, int param, int b, int e);
    void finish();
    void destinationText(char16_t ch, int b, int e);
    void unicodeChar(int value, int b, int e);

    const unsigned char *m_p;
    int m_n;
    RtfScan &m_out;
    bool m_offsets;
    bool m_formatting;
    bool m_markNames;
    const CharTables &m_t;

    UnitText m_buf;
    ScanLists &m_lists;
    std::vector<RtfMark> &m_marks; // the scan's marks until finish() moves them into it
    std::vector<int> &m_starts;    // the scan's paragraph starts, likewise
    std::vector<Group> &m_stack;
    int m_overflow = 0;
    bool m_ignorable = false;
    int m_skip = 0;         // \uN fallback characters still to skip
    int m_unicodeItem = -1; // position of the last \uN item, whose range grows over its fallback
    // textRun's byte ranges, gathered here and added to the scan's a batch at a time.
    static constexpr int RunItems = 1024;
    std::array<int, RunItems> m_runBegin, m_runEnd;
    int m_runItems = 0;
    bool m_fmtDirty = true;
    bool m_surrogates = false;
    int m_notMarkAt = -1; // a group that textRun found not to be a mark

    // destination collections
    char m_pendingTabKind = 'l';
    RtfParaFormat m_finalPara;
    std::u16string m_name;
    RtfPicture m_pict;
    int m_pictScaleX = 100, m_pictScaleY = 100, m_pictGoalW = 0, m_pictGoalH = 0;
    int m_hexNibble = -1;
    int m_fontNumber = 0;
    int m_fontCharset = 0;
    RtfColor m_color;

    // code pages
    int m_ansiCp = 1252;
    int m_fontCp = 0;                         // code page of the font-table entry being read
    std::unordered_map<int, int> m_fontPages; // font number -> code page (0: the document's)
    int m_leadByte = -1, m_leadBegin = 0, m_leadEnd = 0;
    // The font and code page last looked up, and the code page's tables.
    static constexpr int NoFont = -2147483647 - 1;
    int m_lastFont = NoFont;
    int m_lastCp = -1;
    const CodePage *m_lastPage = nullptr;
    std::unordered_map<std::uint32_t, char16_t> m_pairs;
    std::unordered_map<int, iconv_t> m_pairConverters;
    int m_openTabs = -1;    // the tab list the current \tx words are still adding to
    int m_openBorders = -1; // the border set the current border words are still changing
    int m_borderSide = -1;  // the side the border words are of: Top, Left, Bottom, Right, 4 all, -1 none

    // tables
    bool m_inTable = false;
    bool m_rowOpen = false;
    bool m_pendingCellContent = false;
    int m_curRowCells = 0;
    int m_lastCellPos = -1;
    std::vector<int> m_cellx;
};

void Scanner::destinationText(char16_t ch, int b, int e)
{
    switch (top().dest) {
    case Dest::Text:
        emitUnit(ch, b, e);
        break;
    case Dest::BookmarkStart:
    case Dest::BookmarkEnd:
        m_name.push_back(ch);
        break;
    case Dest::FontTable:
        if (ch == u';') {
            m_fontPages[m_fontNumber] = m_fontCp;
            m_lastFont = NoFont;
            if (m_formatting)
                m_out.fonts.push_back(
                    {m_fontNumber, QString::fromStdU16String(m_name).trimmed(), m_fontCharset});
            m_name.clear();
        } else {
            m_name.push_back(ch);
        }
        break;
    case Dest::ColorTable:
        if (ch == u';') {
            if (m_formatting)
                m_out.colors.push_back(m_color);
            m_color = RtfColor{};
        }
        break;
    case Dest::Picture:
        if (m_formatting && ch < 128) {
            const int v = m_t.hex[ch];
            if (v >= 0) {
                if (m_hexNibble < 0) {
                    m_hexNibble = v;
                } else {
                    m_pict.data.append(char(m_hexNibble * 16 + v));
                    m_hexNibble = -1;
                }
            }
        }
        break;
    case Dest::Skip:
        break;
    }
}

// The body's text from byte i in one go (plainTextAhead() holds): runs of raw bytes, \'hh
// escapes of ordinary characters, and line ends and control bytes, which take no position. It
// gives exactly what the byte-by-byte path gives (the table transition once, before the first
// unit; one format run and one hidden run for all the units) without its work per unit.
// Stops at a group, a control word, or an escape the general path must see (a control
// character, a line or paragraph separator, a unit at or above U+D800); returns where it
// stopped.
int Scanner::textRun(int i, const CodePage &cp)
{
    if (!m_offsets)
        return textRunWithoutOffsets(i, cp);
    const auto &special = m_t.special;
    int at = -1; // position of the first unit written, -1 before
    auto open = [&](int b) {
        if (at >= 0)
            return;
        contentTransition(b);
        noteFormat(pos());
        at = pos();
    };
    while (i < m_n) {
        const unsigned char c = m_p[i];
        if (!special[c]) {
            open(i);
            char16_t *const begin = m_buf.room(m_n - i);
            char16_t *dst = begin;
            const int s = i;
            i = plainRun(m_p, i, m_n, special, cp, dst);
            m_buf.added(dst - begin);
            if (m_runItems + (i - s) > RunItems)
                flushRunItems();
            if (i - s > RunItems) {
                const std::size_t base = m_out.itemBegin.size();
                m_out.itemBegin.resize(base + std::size_t(i - s));
                m_out.itemEnd.resize(base + std::size_t(i - s));
                fillByteItems(m_out.itemBegin.data() + base, m_out.itemEnd.data() + base, s, i);
            } else {
                fillByteItems(m_runBegin.data() + m_runItems, m_runEnd.data() + m_runItems, s, i);
                m_runItems += i - s;
            }
            m_ignorable = false;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '\\') {
            if (i + 3 >= m_n || m_p[i + 1] != '\'')
                break;
            const int h = m_t.hex[m_p[i + 2]] << 4 | m_t.hex[m_p[i + 3]]; // negative for a bad digit
            const char16_t ch = h >= 0 ? cp.plain[std::size_t(h)] : 0;
            if (!ch)
                break;
            open(i);
            m_buf.push_back(ch);
            if (m_runItems == RunItems)
                flushRunItems();
            m_runBegin[std::size_t(m_runItems)] = i;
            m_runEnd[std::size_t(m_runItems)] = i + 4;
            ++m_runItems;
            m_ignorable = false;
            i += 4;
            continue;
        }
        if (c == '{' || c == '}')
            break;
        m_ignorable = false; // a control byte: nothing to show
        ++i;
    }
    flushRunItems();
    if (at >= 0)
        noteHidden(at, pos());
    return i;
}

void Scanner::flushRunItems()
{
    const auto n = std::size_t(m_runItems);
    m_out.itemBegin.insert(m_out.itemBegin.end(), m_runBegin.begin(), m_runBegin.begin() + n);
    m_out.itemEnd.insert(m_out.itemEnd.end(), m_runEnd.begin(), m_runEnd.begin() + n);
    m_runItems = 0;
}

// textRun when no byte ranges are kept: the units go straight into the position text, the
// escapes between the runs with them. A bookmark mark met in the text is read here too (as the
// general path would read it next) and the run goes on after it: its position splits the run's
// hidden run, and the table transition and the format it leaves are those the run has.
int Scanner::textRunWithoutOffsets(int i, const CodePage &cp)
{
    const unsigned char *const p = m_p;
    const int n = m_n;
    const auto &special = m_t.special;
    const auto &hex = m_t.hex;
    const char16_t *const uni = cp.single.data();
    const char16_t *const esc = cp.plain.data();
    // The unit of the escape at i, or 0 when it is not one a run takes in.
    auto escape = [&](int at) -> char16_t {
        if (p[at + 1] != '\'')
            return 0;
        const int h = hex[p[at + 2]] << 4 | hex[p[at + 3]]; // negative for a bad digit
        return h >= 0 ? esc[h] : 0;
    };
    // Line ends and control bytes before the first unit take no position.
    for (;; ++i) {
        if (i >= n)
            return i;
        const unsigned char c = p[i];
        if (!special[c])
            break;
        if (c == '\\') {
            // An escape cut by the end of the input is left to the general reader.
            if (i + 3 >= n || !escape(i))
                return i;
            break;
        }
        if (c == '{' || c == '}')
            return i;
        if (c != '\r' && c != '\n')
            m_ignorable = false; // a control byte: nothing to show
    }
    // Before the first unit: the table transition and the format, then room for the rest.
    m_ignorable = false;
    contentTransition(i);
    noteFormat(pos());
    int at = pos();
    char16_t *begin = m_buf.room(n - i);
    char16_t *dst = begin;
#if defined(__SSE2__)
    // 16 bytes at a time while an escape at the last of them is still whole in the input; the
    // escapes and line ends between the runs are read here. Bytes up to the first stop are ASCII
    // and widened as they are, the bytes from 0x80 and tabs through the code page's table.
    if (cp.asciiIdentity) {
        const __m128i zero = _mm_setzero_si128();
        while (i + 19 <= n) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const unsigned stop = stopMask(x);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8), _mm_unpackhi_epi8(x, zero));
            if (!stop) {
                dst += 16;
                i += 16;
                continue;
            }
            const int k = __builtin_ctz(stop);
            dst += k;
            i += k;
            const unsigned char c = p[i];
            if (c == '\\') {
                const char16_t ch = escape(i);
                if (!ch)
                    goto done;
                *dst++ = ch;
                i += 4;
                continue;
            }
            if (!special[c]) {
                // Up to the next special byte of the 16 from here (while they are in the input),
                // by the table.
                if (i + 16 > n) {
                    *dst++ = uni[c];
                    ++i;
                    continue;
                }
                const unsigned more = specialMask(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)));
                const int m = more ? __builtin_ctz(more) : 16;
                for (int j = 0; j < m; ++j)
                    dst[j] = uni[p[i + j]];
                dst += m;
                i += m;
                continue;
            }
            if (c == '{') {
                // A mark is read here and the run goes on after it; another group ends the run.
                m_buf.added(dst - begin);
                noteHidden(at, pos());
                const int next = markGroupAhead(i, &cp);
                if (next == i) {
                    m_notMarkAt = i;
                    return i;
                }
                i = next;
                at = pos();
                begin = dst = m_buf.room(n - i);
                continue;
            }
            if (c == '}')
                goto done;
            ++i; // a line end or a control byte: no position
        }
    }
#endif
    while (i < n) {
        const unsigned char c = p[i];
        if (!special[c]) {
            *dst++ = uni[c];
            ++i;
            continue;
        }
        if (c == '\\') {
            const char16_t ch = i + 3 < n ? escape(i) : 0;
            if (!ch)
                break;
            *dst++ = ch;
            i += 4;
            continue;
        }
        if (c == '{' || c == '}')
            break;
        ++i;
    }
#if defined(__SSE2__)
done:
#endif
    m_buf.added(dst - begin);
    noteHidden(at, pos());
    return i;
}

void Scanner::unicodeChar(int value, int b, int e)
{
    if (value < 0)
        value += 65536;
    value &= 0xFFFF;
    const int before = pos();
    destinationText(char16_t(value), b, e);
    // The unit just emitted (after any table start) takes in the fallback characters' bytes.
    m_unicodeItem = top().dest == Dest::Text && pos() > before ? pos() - 1 : -1;
    m_skip = top().uc;
}

void Scanner::closeGroup(int end)
{
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    // What is still needed of the closing group once it is gone (not its formats).
    struct Closing {
        Dest dest;
        bool destRoot;
        int begin;
        int field;
        bool fieldOwner, keep, instruction, oldList;
    };
    const Group &closing = m_stack.back();
    const Closing g{closing.dest,       closing.destRoot, closing.begin,       closing.field,
                    closing.fieldOwner, closing.keep,     closing.instruction, closing.oldList};
    m_stack.pop_back();
    m_skip = 0;
    m_fmtDirty = true;
    m_openTabs = -1;
    m_openBorders = -1;
    if (g.fieldOwner && g.field >= 0 && g.field < int(m_out.fields.size()))
        m_out.fields[std::size_t(g.field)].end = pos();
    if (!g.destRoot || g.dest == m_stack.back().dest)
        return;
    switch (g.dest) {
    case Dest::BookmarkStart:
    case Dest::BookmarkEnd: {
        // A mark opens a table when its paragraph is in one, but never closes one or starts a
        // row; it carries no hidden flag.
        if (m_stack.back().para.inTable && !m_inTable)
            startTable(g.begin);
        RtfMark m;
        if (m_markNames)
            m.name = QString::fromStdU16String(m_name);
        m.isStart = g.dest == Dest::BookmarkStart;
        m.pos = pos();
        m.byteBegin = g.begin;
        m.byteEnd = end;
        put(RtfScanner::ObjectChar, g.begin, end);
        m_marks.push_back(std::move(m));
        m_name.clear();
        break;
    }
    case Dest::Picture: {
        const bool hidden = m_stack.back().chr.hidden;
        // The picture's bytes start at its group, or after the last unit when text came first
        // (or after the header, when the picture's group holds the header: the root group). A
        // table's start or end that the picture brings goes there too, not among that text.
        const auto after = [&](int b) {
            return m_offsets && !m_out.itemEnd.empty() ? std::max(b, m_out.itemEnd.back())
                                                       : std::max(b, m_out.headerEnd);
        };
        contentTransition(after(g.begin));
        const int at = pos();
        const int begin = after(g.begin);
        put(RtfScanner::ObjectChar, begin, end);
        if (hidden)
            noteHidden(at, at + 1);
        if (m_formatting) {
            m_pict.pos = at;
            m_pict.widthTwips = m_pictGoalW * m_pictScaleX / 100;
            m_pict.heightTwips = m_pictGoalH * m_pictScaleY / 100;
            m_out.pictures.push_back(std::move(m_pict));
        }
        m_pict = RtfPicture{};
        break;
    }
    case Dest::Skip: {
        const int len = std::min(end, m_n) - g.begin;
        const bool closed = end <= m_n && end > g.begin && m_p[end - 1] == '}';
        if (g.keep && closed && m_formatting && !(m_stack.size() == 2 && m_buf.empty()))
            m_out.opaques.push_back({pos(), QByteArray(reinterpret_cast<const char *>(m_p + g.begin), len)});
        if (g.instruction && closed && m_formatting && g.field >= 0 && g.field < int(m_out.fields.size()))
            m_out.fields[std::size_t(g.field)].instruction =
                QByteArray(reinterpret_cast<const char *>(m_p + g.begin), len);
        if (g.oldList && closed)
            m_stack.back().para.oldListBytes = {g.begin, g.begin + len};
        break;
    }
    case Dest::FontTable:
        if (!QString::fromStdU16String(m_name).trimmed().isEmpty()) {
            m_fontPages[m_fontNumber] = m_fontCp;
            m_lastFont = NoFont;
            if (m_formatting)
                m_out.fonts.push_back(
                    {m_fontNumber, QString::fromStdU16String(m_name).trimmed(), m_fontCharset});
        }
        m_name.clear();
        break;
    default:
        break;
    }
}

// A bookmark mark "{\\*\\bkmkstart name}" or "{\\*\\bkmkend name}" read in one go, with the
// effect of opening the group, its control words, its name and closing it. The name's bytes are
// raw bytes, \\'hh escapes and line ends; for anything else (or a mark that could not be a mark
// here) nothing is read and i is returned, so that the general path reads the group.
int Scanner::markGroup(int i, const CodePage *known)
{
    const Group &parent = m_stack.back();
    if (parent.dest != Dest::Text || m_stack.size() < 2 || int(m_stack.size()) + 1 >= MaxDepth ||
        m_overflow > 0 || m_leadByte >= 0)
        return i;
    const RtfMarkWord word = ReadRtfMarkWord(m_p, i, m_n);
    if (word.kind != RtfMarkWord::Mark)
        return i;
    const bool isStart = word.isStart;
    const int j = word.nameBegin;
    const CodePage &cp = known ? *known : page(); // known: the page of the text around the group
    if (cp.doubleByte)
        return i;
    // An end mark whose name's bytes are a start mark's takes its string (most do).
    QString name;
    int close = -1;
    if (!isStart && m_markNames) {
        if (const int at = closingBrace(m_p, j, m_n); at > j) {
            const int start = m_lists.names.find(MarkNames::hashOf(m_p + j, at - j), m_p, j, at - j, &cp);
            if (start >= 0) {
                name = m_marks[std::size_t(start)].name;
                close = at;
            }
        }
    }
    if (close < 0) {
        // The name is decoded on the stack (or, when long, in a block of its own) and then copied
        // into a string of its exact length: one allocation per mark.
        std::array<char16_t, 256> local;
        int length = decodeName(m_p, j, m_n, cp, m_t, local.data(), int(local.size()), close);
        const char16_t *units = local.data();
        std::unique_ptr<char16_t[]> heap;
        if (length == -2) {
            const int brace = closingBrace(m_p, j, m_n);
            if (brace < 0)
                return i;
            const int room = brace - j + 32;
            heap = std::make_unique_for_overwrite<char16_t[]>(std::size_t(room));
            length = decodeName(m_p, j, m_n, cp, m_t, heap.get(), room, close);
            units = heap.get();
        }
        if (length < 0)
            return i;
        if (m_markNames) {
            name = QString(reinterpret_cast<const QChar *>(units), length);
            if (isStart && close > j)
                m_lists.names.add(MarkNames::hashOf(m_p + j, close - j), int(m_marks.size()), j, close - j,
                                  &cp);
        }
    }
    const int end = close + 1;
    // What opening and closing the group leave behind.
    m_skip = 0;
    m_fmtDirty = true;
    m_openTabs = -1;
    m_openBorders = -1;
    m_ignorable = false;
    if (parent.para.inTable && !m_inTable)
        startTable(i);
    RtfMark &m = m_marks.emplace_back();
    m.name = std::move(name);
    m.isStart = isStart;
    m.pos = pos();
    m.byteBegin = i;
    m.byteEnd = end;
    putUnit(RtfScanner::ObjectChar, i, end);
    return end;
}

void Scanner::controlWord(Kw kw, bool hasParam, int param, int b, int e)
{
    flushLead();
    Group &g = top();
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    auto setDest = [&](Dest d) {
        g.dest = d;
        g.destRoot = true;
    };
    // Inside a destination that is skipped, only \bin matters (it hides raw bytes).
    if (g.dest == Dest::Skip && kw != Kw::Bin)
        return;
    const bool on = !hasParam || param != 0;
    switch (kw) {
    case Kw::Unknown:
        if (ignorable)
            setDest(Dest::Skip);
        return;
    case Kw::FontTbl:
        setDest(g.dest == Dest::Text ? Dest::FontTable : Dest::Skip);
        m_name.clear();
        return;
    case Kw::ColorTbl:
        setDest(g.dest == Dest::Text ? Dest::ColorTable : Dest::Skip);
        m_color = RtfColor{};
        return;
    case Kw::Pict:
        setDest(g.dest == Dest::Text ? Dest::Picture : Dest::Skip);
        m_pict = RtfPicture{};
        m_pictScaleX = m_pictScaleY = 100;
        m_pictGoalW = m_pictGoalH = 0;
        m_hexNibble = -1;
        return;
    case Kw::BkmkStart:
    case Kw::BkmkEnd:
        // A mark is a group of its own: "{\*\bkmkstart name}"; anything else is not a mark.
        if (g.dest == Dest::Text && m_stack.size() > 2 &&
            (b == g.begin + 1 || (b == g.begin + 3 && m_p[g.begin + 1] == '\\' && m_p[g.begin + 2] == '*'))) {
            setDest(kw == Kw::BkmkStart ? Dest::BookmarkStart : Dest::BookmarkEnd);
            m_name.clear();
        } else {
            setDest(Dest::Skip);
        }
        return;
    case Kw::SkipDest:
        setDest(Dest::Skip);
        return;
    case Kw::KeepDest:
        if (m_stack.size() <= 2)
            return;
        // Kept whole only when the word opens its group: "{\*\footnote ...}".
        g.keep =
            g.dest == Dest::Text && m_stack[m_stack.size() - 2].dest == Dest::Text &&
            (b == g.begin + 1 || (b == g.begin + 3 && m_p[g.begin + 1] == '\\' && m_p[g.begin + 2] == '*'));
        setDest(Dest::Skip);
        return;
    case Kw::FldInst:
        setDest(Dest::Skip);
        g.instruction = m_stack.size() > 2 && m_stack[m_stack.size() - 2].dest == Dest::Text;
        return;
    case Kw::Pn:
        if (m_stack.size() <= 2)
            return;
        setDest(Dest::Skip);
        g.oldList = m_stack[m_stack.size() - 2].dest == Dest::Text;
        return;
    case Kw::Field:
        if (g.dest == Dest::Text && m_stack.size() > 2 && m_formatting && m_out.fields.size() < 1000000) {
            g.field = int(m_out.fields.size());
            g.fieldOwner = true;
            m_out.fields.push_back({pos(), pos(), {}});
        }
        return;
    case Kw::Ansicpg:
        if (hasParam && (param == 1252 || iconvNameOf(param))) {
            m_ansiCp = param;
            m_lastFont = NoFont;
        }
        return;
    case Kw::ShpPict:
        return; // its picture is the one to show
    case Kw::Uc:
        g.uc = std::uint8_t(std::clamp(hasParam ? param : 1, 0, MaxUnicodeSkip));
        return;
    case Kw::U:
        unicodeChar(param, b, e);
        return;
    case Kw::Bin:
        return; // handled by the caller
    default:
        break;
    }

    if (g.dest == Dest::FontTable) {
        if (kw == Kw::F) {
            m_fontNumber = param;
            m_name.clear();
            m_fontCharset = 0;
            m_fontCp = 0;
        } else if (kw == Kw::Fcharset) {
            m_fontCharset = param;
            m_fontCp = codePageOfCharset(param);
        } else if (kw == Kw::Cpg && hasParam && iconvNameOf(param)) {
            m_fontCp = param;
        }
        return;
    }
    if (g.dest == Dest::ColorTable) {
        const int v = std::clamp(param, 0, 255);
        if (kw == Kw::Red || kw == Kw::Green || kw == Kw::Blue) {
            m_color.automatic = false;
            (kw == Kw::Red ? m_color.red : kw == Kw::Green ? m_color.green : m_color.blue) = v;
        }
        return;
    }
    if (g.dest == Dest::Picture) {
        switch (kw) {
        case Kw::Picwgoal:
            m_pictGoalW = std::clamp(param, 0, 1000000);
            break;
        case Kw::Pichgoal:
            m_pictGoalH = std::clamp(param, 0, 1000000);
            break;
        case Kw::Picscalex:
            m_pictScaleX = std::clamp(param, 1, 10000);
            break;
        case Kw::Picscaley:
            m_pictScaleY = std::clamp(param, 1, 10000);
            break;
        case Kw::Pngblip:
            m_pict.kind = RtfPicture::Png;
            break;
        case Kw::Jpegblip:
            m_pict.kind = RtfPicture::Jpeg;
            break;
        case Kw::Emfblip:
            m_pict.kind = RtfPicture::Emf;
            break;
        case Kw::Wmetafile:
            m_pict.kind = RtfPicture::Wmf;
            break;
        case Kw::Dibitmap:
            m_pict.kind = RtfPicture::Dib;
            break;
        case Kw::Wbitmap:
            m_pict.kind = RtfPicture::Bitmap;
            break;
        default:
            break;
        }
        return;
    }
    if (g.dest == Dest::BookmarkStart || g.dest == Dest::BookmarkEnd) {
        return; // \bkmkcolf and the like: nothing for the name
    }

    auto chr = [&](char16_t c) { emitUnit(c, b, e); };
    switch (kw) {
    case Kw::Par:
        chr(RtfScanner::ParagraphEnd);
        return;
    case Kw::Line:
        chr(RtfScanner::LineBreak);
        return;
    case Kw::Tab:
        chr(u'\t');
        return;
    case Kw::NestCell:
        chr(u'\t');
        return;
    case Kw::Emdash:
        chr(u'\u2014');
        return;
    case Kw::Endash:
        chr(u'\u2013');
        return;
    case Kw::Emspace:
        chr(u'\u2003');
        return;
    case Kw::Enspace:
        chr(u'\u2002');
        return;
    case Kw::Qmspace:
        chr(u'\u2005');
        return;
    case Kw::Bullet:
        chr(u'\u2022');
        return;
    case Kw::Lquote:
        chr(u'\u2018');
        return;
    case Kw::Rquote:
        chr(u'\u2019');
        return;
    case Kw::Ldblquote:
        chr(u'\u201C');
        return;
    case Kw::Rdblquote:
        chr(u'\u201D');
        return;
    case Kw::Zwj:
        chr(u'\u200D');
        return;
    case Kw::Zwnj:
        chr(u'\u200C');
        return;
    case Kw::Ltrmark:
        chr(u'\u200E');
        return;
    case Kw::Rtlmark:
        chr(u'\u200F');
        return;
    case Kw::Cell:
        cell(b, e);
        return;
    case Kw::Row:
        row(b);
        return;
    default:
        break;
    }

    // Formats.
    RtfCharFormat &c = g.chr;
    RtfParaFormat &pa = g.para;
    m_fmtDirty = true;
    switch (kw) {
    case Kw::Plain: {
        c = RtfCharFormat{};
        break;
    }
    // \b and \i are read in control().
    case Kw::Strike:
        c.strike = on;
        break;
    case Kw::Ul:
        c.underline = on ? 1 : 0;
        break;
    case Kw::Uldb:
        c.underline = on ? 2 : 0;
        break;
    case Kw::Uld:
        c.underline = on ? 3 : 0;
        break;
    case Kw::Uldash:
        c.underline = on ? 4 : 0;
        break;
    case Kw::Ulwave:
        c.underline = on ? 5 : 0;
        break;
    case Kw::Ulw:
        c.underline = on ? 6 : 0;
        break;
    case Kw::Ulnone:
        c.underline = 0;
        break;
    case Kw::V:
        c.hidden = on;
        break;
    case Kw::Caps:
        c.caps = on;
        break;
    case Kw::Super:
        c.vertical = 1;
        break;
    case Kw::Sub:
        c.vertical = -1;
        break;
    case Kw::NoSuperSub:
        c.vertical = 0;
        break;
    case Kw::F:
        c.font = param;
        break;
    case Kw::Fs:
        c.halfPoints = std::clamp(hasParam ? param : 24, 1, 3276);
        break;
    case Kw::Cf:
        c.color = std::max(param, 0);
        break;
    case Kw::Cb:
    case Kw::Highlight:
        c.background = std::max(param, 0);
        break;
    case Kw::Deff:
        m_out.defaultFont = param;
        break;
    case Kw::Pard: {
        const RtfParaFormat fresh;
        pa = fresh;
        g.intblAt = -1;
        m_borderSide = -1;
        break;
    }
    case Kw::Ql:
        pa.align = 'l';
        break;
    case Kw::Qc:
        pa.align = 'c';
        break;
    case Kw::Qr:
        pa.align = 'r';
        break;
    case Kw::Qj:
        pa.align = 'j';
        break;
    case Kw::Li:
        pa.leftIndent = std::clamp(param, -100000, 100000);
        break;
    case Kw::Ri:
        pa.rightIndent = std::clamp(param, -100000, 100000);
        break;
    case Kw::Fi:
        pa.firstIndent = std::clamp(param, -100000, 100000);
        break;
    case Kw::Sb:
        pa.spaceBefore = std::clamp(param, 0, 100000);
        break;
    case Kw::Sa:
        pa.spaceAfter = std::clamp(param, 0, 100000);
        break;
    case Kw::Tqr:
        m_pendingTabKind = 'r';
        break;
    case Kw::Tqc:
        m_pendingTabKind = 'c';
        break;
    case Kw::Tqdec:
        m_pendingTabKind = 'd';
        break;
    case Kw::Tx:
        // The \tx words of one paragraph build one list; a paragraph holds at most MaxTabStops.
        if (m_formatting && m_out.tabLists[std::size_t(pa.tabs)].size() < MaxTabStops) {
            const RtfTabStop stop{std::clamp(param, 0, 100000), m_pendingTabKind};
            if (pa.tabs > 0 && pa.tabs == m_openTabs && m_openTabs == int(m_out.tabLists.size()) - 1) {
                m_out.tabLists.back().push_back(stop);
            } else {
                std::vector<RtfTabStop> list = m_out.tabLists[std::size_t(pa.tabs)];
                list.push_back(stop);
                m_out.tabLists.push_back(std::move(list));
                pa.tabs = m_openTabs = int(m_out.tabLists.size()) - 1;
            }
        }
        m_pendingTabKind = 'l';
        break;
    case Kw::Intbl:
        pa.inTable = true;
        g.intblAt = b;
        if (!m_inTable && g.dest == Dest::Text && paragraphHasContent())
            startTableAtParagraph(b);
        break;
    case Kw::Ls:
        pa.listOverride = std::clamp(param, 0, 100000);
        break;
    case Kw::Ilvl:
        pa.listLevel = std::clamp(param, 0, 8);
        break;
    case Kw::Brdrt:
    case Kw::Brdrl:
    case Kw::Brdrb:
    case Kw::Brdrr:
    case Kw::Box:
        // The border words that follow are of this side (or, after \box, of all four).
        m_borderSide = int(kw) - int(Kw::Brdrt);
        break;
    case Kw::OtherBorder:
        m_borderSide = -1; // a border of a table, a cell, a page or characters: not the paragraph's
        break;
    case Kw::Brdrs:
        changeBorders(pa, [](RtfBorder &s) { s.style = RtfBorder::Single; });
        break;
    case Kw::Brdrdb:
        changeBorders(pa, [](RtfBorder &s) { s.style = RtfBorder::Double; });
        break;
    case Kw::Brdrth:
        changeBorders(pa, [](RtfBorder &s) { s.style = RtfBorder::Thick; });
        break;
    case Kw::Brdrdot:
        changeBorders(pa, [](RtfBorder &s) { s.style = RtfBorder::Dotted; });
        break;
    case Kw::BrdrNone:
        changeBorders(pa, [](RtfBorder &s) { s.style = RtfBorder::None; });
        break;
    case Kw::Brdrw:
        changeBorders(pa, [v = std::clamp(param, 0, 255)](RtfBorder &s) { s.width = v; });
        break;
    case Kw::Brdrcf:
        changeBorders(pa, [v = std::clamp(param, 0, 100000)](RtfBorder &s) { s.color = v; });
        break;
    case Kw::Brsp:
        changeBorders(pa, [v = std::clamp(param, 0, 2000)](RtfBorder &s) { s.space = v; });
        break;
    case Kw::Itap:
        pa.inTable = param > 0;
        g.intblAt = b;
        break;
    case Kw::Trowd:
        m_cellx.clear();
        break;
    case Kw::Cellx:
        if (m_cellx.size() < 1000)
            m_cellx.push_back(std::clamp(param, 0, 1000000));
        break;
    default:
        break;
    }
}

inline int Scanner::control(int i)
{
    if (i + 1 >= m_n) {
        problem(QStringLiteral("The document ends inside a control word."));
        return m_n;
    }
    const unsigned char c = m_p[i + 1];
    if (c != '\'')
        flushLead(); // a double-byte character's bytes are two escapes or two bytes in a row
    if (isLetter(c)) {
        // The word's letters, hashed as they are read.
        int j = i + 1;
        std::uint32_t hash = KwHashStart;
        while (j < m_n && isLetter(m_p[j])) {
            hash = kwHashStep(hash, m_p[j]);
            ++j;
        }
        const std::string_view word(reinterpret_cast<const char *>(m_p + i + 1), std::size_t(j - i - 1));
        bool hasParam = false;
        long long v = 0;
        bool neg = false;
        if (j + 1 < m_n && m_p[j] == '-' && isDigit(m_p[j + 1])) {
            neg = true;
            ++j;
        }
        int digits = 0;
        while (j < m_n && isDigit(m_p[j])) {
            if (digits < 12)
                v = v * 10 + (m_p[j] - '0');
            ++digits;
            ++j;
            hasParam = true;
        }
        if (neg)
            v = -v;
        v = std::clamp<long long>(v, -2147483647LL, 2147483647LL);
        if (j < m_n && m_p[j] == ' ')
            ++j;
        const Kw kw = word.size() <= 32 ? keyword(word, hash) : Kw::Unknown;
        if (kw == Kw::Bin) {
            // Raw bytes follow; they are never read as RTF.
            const int len = int(std::clamp<long long>(v, 0, m_n - j));
            if (top().dest == Dest::Picture && m_formatting)
                m_pict.data.append(reinterpret_cast<const char *>(m_p + j), len);
            m_ignorable = false;
            return j + len;
        }
        if (m_skip > 0) {
            consumeSkip(j);
            return j;
        }
        if (kw == Kw::B || kw == Kw::I) {
            // The commonest words of a body are read here rather than by controlWord: what it does
            // first (the ignorable flag, a skipped destination), then the format.
            Group &g = top();
            m_ignorable = false;
            if (g.dest != Dest::Skip) {
                m_fmtDirty = true;
                (kw == Kw::B ? g.chr.bold : g.chr.italic) = !hasParam || v != 0;
            }
            return j;
        }
        controlWord(kw, hasParam, int(v), i, j);
        return j;
    }
    if (c == '\'') {
        const int h1 = i + 2 < m_n ? m_t.hex[m_p[i + 2]] : -1;
        const int h2 = h1 >= 0 && i + 3 < m_n ? m_t.hex[m_p[i + 3]] : -1;
        if (h1 < 0 || h2 < 0) {
            problem(QStringLiteral("A \\' escape lacks its two hexadecimal digits."));
            return std::min(m_n, i + 2 + (h1 >= 0 ? 1 : 0));
        }
        const int end = i + 4;
        m_ignorable = false;
        if (m_skip > 0) {
            consumeSkip(end);
            return end;
        }
        textByte(static_cast<unsigned char>(h1 * 16 + h2), i, end);
        return end;
    }
    const int end = i + 2;
    if (c == '*') {
        // Only a \* that opens its group marks the group as one to skip when not understood.
        m_ignorable = m_overflow == 0 && m_stack.size() > 1 && top().begin == i - 1;
        return end;
    }
    m_ignorable = false;
    if (m_skip > 0) {
        consumeSkip(end);
        return end;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        destinationText(char16_t(c), i, end);
        break;
    case '~':
        destinationText(u'\u00A0', i, end);
        break;
    case '_':
        destinationText(u'\u2011', i, end);
        break;
    case '\t':
        destinationText(u'\t', i, end);
        break;
    case '\r':
    case '\n':
        controlWord(Kw::Par, false, 0, i, end);
        break;
    default:
        break; // \- optional hyphen, \: and \| index marks: nothing to show
    }
    return end;
}

void Scanner::scanRtf()
{
    m_out.isRtf = true;
    m_buf.reserve(std::size_t(m_n));
    if (m_offsets) {
        m_out.itemBegin.reserve(std::size_t(m_n));
        m_out.itemEnd.reserve(std::size_t(m_n));
    }
    m_starts.push_back(0);
    m_out.tabLists.emplace_back();
    m_out.borderSets.emplace_back();
    m_stack.reserve(64);
    m_stack.push_back(Group{});
    int i = 0;
    while (i < m_n && m_p[i] != '{')
        ++i;
    int rootEnd = -1;
    const auto &special = m_t.special;
    while (i < m_n) {
        const unsigned char c = m_p[i];
        if (c == '{') {
            if (const int next = i != m_notMarkAt ? markGroupAhead(i) : i; next > i) {
                i = next;
                continue;
            }
            flushLead();
            m_skip = 0;
            openGroup(i);
            ++i;
            continue;
        }
        if (c == '}') {
            flushLead();
            // A group directly under the root that closes before any position is part of the header.
            const bool header =
                m_stack.size() == 3 && m_overflow == 0 && m_buf.empty() && m_stack[1].dest == Dest::Text;
            const Dest closingDest = top().destRoot ? top().dest : Dest::Text;
            const int closingBegin = top().begin;
            if (m_stack.size() == 2 && m_overflow == 0)
                m_finalPara = top().para;
            closeGroup(i + 1);
            if (header && m_buf.empty()) {
                if (closingDest == Dest::FontTable)
                    m_out.fontTableBytes = {closingBegin, i + 1};
                else if (closingDest == Dest::ColorTable)
                    m_out.colorTableBytes = {closingBegin, i + 1};
                m_out.headerEnd = i + 1;
            }
            ++i;
            if (m_stack.size() == 1 && m_overflow == 0) {
                rootEnd = i - 1;
                break;
            }
            continue;
        }
        if (c == '\\') {
            // Escaped characters in the body's text are read with the text around them.
            const CodePage *cp = i + 1 < m_n && m_p[i + 1] == '\'' ? plainTextAhead() : nullptr;
            if (cp) {
                const int next = textRun(i, *cp);
                if (next > i) {
                    i = next;
                    continue;
                }
            }
            i = control(i);
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        m_ignorable = false;
        if (m_skip > 0) {
            consumeSkip(i + 1);
            ++i;
            continue;
        }
        if (const CodePage *cp = plainTextAhead()) {
            i = textRun(i, *cp);
            continue;
        }
        const Dest d = top().dest;
        if (d == Dest::Text || d == Dest::Skip || (d == Dest::Picture && !m_formatting)) {
            const int s = i;
            while (i < m_n && !special[m_p[i]])
                ++i;
            if (i == s)
                ++i; // a control byte: nothing to show
            else if (d == Dest::Text)
                for (int k = s; k < i; ++k)
                    textByte(m_p[k], k, k + 1); // a double-byte code page, or a lead byte pending
            continue;
        }
        if (d == Dest::BookmarkStart || d == Dest::BookmarkEnd) {
            const int s = i;
            const CodePage &cp = page();
            if (!cp.doubleByte && m_leadByte < 0) {
                // The name's raw runs, with the \'hh escapes and line ends between them.
                for (;;) {
                    const int e = plainEnd(m_p, i, m_n, special);
                    const std::size_t base = m_name.size();
                    m_name.resize(base + std::size_t(e - i) + 16); // plainRun writes up to 16 units ahead
                    char16_t *dst = m_name.data() + base;
                    i = plainRun(m_p, i, e, special, cp, dst);
                    m_name.resize(std::size_t(dst - m_name.data()));
                    if (i + 3 < m_n && m_p[i] == '\\' && m_p[i + 1] == '\'' && m_t.hex[m_p[i + 2]] >= 0 &&
                        m_t.hex[m_p[i + 3]] >= 0) {
                        m_name.push_back(
                            cp.single[std::size_t(m_t.hex[m_p[i + 2]] * 16 + m_t.hex[m_p[i + 3]])]);
                        i += 4;
                    } else if (i < m_n && (m_p[i] == '\r' || m_p[i] == '\n')) {
                        ++i;
                    } else {
                        break;
                    }
                }
            } else {
                for (; i < m_n && !special[m_p[i]]; ++i)
                    textByte(m_p[i], i, i + 1);
            }
            if (i == s)
                ++i; // a control byte: not part of the name
            continue;
        }
        if (d == Dest::FontTable)
            textByte(c, i, i + 1);
        else
            destinationText(m_t.unicode[c], i, i + 1);
        ++i;
    }

    flushLead();
    if (m_stack.size() > 1 || m_overflow > 0) {
        problem(QStringLiteral("The document is truncated or its braces are unbalanced."));
        if (m_stack.size() > 1)
            m_finalPara = m_stack[1].para;
        m_overflow = 0;
        while (m_stack.size() > 1)
            closeGroup(m_n);
    } else if (rootEnd >= 0) {
        for (int k = rootEnd + 1; k < m_n; ++k) {
            if (m_p[k] > ' ') {
                problem(QStringLiteral("Text follows the end of the document."));
                break;
            }
        }
    } else {
        problem(QStringLiteral("The document holds no RTF group."));
    }
    const int tail = !m_out.itemEnd.empty() ? m_out.itemEnd.back() : (rootEnd >= 0 ? rootEnd : m_n);
    if (m_inTable) {
        m_stack.back().para.inTable = false;
        endTable(tail);
    }
    m_out.endInsertOffset = tail;
    finish();
}

void Scanner::scanPlain()
{
    m_out.isRtf = false;
    m_buf.reserve(std::size_t(m_n));
    m_starts.push_back(0);
    m_out.tabLists.emplace_back();
    m_out.borderSets.emplace_back();
    m_stack.push_back(Group{});
    int i = 0;
    while (i < m_n) {
        const unsigned char c = m_p[i];
        if (c == '\r' || c == '\n') {
            const int e = (c == '\r' && i + 1 < m_n && m_p[i + 1] == '\n') ? i + 2 : i + 1;
            put(RtfScanner::ParagraphEnd, i, e);
            i = e;
            continue;
        }
        const char16_t ch = m_t.unicode[c];
        if (ch >= 0x20 || ch == u'\t')
            put(ch == RtfScanner::ObjectChar ? u'\uFFFD' : ch, i, i + 1);
        ++i;
    }
    m_out.endInsertOffset = m_n;
    finish();
}

void Scanner::finish()
{
    if (m_formatting) {
        m_out.paragraphs.push_back(m_out.isRtf ? m_finalPara : RtfParaFormat{});
        if (m_out.runs.empty() || m_out.runs.front().pos != 0)
            m_out.runs.insert(m_out.runs.begin(), RtfFormatRun{0, RtfCharFormat{}});
    }
    if (m_surrogates) {
        for (std::size_t k = 0; k < m_buf.size(); ++k) {
            const char16_t ch = m_buf[k];
            if (ch >= 0xD800 && ch <= 0xDBFF && k + 1 < m_buf.size() && m_buf[k + 1] >= 0xDC00 &&
                m_buf[k + 1] <= 0xDFFF) {
                ++k;
                continue;
            }
            if (ch >= 0xD800 && ch <= 0xDFFF)
                m_buf[k] = u'\uFFFD';
        }
    }
    m_out.text = m_buf.take();
    m_out.marks.reserve(m_marks.size());
    std::move(m_marks.begin(), m_marks.end(), std::back_inserter(m_out.marks));
    m_out.paragraphStarts.assign(m_starts.begin(), m_starts.end());
    m_lists.end();
}

} // namespace

bool RtfScanner::looksLikeRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    // A UTF-8 byte-order mark or blanks may precede the group.
    if (bytes.size() >= 3 && bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

RtfScan RtfScanner::scan(QByteArrayView bytes, int options)
{
    RtfScan out;
    Scanner s(bytes, options, out);
    if (looksLikeRtf(bytes))
        s.scanRtf();
    else
        s.scanPlain();
    return out;
}

} // namespace corvanel
