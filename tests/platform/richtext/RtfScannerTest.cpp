/*
 * Checks RtfScanner::scan against hand-traced expectations: the position text, paragraph starts,
 * hidden runs, marks and their byte ranges, item byte offsets, the header's end, formatting,
 * tables, pictures, paragraph borders, and a best-effort reading of malformed, deeply nested or
 * cut input. Most cases wrap a body with doc() and compare the text through visible(). In the
 * expected strings, '|' stands for a paragraph end, '~' for a tab, '/' for a line break, '@' for a
 * mark or picture, '[' for a cell start and ']' for a table end. Two tests also edit through
 * BookmarkDoc, and they accept either a refused edit that leaves the bytes as they were or an edit
 * whose positions come back as asked.
 */
#include "platform/richtext/RtfScanner.h"
#include "platform/richtext/BookmarkDoc.h"

#include "RichTextTestUtil.h"

#include <gtest/gtest.h>

using namespace corvanel;
using rttest::visible;

namespace
{

// A minimal header with one font and no text, so the first position is the body's first unit.
QByteArray doc(const char *body)
{
    return QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}") + body + "}";
}

struct TextCase {
    const char *label;
    const char *body;
    const char *expected; // visible position text (UTF-8)
};

const TextCase textCases[] = {
    {"escapes and cp1252", R"(caf\'e9 \{x\} \\ a\~b\emdash\_)", "café {x} \\ a\u00A0b\u2014\u2011"},
    {"control word delimiters", R"(\b bold\b0  plain\par next)", "bold plain|next"},
    {"line, tab, paragraph", R"(a\tab b\line c\par d)", "a~b/c|d"},
    {"unicode with one fallback", R"(\u8364?x)", "€x"},
    {"unicode fallback as escape", R"(\u233\'e9t\'e9)", "été"},
    {"uc0 has no fallback", R"(\uc0\u8364 x)", "€x"},
    {"uc2 skips two", R"({\uc2\u8364??x})", "€x"},
    {"fallback skip ends with the group", R"({\uc3\u8364?}x)", "€x"},
    {"uc is scoped by groups", R"({\uc0 a}\u8364?b)", "a€b"},
    {"negative unicode", R"(\u-3913?)", "\uF0B7"},
    {"absurd uc is bounded", R"(\uc99999999\u8364 abcdefghijklmnop)", "€ijklmnop"},
    {"ignorable unknown destination", R"(a{\*\foo b{c}}d)", "ad"},
    {"known skipped destinations", R"({\info{\title t}}{\stylesheet{\s0 Normal;}}x)", "x"},
    {"unknown word without star is text's", R"(a{\foo b}c)", "abc"},
    {"field shows its result", R"({\field{\*\fldinst HYPERLINK "u"}{\fldrslt link}})", "link"},
    {"footnote and header skipped", R"(a{\footnote note}{\header h}b)", "ab"},
    {"literal line ends ignored", "a\r\nb", "ab"},
    {"escaped line end is a paragraph", "a\\\nb", "a|b"},
    {"bookmark marks", R"({\*\bkmkstart x}ab{\*\bkmkend x})", "@ab@"},
    {"bookmark without star", R"({\bkmkstart x}a{\bkmkend x})", "@a@"},
    {"picture is one object", R"(a{\pict\pngblip 89504e47}b)", "a@b"},
    {"binary picture data", "a{\\pict\\wmetafile8\\bin3 }{\\}b", "a@b"},
    {"alternative picture skipped", R"({\*\shppict{\pict\pngblip 00}}{\nonshppict{\pict\wmetafile8 00}})",
     "@"},
    {"table of two rows", R"(\pard\intbl a\cell b\cell\row\pard\intbl c\cell d\cell\row\pard e)",
     "[a[b[c[d]e"},
    {"cell with two paragraphs", R"(\pard\intbl a\par b\cell\row)", "[a|b]"},
    {"text before a table", R"(x\par\pard\intbl a\cell\row\pard y\par)", "x|[a]y|"},
    {"two tables apart", R"(\intbl a\cell\row\pard b\par\intbl c\cell\row)", "[a]b|[c]"},
    {"row without its last cell mark", R"(\intbl a\cell b\row\pard c)", "[a[b]c"},
    {"table left open at the end", R"(\intbl a\cell b)", "[a[b]"},
    {"nested cell is a tab", R"(\intbl a\nestcell b\cell\row)", "[a~b]"},
    {"control bytes dropped",
     "a\x01\x02"
     "b\\'0dc",
     "abc"},
    {"reserved units replaced", R"(\u65532?\u64976?)", "\uFFFD\uFFFD"},
};

} // namespace

