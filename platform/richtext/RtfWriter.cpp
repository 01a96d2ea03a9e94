/*
 * Turns editor content into RTF bytes. Text goes through appendEscaped, which uses tables built
 * once and, with SSE2, sixteen characters at a time. An RtfWriter collects the body in m_body
 * through paragraph, charFormat, text, marks, pictures, fields and table rows, while font() and
 * color() register table entries on the side. finish() then either writes a new header with those
 * tables, or, after continueDocument, inserts only the newly added entries into the kept header.
 * m_runGroup and m_formatKnown track an open super/subscript group and the current character
 * format, and every call that leaves a run closes that group first.
 */
#include "platform/richtext/RtfWriter.h"

#include "platform/text/Cp1252.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvanel
{

namespace
{

// Sixteen characters hold any int, which needs at most eleven with its sign.
void appendNumber(QByteArray &out, int n)
{
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, r.ptr - digits);
}

// Unknown, like any value the switch does not list, falls back to \pngblip.
const char *pictureWord(RtfPicture::Kind kind)
{
    switch (kind) {
    case RtfPicture::Png:
        return "\\pngblip";
    case RtfPicture::Jpeg:
        return "\\jpegblip";
    case RtfPicture::Emf:
        return "\\emfblip";
    case RtfPicture::Wmf:
        return "\\wmetafile8";
    case RtfPicture::Dib:
        return "\\dibitmap0";
    case RtfPicture::Bitmap:
        return "\\wbitmap0";
    case RtfPicture::Unknown:
        break;
    }
    return "\\pngblip";
}

// What stands between the header and the body.
constexpr char BodyStart[] = "\n\\uc1\n";

// Characters below 128 that stand in RTF as they are: printable ASCII but "\\", "{" and "}".
constexpr std::array<bool, 128> PlainAscii = [] {
    // Built at compile time; units below 0x20 stay false, so tabs and other control characters go
    // to writeEscape.
    std::array<bool, 128> t{};
    for (int c = 0x20; c < 0x80; ++c)
        t[std::size_t(c)] = c != '\\' && c != '{' && c != '}';
    return t;
}();

// Every reader sees the same character whatever the code page: \\uN, with the cp1252 byte (or
// "?") for readers that do not know \\u. At most this many bytes:
constexpr qsizetype MaxUnicodeEscape = 16;

qsizetype writeUnicodeEscapeSlowly(char *d, char16_t c)
{
    char *const start = d;
    *d++ = '\\';
    *d++ = 'u';
    d = std::to_chars(d, d + 8, c >= 0x8000 ? int(c) - 65536 : int(c)).ptr;
    unsigned char b = 0;
    // No character above U+2122 (the trade mark sign) has a cp1252 byte.
    if (c <= 0x2122 && cp1252::fromUnicode(c, b) && b >= 0x80) {
        static const char digits[] = "0123456789abcdef";
        *d++ = '\\';
        *d++ = '\'';
        *d++ = digits[b >> 4];
        *d++ = digits[b & 15];
    } else {
        *d++ = '?';
    }
    return d - start;
}

// The escapes of characters 128 to 255 (the accented letters of most texts), made once.
struct Escape {
    char bytes[MaxUnicodeEscape];
    qsizetype size;
};
using LatinEscapes = std::array<Escape, 128>;
// The table is built on the first call. Each entry is copied whole, all 16 bytes, and only size of
// them count, so the destination needs MaxUnicodeEscape bytes of room.
const LatinEscapes &latinEscapes()
{
    static const LatinEscapes table = [] {
        LatinEscapes t{};
        for (int c = 0x80; c < 0x100; ++c) {
            Escape &e = t[std::size_t(c - 0x80)];
            e.size = writeUnicodeEscapeSlowly(e.bytes, char16_t(c));
        }
        return t;
    }();
    return table;
}

// The escapes of the characters above 255 that have a cp1252 byte (the quotes, dashes and
// euro sign of most texts), made once, ordered by character.
struct WideEscape {
    char16_t c;
    Escape e;
};
using WideEscapes = std::array<WideEscape, 32>;
// Holds the characters that cp1252 bytes 0x80 to 0x9f stand for. It is sorted so that
// writeWideEscape can find a character by binary search.
const WideEscapes &wideEscapes()
{
    static const WideEscapes table = [] {
        WideEscapes t{};
        for (int b = 0x80; b < 0xa0; ++b) {
            WideEscape &w = t[std::size_t(b - 0x80)];
            w.c = cp1252::toUnicode(static_cast<unsigned char>(b));
            w.e.size = writeUnicodeEscapeSlowly(w.e.bytes, w.c);
        }
        std::sort(t.begin(), t.end(), [](const WideEscape &x, const WideEscape &y) { return x.c < y.c; });
        return t;
    }();
    return table;
}

// The escape of a character above 255, written at d; returns its length.
qsizetype writeWideEscape(char *d, char16_t c)
{
    const WideEscapes &table = wideEscapes();
    const auto it = std::lower_bound(table.begin(), table.end(), c,
                                     [](const WideEscape &w, char16_t x) { return w.c < x; });
    if (it != table.end() && it->c == c) {
        std::memcpy(d, it->e.bytes, sizeof it->e.bytes);
        return it->e.size;
    }
    // No cp1252 byte: the fallback is "?".
    char *const start = d;
    *d++ = '\\';
    *d++ = 'u';
    d = std::to_chars(d, d + 8, c >= 0x8000 ? int(c) - 65536 : int(c)).ptr;
    *d++ = '?';
    return d - start;
}

// The escape of one character that does not stand as it is, written at d (which has room for
// MaxUnicodeEscape bytes); returns the end of what was written. The accented letters of
// most texts come first.
[[gnu::always_inline]] inline char *writeEscape(char *d, char16_t c, bool dropObjects,
                                                const LatinEscapes &latin)
{
    if (c >= 0x80) {
        if (c < 0x100) {
            const Escape &e = latin[std::size_t(c - 0x80)];
            std::memcpy(d, e.bytes, sizeof e.bytes);
            return d + e.size;
        }
        if (c == RtfScanner::LineBreak) {
            std::memcpy(d, "\\line ", 6);
            return d + 6;
        }
        if (c == RtfScanner::ParagraphEnd) {
            std::memcpy(d, "\\par ", 5);
            return d + 5;
        }
        if (dropObjects && c == QChar::ObjectReplacementCharacter)
            return d;
        return d + writeWideEscape(d, c);
    }
    if (c == u'\\' || c == u'{' || c == u'}') {
        d[0] = '\\';
        d[1] = char(c);
        return d + 2;
    }
    if (c == u'\t') {
        std::memcpy(d, "\\tab ", 5);
        return d + 5;
    }
    // \r and \n are dropped too, so breaks must arrive as U+2028 or U+2029.
    return d; // other control characters are dropped
}

// escapeText's work, appended to out. Object replacement characters are left out when
// dropObjects is set. The text goes in slices, each written into room for its worst case.
void appendEscaped(RtfWriter::Buffer &out, QStringView text, bool dropObjects)
{
    // Each slice reserves Slice * 16 = 65536 bytes at most, which bounds the room taken for the
    // worst case.
    constexpr qsizetype Slice = 4096;
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    const LatinEscapes &latin = latinEscapes();
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi16(0x20), span = _mm_set1_epi16(0x5f), zero = _mm_setzero_si128();
    const __m128i backslash = _mm_set1_epi16('\\'), open = _mm_set1_epi16('{'), close = _mm_set1_epi16('}');
    // 0xffff for each character that stands as it is.
    auto plainMask = [&](__m128i v) {
        // 0x20 <= c < 0x80: c - 0x20 (wrapping) is at most 0x5f.
        const __m128i inRange = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, space), span), zero);
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(v, backslash), _mm_cmpeq_epi16(v, open)), _mm_cmpeq_epi16(v, close));
        // A unit is plain when it lies in 0x20..0x7f and is none of the three special characters.
        return _mm_andnot_si128(special, inRange);
    };
    // Sixteen characters at p, of which the first `from` are already written: their bytes are
    // stored whole, the output moves on by the plain ones and the others are escaped between.
    auto block = [&](char *d, const char16_t *p, int from) __attribute__((always_inline))
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
        // Packing saturates every unit above 255 to 0xff. Only the bytes of plain units, all below
        // 0x80, are ever kept.
        const __m128i bytes = _mm_packus_epi16(a, b);
        // Signed packing turns each 0xffff mask into 0xff, and movemask makes bit i set when unit
        // i is plain.
        const unsigned plain = unsigned(_mm_movemask_epi8(_mm_packs_epi16(plainMask(a), plainMask(b))));
        if (from == 0 && plain == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), bytes);
            return d + 16;
        }
        // The 16 zero bytes after the packed ones let memcpy(copy + i, 16) stay inside the array
        // for every i up to 16.
        alignas(16) char copy[32];
        _mm_store_si128(reinterpret_cast<__m128i *>(copy), bytes);
        _mm_store_si128(reinterpret_cast<__m128i *>(copy + 16), zero);
        for (int i = from;;) {
            // Room for sixteen bytes stands at d while a character of the block is left.
            std::memcpy(d, copy + i, 16);
            // plain has only 16 bits, so the count stops at 16 - i. With i = 10 and plain =
            // 0xffff, plain >> 10 is 0x3f, so run is 6 and i reaches 16.
            const int run = std::countr_one(plain >> i);
            d += run;
            i += run;
            if (i == 16)
                return d;
            d = writeEscape(d, p[i], dropObjects, latin);
            if (++i == 16)
                return d;
        }
    };
