#include "platform/richtext/RtfWriter.h"

#include "platform/text/Cp1252.h"

#include <algorithm>
#include <charconv>

namespace corvanel
{

namespace
{

void appendNumber(QByteArray &out, int n)
{
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, r.ptr - digits);
}

void appendHexByte(QByteArray &out, unsigned char b)
{
    static const char digits[] = "0123456789abcdef";
    out.append("\\'");
    out.append(digits[b >> 4]);
    out.append(digits[b & 15]);
}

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

} // namespace

namespace
{

// escapeText's work, appended to out: runs of plain ASCII are copied in one go.
void appendEscaped(QByteArray &out, QStringView text)
{
    const QChar *s = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n) {
            const char16_t c = s[j].unicode();
            if (c < 0x20 || c >= 0x80 || c == u'\\' || c == u'{' || c == u'}')
                break;
            ++j;
        }
        if (j > i) {
            const qsizetype old = out.size();
            out.resize(old + (j - i));
            char *d = out.data() + old;
            for (qsizetype k = i; k < j; ++k)
                *d++ = char(s[k].unicode());
            i = j;
            if (i == n)
                break;
        }
        const char16_t c = s[i++].unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            const char escaped[2] = {'\\', char(c)};
            out.append(escaped, 2);
            continue;
        }
        switch (c) {
        case u'\t':
            out.append("\\tab ");
            continue;
        case RtfScanner::LineBreak:
            out.append("\\line ");
            continue;
        case RtfScanner::ParagraphEnd:
            out.append("\\par ");
            continue;
        default:
            break;
        }
        if (c < 0x20)
            continue;
        // Every reader sees the same character whatever the code page: \uN, with the cp1252
        // byte (or "?") for readers that do not know \u.
        out.append("\\u");
        appendNumber(out, c >= 0x8000 ? int(c) - 65536 : int(c));
        unsigned char b = 0;
        if (cp1252::fromUnicode(c, b) && b >= 0x80)
            appendHexByte(out, b);
        else
            out.append('?');
    }
}

} // namespace

QByteArray RtfWriter::escapeText(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    appendEscaped(out, text);
    return out;
}

QByteArray RtfWriter::bookmarkGroup(const QString &name, bool start)
{
    QByteArray out(start ? "{\\*\\bkmkstart " : "{\\*\\bkmkend ");
    const QByteArray escaped = escapeText(name);
    // The group states its own \uc: a \uc0 document would read the fallback as part of the name.
    if (escaped.contains("\\u"))
        out.append("\\uc1 ");
    out.append(escaped);
    out.append('}');
    return out;
}

QByteArray RtfWriter::fromPlainText(const QString &text)
{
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
    t.replace(QStringLiteral(" /p/ "), QStringLiteral("\r\n"));
    return fromPlainText(t);
}

RtfWriter::RtfWriter()
{
    m_colors.push_back(-1);
}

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

int RtfWriter::font(const QString &family, int readNumber)
{
    for (const Font &f : m_fonts)
        if (f.number == readNumber && f.name == family)
            return f.number;
    return font(family);
}

int RtfWriter::color(int red, int green, int blue)
{
    const int rgb = (red & 255) << 16 | (green & 255) << 8 | (blue & 255);
    for (std::size_t i = 1; i < m_colors.size(); ++i)
        if (m_colors[i] == rgb)
            return int(i);
    m_colors.push_back(rgb);
    return int(m_colors.size()) - 1;
}

void RtfWriter::closeRun()
{
    if (!m_runGroup)
        return;
    m_body.append('}');
    m_runGroup = false;
    m_formatKnown = false;
}

void RtfWriter::paragraph(const RtfParaFormat &f, const std::vector<RtfTabStop> &tabs)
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
            appendNumber(m_body, v);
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
        appendNumber(m_body, f.listLevel);
    }
    for (const RtfTabStop &t : tabs) {
        if (t.kind == 'r')
            m_body.append("\\tqr");
        else if (t.kind == 'c')
            m_body.append("\\tqc");
        else if (t.kind == 'd')
            m_body.append("\\tqdec");
        m_body.append("\\tx");
        appendNumber(m_body, t.twips);
    }
    m_body.append(' ');
    m_formatKnown = false; // keep the character format explicit in every paragraph
}