TEST(RtfScannerTest, PositionTextOfSnippets)
{
    for (const TextCase &c : textCases) {
        // Scanned with no options, which is enough for the text and the RTF flag.
        const RtfScan s = RtfScanner::scan(doc(c.body));
        EXPECT_EQ(visible(s.text), QString::fromUtf8(c.expected)) << c.label;
        EXPECT_TRUE(s.isRtf) << c.label;
    }
}

TEST(RtfScannerTest, ParagraphStartsFollowEditorBlocks)
{
    // A block ends after every paragraph end, cell start and table end.
    const RtfScan s = RtfScanner::scan(doc(R"(ab\par\pard\intbl c\cell d\cell\row\pard e\line f)"));
    ASSERT_EQ(visible(s.text), "ab|[c[d]e/f");
    EXPECT_EQ(s.paragraphStarts, (std::vector<int>{0, 3, 4, 6, 8}));
}

TEST(RtfScannerTest, HiddenRunsAndMarks)
{
    const RtfScan s = RtfScanner::scan(doc(R"(a{\v bc{\*\bkmkstart m}d}e{\*\bkmkend m})"));
    // The positions are a0 b1 c2 @3 d4 e5 @6. The hidden runs are half-open, covering b and c as
    // [1, 3) and d as [4, 5), and the mark at 3 is left out even though it lies inside the \v
    // group.
    ASSERT_EQ(visible(s.text), "abc@de@");
    EXPECT_EQ(s.hiddenRuns, (std::vector<std::pair<int, int>>{{1, 3}, {4, 5}}));
    ASSERT_EQ(s.marks.size(), 2u);
    EXPECT_EQ(s.marks[0].name, "m");
    EXPECT_TRUE(s.marks[0].isStart);
    EXPECT_EQ(s.marks[0].pos, 3);
    EXPECT_FALSE(s.marks[1].isStart);
    EXPECT_EQ(s.marks[1].pos, 6);
}

TEST(RtfScannerTest, MarkByteRangesCoverTheirGroups)
{
    // The name's escape \'a6 is decoded through the ANSI code page to U+00A6.
    const QByteArray bytes = doc(R"(x{\*\bkmkstart na\'a6me}y{\*\bkmkend na\'a6me})");
    const RtfScan s = RtfScanner::scan(bytes);
    ASSERT_EQ(s.marks.size(), 2u);
    for (const RtfMark &m : s.marks) {
        // [byteBegin, byteEnd) spans the whole mark group, braces included.
        const QByteArray group = bytes.mid(m.byteBegin, m.byteEnd - m.byteBegin);
        EXPECT_TRUE(group.startsWith('{') && group.endsWith('}')) << group.constData();
        EXPECT_TRUE(group.contains(m.isStart ? "bkmkstart" : "bkmkend"));
        EXPECT_EQ(m.name, QString::fromUtf16(u"na\u00A6me"));
    }
}

TEST(RtfScannerTest, ItemOffsetsPointAtTheSourceOfEachPosition)
{
    const QByteArray bytes = doc(R"(a\'e9\u8364?\par {\b c})");
    // Offsets makes the scanner fill itemBegin and itemEnd, giving one half-open byte range per
    // position.
    const RtfScan s = RtfScanner::scan(bytes, RtfScanner::Offsets);
    ASSERT_EQ(visible(s.text), "aé€|c");
    const char *const sources[] = {"a", "\\'e9", "\\u8364?", "\\par ", "c"};
    ASSERT_EQ(s.itemBegin.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bytes.mid(s.itemBegin[i], s.itemEnd[i] - s.itemBegin[i]), QByteArray(sources[i])) << i;
    // The offset for text added at the end points at the root's closing brace.
    EXPECT_EQ(bytes.at(s.endInsertOffset), '}');
}

