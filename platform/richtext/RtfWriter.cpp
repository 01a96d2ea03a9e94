#include "platform/richtext/RtfWriter.h"

#include "platform/text/Cp1252.h"

#include <algorithm>

namespace corvanel {

namespace {

void appendNumber(QByteArray &out, int n) { out.append(QByteArray::number(n)); }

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
    case RtfPicture::Png: return "\\pngblip";
    case RtfPicture::Jpeg: return "\\jpegblip";
    case RtfPicture::Emf: return "\\emfblip";
    case RtfPicture::Wmf: return "\\wmetafile8";
    case RtfPicture::Dib: return "\\dibitmap0";
    case RtfPicture::Bitmap: return "\\wbitmap0";
    case RtfPicture::Unknown: break;
    }
    return "\\pngblip";
}

} // namespace

QByteArray RtfWriter::escapeText(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x80) {
            if (c == u'\\' || c == u'{' || c == u'}')
                out.append('\\');
            out.append(char(c));
            continue;
        }
        switch (c) {
        case u'\t': out.append("\\tab "); continue;
        case RtfScanner::LineBreak: out.append("\\line "); continue;
        case RtfScanner::ParagraphEnd: out.append("\\par "); continue;
        default: break;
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

RtfWriter::RtfWriter() { colors_.push_back(-1); }

int RtfWriter::font(const QString &family)
{
    int next = 0;
    for (const Font &f : fonts_) {
        if (f.name == family)
            return f.number;
        next = std::max(next, f.number + 1);
    }
    fonts_.push_back({next, family});
    return next;
}

int RtfWriter::font(const QString &family, int readNumber)
{
    for (const Font &f : fonts_)
        if (f.number == readNumber && f.name == family)
            return f.number;
    return font(family);
}

int RtfWriter::color(int red, int green, int blue)
{
    const int rgb = (red & 255) << 16 | (green & 255) << 8 | (blue & 255);
    for (std::size_t i = 1; i < colors_.size(); ++i)
        if (colors_[i] == rgb)
            return int(i);
    colors_.push_back(rgb);
    return int(colors_.size()) - 1;
}

void RtfWriter::closeRun()
{
    if (!runGroup_)
        return;
    body_.append('}');
    runGroup_ = false;
    formatKnown_ = false;
}

void RtfWriter::paragraph(const RtfParaFormat &f, const std::vector<RtfTabStop> &tabs)
{
    closeRun();
    body_.append("\\pard");
    if (f.inTable)
        body_.append("\\intbl");
    switch (f.align) {
    case 'c': body_.append("\\qc"); break;
    case 'r': body_.append("\\qr"); break;
    case 'j': body_.append("\\qj"); break;
    default: break;
    }
    auto num = [&](const char *word, int v) {
        if (v != 0) {
            body_.append(word);
            appendNumber(body_, v);
        }
    };
    num("\\li", f.leftIndent);
    num("\\ri", f.rightIndent);
    num("\\fi", f.firstIndent);
    num("\\sb", f.spaceBefore);
    num("\\sa", f.spaceAfter);
    if (f.listOverride > 0) {
        num("\\ls", f.listOverride);
        body_.append("\\ilvl");
        appendNumber(body_, f.listLevel);
    }
    for (const RtfTabStop &t : tabs) {
        if (t.kind == 'r')
            body_.append("\\tqr");
        else if (t.kind == 'c')
            body_.append("\\tqc");
        else if (t.kind == 'd')
            body_.append("\\tqdec");
        body_.append("\\tx");
        appendNumber(body_, t.twips);
    }
    body_.append(' ');
    formatKnown_ = false; // keep the character format explicit in every paragraph
}

void RtfWriter::charFormat(const RtfCharFormat &f)
{
    if (formatKnown_ && f == current_)
        return;
    closeRun();
    current_ = f;
    formatKnown_ = true;
    // Raised and lowered text stands in a group of its own, where every reader takes it.
    if (f.vertical != 0) {
        body_.append('{');
        runGroup_ = true;
    }
    body_.append("\\plain");
    if (f.font >= 0) {
        body_.append("\\f");
        appendNumber(body_, f.font);
    }
    body_.append("\\fs");
    appendNumber(body_, f.halfPoints);
    if (f.bold)
        body_.append("\\b");
    if (f.italic)
        body_.append("\\i");
    if (f.strike)
        body_.append("\\strike");
    if (f.caps)
        body_.append("\\caps");
    if (f.hidden)
        body_.append("\\v");
    static const char *const underlines[] = {"", "\\ul", "\\uldb", "\\uld", "\\uldash", "\\ulwave", "\\ulw"};
    if (f.underline > 0 && f.underline < 7)
        body_.append(underlines[f.underline]);
    if (f.vertical > 0)
        body_.append("\\super");
    else if (f.vertical < 0)
        body_.append("\\sub");
    if (f.color > 0) {
        body_.append("\\cf");
        appendNumber(body_, f.color);
    }
    if (f.background > 0) {
        body_.append("\\highlight");
        appendNumber(body_, f.background);
    }
    body_.append(' ');
}

void RtfWriter::text(QStringView t) { body_.append(escapeText(t)); }

void RtfWriter::paragraphEnd()
{
    closeRun();
    body_.append("\\par\n");
}

void RtfWriter::raw(const QByteArray &bytes)
{
    closeRun();
    body_.append(bytes);
}

void RtfWriter::fieldStart(const QByteArray &instruction)
{
    closeRun();
    body_.append("{\\field");
    body_.append(instruction);
    body_.append("{\\fldrslt ");
}

void RtfWriter::fieldEnd()
{
    closeRun();
    body_.append("}}");
}

void RtfWriter::mark(const QString &name, bool start) { body_.append(bookmarkGroup(name, start)); }

void RtfWriter::picture(RtfPicture::Kind kind, const QByteArray &data, int widthTwips, int heightTwips)
{
    body_.append("{\\pict");
    body_.append(pictureWord(kind));
    if (widthTwips > 0) {
        body_.append("\\picwgoal");
        appendNumber(body_, widthTwips);
    }
    if (heightTwips > 0) {
        body_.append("\\pichgoal");
        appendNumber(body_, heightTwips);
    }
    body_.append('\n');
    body_.append(data.toHex());
    body_.append("}");
}

void RtfWriter::rowStart(const std::vector<int> &cellRightTwips)
{
    closeRun();
    body_.append("\\trowd\\trgaph108");
    for (int x : cellRightTwips) {
        body_.append("\\cellx");
        appendNumber(body_, x);
    }
    body_.append('\n');
}

void RtfWriter::cellEnd()
{
    closeRun();
    body_.append("\\cell ");
}

void RtfWriter::rowEnd()
{
    closeRun();
    body_.append("\\row\n");
}

QByteArray RtfWriter::fontEntries(std::size_t from) const
{
    QByteArray out;
    for (std::size_t i = from; i < fonts_.size(); ++i) {
        out.append("{\\f");
        appendNumber(out, fonts_[i].number);
        out.append("\\fnil\\fcharset0 ");
        out.append(escapeText(fonts_[i].name));
        out.append(";}");
    }
    return out;
}

QByteArray RtfWriter::colorEntries(std::size_t from) const
{
    QByteArray out;
    for (std::size_t i = from; i < colors_.size(); ++i) {
        if (colors_[i] < 0) {
            out.append(';');
            continue;
        }
        out.append("\\red");
        appendNumber(out, colors_[i] >> 16 & 255);
        out.append("\\green");
        appendNumber(out, colors_[i] >> 8 & 255);
        out.append("\\blue");
        appendNumber(out, colors_[i] & 255);
        out.append(';');
    }
    return out;
}

QByteArray RtfWriter::finish() const
{
    QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    if (fonts_.empty())
        out.append("{\\f0\\fnil\\fcharset0 Arial;}");
    out.append(fontEntries(0));
    out.append("}");
    if (colors_.size() > 1) {
        out.append("\n{\\colortbl ");
        out.append(colorEntries(0));
        out.append("}");
    }
    // The same tail as under a kept header, so that a document written here keeps its bytes
    // through a load and a save.
    out.append("\n\\uc1\n");
    out.append(body_);
    if (runGroup_)
        out.append('}');
    out.append("}\n");
    return out;
}

void RtfWriter::continueTables(const std::vector<RtfFont> &fonts, const std::vector<RtfColor> &colors)
{
    fonts_.clear();
    for (const RtfFont &f : fonts)
        fonts_.push_back({f.number, f.name});
    keptFonts_ = fonts_.size();
    colors_.clear();
    for (const RtfColor &c : colors)
        colors_.push_back(c.automatic ? -1 : (c.red << 16 | c.green << 8 | c.blue));
    keptColors_ = colors_.size();
    if (colors_.empty())
        colors_.push_back(-1); // entry 0, the automatic colour, comes with the first added colour
}

QByteArray RtfWriter::finishUnder(const QByteArray &header, std::pair<int, int> fontTable,
                                  std::pair<int, int> colorTable) const
{
    // Insertions into the header, made from the last to the first.
    std::vector<std::pair<int, QByteArray>> inserts;
    const QByteArray newFonts = fontEntries(keptFonts_);
    if (!newFonts.isEmpty())
        inserts.emplace_back(fontTable.second - 1, newFonts);
    const QByteArray newColors = colorEntries(std::max<std::size_t>(keptColors_, 1));
    if (!newColors.isEmpty()) {
        const QByteArray colors = (keptColors_ == 0 ? QByteArray(";") : QByteArray()) + newColors;
        if (colorTable.first >= 0)
            inserts.emplace_back(colorTable.second - 1, colors);
        else
            inserts.emplace_back(fontTable.second, "{\\colortbl " + colors + "}");
    }
    std::sort(inserts.begin(), inserts.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QByteArray out = header;
    for (const auto &[at, bytes] : inserts)
        out.insert(at, bytes);
    out.append("\n\\uc1\n");
    out.append(body_);
    if (runGroup_)
        out.append('}');
    out.append("}\n");
    return out;
}

} // namespace corvanel
