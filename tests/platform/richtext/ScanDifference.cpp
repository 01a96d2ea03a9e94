/*
 * Compares a scan from RtfScanner with the judge's scan, field by field, and reports the first
 * field that differs as one readable line. Diff holds that single message, and once it is set
 * every later field or list call does nothing, so the order of calls in difference() decides which
 * mismatch is reported. List entries are compared by a callback that sets a field message, and
 * list then prefixes it with the list's name and index, giving lines such as "marks[3].pos: 12
 * instead of 10". differenceForAllOptions runs both scanners under each option set, first with
 * mark names and then with NoMarkNames added.
 */
#include "ScanDifference.h"

#include "ReferenceRtfScanner.h"

#include <sstream>
#include <vector>

namespace corvanel::reference_scanner
{

namespace
{

// Every combination of the two option flags, the empty set included; differenceForAllOptions tries
// them in this order and stops at the first that differs.
const int optionSets[] = {0, RtfScanner::Offsets, RtfScanner::Formatting,
                          RtfScanner::Offsets | RtfScanner::Formatting};

// ---- field by field comparison; the first difference, described, or "" when all is equal

std::string show(const QString &s)
{
    return s.toStdString();
}
// Bytes are shown as hex cut to 80 digits, which is the first 40 bytes, so long table or picture
// data keeps the message short.
std::string show(const QByteArray &b)
{
    return b.toHex().left(80).toStdString();
}
// Generic form for values with a stream operator, such as ints, bools and sizes.
template <typename T> std::string show(const T &v)
{
    std::ostringstream o;
    o << v;
    return o.str();
}
std::string show(const std::pair<int, int> &p)
{
    return "(" + show(p.first) + "," + show(p.second) + ")";
}

// The first difference found; empty means none yet, and every check is skipped once it is set.
struct Diff {
    std::string first;
    template <typename T> void field(const char *name, const T &mine, const T &judge)
    {
        // Only the first mismatch is kept; plain list elements pass an empty name, so after list
        // adds its prefix they read "paragraphStarts[2].: 3 instead of 4".
        if (first.empty() && !(mine == judge))
            first = std::string(name) + ": " + show(mine) + " instead of " + show(judge);
    }
    template <typename T, typename Each>
    void list(const char *name, const std::vector<T> &mine, const std::vector<T> &judge, Each each)
    {
        if (!first.empty())
            return;
        // A length mismatch is reported on its own, without comparing any entry, since entries
        // could not be paired.
        if (mine.size() != judge.size()) {
            first =
                std::string(name) + ": " + show(mine.size()) + " entries instead of " + show(judge.size());
            return;
        }
        // Entries are paired by index, and the loop stops at the first entry whose callback sets a
        // message.
        for (std::size_t k = 0; k < mine.size() && first.empty(); ++k) {
            each(mine[k], judge[k]);
            // The callback's message gets this list's name and index in front; nested lists prefix
            // again, so a tab stop reads "tabLists[1].[0].twips: ...".
            if (!first.empty())
                first = std::string(name) + "[" + show(k) + "]." + first;
        }
    }
};

void compareChar(Diff &d, const RtfCharFormat &a, const RtfCharFormat &b)
{
    d.field("bold", a.bold, b.bold);
    d.field("italic", a.italic, b.italic);
    d.field("strike", a.strike, b.strike);
    d.field("hidden", a.hidden, b.hidden);
    d.field("caps", a.caps, b.caps);
    // Compared and shown as ints, so show() streams a number whatever the declared type of these
    // fields.
    d.field("underline", int(a.underline), int(b.underline));
    d.field("vertical", int(a.vertical), int(b.vertical));
    d.field("font", a.font, b.font);
    d.field("halfPoints", a.halfPoints, b.halfPoints);
    d.field("color", a.color, b.color);
    d.field("background", a.background, b.background);
}

} // namespace

// The first argument is the scan under test and the second is the judge's; fields are checked in
// this fixed order, so text is reported before marks, runs or length.
std::string difference(const RtfScan &a, const RtfScan &b)
{
    Diff d;
    d.field("isRtf", a.isRtf, b.isRtf);
    d.field("text", a.text, b.text);
    d.list("paragraphStarts", a.paragraphStarts, b.paragraphStarts, [&](int x, int y) { d.field("", x, y); });
    d.list("hiddenRuns", a.hiddenRuns, b.hiddenRuns, [&](auto x, auto y) { d.field("", x, y); });
    d.list("marks", a.marks, b.marks, [&](const RtfMark &x, const RtfMark &y) {
        d.field("name", x.name, y.name);
        d.field("isStart", x.isStart, y.isStart);
        d.field("pos", x.pos, y.pos);
        d.field("byteBegin", x.byteBegin, y.byteBegin);
        d.field("byteEnd", x.byteEnd, y.byteEnd);
    });
    // Problems are compared as one string joined with "|", so a difference in count or in any
    // message shows both whole lists.
    d.field("problems", a.problems.join(QLatin1Char('|')), b.problems.join(QLatin1Char('|')));
    d.field("headerEnd", a.headerEnd, b.headerEnd);
    d.field("fontTableBytes", a.fontTableBytes, b.fontTableBytes);
    d.field("colorTableBytes", a.colorTableBytes, b.colorTableBytes);
    d.list("itemBegin", a.itemBegin, b.itemBegin, [&](int x, int y) { d.field("", x, y); });
    d.list("itemEnd", a.itemEnd, b.itemEnd, [&](int x, int y) { d.field("", x, y); });
    d.field("endInsertOffset", a.endInsertOffset, b.endInsertOffset);
    d.list("fonts", a.fonts, b.fonts, [&](const RtfFont &x, const RtfFont &y) {
        d.field("number", x.number, y.number);
        d.field("name", x.name, y.name);
        d.field("charset", x.charset, y.charset);
    });
    d.list("colors", a.colors, b.colors, [&](const RtfColor &x, const RtfColor &y) {
        d.field("red", x.red, y.red);
        d.field("green", x.green, y.green);
        d.field("blue", x.blue, y.blue);
        d.field("automatic", x.automatic, y.automatic);
    });
    d.field("defaultFont", a.defaultFont, b.defaultFont);
    d.list("runs", a.runs, b.runs, [&](const RtfFormatRun &x, const RtfFormatRun &y) {
        d.field("pos", x.pos, y.pos);
        compareChar(d, x.format, y.format);
    });
    d.list("paragraphs", a.paragraphs, b.paragraphs, [&](const RtfParaFormat &x, const RtfParaFormat &y) {
        d.field("align", x.align, y.align);
        d.field("leftIndent", x.leftIndent, y.leftIndent);
        d.field("rightIndent", x.rightIndent, y.rightIndent);
        d.field("firstIndent", x.firstIndent, y.firstIndent);
        d.field("spaceBefore", x.spaceBefore, y.spaceBefore);
        d.field("spaceAfter", x.spaceAfter, y.spaceAfter);
        d.field("tabs", x.tabs, y.tabs);
        d.field("borders", x.borders, y.borders);
        d.field("inTable", x.inTable, y.inTable);
        d.field("listOverride", x.listOverride, y.listOverride);
        d.field("listLevel", x.listLevel, y.listLevel);
        d.field("oldListBytes", x.oldListBytes, y.oldListBytes);
    });
    d.list("tabLists", a.tabLists, b.tabLists, [&](const auto &x, const auto &y) {
        d.list("", x, y, [&](const RtfTabStop &s, const RtfTabStop &t) {
            d.field("twips", s.twips, t.twips);
            d.field("kind", s.kind, t.kind);
        });
    });
    d.list("borderSets", a.borderSets, b.borderSets, [&](const RtfBorders &x, const RtfBorders &y) {
        // Each side is compared in turn; a mismatch is reported under the side's field name with
        // the borderSets index but no side index.
        for (std::size_t i = 0; i < x.sides.size(); ++i) {
            d.field("style", int(x.sides[i].style), int(y.sides[i].style));
            d.field("width", x.sides[i].width, y.sides[i].width);
            d.field("color", x.sides[i].color, y.sides[i].color);
            d.field("space", x.sides[i].space, y.sides[i].space);
        }
    });
    d.list("pictures", a.pictures, b.pictures, [&](const RtfPicture &x, const RtfPicture &y) {
        d.field("pos", x.pos, y.pos);
        d.field("kind", int(x.kind), int(y.kind));
        d.field("data", x.data, y.data);
        d.field("widthTwips", x.widthTwips, y.widthTwips);
        d.field("heightTwips", x.heightTwips, y.heightTwips);
    });
    d.list("tables", a.tables, b.tables, [&](const RtfTable &x, const RtfTable &y) {
        d.field("startPos", x.startPos, y.startPos);
        d.list("rowCells", x.rowCells, y.rowCells, [&](int s, int t) { d.field("", s, t); });
        d.list("cellRightTwips", x.cellRightTwips, y.cellRightTwips,
               [&](int s, int t) { d.field("", s, t); });
    });
    d.list("fields", a.fields, b.fields, [&](const RtfField &x, const RtfField &y) {
        d.field("begin", x.begin, y.begin);
        d.field("end", x.end, y.end);
        d.field("instruction", x.instruction, y.instruction);
    });
    d.list("opaques", a.opaques, b.opaques, [&](const RtfOpaque &x, const RtfOpaque &y) {
        d.field("pos", x.pos, y.pos);
        d.field("bytes", x.bytes, y.bytes);
    });
    // Length is compared last, so its mismatch shows only when every other field agrees.
    d.field("length", a.length(), b.length());
    return d.first;
}

// The first difference over every option set, prefixed with the options; "" when none. Without
// the marks' names, the scan is the judge's with every mark's name empty.
std::string differenceForAllOptions(const QByteArray &bytes)
{
    for (int options : optionSets) {
        // The unqualified scan is the judge's; the scanner under test is called as
        // RtfScanner::scan on the same bytes and options.
        RtfScan judge = scan(bytes, options);
        std::string diff = difference(RtfScanner::scan(bytes, options), judge);
        // The NoMarkNames run is only tried once the full scan matches, and it is compared with
        // the judge after every mark's name is cleared, so only the other mark fields must agree.
        if (diff.empty()) {
            options |= RtfScanner::NoMarkNames;
            for (RtfMark &m : judge.marks)
                m.name.clear();
            diff = difference(RtfScanner::scan(bytes, options), judge);
        }
        // After the second comparison, options already include NoMarkNames, so the printed number
        // tells which of the two runs differed.
        if (!diff.empty())
            return "options " + std::to_string(options) + ": " + diff;
    }
    // Empty means every option set matched, with mark names and without.
    return {};
}

} // namespace corvanel::reference_scanner