TEST(RtfScannerTest, TheHeaderEndsWithTheLastRootGroupBeforeAnyPosition)
{
    struct Case {
        const char *label;
        const char *bytes;
        // A negative headerEnd means there is no header, and it is compared as the empty string.
        const char *header; // the bytes before headerEnd ("" for none)
        bool fontTable, colorTable;
    };
    // The header ends after the last root group that comes before any position. A mark counts as a
    // position, so in the second case the header ends before the mark group. A font table inside a
    // nested group is not taken as the document's, and a truncated header gives none.
    const Case cases[] = {
        {"tables, header group, then text",
         R"({\rtf1{\fonttbl{\f0 A;}}{\colortbl ;\red1\green2\blue3;}\sectd{\header h}\pard x})",
         R"({\rtf1{\fonttbl{\f0 A;}}{\colortbl ;\red1\green2\blue3;}\sectd{\header h})", true, true},
        {"a mark first ends the header before it",
         R"({\rtf1{\fonttbl{\f0 A;}}{\*\bkmkstart m}x{\*\bkmkend m}})", R"({\rtf1{\fonttbl{\f0 A;}})", true,
         false},
        {"a group with text is body", R"({\rtf1{\fonttbl{\f0 A;}}{\b x}{\info{\title t}}})",
         R"({\rtf1{\fonttbl{\f0 A;}})", true, false},
        {"text first: no header", R"({\rtf1 x{\fonttbl{\f0 A;}}})", "", false, false},
        {"nested table is not the document's", R"({\rtf1{{\fonttbl{\f0 A;}}}x})",
         R"({\rtf1{{\fonttbl{\f0 A;}}})", false, false},
        {"truncated header", R"({\rtf1{\fonttbl{\f0 A;})", "", false, false},
        {"the root is a picture", R"({\rtf1\pict{\fonttbl{\f0 A;}} 00})", "", false, false},
    };
    for (const Case &c : cases) {
        const QByteArray bytes(c.bytes);
        const RtfScan s = RtfScanner::scan(bytes);
        EXPECT_EQ(s.headerEnd < 0 ? QByteArray() : bytes.left(s.headerEnd), QByteArray(c.header)) << c.label;
        EXPECT_EQ(s.fontTableBytes.first >= 0, c.fontTable) << c.label;
        EXPECT_EQ(s.colorTableBytes.first >= 0, c.colorTable) << c.label;
        if (c.fontTable) {
            EXPECT_EQ(bytes.mid(s.fontTableBytes.first, s.fontTableBytes.second - s.fontTableBytes.first),
                      QByteArray(R"({\fonttbl{\f0 A;}})"))
                << c.label;
        }
    }
}

// A table word in the root before the header's groups: the table's first unit takes its bytes
// after the header, which is kept as read.
TEST(RtfScannerTest, ATableWordBeforeTheHeaderGivesNoUnitInsideIt)
{
    // \intbl comes before the font table in the root, so the table's cell start has no bytes of
    // its own in front of the header.
    const QByteArray bytes(R"({\rtf1\ansi\intbl{\fonttbl{\f0 A;}}a\cell\row\pard b\par})");
    const RtfScan s = RtfScanner::scan(bytes, RtfScanner::Offsets);
    ASSERT_GT(s.headerEnd, 0);
    ASSERT_GT(s.length(), 0);
    EXPECT_EQ(s.text.at(0), QChar(RtfScanner::CellStart));
    EXPECT_GE(s.itemBegin[0], s.headerEnd);
    // A mark before that unit would have to go before the table word: the document keeps its
    // header whole, whether the mark is refused or put after the header.
    BookmarkDoc d(bytes);
    // Either outcome passes: a refused mark must leave the bytes unchanged, and an accepted one
    // must keep the same header end and place the start mark at position 0.
    try {
        d.addBookmark(QStringLiteral("m"), 0, 2);
    } catch (const RtfError &) {
        EXPECT_EQ(d.bytes(), bytes);
        return;
    }
    const RtfScan again = RtfScanner::scan(d.bytes());
    EXPECT_EQ(again.headerEnd, s.headerEnd);
    ASSERT_EQ(again.marks.size(), 2u);
    EXPECT_EQ(again.marks[0].pos, 0);
}