#endif
    for (qsizetype from = 0; from < n; from += Slice) {
        const qsizetype end = std::min(n, from + Slice);
        // out.room returns the end of the written bytes with at least the requested room after it.
        // commit then moves the end by what was written.
        char *const first = out.room((end - from) * MaxUnicodeEscape);
        char *d = first;
        qsizetype k = from;
#if defined(__SSE2__)
        // end is an absolute index, so every slice after the first passes this test. Only a whole
        // text shorter than 16 units takes the scalar loop.
        if (end >= 16) {
            for (; k + 16 <= end; k += 16)
                d = block(d, s + k, 0);
            // Fewer than sixteen left: the text's last sixteen characters, of which the first
            // are already written.
            if (k < end)
                d = block(d, s + end - 16, int(k + 16 - end));
            out.commit(d - first);
            continue;
        }
#endif
        // This loop is used when SSE2 is missing or the text has fewer than sixteen units.
        for (; k < end; ++k) {
            const char16_t c = s[k];
            if (c < 0x80 && PlainAscii[c])
                *d++ = char(c);
            else
                d = writeEscape(d, c, dropObjects, latin);
        }
        out.commit(d - first);
    }
}

// True when the bytes hold "\\u" (a unicode word, or an escaped backslash before a "u").
bool hasUnicodeWord(QByteArrayView bytes)
{
    const char *p = bytes.data(), *const end = p + bytes.size();
    while (p < end) {
        p = static_cast<const char *>(std::memchr(p, '\\', std::size_t(end - p)));
        // A backslash as the last byte has no word after it.
        if (!p || ++p == end)
            return false;
        if (*p == 'u')
            return true;
    }
    return false;
}

