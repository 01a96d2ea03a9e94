#include "platform/richtext/RtfScanner.h"

#include "platform/text/Cp1252.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvanel {

namespace {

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
    const char *iconvName = nullptr;
};

const char *iconvNameOf(int cp)
{
    switch (cp) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    case 437: return "CP437";
    case 850: return "CP850";
    case 866: return "CP866";
    case 10000: return "MACINTOSH";
    default: return nullptr;
    }
}

// The code page of a font's \fcharset; 0 where the document's code page applies.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0; // 1 (default), 2 (symbol) and unknown sets
    }
}

const CodePage &cp1252Page()
{
    static const CodePage page = [] {
        CodePage p;
        for (int b = 0; b < 256; ++b)
            p.single[b] = cp1252::toUnicode(static_cast<unsigned char>(b));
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
    }
    const CodePage *result = page.get();
    pages.emplace(cp, std::move(page));
    return result ? *result : cp1252Page();
}


enum class Kw : std::uint8_t {
    Unknown,
    // destinations
    FontTbl, ColorTbl, Pict, BkmkStart, BkmkEnd, SkipDest, ShpPict, KeepDest, Field, FldInst, Pn,
    // characters
    Par, Line, Tab, Cell, Row, NestCell, Emdash, Endash, Emspace, Enspace, Qmspace, Bullet, Lquote,
    Rquote, Ldblquote, Rdblquote, Zwj, Zwnj, Ltrmark, Rtlmark, U, Uc, Bin,
    // character formats
    Plain, B, I, Strike, Ul, Uld, Uldb, Uldash, Ulwave, Ulw, Ulnone, V, Caps, Super, Sub, NoSuperSub,
    F, Fs, Cf, Cb, Highlight, Deff, Fcharset, Cpg, Ansicpg,
    // paragraph formats
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Tx, Tqr, Tqc, Tqdec, Intbl, Itap, Ls, Ilvl,
    // tables
    Trowd, Cellx,
    // pictures
    Picwgoal, Pichgoal, Picscalex, Picscaley, Pngblip, Jpegblip, Emfblip, Wmetafile, Dibitmap, Wbitmap,
    // colour table
    Red, Green, Blue,
};