// A picture whose group holds text before it, where the picture starts or ends a table: the
// table's unit and the picture's take their bytes after that text, so that every position's bytes
// follow the last one's (an edit puts a mark at a position's bytes).
TEST(RtfScannerTest, APictureAfterTextOfItsGroupKeepsThePositionsInByteOrder)
{
    // The first case is cut inside a group, with a raw 0xA8 byte and \pict at the end. The others
    // close, and they put a picture after text of its group at the start or end of a table.
    const QByteArray cases[] = {
        "{\\rtf\\intbl{\\pard\xa8\\pict",
        "{\\rtf1\\ansi\\intbl{\\pard x\\pict 00}y}",
        "{\\rtf1\\ansi\\intbl a\\cell\\row{\\pard x\\pict 00}y\\par}",
        "{\\rtf1\\ansi{\\intbl x\\pict 00}}",
    };
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        const RtfScan s = RtfScanner::scan(bytes, RtfScanner::Offsets);
        ASSERT_GT(s.length(), 0);
        // Each item's range is non-negative, and no item begins before the previous one ends, so
        // the positions follow byte order.
        for (int i = 0; i < s.length(); ++i) {
            EXPECT_LE(s.itemBegin[std::size_t(i)], s.itemEnd[std::size_t(i)]) << i;
            if (i > 0) {
                EXPECT_GE(s.itemBegin[std::size_t(i)], s.itemEnd[std::size_t(i - 1)]) << i;
            }
        }
        // A bookmark over every position lands on the positions asked.
        BookmarkDoc d(bytes);
        if (!d.isRtf())
            continue;
        try {
            // Asked with length - 1 as the last argument, the bookmark read back must start at 0
            // and end at length.
            d.addBookmark(QStringLiteral("m"), 0, s.length() - 1);
        } catch (const RtfError &) {
            EXPECT_EQ(d.bytes(), bytes);
            continue;
        }
        const auto r = d.bookmark(QStringLiteral("m"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->start, 0);
        EXPECT_EQ(r->end, s.length());
    }
}

TEST(RtfScannerTest, PlainTextIsAParagraphPerLine)
{
    const RtfScan s = RtfScanner::scan(rttest::fixture("plain.txt"));
    EXPECT_FALSE(s.isRtf);
    // "Première ligne" is 14 units and its '|' is at 14. "Deuxième~ligne" runs from 15 to 28 and
    // its '|' is at 29. The empty line's '|' is at 30, so "Quatrième" starts at 31.
    EXPECT_EQ(visible(s.text), QString::fromUtf8("Première ligne|Deuxième~ligne||Quatrième"));
    EXPECT_EQ(s.paragraphStarts, (std::vector<int>{0, 15, 30, 31}));
}

TEST(RtfScannerTest, FormattingOfRunsParagraphsAndTables)
{
    // Formatting makes the scan fill fonts, colours, paragraph formats, runs, tab lists, tables
    // and pictures.
    const RtfScan s = RtfScanner::scan(rttest::fixture("basic.rtf"), RtfScanner::Formatting);
    ASSERT_EQ(s.fonts.size(), 2u);
    EXPECT_EQ(s.fonts[1].name, "Arial");
    ASSERT_EQ(s.colors.size(), 3u);
    // Entry 0 is the automatic colour.
    EXPECT_TRUE(s.colors[0].automatic);
    EXPECT_EQ(s.colors[1].red, 255);
    // There is one paragraph format per paragraph start, in the same order.
    ASSERT_EQ(s.paragraphs.size(), s.paragraphStarts.size());
    EXPECT_EQ(s.paragraphs[0].spaceAfter, 120);
    EXPECT_EQ(s.paragraphs[1].align, 'c');
    EXPECT_EQ(s.paragraphs[1].leftIndent, 720);
    EXPECT_EQ(s.paragraphs[2].firstIndent, -360);
    // A paragraph's tabs field is an index into tabLists.
    ASSERT_EQ(s.tabLists[std::size_t(s.paragraphs[2].tabs)].size(), 1u);
    // "projet" is bold.
    const int at = int(s.text.indexOf("projet"));
    const RtfCharFormat *f = nullptr;
    // Keeps the last run starting at or before the word. This relies on runs being in ascending
    // position order.
    for (const RtfFormatRun &r : s.runs)
        if (r.pos <= at)
            f = &r.format;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->bold);

    const RtfScan t = RtfScanner::scan(rttest::fixture("table.rtf"), RtfScanner::Formatting);
    ASSERT_EQ(t.tables.size(), 1u);
    EXPECT_EQ(t.tables[0].rowCells, (std::vector<int>{2, 2}));
    EXPECT_EQ(t.tables[0].cellRightTwips, (std::vector<int>{2000, 4000}));
    // A table's startPos is the position of its first cell start.
    EXPECT_EQ(t.text[t.tables[0].startPos], QChar(RtfScanner::CellStart));

    const RtfScan p = RtfScanner::scan(rttest::fixture("picture.rtf"), RtfScanner::Formatting);
    ASSERT_EQ(p.pictures.size(), 2u);
    EXPECT_EQ(p.pictures[0].kind, RtfPicture::Png);
    EXPECT_TRUE(p.pictures[0].data.startsWith("\x89PNG"));
    EXPECT_EQ(p.pictures[0].widthTwips, 60);
    // The binary data of the second picture is kept byte for byte, even though it holds braces and
    // a backslash.
    EXPECT_EQ(p.pictures[1].data, QByteArray("}{\\}"));
}