// bookmarkGroup's work, appended to out.
void appendBookmarkGroup(RtfWriter::Buffer &out, QStringView name, bool start)
{
    if (start)
        out.append("{\\*\\bkmkstart ");
    else
        out.append("{\\*\\bkmkend ");
    // The escaped name starts at this offset.
    const qsizetype at = out.size();
    appendEscaped(out, name, false);
    // The group states its own \uc: a \uc0 document would read the fallback as part of the name.
    const QByteArrayView escaped = out.view().sliced(at);
    if (hasUnicodeWord(escaped)) {
        constexpr char uc1[] = "\\uc1 ";
        constexpr qsizetype n = sizeof uc1 - 1;
        // The length is read before room(), which may grow the buffer and move its bytes. d is
        // then the name's start in the current bytes, and memmove shifts the name right by n to
        // open the gap.
        const qsizetype length = escaped.size();
        char *d = out.room(n) - length;
        std::memmove(d + n, d, std::size_t(length));
        std::memcpy(d, uc1, std::size_t(n));
        out.commit(n);
    }
    out.append('}');
}

} // namespace

// The argument is a total size, but grow takes a count beyond m_size, so the new size is at least
// bytes.
void RtfWriter::Buffer::reserve(qsizetype bytes)
{
    if (bytes > m_capacity)
        grow(bytes - m_size);
}