constexpr std::uint32_t kwHash(std::string_view s)
{
    std::uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

Kw keyword(std::string_view w)
{
#define KW(text, value)                                                                                      \
    case kwHash(text):                                                                                       \
        return w == text ? Kw::value : Kw::Unknown;
    switch (kwHash(w)) {
        KW("fonttbl", FontTbl)
        KW("colortbl", ColorTbl)
        KW("pict", Pict)
        KW("bkmkstart", BkmkStart)
        KW("bkmkend", BkmkEnd)
        KW("shppict", ShpPict)
        KW("stylesheet", SkipDest)
        KW("info", SkipDest)
        KW("header", SkipDest)
        KW("headerl", SkipDest)
        KW("headerr", SkipDest)
        KW("headerf", SkipDest)
        KW("footer", SkipDest)
        KW("footerl", SkipDest)
        KW("footerr", SkipDest)
        KW("footerf", SkipDest)
        KW("footnote", KeepDest)
        KW("annotation", KeepDest)
        KW("atnid", KeepDest)
        KW("atnauthor", KeepDest)
        KW("xe", KeepDest)
        KW("tc", KeepDest)
        KW("txe", KeepDest)
        KW("listtable", SkipDest)
        KW("listoverridetable", SkipDest)
        KW("revtbl", SkipDest)
        KW("rsidtbl", SkipDest)
        KW("generator", SkipDest)
        KW("fldinst", FldInst)
        KW("field", Field)
        KW("listtext", SkipDest)
        KW("pntext", SkipDest)
        KW("objdata", SkipDest)
        KW("nonshppict", SkipDest)
        KW("shpinst", SkipDest)
        KW("nonesttables", SkipDest)
        KW("nesttableprops", SkipDest)
        KW("private", SkipDest)
        KW("pn", Pn)
        KW("pntxta", SkipDest)
        KW("pntxtb", SkipDest)
        KW("template", SkipDest)
        KW("ftnsep", SkipDest)
        KW("ftnsepc", SkipDest)
        KW("aftnsep", SkipDest)
        KW("aftnsepc", SkipDest)
        KW("background", SkipDest)
        KW("filetbl", SkipDest)
        KW("themedata", SkipDest)
        KW("colorschememapping", SkipDest)
        KW("datastore", SkipDest)
        KW("latentstyles", SkipDest)
        KW("pgdsctbl", SkipDest)
        KW("xmlnstbl", SkipDest)
        KW("userprops", SkipDest)
        KW("docvar", SkipDest)
        KW("formfield", SkipDest)
        KW("datafield", SkipDest)
        KW("par", Par)
        KW("sect", Par)
        KW("page", Par)
        KW("line", Line)
        KW("column", Line)
        KW("tab", Tab)
        KW("cell", Cell)
        KW("row", Row)
        KW("nestcell", NestCell)
        KW("emdash", Emdash)
        KW("endash", Endash)
        KW("emspace", Emspace)
        KW("enspace", Enspace)
        KW("qmspace", Qmspace)
        KW("bullet", Bullet)
        KW("lquote", Lquote)
        KW("rquote", Rquote)
        KW("ldblquote", Ldblquote)
        KW("rdblquote", Rdblquote)
        KW("zwj", Zwj)
        KW("zwnj", Zwnj)
        KW("ltrmark", Ltrmark)
        KW("rtlmark", Rtlmark)
        KW("u", U)
        KW("uc", Uc)
        KW("bin", Bin)
        KW("plain", Plain)
        KW("b", B)
        KW("i", I)
        KW("strike", Strike)
        KW("striked", Strike)
        KW("ul", Ul)
        KW("uld", Uld)
        KW("uldb", Uldb)
        KW("uldash", Uldash)
        KW("ulwave", Ulwave)
        KW("ulw", Ulw)
        KW("ulnone", Ulnone)
        KW("v", V)
        KW("caps", Caps)
        KW("super", Super)
        KW("sub", Sub)
        KW("nosupersub", NoSuperSub)
        KW("f", F)
        KW("fs", Fs)
        KW("cf", Cf)
        KW("cb", Cb)
        KW("highlight", Highlight)
        KW("chcbpat", Highlight)
        KW("deff", Deff)
        KW("fcharset", Fcharset)
        KW("cpg", Cpg)
        KW("ansicpg", Ansicpg)
        KW("ls", Ls)
        KW("ilvl", Ilvl)
        KW("pard", Pard)
        KW("ql", Ql)
        KW("qc", Qc)
        KW("qr", Qr)
        KW("qj", Qj)
        KW("li", Li)
        KW("ri", Ri)
        KW("fi", Fi)
        KW("sb", Sb)
        KW("sa", Sa)
        KW("tx", Tx)
        KW("tqr", Tqr)
        KW("tqc", Tqc)
        KW("tqdec", Tqdec)
        KW("intbl", Intbl)
        KW("itap", Itap)
        KW("trowd", Trowd)
        KW("cellx", Cellx)
        KW("picwgoal", Picwgoal)
        KW("pichgoal", Pichgoal)
        KW("picscalex", Picscalex)
        KW("picscaley", Picscaley)
        KW("pngblip", Pngblip)
        KW("jpegblip", Jpegblip)
        KW("emfblip", Emfblip)
        KW("wmetafile", Wmetafile)
        KW("dibitmap", Dibitmap)
        KW("wbitmap", Wbitmap)
        KW("red", Red)
        KW("green", Green)
        KW("blue", Blue)
    default:
        return Kw::Unknown;
    }
#undef KW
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

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

struct Group {
    Dest dest = Dest::Text;
    bool destRoot = false; // this group chose the destination
    std::uint8_t uc = 1;
    RtfCharFormat chr;
    RtfParaFormat para;
    int begin = 0;    // byte offset of the group's '{'
    int intblAt = -1; // byte offset of the word that put the paragraph in a table
    int field = -1;   // index in RtfScan::fields of the field this group belongs to
    bool fieldOwner = false; // this group is the field's "{\field ...}"
    bool keep = false;       // a skipped group kept whole (RtfOpaque)
    bool instruction = false; // the field's "{\*\fldinst ...}"
    bool oldList = false;     // a paragraph's "{\*\pn ...}"
};

class Scanner {
public:
    Scanner(QByteArrayView bytes, int options, RtfScan &out)
        : p_(reinterpret_cast<const unsigned char *>(bytes.data())), n_(int(bytes.size())), out_(out),
          offsets_(options & RtfScanner::Offsets), formatting_(options & RtfScanner::Formatting),
          t_(tables())
    {
    }

    ~Scanner()
    {
        for (auto &[cp, cd] : pairConverters_)
            if (cd != iconv_t(-1))
                iconv_close(cd);
    }
    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    void scanRtf();
    void scanPlain();

private:
    // ---- emitting positions
    int pos() const { return int(buf_.size()); }

    void contentTransition(int byteBegin)
    {
        const bool intbl = top().para.inTable;
        if (intbl && !inTable_)
            startTable(byteBegin);
        else if (!intbl && inTable_ && !rowOpen_)
            endTable(byteBegin);
        if (inTable_) {
            rowOpen_ = true;
            pendingCellContent_ = true;
        }
    }

    void noteFormat(int at)
    {
        if (!formatting_ || !fmtDirty_)
            return;
        fmtDirty_ = false;
        const RtfCharFormat &f = top().chr;
        if (!out_.runs.empty() && out_.runs.back().format == f)
            return;
        if (!out_.runs.empty() && out_.runs.back().pos == at)
            out_.runs.back().format = f;
        else
            out_.runs.push_back({at, f});
    }

    void noteHidden(int from, int to)
    {
        if (!top().chr.hidden || from >= to)
            return;
        auto &h = out_.hiddenRuns;
        if (!h.empty() && h.back().second == from)
            h.back().second = to;
        else
            h.emplace_back(from, to);
    }

    // One unit at the end of the position text.
    void put(char16_t ch, int b, int e)
    {
        noteFormat(pos());
        buf_.push_back(ch);
        if (offsets_) {
            out_.itemBegin.push_back(b);
            out_.itemEnd.push_back(e);
        }
        if (RtfScanner::endsBlock(ch))
            newParagraph();
    }

    void newParagraph()
    {
        openTabs_ = -1;
        out_.paragraphStarts.push_back(pos());
        if (formatting_)
            out_.paragraphs.push_back(top().para);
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
            surrogates_ = true;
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
        int cp = ansiCp_;
        if (top().dest == Dest::FontTable) {
            cp = fontCp_ > 0 ? fontCp_ : ansiCp_;
        } else {
            const int font = top().chr.font >= 0 ? top().chr.font : out_.defaultFont;
            if (font == lastFont_ && lastPage_)
                return *lastPage_;
            auto it = fontPages_.find(font);
            if (it != fontPages_.end() && it->second > 0)
                cp = it->second;
            lastFont_ = font;
        }
        if (cp != lastCp_ || !lastPage_) {
            lastCp_ = cp;
            lastPage_ = &codePage(cp);
        }
        if (top().dest == Dest::FontTable)
            lastFont_ = NoFont; // the font table's page is not a font's
        return *lastPage_;
    }

    // A double-byte character from its lead and trail bytes.
    char16_t decodePair(const CodePage &cp, unsigned char lead, unsigned char trail)
    {
        const std::uint32_t key = std::uint32_t(cp.number) << 16 | lead << 8 | trail;
        auto hit = pairs_.find(key);
        if (hit != pairs_.end())
            return hit->second;
        auto conv = pairConverters_.find(cp.number);
        if (conv == pairConverters_.end())
            conv = pairConverters_.emplace(cp.number, iconv_open("UTF-16LE", cp.iconvName)).first;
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
        if (pairs_.size() < 100000)
            pairs_.emplace(key, result);
        return result;
    }

    // A lead byte left without its trail byte shows as a replacement character.
    void flushLead()
    {
        if (leadByte_ < 0)
            return;
        const int b = leadBegin_, e = leadEnd_;
        leadByte_ = -1;
        destinationText(u'\uFFFD', b, e);
    }

    // One byte of text (raw or \'xx) at bytes b .. e.
    void textByte(unsigned char byte, int b, int e)
    {
        const CodePage &cp = page();
        if (leadByte_ >= 0) {
            const unsigned char lead = static_cast<unsigned char>(leadByte_);
            const int lb = leadBegin_;
            leadByte_ = -1;
            if (cp.doubleByte) {
                destinationText(decodePair(cp, lead, byte), lb, e);
                return;
            }
            destinationText(u'\uFFFD', lb, leadEnd_);
        }
        if (cp.doubleByte && cp.lead[byte]) {
            leadByte_ = byte;
            leadBegin_ = b;
            leadEnd_ = e;
            return;
        }
        destinationText(cp.single[byte], b, e);
    }

    void emitRun(int from, int to)
    {
        const CodePage &cp = page();
        if (cp.doubleByte || leadByte_ >= 0) {
            for (int k = from; k < to; ++k)
                textByte(p_[k], k, k + 1);
            return;
        }
        contentTransition(from);
        noteFormat(pos());
        const int at = pos();
        const auto &uni = cp.single;
        const std::size_t base = buf_.size();
        buf_.resize(base + std::size_t(to - from));
        char16_t *dst = buf_.data() + base;
        for (int k = from; k < to; ++k)
            *dst++ = uni[p_[k]];
        if (offsets_) {
            for (int k = from; k < to; ++k) {
                out_.itemBegin.push_back(k);
                out_.itemEnd.push_back(k + 1);
            }
        }
        noteHidden(at, pos());
    }

    // ---- tables
    // The table's first unit has no bytes of its own: it stands between the word that put the
    // paragraph in the table and the first content, so a mark can be put on either side of it.
    void startTable(int byteBegin)
    {
        inTable_ = true;
        rowOpen_ = false;
        pendingCellContent_ = false;
        curRowCells_ = 0;
        lastCellPos_ = -1;
        if (formatting_)
            out_.tables.push_back({pos(), {}, {}});
        const int intblAt = top().intblAt;
        const int lastEnd = offsets_ && !out_.itemEnd.empty() ? out_.itemEnd.back() : 0;
        put(RtfScanner::CellStart, intblAt >= lastEnd && intblAt <= byteBegin ? intblAt : byteBegin, byteBegin);
    }

    // Text of the current paragraph came before the word that puts the paragraph in a table (the
    // paragraph's format holds for all of it): the table starts where the paragraph does.
    // True when the current paragraph holds more than bookmark marks.
    bool paragraphHasContent() const
    {
        const int p0 = out_.paragraphStarts.back();
        int marks = 0;
        for (auto it = out_.marks.rbegin(); it != out_.marks.rend() && it->pos >= p0; ++it)
            ++marks;
        return pos() - p0 > marks;
    }

    void startTableAtParagraph(int byteBegin)
    {
        const int p0 = out_.paragraphStarts.back();
        if (!paragraphHasContent()) {
            startTable(byteBegin);
            return;
        }
        buf_.insert(buf_.begin() + p0, RtfScanner::CellStart);
        if (offsets_) {
            const int b = out_.itemBegin[std::size_t(p0)];
            out_.itemBegin.insert(out_.itemBegin.begin() + p0, b);
            out_.itemEnd.insert(out_.itemEnd.begin() + p0, b);
        }
        for (RtfMark &m : out_.marks)
            if (m.pos >= p0)
                ++m.pos;
        for (RtfFormatRun &r : out_.runs)
            if (r.pos >= p0)
                ++r.pos;
        for (auto &[from, to] : out_.hiddenRuns) {
            if (from >= p0)
                ++from;
            if (to > p0)
                ++to;
        }
        for (RtfPicture &pic : out_.pictures)
            if (pic.pos >= p0)
                ++pic.pos;
        for (RtfField &f : out_.fields) {
            if (f.begin >= p0)
                ++f.begin;
            if (f.end > p0)
                ++f.end;
            f.end = std::max(f.end, f.begin); // a field still open
        }
        for (RtfOpaque &o : out_.opaques)
            if (o.pos > p0)
                ++o.pos;
        if (unicodeItem_ >= p0)
            ++unicodeItem_;
        // The cell start ends the (empty) block before the table.
        out_.paragraphStarts.push_back(p0 + 1);
        if (formatting_) {
            RtfParaFormat before = top().para;
            before.inTable = false;
            out_.paragraphs.insert(out_.paragraphs.end(), before);
            out_.tables.push_back({p0, {}, {}});
        }
        inTable_ = true;
        rowOpen_ = true;
        pendingCellContent_ = true;
        curRowCells_ = 0;
        lastCellPos_ = -1;
    }

    void cell(int b, int e)
    {
        if (!inTable_)
            startTableAtParagraph(b);
        rowOpen_ = true;
        lastCellPos_ = pos();
        put(RtfScanner::CellStart, b, e);
        ++curRowCells_;
        pendingCellContent_ = false;
    }

    void row(int b)
    {
        if (!inTable_)
            return;
        if (pendingCellContent_)
            cell(b, b);
        if (curRowCells_ > 0 && formatting_) {
            RtfTable &t = out_.tables.back();
            if (t.rowCells.empty())
                t.cellRightTwips = cellx_;
            t.rowCells.push_back(curRowCells_);
        }
        curRowCells_ = 0;
        rowOpen_ = false;
        pendingCellContent_ = false;
    }

    void endTable(int at)
    {
        if (rowOpen_ || pendingCellContent_)
            row(at);
        if (lastCellPos_ < 0) {
            // A table start with no cell at all: close it with an empty cell.
            lastCellPos_ = pos();
            put(RtfScanner::CellStart, at, at);
            if (formatting_)
                out_.tables.back().rowCells.push_back(1);
        }
        buf_[lastCellPos_] = RtfScanner::TableEnd;
        inTable_ = false;
        rowOpen_ = false;
    }

    // ---- groups
    Group &top() { return stack_.back(); }

    void openGroup(int at)
    {
        if (int(stack_.size()) >= MaxDepth) {
            ++overflow_;
            return;
        }
        stack_.push_back(stack_.back());
        Group &g = stack_.back();
        g.begin = at;
        g.destRoot = false;
        g.fieldOwner = g.keep = g.instruction = g.oldList = false;
        openTabs_ = -1;
    }

    void closeGroup(int end);

    // ---- control words
    int control(int i);
    void consumeSkip(int end)
    {
        --skip_;
        if (unicodeItem_ >= 0 && offsets_)
            out_.itemEnd[unicodeItem_] = end;
    }
    void problem(const QString &what)
    {
        if (out_.problems.size() < 20 && !out_.problems.contains(what))
            out_.problems.append(what);
    }
    void controlWord(Kw kw, bool hasParam, int param, int b, int e);
    void finish();
    void destinationText(char16_t ch, int b, int e);
    void unicodeChar(int value, int b, int e);

    const unsigned char *p_;
    int n_;
    RtfScan &out_;
    bool offsets_;
    bool formatting_;
    const CharTables &t_;

    std::u16string buf_;
    std::vector<Group> stack_;
    int overflow_ = 0;
    bool ignorable_ = false;
    int skip_ = 0;             // \uN fallback characters still to skip
    int unicodeItem_ = -1;     // position of the last \uN item, whose range grows over its fallback
    bool fmtDirty_ = true;
    bool surrogates_ = false;

    // destination collections
    char pendingTabKind_ = 'l';
    RtfParaFormat finalPara_;
    std::u16string name_;
    RtfPicture pict_;
    int pictScaleX_ = 100, pictScaleY_ = 100, pictGoalW_ = 0, pictGoalH_ = 0;
    int hexNibble_ = -1;
    int fontNumber_ = 0;
    int fontCharset_ = 0;
    RtfColor color_;

    // code pages
    int ansiCp_ = 1252;
    int fontCp_ = 0; // code page of the font-table entry being read
    std::unordered_map<int, int> fontPages_; // font number -> code page (0: the document's)
    int leadByte_ = -1, leadBegin_ = 0, leadEnd_ = 0;
    // The font and code page last looked up, and the code page's tables.
    static constexpr int NoFont = -2147483647 - 1;
    int lastFont_ = NoFont;
    int lastCp_ = -1;
    const CodePage *lastPage_ = nullptr;
    std::unordered_map<std::uint32_t, char16_t> pairs_;
    std::unordered_map<int, iconv_t> pairConverters_;
    int openTabs_ = -1; // the tab list the current \tx words are still adding to

    // tables
    bool inTable_ = false;
    bool rowOpen_ = false;
    bool pendingCellContent_ = false;
    int curRowCells_ = 0;
    int lastCellPos_ = -1;
    std::vector<int> cellx_;
};

void Scanner::destinationText(char16_t ch, int b, int e)
{
    switch (top().dest) {
    case Dest::Text:
        emitUnit(ch, b, e);
        break;
    case Dest::BookmarkStart:
    case Dest::BookmarkEnd:
        name_.push_back(ch);
        break;
    case Dest::FontTable:
        if (ch == u';') {
            fontPages_[fontNumber_] = fontCp_;
            lastFont_ = NoFont;
            if (formatting_)
                out_.fonts.push_back({fontNumber_, QString::fromStdU16String(name_).trimmed(), fontCharset_});
            name_.clear();
        } else {
            name_.push_back(ch);
        }
        break;
    case Dest::ColorTable:
        if (ch == u';') {
            if (formatting_)
                out_.colors.push_back(color_);
            color_ = RtfColor{};
        }
        break;
    case Dest::Picture:
        if (formatting_ && ch < 128) {
            const int v = t_.hex[ch];
            if (v >= 0) {
                if (hexNibble_ < 0) {
                    hexNibble_ = v;
                } else {
                    pict_.data.append(char(hexNibble_ * 16 + v));
                    hexNibble_ = -1;
                }
            }
        }
        break;
    case Dest::Skip:
        break;
    }
}

void Scanner::unicodeChar(int value, int b, int e)
{
    if (value < 0)
        value += 65536;
    value &= 0xFFFF;
    const int before = pos();
    destinationText(char16_t(value), b, e);
    // The unit just emitted (after any table start) takes in the fallback characters' bytes.
    unicodeItem_ = top().dest == Dest::Text && pos() > before ? pos() - 1 : -1;
    skip_ = top().uc;
}

void Scanner::closeGroup(int end)
{
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    Group g = stack_.back();
    stack_.pop_back();
    skip_ = 0;
    fmtDirty_ = true;
    openTabs_ = -1;
    if (g.fieldOwner && g.field >= 0 && g.field < int(out_.fields.size()))
        out_.fields[std::size_t(g.field)].end = pos();
    if (!g.destRoot || g.dest == stack_.back().dest)
        return;
    switch (g.dest) {
    case Dest::BookmarkStart:
    case Dest::BookmarkEnd: {
        // A mark opens a table when its paragraph is in one, but never closes one or starts a
        // row; it carries no hidden flag.
        if (stack_.back().para.inTable && !inTable_)
            startTable(g.begin);
        RtfMark m;
        m.name = QString::fromStdU16String(name_);
        m.isStart = g.dest == Dest::BookmarkStart;
        m.pos = pos();
        m.byteBegin = g.begin;
        m.byteEnd = end;
        put(RtfScanner::ObjectChar, g.begin, end);
        out_.marks.push_back(std::move(m));
        name_.clear();
        break;
    }
    case Dest::Picture: {
        const bool hidden = stack_.back().chr.hidden;
        contentTransition(g.begin);
        const int at = pos();
        // The picture's bytes start at its group, or after the last unit when text came first.
        // (or after the header, when the picture's group holds the header: the root group).
        const int begin = offsets_ && !out_.itemEnd.empty() ? std::max(g.begin, out_.itemEnd.back())
                                                            : std::max(g.begin, out_.headerEnd);
        put(RtfScanner::ObjectChar, begin, end);
        if (hidden)
            noteHidden(at, at + 1);
        if (formatting_) {
            pict_.pos = at;
            pict_.widthTwips = pictGoalW_ * pictScaleX_ / 100;
            pict_.heightTwips = pictGoalH_ * pictScaleY_ / 100;
            out_.pictures.push_back(std::move(pict_));
        }
        pict_ = RtfPicture{};
        break;
    }
    case Dest::Skip: {
        const int len = std::min(end, n_) - g.begin;
        const bool closed = end <= n_ && end > g.begin && p_[end - 1] == '}';
        if (g.keep && closed && formatting_ && !(stack_.size() == 2 && buf_.empty()))
            out_.opaques.push_back({pos(), QByteArray(reinterpret_cast<const char *>(p_ + g.begin), len)});
        if (g.instruction && closed && formatting_ && g.field >= 0 && g.field < int(out_.fields.size()))
            out_.fields[std::size_t(g.field)].instruction = QByteArray(reinterpret_cast<const char *>(p_ + g.begin), len);
        if (g.oldList && closed)
            stack_.back().para.oldListBytes = {g.begin, g.begin + len};
        break;
    }
    case Dest::FontTable:
        if (!QString::fromStdU16String(name_).trimmed().isEmpty()) {
            fontPages_[fontNumber_] = fontCp_;
            lastFont_ = NoFont;
            if (formatting_)
                out_.fonts.push_back({fontNumber_, QString::fromStdU16String(name_).trimmed(), fontCharset_});
        }
        name_.clear();
        break;
    default:
        break;
    }
}

void Scanner::controlWord(Kw kw, bool hasParam, int param, int b, int e)
{
    flushLead();
    Group &g = top();
    const bool ignorable = ignorable_;
    ignorable_ = false;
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
        name_.clear();
        return;
    case Kw::ColorTbl:
        setDest(g.dest == Dest::Text ? Dest::ColorTable : Dest::Skip);
        color_ = RtfColor{};
        return;
    case Kw::Pict:
        setDest(g.dest == Dest::Text ? Dest::Picture : Dest::Skip);
        pict_ = RtfPicture{};
        pictScaleX_ = pictScaleY_ = 100;
        pictGoalW_ = pictGoalH_ = 0;
        hexNibble_ = -1;
        return;
    case Kw::BkmkStart:
    case Kw::BkmkEnd:
        // A mark is a group of its own: "{\*\bkmkstart name}"; anything else is not a mark.
        if (g.dest == Dest::Text && stack_.size() > 2 &&
            (b == g.begin + 1 || (b == g.begin + 3 && p_[g.begin + 1] == '\\' && p_[g.begin + 2] == '*'))) {
            setDest(kw == Kw::BkmkStart ? Dest::BookmarkStart : Dest::BookmarkEnd);
            name_.clear();
        } else {
            setDest(Dest::Skip);
        }
        return;
    case Kw::SkipDest:
        setDest(Dest::Skip);
        return;
    case Kw::KeepDest:
        if (stack_.size() <= 2)
            return;
        // Kept whole only when the word opens its group: "{\*\footnote ...}".
        g.keep = g.dest == Dest::Text && stack_[stack_.size() - 2].dest == Dest::Text &&
                 (b == g.begin + 1 || (b == g.begin + 3 && p_[g.begin + 1] == '\\' && p_[g.begin + 2] == '*'));
        setDest(Dest::Skip);
        return;
    case Kw::FldInst:
        setDest(Dest::Skip);
        g.instruction = stack_.size() > 2 && stack_[stack_.size() - 2].dest == Dest::Text;
        return;
    case Kw::Pn:
        if (stack_.size() <= 2)
            return;
        setDest(Dest::Skip);
        g.oldList = stack_[stack_.size() - 2].dest == Dest::Text;
        return;
    case Kw::Field:
        if (g.dest == Dest::Text && stack_.size() > 2 && formatting_ && out_.fields.size() < 1000000) {
            g.field = int(out_.fields.size());
            g.fieldOwner = true;
            out_.fields.push_back({pos(), pos(), {}});
        }
        return;
    case Kw::Ansicpg:
        if (hasParam && (param == 1252 || iconvNameOf(param))) {
            ansiCp_ = param;
            lastFont_ = NoFont;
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
            fontNumber_ = param;
            name_.clear();
            fontCharset_ = 0;
            fontCp_ = 0;
        } else if (kw == Kw::Fcharset) {
            fontCharset_ = param;
            fontCp_ = codePageOfCharset(param);
        } else if (kw == Kw::Cpg && hasParam && iconvNameOf(param)) {
            fontCp_ = param;
        }
        return;
    }
    if (g.dest == Dest::ColorTable) {
        const int v = std::clamp(param, 0, 255);
        if (kw == Kw::Red || kw == Kw::Green || kw == Kw::Blue) {
            color_.automatic = false;
            (kw == Kw::Red ? color_.red : kw == Kw::Green ? color_.green : color_.blue) = v;
        }
        return;
    }
    if (g.dest == Dest::Picture) {
        switch (kw) {
        case Kw::Picwgoal: pictGoalW_ = std::clamp(param, 0, 1000000); break;
        case Kw::Pichgoal: pictGoalH_ = std::clamp(param, 0, 1000000); break;
        case Kw::Picscalex: pictScaleX_ = std::clamp(param, 1, 10000); break;
        case Kw::Picscaley: pictScaleY_ = std::clamp(param, 1, 10000); break;
        case Kw::Pngblip: pict_.kind = RtfPicture::Png; break;
        case Kw::Jpegblip: pict_.kind = RtfPicture::Jpeg; break;
        case Kw::Emfblip: pict_.kind = RtfPicture::Emf; break;
        case Kw::Wmetafile: pict_.kind = RtfPicture::Wmf; break;
        case Kw::Dibitmap: pict_.kind = RtfPicture::Dib; break;
        case Kw::Wbitmap: pict_.kind = RtfPicture::Bitmap; break;
        default: break;
        }
        return;
    }
    if (g.dest == Dest::BookmarkStart || g.dest == Dest::BookmarkEnd) {
        return; // \bkmkcolf and the like: nothing for the name
    }

    auto chr = [&](char16_t c) { emitUnit(c, b, e); };
    switch (kw) {
    case Kw::Par: chr(RtfScanner::ParagraphEnd); return;
    case Kw::Line: chr(RtfScanner::LineBreak); return;
    case Kw::Tab: chr(u'\t'); return;
    case Kw::NestCell: chr(u'\t'); return;
    case Kw::Emdash: chr(u'\u2014'); return;
    case Kw::Endash: chr(u'\u2013'); return;
    case Kw::Emspace: chr(u'\u2003'); return;
    case Kw::Enspace: chr(u'\u2002'); return;
    case Kw::Qmspace: chr(u'\u2005'); return;
    case Kw::Bullet: chr(u'\u2022'); return;
    case Kw::Lquote: chr(u'\u2018'); return;
    case Kw::Rquote: chr(u'\u2019'); return;
    case Kw::Ldblquote: chr(u'\u201C'); return;
    case Kw::Rdblquote: chr(u'\u201D'); return;
    case Kw::Zwj: chr(u'\u200D'); return;
    case Kw::Zwnj: chr(u'\u200C'); return;
    case Kw::Ltrmark: chr(u'\u200E'); return;
    case Kw::Rtlmark: chr(u'\u200F'); return;
    case Kw::Cell: cell(b, e); return;
    case Kw::Row: row(b); return;
    default: break;
    }

    // Formats.
    RtfCharFormat &c = g.chr;
    RtfParaFormat &pa = g.para;
    fmtDirty_ = true;
    switch (kw) {
    case Kw::Plain: {
        c = RtfCharFormat{};
        break;
    }
    case Kw::B: c.bold = on; break;
    case Kw::I: c.italic = on; break;
    case Kw::Strike: c.strike = on; break;
    case Kw::Ul: c.underline = on ? 1 : 0; break;
    case Kw::Uldb: c.underline = on ? 2 : 0; break;
    case Kw::Uld: c.underline = on ? 3 : 0; break;
    case Kw::Uldash: c.underline = on ? 4 : 0; break;
    case Kw::Ulwave: c.underline = on ? 5 : 0; break;
    case Kw::Ulw: c.underline = on ? 6 : 0; break;
    case Kw::Ulnone: c.underline = 0; break;
    case Kw::V: c.hidden = on; break;
    case Kw::Caps: c.caps = on; break;
    case Kw::Super: c.vertical = 1; break;
    case Kw::Sub: c.vertical = -1; break;
    case Kw::NoSuperSub: c.vertical = 0; break;
    case Kw::F: c.font = param; break;
    case Kw::Fs: c.halfPoints = std::clamp(hasParam ? param : 24, 1, 3276); break;
    case Kw::Cf: c.color = std::max(param, 0); break;
    case Kw::Cb:
    case Kw::Highlight: c.background = std::max(param, 0); break;
    case Kw::Deff: out_.defaultFont = param; break;
    case Kw::Pard: {
        const RtfParaFormat fresh;
        pa = fresh;
        g.intblAt = -1;
        break;
    }
    case Kw::Ql: pa.align = 'l'; break;
    case Kw::Qc: pa.align = 'c'; break;
    case Kw::Qr: pa.align = 'r'; break;
    case Kw::Qj: pa.align = 'j'; break;
    case Kw::Li: pa.leftIndent = std::clamp(param, -100000, 100000); break;
    case Kw::Ri: pa.rightIndent = std::clamp(param, -100000, 100000); break;
    case Kw::Fi: pa.firstIndent = std::clamp(param, -100000, 100000); break;
    case Kw::Sb: pa.spaceBefore = std::clamp(param, 0, 100000); break;
    case Kw::Sa: pa.spaceAfter = std::clamp(param, 0, 100000); break;
    case Kw::Tqr: pendingTabKind_ = 'r'; break;
    case Kw::Tqc: pendingTabKind_ = 'c'; break;
    case Kw::Tqdec: pendingTabKind_ = 'd'; break;
    case Kw::Tx:
        // The \tx words of one paragraph build one list; a paragraph holds at most MaxTabStops.
        if (formatting_ && out_.tabLists[std::size_t(pa.tabs)].size() < MaxTabStops) {
            const RtfTabStop stop{std::clamp(param, 0, 100000), pendingTabKind_};
            if (pa.tabs > 0 && pa.tabs == openTabs_ && openTabs_ == int(out_.tabLists.size()) - 1) {
                out_.tabLists.back().push_back(stop);
            } else {
                std::vector<RtfTabStop> list = out_.tabLists[std::size_t(pa.tabs)];
                list.push_back(stop);
                out_.tabLists.push_back(std::move(list));
                pa.tabs = openTabs_ = int(out_.tabLists.size()) - 1;
            }
        }
        pendingTabKind_ = 'l';
        break;
    case Kw::Intbl:
        pa.inTable = true;
        g.intblAt = b;
        if (!inTable_ && g.dest == Dest::Text && paragraphHasContent())
            startTableAtParagraph(b);
        break;
    case Kw::Ls: pa.listOverride = std::clamp(param, 0, 100000); break;
    case Kw::Ilvl: pa.listLevel = std::clamp(param, 0, 8); break;
    case Kw::Itap:
        pa.inTable = param > 0;
        g.intblAt = b;
        break;
    case Kw::Trowd: cellx_.clear(); break;
    case Kw::Cellx:
        if (cellx_.size() < 1000)
            cellx_.push_back(std::clamp(param, 0, 1000000));
        break;
    default: break;
    }
}

int Scanner::control(int i)
{
    if (i + 1 >= n_) {
        problem(QStringLiteral("The document ends inside a control word."));
        return n_;
    }
    const unsigned char c = p_[i + 1];
    if (c != '\'')
        flushLead(); // a double-byte character's bytes are two escapes or two bytes in a row
    if (isLetter(c)) {
        int j = i + 1;
        while (j < n_ && isLetter(p_[j]))
            ++j;
        const std::string_view word(reinterpret_cast<const char *>(p_ + i + 1), std::size_t(j - i - 1));
        bool hasParam = false;
        long long v = 0;
        bool neg = false;
        if (j + 1 < n_ && p_[j] == '-' && isDigit(p_[j + 1])) {
            neg = true;
            ++j;
        }
        int digits = 0;
        while (j < n_ && isDigit(p_[j])) {
            if (digits < 12)
                v = v * 10 + (p_[j] - '0');
            ++digits;
            ++j;
            hasParam = true;
        }
        if (neg)
            v = -v;
        v = std::clamp<long long>(v, -2147483647LL, 2147483647LL);
        if (j < n_ && p_[j] == ' ')
            ++j;
        const Kw kw = word.size() <= 32 ? keyword(word) : Kw::Unknown;
        if (kw == Kw::Bin) {
            // Raw bytes follow; they are never read as RTF.
            const int len = int(std::clamp<long long>(v, 0, n_ - j));
            if (top().dest == Dest::Picture && formatting_)
                pict_.data.append(reinterpret_cast<const char *>(p_ + j), len);
            ignorable_ = false;
            return j + len;
        }
        if (skip_ > 0) {
            consumeSkip(j);
            return j;
        }
        controlWord(kw, hasParam, int(v), i, j);
        return j;
    }
    if (c == '\'') {
        const int h1 = i + 2 < n_ ? t_.hex[p_[i + 2]] : -1;
        const int h2 = h1 >= 0 && i + 3 < n_ ? t_.hex[p_[i + 3]] : -1;
        if (h1 < 0 || h2 < 0) {
            problem(QStringLiteral("A \\' escape lacks its two hexadecimal digits."));
            return std::min(n_, i + 2 + (h1 >= 0 ? 1 : 0));
        }
        const int end = i + 4;
        ignorable_ = false;
        if (skip_ > 0) {
            consumeSkip(end);
            return end;
        }
        textByte(static_cast<unsigned char>(h1 * 16 + h2), i, end);
        return end;
    }
    const int end = i + 2;
    if (c == '*') {
        // Only a \* that opens its group marks the group as one to skip when not understood.
        ignorable_ = overflow_ == 0 && stack_.size() > 1 && top().begin == i - 1;
        return end;
    }
    ignorable_ = false;
    if (skip_ > 0) {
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
    out_.isRtf = true;
    buf_.reserve(std::size_t(n_));
    if (offsets_) {
        out_.itemBegin.reserve(std::size_t(n_));
        out_.itemEnd.reserve(std::size_t(n_));
    }
    out_.paragraphStarts.push_back(0);
    out_.tabLists.emplace_back();
    stack_.reserve(64);
    stack_.push_back(Group{});
    int i = 0;
    while (i < n_ && p_[i] != '{')
        ++i;
    int rootEnd = -1;
    const auto &special = t_.special;
    while (i < n_) {
        const unsigned char c = p_[i];
        if (c == '{') {
            flushLead();
            skip_ = 0;
            openGroup(i);
            ++i;
            continue;
        }
        if (c == '}') {
            flushLead();
            // A group directly under the root that closes before any position is part of the header.
            const bool header = stack_.size() == 3 && overflow_ == 0 && buf_.empty() && stack_[1].dest == Dest::Text;
            const Dest closingDest = top().destRoot ? top().dest : Dest::Text;
            const int closingBegin = top().begin;
            if (stack_.size() == 2 && overflow_ == 0)
                finalPara_ = top().para;
            closeGroup(i + 1);
            if (header && buf_.empty()) {
                if (closingDest == Dest::FontTable)
                    out_.fontTableBytes = {closingBegin, i + 1};
                else if (closingDest == Dest::ColorTable)
                    out_.colorTableBytes = {closingBegin, i + 1};
                out_.headerEnd = i + 1;
            }
            ++i;
            if (stack_.size() == 1 && overflow_ == 0) {
                rootEnd = i - 1;
                break;
            }
            continue;
        }
        if (c == '\\') {
            i = control(i);
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        ignorable_ = false;
        if (skip_ > 0) {
            consumeSkip(i + 1);
            ++i;
            continue;
        }
        const Dest d = top().dest;
        if (d == Dest::Text || d == Dest::Skip || (d == Dest::Picture && !formatting_)) {
            const int s = i;
            while (i < n_ && !special[p_[i]])
                ++i;
            if (i == s)
                ++i; // a control byte: nothing to show
            else if (d == Dest::Text)
                emitRun(s, i);
            continue;
        }
        if (d == Dest::BookmarkStart || d == Dest::BookmarkEnd) {
            const int s = i;
            const CodePage &cp = page();
            if (!cp.doubleByte && leadByte_ < 0) {
                for (; i < n_ && !special[p_[i]]; ++i)
                    name_.push_back(cp.single[p_[i]]);
            } else {
                for (; i < n_ && !special[p_[i]]; ++i)
                    textByte(p_[i], i, i + 1);
            }
            if (i == s)
                ++i; // a control byte: not part of the name
            continue;
        }
        if (d == Dest::FontTable)
            textByte(c, i, i + 1);
        else
            destinationText(t_.unicode[c], i, i + 1);
        ++i;
    }

    flushLead();
    if (stack_.size() > 1 || overflow_ > 0) {
        problem(QStringLiteral("The document is truncated or its braces are unbalanced."));
        if (stack_.size() > 1)
            finalPara_ = stack_[1].para;
        overflow_ = 0;
        while (stack_.size() > 1)
            closeGroup(n_);
    } else if (rootEnd >= 0) {
        for (int k = rootEnd + 1; k < n_; ++k) {
            if (p_[k] > ' ') {
                problem(QStringLiteral("Text follows the end of the document."));
                break;
            }
        }
    } else {
        problem(QStringLiteral("The document holds no RTF group."));
    }
    const int tail = !out_.itemEnd.empty() ? out_.itemEnd.back() : (rootEnd >= 0 ? rootEnd : n_);
    if (inTable_) {
        stack_.back().para.inTable = false;
        endTable(tail);
    }
    out_.endInsertOffset = tail;
    finish();
}

void Scanner::scanPlain()
{
    out_.isRtf = false;
    buf_.reserve(std::size_t(n_));
    out_.paragraphStarts.push_back(0);
    out_.tabLists.emplace_back();
    stack_.push_back(Group{});
    int i = 0;
    while (i < n_) {
        const unsigned char c = p_[i];
        if (c == '\r' || c == '\n') {
            const int e = (c == '\r' && i + 1 < n_ && p_[i + 1] == '\n') ? i + 2 : i + 1;
            put(RtfScanner::ParagraphEnd, i, e);
            i = e;
            continue;
        }
        const char16_t ch = t_.unicode[c];
        if (ch >= 0x20 || ch == u'\t')
            put(ch == RtfScanner::ObjectChar ? u'\uFFFD' : ch, i, i + 1);
        ++i;
    }
    out_.endInsertOffset = n_;
    finish();
}

void Scanner::finish()
{
    if (formatting_) {
        out_.paragraphs.push_back(out_.isRtf ? finalPara_ : RtfParaFormat{});
        if (out_.runs.empty() || out_.runs.front().pos != 0)
            out_.runs.insert(out_.runs.begin(), RtfFormatRun{0, RtfCharFormat{}});
    }
    if (surrogates_) {
        for (std::size_t k = 0; k < buf_.size(); ++k) {
            const char16_t ch = buf_[k];
            if (ch >= 0xD800 && ch <= 0xDBFF && k + 1 < buf_.size() && buf_[k + 1] >= 0xDC00 &&
                buf_[k + 1] <= 0xDFFF) {
                ++k;
                continue;
            }
            if (ch >= 0xD800 && ch <= 0xDFFF)
                buf_[k] = u'\uFFFD';
        }
    }
    out_.text = QString(reinterpret_cast<const QChar *>(buf_.data()), qsizetype(buf_.size()));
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