TEST(RtfScannerTest, MalformedInputGivesABestEffortDocument)
{
    struct Case {
        const char *label;
        QByteArray bytes;
        const char *expected;
    };
    const Case cases[] = {
        {"unclosed groups", "{\\rtf1 ab{\\b cd", "abcd"},
        {"truncated control word", "{\\rtf1 ab\\", "ab"},
        {"truncated escape", "{\\rtf1 ab\\'e", "ab"},
        {"extra closing brace", "{\\rtf1 ab}}cd", "ab"},
        {"truncated unicode fallback", "{\\rtf1 \\u8364", "€"},
        {"binary length past the end", "{\\rtf1 a{\\pict\\bin999999 xy", "a@"},
        {"bookmark group never closed", "{\\rtf1 a{\\*\\bkmkstart x", "a@"},
        {"control byte in a bookmark name", QByteArray("{\\rtf1 {\\*\\bkmkstart a\x01b}c", 26), "@c"},
    };
    for (const Case &c : cases) {
        const RtfScan s = RtfScanner::scan(c.bytes);
        EXPECT_EQ(visible(s.text), QString::fromUtf8(c.expected)) << c.label;
        // Each damaged case must still give its text and report at least one problem.
        EXPECT_FALSE(s.problems.isEmpty()) << c.label;
    }
}

TEST(RtfScannerTest, DeepNestingNeitherCrashesNorHangs)
{
    QByteArray bytes("{\\rtf1 ");
    // Nesting 200000 levels deep but balanced, so all the text is kept and no problem is reported.
    bytes += QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + "after}";
    const RtfScan s = RtfScanner::scan(bytes);
    EXPECT_EQ(visible(s.text), "deepafter");
    EXPECT_TRUE(s.problems.isEmpty());
}

// A document cut inside an escape is read from its own bytes only: what follows the bytes handed to
// the scanner (here the rest of the escape) is not theirs. Every length of plain text before the cut
// puts the escape at each place of the scanner's blocks.
TEST(RtfScannerTest, AnEscapeCutAtTheEndIsNotCompletedFromBeyondTheInput)
{
    for (const char *tail : {"\\'", "\\'e"}) {
        for (int letters = 0; letters <= 48; ++letters) {
            const QByteArray cut = "{\\rtf1 " + QByteArray(letters, 'a') + tail;
            // The bytes that follow the cut in memory would complete the escape as \'e9. The view
            // below stops at the cut, so reading past its end would show up as an extra é.
            const QByteArray memory = cut + QByteArray("e9e9 more text}");
            const std::string label = std::string(tail) + " after " + std::to_string(letters) + " letters";
            // Checked without options and with Offsets, for 0 to 48 letters before each of the two
            // cut forms.
            for (const int options : {0, int(RtfScanner::Offsets)}) {
                const RtfScan fromView =
                    RtfScanner::scan(QByteArrayView(memory.constData(), cut.size()), options);
                const RtfScan fromCopy = RtfScanner::scan(cut, options);
                EXPECT_EQ(fromView.text, QString(letters, u'a')) << label << " options " << options;
                EXPECT_EQ(fromView.text, fromCopy.text) << label << " options " << options;
                EXPECT_EQ(fromView.problems, fromCopy.problems) << label << " options " << options;
            }
        }
    }
}