void RtfWriter::Buffer::grow(qsizetype n)
{
    // Growth at least doubles, from a floor of 256 bytes, so repeated appends cost amortised
    // linear time. The QByteArray's size serves as the capacity, and m_size counts the bytes in
    // use.
    m_bytes.resize(std::max({m_size + n, 2 * m_capacity, qsizetype(256)}));
    m_data = m_bytes.data();
    m_capacity = m_bytes.size();
}

void RtfWriter::Buffer::appendNumber(int n)
{
    char *d = room(16);
    m_size += std::to_chars(d, d + 16, n).ptr - d;
}

// The buffer ends empty and can be written again. The returned array holds exactly the used bytes.
QByteArray RtfWriter::Buffer::take()
{
    m_bytes.truncate(m_size);
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
    return std::exchange(m_bytes, QByteArray());
}

QByteArray RtfWriter::escapeText(QStringView text)
{
    Buffer out;
    // The size is only a first hint; appendEscaped reserves room per slice anyway.
    out.reserve(text.size() + 16);
    appendEscaped(out, text, false);
    return out.take();
}

// Object characters are dropped, as text() drops them, so the result is the size text() would
// write.
qsizetype RtfWriter::escapedSize(QStringView text)
{
    Buffer out;
    out.reserve(text.size() + 16);
    appendEscaped(out, text, true);
    return out.size();
}

QByteArray RtfWriter::bookmarkGroup(const QString &name, bool start)
{
    Buffer out;
    out.reserve(name.size() + 32);
    appendBookmarkGroup(out, name, start);
    return out.take();
}

QByteArray RtfWriter::fromPlainText(const QString &text)
{
    // Uses one Arial font at 10 points (\fs20 is 20 half-points). CR, LF and CRLF each end a
    // paragraph, so "a\r\nb\nc" gives "a\par\nb\par\nc". The text after the last break gets no
    // \par.
    QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\n"
                   "\\viewkind4\\uc1\\pard\\f0\\fs20 ");
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out.append(escapeText(line));
            out.append("\\par\n");
            line.clear();
        } else {
            line.append(c);
        }
    }
    out.append(escapeText(line));
    out.append("}\n");
    return out;
}

QByteArray RtfWriter::fromImportedText(const QString &text)
{
    QString t = text;
    // Each " /p/ " becomes a line break before conversion, so it ends a paragraph.
    t.replace(QStringLiteral(" /p/ "), QStringLiteral("\r\n"));
    return fromPlainText(t);
}

RtfWriter::RtfWriter()
{
    // Entry 0 is the automatic colour (-1), so indices from color() match \cf numbers.
    m_colors.push_back(-1);
}

// A new family gets one more than the largest number in use, so numbers stay unique across gaps.
// With fonts 0 and 5, the next is 6.
int RtfWriter::font(const QString &family)
{
    int next = 0;
    for (const Font &f : m_fonts) {
        if (f.name == family)
            return f.number;
        next = std::max(next, f.number + 1);
    }
    m_fonts.push_back({next, family});
    return next;
}

// The number read from the document is kept when it names the same family. Otherwise the family is
// looked up or added.
int RtfWriter::font(const QString &family, int readNumber)
{
    for (const Font &f : m_fonts)
        if (f.number == readNumber && f.name == family)
            return f.number;
    return font(family);
}

int RtfWriter::color(int red, int green, int blue)
{
    // Each channel is masked to 0..255, so the packed value is never negative and never equals the
    // -1 of an automatic entry. The search starts at 1 to skip that entry.
    const int rgb = (red & 255) << 16 | (green & 255) << 8 | (blue & 255);
    for (std::size_t i = 1; i < m_colors.size(); ++i)
        if (m_colors[i] == rgb)
            return int(i);
    m_colors.push_back(rgb);
    return int(m_colors.size()) - 1;
}

// Closing the group brings back the formatting outside it, so the next charFormat must write its
// words again.
void RtfWriter::closeRun()
{
    if (!m_runGroup)
        return;
    m_body.append('}');
    m_runGroup = false;
    m_formatKnown = false;
}

