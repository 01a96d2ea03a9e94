// The quicker reading of plain RTF documents against the scanner: wherever it reads a document
// its position text, paragraph starts, marks, items' bytes and end offset are the scanner's, on
// the RTF fixtures, on generated coded documents (which it must read), on cuts and on copies with
// RTF's own tokens put in at random places, and on awkward documents written by hand, each with
// whether it is read or left to the scanner.

#include "workspace/merge/LightScan.h"
#include "bench/common/RtfDocGen.h"
#include "platform/richtext/RtfScanner.h"
#include "support/TestUtil.h"
#include "workspace/merge/ProjectMerge.h"

#include <QDirIterator>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace corvanel;

namespace
{

// Reads a document both ways; returns whether the light reading read it.
bool readsAsTheScanner(const QByteArray &bytes, const std::string &label)
{
    // Reads the same bytes three ways: with items and line breaks, with no extras, and with a name
    // pool. All three must agree on whether the document is read, so asking for extras never
    // changes that decision.
    RtfScan light;
    LightItems items;
    // The vector is seeded with -1, which no position can be. The comparison with the scanner's
    // breaks further down fails unless the reading replaces the vector's contents rather than
    // adding to them.
    std::vector<int> lineBreaks{-1}; // what the reading finds there goes
    // The fourth argument, the pool, stays null here, so this reading's marks keep their names on
    // their own.
    const bool read = LightScanRtf(bytes, light, &items, nullptr, &lineBreaks);
    RtfScan plain;
    // The reading with no extras is checked for the decision here. It is compared with the scanner
    // further down, once the document is known to be read.
    EXPECT_EQ(LightScanRtf(bytes, plain), read) << label;
    // Names kept in a pool are read as names of their own are.
    RtfScan pooled;
    QString pool;
    // Only the pool is passed, with no items and no line breaks.
    EXPECT_EQ(LightScanRtf(bytes, pooled, nullptr, &pool), read) << label;
    // A declined document gets no further check beyond the three readings agreeing that it is
    // declined.
    if (!read)
        return false;
    // The pooled reading must give the same text and marks as the reading with items, field by
    // field.
    EXPECT_EQ(pooled.text, light.text) << label;
    // Sizes are compared once here. The loop then runs only to the shorter list, so a size
    // mismatch is reported without indexing past either vector.
    EXPECT_EQ(pooled.marks.size(), light.marks.size()) << label;
    for (std::size_t k = 0; k < std::min(pooled.marks.size(), light.marks.size()); ++k) {
        const RtfMark &a = pooled.marks[k], &b = light.marks[k];
        EXPECT_TRUE(a.name == b.name && a.isStart == b.isStart && a.pos == b.pos &&
                    a.byteBegin == b.byteBegin && a.byteEnd == b.byteEnd)
            << label << " pooled mark " << k;
    }
    // Offsets makes the scanner fill its item begins and ends and its byte offsets. The reading
    // with items is compared against that fuller scan.
    const RtfScan whole = RtfScanner::scan(bytes, RtfScanner::Offsets);
    // A document the light reading accepts must be marked as RTF.
    EXPECT_TRUE(light.isRtf) << label;
    EXPECT_EQ(light.text, whole.text) << label;
    EXPECT_EQ(light.paragraphStarts, whole.paragraphStarts) << label;
    EXPECT_EQ(light.marks.size(), whole.marks.size()) << label;
    // Each mark must match the scanner's in name, start or end, position and byte span. The names
    // are printed side by side to show where two lists part.
    for (std::size_t k = 0; k < std::min(light.marks.size(), whole.marks.size()); ++k) {
        const RtfMark &a = light.marks[k], &b = whole.marks[k];
        EXPECT_TRUE(a.name == b.name && a.isStart == b.isStart && a.pos == b.pos &&
                    a.byteBegin == b.byteBegin && a.byteEnd == b.byteEnd)
            << label << " mark " << k << " " << a.name.toStdString() << " / " << b.name.toStdString();
    }
    // Every position's item, from the spans.
    std::vector<int> begins, ends;
    // Builds one begin and one end per position from the item spans, so they can be compared whole
    // with the scanner's per-position vectors. It runs to light.length(); if the texts differ, the
    // text check above has already failed.
    for (int pos = 0; pos < light.length(); ++pos) {
        const auto [b, e] = items.item(pos);
        begins.push_back(b);
        ends.push_back(e);
    }
    EXPECT_EQ(begins, whole.itemBegin) << label;
    EXPECT_EQ(ends, whole.itemEnd) << label;
    // With items asked for, the end offset must be the one the scanner gives with Offsets.
    EXPECT_EQ(light.endInsertOffset, whole.endInsertOffset) << label;
    // The line breaks, and with the paragraph starts the mark-free text built from them.
    std::vector<int> breaks;
    // The scanner's line breaks are taken as the positions in its text whose unit is
    // RtfScanner::LineBreak.
    for (int pos = 0; pos < whole.length(); ++pos)
        if (whole.text[pos].unicode() == RtfScanner::LineBreak)
            breaks.push_back(pos);
    EXPECT_EQ(lineBreaks, breaks) << label;
    // One index is built from the reading's text, marks, paragraph starts and line breaks; the
    // other from the scanner's text and marks only. Equal mark-free text shows that the starts and
    // breaks the reading hands over stand in for what the scanner's text holds.
    MarkFreeIndex known, scanned;
    known.build(light.text, light.marks, light.paragraphStarts, lineBreaks);
    scanned.build(whole.text, whole.marks);
    EXPECT_EQ(known.text(), scanned.text()) << label;
    // Without the items, the end offset is the scanner's without offsets.
    EXPECT_EQ(plain.text, whole.text) << label;
    EXPECT_EQ(plain.marks.size(), whole.marks.size()) << label;
    // Its end offset is compared with a scan without Offsets, unlike the reading with items above,
    // which is compared with the scan that has them.
    EXPECT_EQ(plain.endInsertOffset, RtfScanner::scan(bytes).endInsertOffset) << label;
    return true;
}

// The opening read alone against the whole scan's; returns whether it was read.
bool openingAgrees(const QByteArray &bytes, const std::string &label)
{
    // The whole scan is done once; each count then compares against a prefix of its text.
    const QString whole = RtfScanner::scan(bytes).text;
    bool any = false;
    // Count 0 asks for an empty opening, and 5000 runs past the end of most small documents.
    for (const int count : {0, 1, 37, 400, 5000}) {
        QString text;
        // The opening may be declined for one count and read for another. A declined count is
        // skipped, and the result only says whether at least one count was read.
        if (!LightOpeningText(bytes, count, text))
            continue;
        any = true;
        EXPECT_EQ(text, whole.left(count)) << label << " " << count;
    }
    return any;
}

// Builds a document of about 4 KiB with 30 codings by default, the same for the same seed and
// vocabulary.
QByteArray codedDocument(std::uint64_t seed, int vocabulary, int codings = 30)
{
    bench::RtfDocOptions o;
    o.seed = seed;
    o.approxBytes = 4 * 1024;
    o.codings = codings;
    o.vocabulary = vocabulary;
    return bench::generateCodedRtf(o);
}

// Copies of a document with RTF's own tokens put in at random places, and cuts of it.
std::vector<QByteArray> variants(const QByteArray &bytes, std::uint32_t seed, int copies)
{
    static const char *const tokens[] = {
        "{",
        "}",
        "\\",
        "\\par ",
        "\\par",
        "\\line ",
        "\\tab",
        "\\'e9",
        "\\'0d",
        "\\'8",
        "\\*",
        "{\\*\\foo x{y}}",
        "{\\*\\b x}",
        "{\\*{\\foo x}}",
        "\\u233?",
        "\\uc0 ",
        "\\uc2 ",
        "\\u166\\'a6",
        "\\u8220\\ldblquote ",
        "\\u-3913??",
        "\\u55357\\u56832??",
        "\\u233\r\n?",
        "\\u233{x}",
        "{\\*\\bkmkstart a\\u166\\'a6b}",
        "\\~",
        "\\_",
        "\\-",
        "\\{",
        "\\}",
        "\\\\",
        "\\\r\n",
        "\\\t",
        "\r\n",
        "\x01",
        "\t",
        "\x7f\x81\xe9",
        "{\\*\\bkmkstart z}",
        "{\\*\\bkmkend z}",
        "{\\bkmkstart y\\'e9}",
        "{\\*\\bkmkstart w\r\nx}",
        "{\\*\\bkmkstart q\\u8364?}",
        "{\\*\\bkmkstartx}",
        "{\\*\\bkmkstart}",
        "\\bkmkstart n ",
        "{\\footnote note}",
        "\\footnote ",
        "{\\*\\generator g;}",
        "{\\info{\\title t}}",
        "\\bin2 }{",
        "{\\pict\\pngblip 89}",
        "\\intbl a\\cell\\row ",
        "\\v hidden\\v0 ",
        "\\f1 ",
        "\\fcharset204 ",
        "{\\fonttbl{\\f2\\fcharset204 Cyr;}}",
        "{\\fonttbl{\\f3\\fcharset0 Arial;}}",
        "{\\colortbl;\\red1\\green2\\blue3;}",
        "\\ansicpg1251 ",
        "\\ansicpg1252 ",
        "{\\field{\\*\\fldinst x}{\\fldrslt y}}",
        "\\emdash ",
        "\\bullet",
        "\\plain\\b\\i0\\ul\\fs-20 ",
        "\\abcdefghijklmnopqrstuvwxyzabcdefghijkl ",
        "\\par-",
        "\\sect\\page\\column ",
    };
    std::vector<QByteArray> out;
    const int n = int(bytes.size());
    // Prefixes are cut every n/24 bytes, with a step of at least 1. A document under 48 bytes
    // gives every prefix; one of 4800 bytes gives cuts at 0, 200, … 4600. Cut 0 is the empty
    // document, and the whole document is never among the cuts.
    for (int cut = 0; cut < n; cut += std::max(1, n / 24))
        out.push_back(bytes.left(cut));
    std::uint32_t state = seed;
    // A linear congruential step whose low 8 bits are dropped, since the low bits of such a
    // generator repeat with short periods. The fixed seed makes each run's variants the same.
    const auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    for (int copy = 0; copy < copies && n > 0; ++copy) {
        QByteArray b = bytes;
        // Each copy gets one to three insertions. Each position is taken modulo the current size,
        // which grows with every insertion, so a token never lands after the last byte.
        const int edits = 1 + int(next() % 3);
        for (int k = 0; k < edits; ++k)
            b.insert(qsizetype(next() % std::uint32_t(b.size())), tokens[next() % std::size(tokens)]);
        out.push_back(b);
    }
    return out;
}

// Puts the header words right after \ansi and before \deff0, and the body after the paragraph and
// font words, then closes the root group. For example, wrapped("\\ansicpg1251", "\\'e9") declares
// that code page ahead of the font table.
QByteArray wrapped(const QByteArray &header, const QByteArray &body)
{
    return "{\\rtf1\\ansi" + header + "\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\pard\\f0\\fs20 " +
           body + "}";
}

} // namespace