// Paragraph borders: the side words name the sides the style, width, colour and space words that
// follow are of; \box all four; \pard clears them; borders of cells, rows and pages are not the
// paragraph's.
TEST(RtfScannerTest, ParagraphBordersSideBySide)
{
    using S = RtfBorder::Style;
    // A default border stands for no border on that side.
    const RtfBorder none;
    const struct {
        const char *label;
        const char *body;               // two paragraphs; the first one's borders are checked
        std::array<RtfBorder, 4> first; // top, left, bottom, right
        bool secondHasNone;
    } cases[] = {
        {"box",
         R"(\pard\box\brdrdb\brdrw15\brdrcf2\brsp40 a\par b)",
         {{{S::Double, 15, 2, 40}, {S::Double, 15, 2, 40}, {S::Double, 15, 2, 40}, {S::Double, 15, 2, 40}}},
         false},
        {"sides",
         R"(\pard\brdrt\brdrs\brdrw10\brdrb\brdrdot\brdrcf1\brsp20 a\par\pard b)",
         {{{S::Single, 10, 0, 0}, none, {S::Dotted, 0, 1, 20}, none}},
         true},
        {"thick left, none right",
         R"(\pard\brdrl\brdrth\brdrw30\brdrr\brdrnone a\par\pard b)",
         {{none, {S::Thick, 30, 0, 0}, none, none}},
         true},
        {"cell borders are not the paragraph's",
         R"(\trowd\clbrdrt\brdrs\brdrw10\cellx2000\pard\brdrb\brdrs\trbrdrl\brdrdb a\par\pard b)",
         {{none, none, {S::Single, 0, 0, 0}, none}},
         true},
        {"a group's borders end with it", R"(\pard{\box\brdrs a}\par b)", {{none, none, none, none}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const RtfScan s = RtfScanner::scan(doc(c.body), RtfScanner::Formatting);
        ASSERT_EQ(s.paragraphs.size(), 2u);
        // The borders field indexes borderSets and must be in range.
        ASSERT_LT(s.paragraphs[0].borders, int(s.borderSets.size()));
        EXPECT_EQ(s.borderSets[std::size_t(s.paragraphs[0].borders)].sides, c.first);
        // Without a \pard, the box case's second paragraph keeps the box, so it is the one case
        // where the second paragraph has borders.
        EXPECT_EQ(!s.borderSets[std::size_t(s.paragraphs[1].borders)].any(), c.secondHasNone);
        // Borders take no position.
        EXPECT_EQ(visible(s.text), visible(RtfScanner::scan(doc(c.body)).text));
    }
}

// A document LibreOffice wrote (tests/fixtures/rtf/lo_borders.fodt converted by it): a red box, a
// blue double line above, a thick green line left and a dotted black one right.
TEST(RtfScannerTest, BordersLibreOfficeWrote)
{
    using S = RtfBorder::Style;
    const RtfScan s = RtfScanner::scan(rttest::fixture("lo_borders.rtf"), RtfScanner::Formatting);
    // Finds the paragraph holding the text: the last paragraph start at or before its position.
    const auto bordersOf = [&](const char *text) {
        const int at = int(s.text.indexOf(QLatin1String(text)));
        EXPECT_GE(at, 0) << text;
        std::size_t p = 0;
        while (p + 1 < s.paragraphStarts.size() && s.paragraphStarts[p + 1] <= at)
            ++p;
        return s.borderSets[std::size_t(s.paragraphs[p].borders)];
    };
    // Turns a colour-table index into its red, green and blue values.
    const auto color = [&](int index) {
        const RtfColor &c = s.colors[std::size_t(index)];
        return std::array<int, 3>{c.red, c.green, c.blue};
    };
    EXPECT_FALSE(bordersOf("Plain before").any());
    EXPECT_FALSE(bordersOf("Between.").any());
    const RtfBorders box = bordersOf("Boxed");
    for (const RtfBorder &b : box.sides) {
        EXPECT_EQ(b.style, S::Single);
        EXPECT_EQ(b.width, 10);
        EXPECT_EQ(color(b.color), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(b.space, 57); // 0.1 cm
    }
    const RtfBorders top = bordersOf("A double line");
    EXPECT_EQ(top.sides[RtfBorders::Top].style, S::Double);
    EXPECT_EQ(color(top.sides[RtfBorders::Top].color), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(top.sides[RtfBorders::Left].style, S::None);
    EXPECT_EQ(top.sides[RtfBorders::Bottom].style, S::None);
    const RtfBorders sides = bordersOf("Lines left");
    EXPECT_EQ(sides.sides[RtfBorders::Left].style, S::Single);
    EXPECT_EQ(sides.sides[RtfBorders::Left].width, 50);
    EXPECT_EQ(color(sides.sides[RtfBorders::Left].color), (std::array<int, 3>{0, 128, 0}));
    EXPECT_EQ(sides.sides[RtfBorders::Right].style, S::Dotted);
    EXPECT_EQ(sides.sides[RtfBorders::Top].style, S::None);
    // The coding inside the box keeps its place.
    const BookmarkDoc d(rttest::fixture("lo_borders.rtf"));
    // Marks inside the boxed paragraph must still cover the same words.
    EXPECT_EQ(d.bookmarkText(QStringLiteral("Inside")), QStringLiteral("coded words"));
}