// \pard resets every paragraph property, so only non-zero values need words, and left alignment
// needs none. A tab stop of kind 'l' writes only its \tx. \ilvl is written even at level 0 when
// the paragraph is in a list.
void RtfWriter::paragraph(const RtfParaFormat &f, const std::vector<RtfTabStop> &tabs,
                          const RtfBorders &borders)
{
    closeRun();
    m_body.append("\\pard");
    if (f.inTable)
        m_body.append("\\intbl");
    switch (f.align) {
    case 'c':
        m_body.append("\\qc");
        break;
    case 'r':
        m_body.append("\\qr");
        break;
    case 'j':
        m_body.append("\\qj");
        break;
    default:
        break;
    }
    auto num = [&](const char *word, int v) {
        if (v != 0) {
            m_body.append(word);
            m_body.appendNumber(v);
        }
    };
    num("\\li", f.leftIndent);
    num("\\ri", f.rightIndent);
    num("\\fi", f.firstIndent);
    num("\\sb", f.spaceBefore);
    num("\\sa", f.spaceAfter);
    if (f.listOverride > 0) {
        num("\\ls", f.listOverride);
        m_body.append("\\ilvl");
        m_body.appendNumber(f.listLevel);
    }
    for (const RtfTabStop &t : tabs) {
        if (t.kind == 'r')
            m_body.append("\\tqr");
        else if (t.kind == 'c')
            m_body.append("\\tqc");
        else if (t.kind == 'd')
            m_body.append("\\tqdec");
        m_body.append("\\tx");
        m_body.appendNumber(t.twips);
    }
    if (borders.any())
        paragraphBorders(borders);
    m_body.append(' ');
    m_formatKnown = false; // keep the character format explicit in every paragraph
}

void RtfWriter::paragraphBorders(const RtfBorders &borders)
{
    // A style outside the table falls back to the last word, \brdrdot. A side with no style writes
    // \brdrnone and nothing more.
    const auto side = [&](const RtfBorder &b) {
        static constexpr const char *Styles[] = {"\\brdrnone", "\\brdrs", "\\brdrdb", "\\brdrth",
                                                 "\\brdrdot"};
        m_body.append(QByteArrayView(Styles[std::min<std::size_t>(b.style, std::size(Styles) - 1)]));
        if (b.style == RtfBorder::None)
            return;
        const auto num = [&](const char *word, int v) {
            if (v > 0) {
                m_body.append(QByteArrayView(word));
                m_body.appendNumber(v);
            }
        };
        num("\\brdrw", b.width);
        num("\\brdrcf", b.color);
        num("\\brsp", b.space);
    };
    const auto &s = borders.sides;
    // The function is only called when some side has a style, so four equal sides all carry one.
    // They are written once after \box.
    if (s[0] == s[1] && s[0] == s[2] && s[0] == s[3]) {
        m_body.append("\\box");
        side(s[0]);
        return;
    }
    static constexpr const char *Sides[] = {"\\brdrt", "\\brdrl", "\\brdrb", "\\brdrr"};
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].style == RtfBorder::None)
            continue;
        m_body.append(QByteArrayView(Sides[i]));
        side(s[i]);
    }
}

// The index is the format's id for as long as the writer lives. Its cached words stay empty until
// the format is first written.
int RtfWriter::charFormatId(const RtfCharFormat &f)
{
    for (std::size_t i = 0; i < m_formatWords.size(); ++i)
        if (m_formatWords[i].first == f)
            return int(i);
    m_formatWords.emplace_back(f, QByteArray());
    return int(m_formatWords.size()) - 1;
}

void RtfWriter::charFormat(const RtfCharFormat &f)
{
    if (m_formatKnown && f == m_formatWords[std::size_t(m_currentFormat)].first)
        return;
    charFormat(charFormatId(f));
}