TEST(LightScan, FixturesAndTheirVariantsAgreeWithTheScanner)
{
    // read counts fixtures read whole, and variantsRead counts their read variants.
    int documents = 0, read = 0, variantsRead = 0;
    QDirIterator it(QStringLiteral(CORVANEL_FIXTURES), {QStringLiteral("*.rtf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = testutil::readBytes(path);
        read += readsAsTheScanner(bytes, path.toStdString());
        openingAgrees(bytes, path.toStdString());
        int k = 0;
        // Seeding with the byte size gives each fixture its own 40 copies besides its cuts.
        for (const QByteArray &v : variants(bytes, std::uint32_t(bytes.size()), 40)) {
            const std::string label = path.toStdString() + " variant " + std::to_string(k++);
            variantsRead += readsAsTheScanner(v, label);
            openingAgrees(v, label);
        }
        ++documents;
    }
    EXPECT_GT(documents, 5);
    // At least one fixture and one variant must be read, so the comparison against the scanner is
    // not left unexercised.
    EXPECT_GT(read, 0);
    EXPECT_GT(variantsRead, 0);
}

TEST(LightScan, CodedDocumentsAreReadAndTheirVariantsAgree)
{
    int variantsRead = 0, variantsDeclined = 0, openingsRead = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed)
        for (const int vocabulary : {0, 3000}) {
            // Eight seeds times two vocabularies make 16 documents, each of which must be read.
            const QByteArray bytes = codedDocument(seed, vocabulary);
            const std::string label =
                "seed " + std::to_string(seed) + " vocabulary " + std::to_string(vocabulary);
            EXPECT_TRUE(readsAsTheScanner(bytes, label)) << label;
            RtfScan scan;
            ASSERT_TRUE(LightScanRtf(bytes, scan));
            // 60 marks is twice the 30 codings asked for by default.
            EXPECT_EQ(scan.marks.size(), 60u) << label;
            EXPECT_TRUE(openingAgrees(bytes, label));
            int k = 0;
            for (const QByteArray &v :
                 variants(bytes, std::uint32_t(seed * 31 + std::uint64_t(vocabulary)), 300)) {
                const std::string variant = label + " variant " + std::to_string(k++);
                const bool read = readsAsTheScanner(v, variant);
                // Each variant counts toward exactly one of the two totals.
                ++(read ? variantsRead : variantsDeclined);
                openingsRead += openingAgrees(v, variant);
            }
        }
    // Both sides of the reading are exercised.
    EXPECT_GT(variantsRead, 1000);
    EXPECT_GT(variantsDeclined, 1000);
    // Openings are read in documents declined further on.
    EXPECT_GT(openingsRead, variantsRead + 500);
}

// Each hand-written case states whether the light reading accepts it. The decision must match, and
// any accepted case must agree with the scanner in every detail.
TEST(LightScan, AwkwardDocuments)
{
    struct Case {
        const char *label;
        QByteArray bytes;
        bool read; // read by the light reading (else left to the scanner)
    };
    // Pairs of cases differ by one feature. For example, "a paragraph end at the document's end"
    // is read, while "bold and a paragraph end at the document's end", which adds a second root
    // group, is declined. Likewise, \ansicpg1252 is read and \ansicpg1251 is declined.
    const std::vector<Case> cases = {
        {"plain text", QByteArray("first line\r\nsecond"), false},
        {"empty body", wrapped("", ""), true},
        {"leading blanks and a byte-order mark", "\xEF\xBB\xBF \r\n" + wrapped("", "x"), true},
        {"words that stand for units",
         wrapped("",
                 "a\\par b\\line c\\tab d\\emdash\\endash\\emspace\\enspace\\qmspace\\bullet\\lquote\\rquote"
                 "\\ldblquote\\rdblquote\\zwj\\zwnj\\ltrmark\\rtlmark\\sect\\page\\column e"),
         true},
        {"words that begin as known ones",
         wrapped("", "a\\pardx b\\parx c\\bulletin d\\emdashes e\\colorschememappingx f\\listoverridetables "
                     "g\\lin h"),
         true},
        {"bold, italic and paragraph ends in every form",
         wrapped(
             "",
             "a\\b b\\b0 c\\bx d\\i\\b e\\i  f\\par g\\par\r\nh\\par\\par{i}\\par-j\\par-5 k\\par5 l\\pard "
             "m\\paragraph n\\par\tx\\par"),
         true},
        {"bold and a paragraph end at the document's end", "{\\rtf1 a\\b}{\\rtf1 a\\par}", false},
        {"italic at the document's end", "{\\rtf1 a\\i}", true},
        {"a paragraph end at the document's end", "{\\rtf1 a\\par}", true},
        {"known words at the document's end", "{\\rtf1 a\\tab\\line}", true},
        {"control symbols", wrapped("", "a\\\\b\\{c\\}d\\~e\\_f\\-g\\:h\\|i\\\tj\\\r\nk\\\nl"), true},
        {"escapes, control characters among them", wrapped("", "\\'e9\\'0d\\'09\\'7f\\'81\\'A0x\x01y\x7f"),
         true},
        {"raw line ends take no position", wrapped("", "a\r\nb\nc\rd"), true},
        {"formats in groups",
         wrapped("", "{\\b bold {\\i both}}\\plain\\ul x\\ulnone\\fs-4 y\\cf2\\highlight3 z"), true},
        {"an unknown word", wrapped("", "a\\unknownword12 b\\abcdefghijklmnopqrstuvwxyzabcdefghijkl c"),
         true},
        {"an unknown ignorable group", wrapped("", "a{\\*\\unknown x{y}\\par z}b"), true},
        {"an ignorable mark inside a group, not at its start",
         wrapped("", "a{x\\*\\unknown y}z\\*\\unknown w"), true},
        {"an ignorable mark carried into the next group", wrapped("", "a{\\*{\\unknown x}b}c"), true},
        {"an ignorable known format", wrapped("", "a{\\*\\b x}b"), true},
        {"skipped destinations",
         wrapped("", "a{\\*\\generator g;}{\\info{\\title t}}{\\footnote n}{\\xe i}b"), true},
        {"a destination after text in its group", wrapped("", "{a\\footnote n}b"), true},
        {"a destination of the root group", wrapped("", "a\\footnote n"), false},
        {"a colour table", wrapped("", "{\\colortbl;\\red1\\green2\\blue3;}x"), true},
        {"the root's font table word", "{\\rtf1\\fonttbl x}", false},
        {"marks of the plain form",
         wrapped("", "a{\\*\\bkmkstart one}b{\\*\\bkmkend one}{\\bkmkstart two}c{\\bkmkend two}"), true},
        {"a mark's name with escapes, line ends and a tab",
         wrapped("", "{\\*\\bkmkstart Sant\\'e9:1&Jo\r\n%2\\'a6note\tx}y"), true},
        {"a long name",
         wrapped("", "{\\*\\bkmkstart " + QByteArray(70, 'n') + "\x81\xe9" + QByteArray(40, 'm') + "}y"),
         true},
        {"a mark with an empty name", wrapped("", "{\\*\\bkmkstart }y"), true},
        {"a mark's name with \\u characters",
         wrapped("", "{\\*\\bkmkstart \\u8364?x\\u166\\'a6\\u-3913\r\n?}y"), true},
        {"a mark's name with \\u fallbacks of two", wrapped("", "\\uc2{\\*\\bkmkstart a\\u8364\\'80\\'81b}y"),
         true},
        {"a mark's name with a \\u fallback cut by its end", wrapped("", "\\uc3{\\*\\bkmkstart a\\u8364?}y"),
         true},
        {"a mark's name with a \\u fallback of a word", wrapped("", "{\\*\\bkmkstart a\\u8364\\b x}y"),
         false},
        {"a mark's name with an escaped brace", wrapped("", "{\\*\\bkmkstart a\\}b}y"), false},
        {"a mark word run on", wrapped("", "{\\*\\bkmkstartx}y"), false},
        {"groups that open as a mark's group does",
         wrapped("", "{\\bk x}{\\b y}{\\bkmk z}{\\*\\bk w}{\\*x v}{\\\\u}"), true},
        {"a mark that ends the document", "{\\rtf1 a{\\*\\bkmkstart n\\'e9m}{\\bkmkend n\\'e9m}}", true},
        {"a mark's name cut by the document's end", "{\\rtf1 a{\\*\\bkmkstart name", false},
        {"a mark's name cut after an escape", "{\\rtf1 a{\\*\\bkmkstart n\\'e9", false},
        {"a mark's name cut in a unicode character", "{\\rtf1 a{\\*\\bkmkstart n\\u233?", false},
        {"a mark's name with a unicode character at its end", "{\\rtf1 a{\\*\\bkmkstart n\\u233}}", true},
        {"a group's brace at the document's end", "{\\rtf1 a{", false},
        {"a group's brace and symbol at the document's end", "{\\rtf1 a{\\*", false},
        {"a mark word outside its group", wrapped("", "\\bkmkstart x y"), false},
        {"another code page", wrapped("\\ansicpg1251", "\\'e9"), false},
        {"cp1252 said", wrapped("\\ansicpg1252", "\\'e9"), true},
        {"a font of another code page", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'e9}",
         false},
        {"fonts of the document's code page",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset1 B;}{\\f2\\fcharset2 S;}}\\f2 \\'e9}",
         true},
        {"a font's own code page", "{\\rtf1\\ansi{\\fonttbl{\\f0\\cpg1252 A;}}\\f0 x}", false},
        {"unicode characters", wrapped("", "\\u233?a\\u8364\\'80b\\u-3913 ?c\\u8220\\ldblquote d"), true},
        {"unicode fallbacks of other lengths",
         wrapped("", "\\uc0\\u233 a{\\uc2\\u233\\'e9\r\n\\'e9b\\u233 xyc}\\u233 ?d"), true},
        {"a unicode fallback cut by a group", wrapped("", "\\uc2\\u233?{\\b x}\\u233{y}"), true},
        {"a unicode fallback of symbols and bytes", wrapped("", "\\uc4\\u233\\~\\{\x01\tz"), true},
        {"a unicode paragraph end", wrapped("", "a\\u8233?b"), false},
        {"a unicode control character", wrapped("", "a\\u7?b"), false},
        {"a unicode surrogate pair", wrapped("", "a\\u-10179?\\u-8704?b"), false},
        {"a unicode fallback with an ignorable mark", wrapped("", "{\\u233\\*\\foo x}b"), false},
        {"a unicode fallback with binary data", wrapped("", "\\u233\\bin1 xb"), false},
        {"hidden text", wrapped("", "a\\v b\\v0 c"), false},
        {"a table", wrapped("", "\\intbl a\\cell\\row "), false},
        {"a picture", wrapped("", "{\\pict\\pngblip 89}"), false},
        {"a field", wrapped("", "{\\field{\\*\\fldinst x}{\\fldrslt y}}"), false},
        {"binary data in a skipped group", wrapped("", "{\\*\\foo\\bin2 }{}x"), false},
        {"unclosed document", "{\\rtf1\\ansi a{\\*\\bkmkstart open}b", false},
        {"text after the document", wrapped("", "x") + "tail", false},
        {"blanks after the document", wrapped("", "x") + " \r\n", true},
        {"an escape cut by the end", "{\\rtf1 x\\'e", false},
    };
    for (const Case &c : cases) {
        const bool read = readsAsTheScanner(c.bytes, c.label);
        EXPECT_EQ(read, c.read) << c.label;
        // The opening's result is not required here; only what it reads must match the scanner's
        // prefix.
        openingAgrees(c.bytes, c.label);
    }
}