void RtfWriter::charFormat(const RtfCharFormat &f)
{
    if (m_formatKnown && f == m_current)
        return;
    closeRun();
    m_current = f;
    m_formatKnown = true;
    // Raised and lowered text stands in a group of its own, where every reader takes it.
    if (f.vertical != 0) {
        m_body.append('{');
        m_runGroup = true;
    }
    m_body.append("\\plain");
    if (f.font >= 0) {
        m_body.append("\\f");
        appendNumber(m_body, f.font);
    }
    m_body.append("\\fs");
    appendNumber(m_body, f.halfPoints);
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
    static const char *const underlines[] = {"", "\\ul", "\\uldb", "\\uld", "\\uldash", "\\ulwave", "\\ulw"};
    if (f.underline > 0 && f.underline < 7)
        m_body.append(underlines[f.underline]);
    if (f.vertical > 0)
        m_body.append("\\super");
    else if (f.vertical < 0)
        m_body.append("\\sub");
    if (f.color > 0) {
        m_body.append("\\cf");
        appendNumber(m_body, f.color);
    }
    if (f.background > 0) {
        m_body.append("\\highlight");
        appendNumber(m_body, f.background);
    }
    m_body.append(' ');
}

void RtfWriter::text(QStringView t)
{
    appendEscaped(m_body, t);
}

void RtfWriter::paragraphEnd()
{
    closeRun();
    m_body.append("\\par\n");
}

void RtfWriter::raw(const QByteArray &bytes)
{
    closeRun();
    m_body.append(bytes);
}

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
    m_body.append(bookmarkGroup(name, start));
}

void RtfWriter::picture(RtfPicture::Kind kind, const QByteArray &data, int widthTwips, int heightTwips)
{
    m_body.append("{\\pict");
    m_body.append(pictureWord(kind));
    if (widthTwips > 0) {
        m_body.append("\\picwgoal");
        appendNumber(m_body, widthTwips);
    }
    if (heightTwips > 0) {
        m_body.append("\\pichgoal");
        appendNumber(m_body, heightTwips);
    }
    m_body.append('\n');
    m_body.append(data.toHex());
    m_body.append("}");
}

void RtfWriter::rowStart(const std::vector<int> &cellRightTwips)
{
    closeRun();
    m_body.append("\\trowd\\trgaph108");
    for (int x : cellRightTwips) {
        m_body.append("\\cellx");
        appendNumber(m_body, x);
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

QByteArray RtfWriter::finish() const
{
    QByteArray out;
    out.reserve(m_body.size() + 1024 + qsizetype(m_fonts.size() + m_colors.size()) * 64);
    out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    if (m_fonts.empty())
        out.append("{\\f0\\fnil\\fcharset0 Arial;}");
    out.append(fontEntries(0));
    out.append("}");
    if (m_colors.size() > 1) {
        out.append("\n{\\colortbl ");
        out.append(colorEntries(0));
        out.append("}");
    }
    // The same tail as under a kept header, so that a document written here keeps its bytes
    // through a load and a save.
    out.append("\n\\uc1\n");
    out.append(m_body);
    if (m_runGroup)
        out.append('}');
    out.append("}\n");
    return out;
}

void RtfWriter::continueTables(const std::vector<RtfFont> &fonts, const std::vector<RtfColor> &colors)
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
}

QByteArray RtfWriter::finishUnder(const QByteArray &header, std::pair<int, int> fontTable,
                                  std::pair<int, int> colorTable) const
{
    // Insertions into the header, made from the last to the first.
    std::vector<std::pair<int, QByteArray>> inserts;
    const QByteArray newFonts = fontEntries(m_keptFonts);
    if (!newFonts.isEmpty())
        inserts.emplace_back(fontTable.second - 1, newFonts);
    const QByteArray newColors = colorEntries(std::max<std::size_t>(m_keptColors, 1));
    if (!newColors.isEmpty()) {
        const QByteArray colors = (m_keptColors == 0 ? QByteArray(";") : QByteArray()) + newColors;
        if (colorTable.first >= 0)
            inserts.emplace_back(colorTable.second - 1, colors);
        else
            inserts.emplace_back(fontTable.second, "{\\colortbl " + colors + "}");
    }
    std::sort(inserts.begin(), inserts.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // One buffer for the whole document.
    qsizetype total = header.size() + m_body.size() + 16;
    for (const auto &[at, bytes] : inserts)
        total += bytes.size();
    QByteArray out;
    out.reserve(total);
    out.append(header);
    for (const auto &[at, bytes] : inserts)
        out.insert(at, bytes);
    out.append("\n\\uc1\n");
    out.append(m_body);
    if (m_runGroup)
        out.append('}');
    out.append("}\n");
    return out;
}

} // namespace corvanel