// Every run starts with \plain and states its whole format, not the change from the last one. The
// words are cached per id and replayed on later uses.
void RtfWriter::charFormat(int id)
{
    if (m_formatKnown && id == m_currentFormat)
        return;
    closeRun();
    m_currentFormat = id;
    m_formatKnown = true;
    const RtfCharFormat &f = m_formatWords[std::size_t(id)].first;
    // Raised and lowered text stands in a group of its own, where every reader takes it.
    if (f.vertical != 0)
        m_runGroup = true;
    // The cached words include the "{" of a raised or lowered run, which matches m_runGroup being
    // set above.
    if (const QByteArray &words = m_formatWords[std::size_t(id)].second; !words.isEmpty()) {
        m_body.append(words);
        return;
    }
    const qsizetype at = m_body.size();
    if (f.vertical != 0)
        m_body.append('{');
    m_body.append("\\plain");
    if (f.font >= 0) {
        m_body.append("\\f");
        m_body.appendNumber(f.font);
    }
    m_body.append("\\fs");
    m_body.appendNumber(f.halfPoints);
    if (f.bold)
        m_body.append("\\b");
    if (f.italic)
        m_body.append("\\i");
    if (f.strike)
        m_body.append("\\strike");
    if (f.caps)
        m_body.append("\\caps");
    if (f.hidden)
        m_body.append("\\v");
    // Indices 1 to 6 follow RtfCharFormat::underline. Any other value writes no underline.
    static const char *const underlines[] = {"", "\\ul", "\\uldb", "\\uld", "\\uldash", "\\ulwave", "\\ulw"};
    if (f.underline > 0 && f.underline < 7)
        m_body.append(underlines[f.underline]);
    if (f.vertical > 0)
        m_body.append("\\super");
    else if (f.vertical < 0)
        m_body.append("\\sub");
    if (f.color > 0) {
        m_body.append("\\cf");
        m_body.appendNumber(f.color);
    }
    if (f.background > 0) {
        m_body.append("\\highlight");
        m_body.appendNumber(f.background);
    }
    m_body.append(' ');
    m_formatWords[std::size_t(id)].second = m_body.view().sliced(at).toByteArray();
}

void RtfWriter::text(QStringView t)
{
    // The run group is left open, and object characters are dropped; pictures and marks come
    // through picture() and mark().
    appendEscaped(m_body, t, true);
}

void RtfWriter::paragraphEnd()
{
    closeRun();
    m_body.append("\\par\n");
}

// The run group is closed first, so the bytes do not land inside a raised or lowered group.
void RtfWriter::raw(const QByteArray &bytes)
{
    closeRun();
    m_body.append(bytes);
}

// Opens two groups, the field and its \fldrslt. fieldEnd closes both, so the calls must be paired.
void RtfWriter::fieldStart(const QByteArray &instruction)
{
    closeRun();
    m_body.append("{\\field");
    m_body.append(instruction);
    m_body.append("{\\fldrslt ");
}

void RtfWriter::fieldEnd()
{
    closeRun();
    m_body.append("}}");
}

void RtfWriter::mark(const QString &name, bool start)
{
    appendBookmarkGroup(m_body, name, start);
}

void RtfWriter::picture(RtfPicture::Kind kind, const QByteArray &data, int widthTwips, int heightTwips)
{
    m_body.append("{\\pict");
    m_body.append(pictureWord(kind));
    if (widthTwips > 0) {
        m_body.append("\\picwgoal");
        m_body.appendNumber(widthTwips);
    }
    if (heightTwips > 0) {
        m_body.append("\\pichgoal");
        m_body.appendNumber(heightTwips);
    }
    m_body.append('\n');
    m_body.append(data.toHex());
    m_body.append("}");
}

// \trowd starts a row definition with a gap of 108 twips between cells. Each \cellx gives a cell's
// right edge.
void RtfWriter::rowStart(const std::vector<int> &cellRightTwips)
{
    closeRun();
    m_body.append("\\trowd\\trgaph108");
    for (int x : cellRightTwips) {
        m_body.append("\\cellx");
        m_body.appendNumber(x);
    }
    m_body.append('\n');
}

void RtfWriter::cellEnd()
{
    closeRun();
    m_body.append("\\cell ");
}

void RtfWriter::rowEnd()
{
    closeRun();
    m_body.append("\\row\n");
}

// from lets finish write only the fonts added after the kept ones. Every entry is written as
// \fnil\fcharset0.
QByteArray RtfWriter::fontEntries(std::size_t from) const
{
    QByteArray out;
    for (std::size_t i = from; i < m_fonts.size(); ++i) {
        out.append("{\\f");
        appendNumber(out, m_fonts[i].number);
        out.append("\\fnil\\fcharset0 ");
        out.append(escapeText(m_fonts[i].name));
        out.append(";}");
    }
    return out;
}

QByteArray RtfWriter::colorEntries(std::size_t from) const
{
    QByteArray out;
    for (std::size_t i = from; i < m_colors.size(); ++i) {
        // An automatic entry is written as a bare ";".
        if (m_colors[i] < 0) {
            out.append(';');
            continue;
        }
        out.append("\\red");
        appendNumber(out, m_colors[i] >> 16 & 255);
        out.append("\\green");
        appendNumber(out, m_colors[i] >> 8 & 255);
        out.append("\\blue");
        appendNumber(out, m_colors[i] & 255);
        out.append(';');
    }
    return out;
}