// The opening stops at a paragraph end past the units asked for, not before: a table that starts
// in a paragraph puts a unit at the paragraph's start, before text already read.
TEST(LightScan, OpeningsEndAtAParagraphEnd)
{
    // 100 copies of "word " make a 500-unit paragraph, longer than the 400 units asked for below.
    // The opening must therefore read past 400 to that paragraph's end.
    const QByteArray words = QByteArray("word ").repeated(100);
    struct Case {
        const char *label;
        QByteArray bytes;
        bool read;
    };
    // The first case has a table word in the same long paragraph, so the opening is declined. The
    // second ends that paragraph first, so it is read. In the third, the short "a" paragraph ends
    // before 400 units, so reading goes on into the long paragraph holding the table, and is
    // declined. The fourth is read even though the document is cut, because its first paragraph
    // ends past 400 units.
    const std::vector<Case> cases = {
        {"a table later in the first paragraph", wrapped("", words + "\\intbl x\\cell\\row\\pard\\par"),
         false},
        {"a table in a later paragraph", wrapped("", words + "\\par " + "\\intbl x\\cell\\row\\pard\\par"),
         true},
        {"a table in the paragraph that ends first past the opening",
         wrapped("", "a\\par " + words + "\\intbl x\\cell\\row\\pard\\par"), false},
        {"a document cut after its first paragraph", "{\\rtf1\\ansi " + words + "\\par more {\\b", true},
        {"a short document", wrapped("", "short"), true},
    };
    for (const Case &c : cases) {
        const QString whole = RtfScanner::scan(c.bytes).text;
        QString text;
        // The decision must match for each case; the text is compared only where the opening is
        // read.
        EXPECT_EQ(LightOpeningText(c.bytes, 400, text), c.read) << c.label;
        if (c.read) {
            EXPECT_EQ(text, whole.left(400)) << c.label;
        }
    }
}