// m_finishedShift is what to add to an offset in m_body to find the same byte in the returned
// document. This holds whether the header was kept or written new.
QByteArray RtfWriter::finish()
{
    if (m_runGroup)
        m_body.append('}');
    m_runGroup = false;
    m_body.append("}\n");
    m_finishedShift = 0;
    if (m_continued) {
        const QByteArrayView header = m_body.view().first(m_headerSize);
        // Insertions into the header, made from the last to the first.
        std::vector<std::pair<qsizetype, QByteArray>> inserts;
        const QByteArray newFonts = fontEntries(m_keptFonts);
        if (!newFonts.isEmpty())
            inserts.emplace_back(m_fontTable.second - 1, newFonts);
        // Entry 0 is never written again. When the kept header had no colours, its ";" is written
        // ahead of the new ones.
        const QByteArray newColors = colorEntries(std::max<std::size_t>(m_keptColors, 1));
        if (!newColors.isEmpty()) {
            const QByteArray colors = (m_keptColors == 0 ? QByteArray(";") : QByteArray()) + newColors;
            if (m_colorTable.first >= 0)
                inserts.emplace_back(m_colorTable.second - 1, colors);
            else
                inserts.emplace_back(m_fontTable.second, "{\\colortbl " + colors + "}");
        }
        m_continued = false;
        // A document that needs no new font or colour is already whole in the buffer.
        if (inserts.empty())
            return m_body.take();
        // The latest offset is filled first, so the earlier offsets stay valid. For inserts at 40
        // and 120, 120 is done first.
        std::sort(inserts.begin(), inserts.end(),
                  [](const auto &x, const auto &y) { return x.first > y.first; });
        QByteArray head = header.toByteArray();
        for (const auto &[at, bytes] : inserts)
            head.insert(at, bytes);
        QByteArray out;
        out.reserve(head.size() + m_body.size() - header.size());
        m_finishedShift = head.size() - header.size();
        out.append(head);
        out.append(m_body.view().sliced(header.size()));
        // Empties the buffer; the bytes were already copied into out.
        m_body.take();
        return out;
    }
    QByteArray out;
    out.reserve(m_body.size() + 1024 + qsizetype(m_fonts.size() + m_colors.size()) * 64);
    out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    // With no fonts registered, the default Arial is written as \f0 to match \deff0.
    if (m_fonts.empty())
        out.append("{\\f0\\fnil\\fcharset0 Arial;}");
    out.append(fontEntries(0));
    out.append("}");
    // A colour table is written only when a colour was added beyond the automatic entry.
    if (m_colors.size() > 1) {
        out.append("\n{\\colortbl ");
        out.append(colorEntries(0));
        out.append("}");
    }
    // The same tail as under a kept header, so that a document written here keeps its bytes
    // through a load and a save.
    out.append(BodyStart);
    m_finishedShift = out.size();
    out.append(m_body.view());
    m_body.take();
    return out;
}

// Must be called before any body is written, because the header is placed in m_body first.
// m_keptFonts and m_keptColors count the entries that came with the header, so finish adds only
// the ones after them.
void RtfWriter::continueDocument(const QByteArray &header, std::pair<int, int> fontTable,
                                 std::pair<int, int> colorTable, const std::vector<RtfFont> &fonts,
                                 const std::vector<RtfColor> &colors)
{
    m_fonts.clear();
    for (const RtfFont &f : fonts)
        m_fonts.push_back({f.number, f.name});
    m_keptFonts = m_fonts.size();
    m_colors.clear();
    for (const RtfColor &c : colors)
        m_colors.push_back(c.automatic ? -1 : (c.red << 16 | c.green << 8 | c.blue));
    m_keptColors = m_colors.size();
    if (m_colors.empty())
        m_colors.push_back(-1); // entry 0, the automatic colour, comes with the first added colour
    // The body is written after the header in the buffer that becomes the document.
    m_continued = true;
    m_fontTable = fontTable;
    m_colorTable = colorTable;
    m_headerSize = header.size();
    m_body.append(header);
    m_body.append(BodyStart);
}

} // namespace corvanel
