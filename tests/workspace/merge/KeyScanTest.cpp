// What the case keys read of a document without a whole scan (the names of its bookmarks by a
// light pass, its opening text by a scan of its beginning) against the whole scan, on the RTF
// fixtures, on generated coded documents, on cuts and damaged copies of them, and on awkward
// documents written by hand: where the light pass gives names they are the scanner's, and the
// opening is the scanner's opening.

#include "workspace/merge/KeyScan.h"
#include "bench/common/RtfDocGen.h"
#include "platform/richtext/RtfScanner.h"
#include "support/TestUtil.h"

#include <QDirIterator>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace corvanel;

namespace
{

std::vector<QString> scannedStartNames(const QByteArray &bytes)
{
    std::vector<QString> names;
    for (const RtfMark &m : RtfScanner::scan(bytes).marks)
        if (m.isStart)
            names.push_back(m.name);
    return names;
}

// Checks both readings against the whole scan; returns whether the light pass read the names.
bool agreesWithScan(const QByteArray &bytes, const QString &label)
{
    const RtfScan whole = RtfScanner::scan(bytes);
    for (const int count : {0, 1, 37, 400, 5000})
        EXPECT_EQ(OpeningPositionText(bytes, count), whole.text.left(count))
            << label.toStdString() << " " << count;
    std::vector<QString> names;
    const bool read = ScanStartBookmarkNames(bytes, names);
    if (read) {
        EXPECT_EQ(names, scannedStartNames(bytes)) << label.toStdString();
    }
    // The names handed one at a time are the same, and the pass reads the same documents.
    std::vector<QString> handed;
    EXPECT_EQ(
        ForEachStartBookmarkName(bytes, [&handed](QStringView name) { handed.push_back(name.toString()); }),
        read)
        << label.toStdString();
    if (read) {
        EXPECT_EQ(handed, names) << label.toStdString();
    }
    return read;
}

QByteArray generated(std::uint64_t seed, int vocabulary)
{
    bench::RtfDocOptions o;
    o.seed = seed;
    o.approxBytes = 6 * 1024;
    o.codings = 30;
    o.vocabulary = vocabulary;
    return bench::generateCodedRtf(o);
}

// Cuts at many places and copies with a few bytes changed to RTF's own characters.
std::vector<QByteArray> damaged(const QByteArray &bytes, std::uint32_t seed)
{
    std::vector<QByteArray> out;
    const int n = int(bytes.size());
    const int step = n <= 400 ? 1 : n / 48;
    for (int cut = 0; cut < n; cut += step)
        out.push_back(bytes.left(cut));
    static const char specials[] = {'{', '}', '\\', '\'', '*', '\r', '\n', ' ', '0', 'u', '\x81', '\0'};
    std::uint32_t state = seed;
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int copy = 0; copy < 24 && n > 0; ++copy) {
        QByteArray b = bytes;
        for (int k = 0; k < 3; ++k)
            b[next() % std::uint32_t(n)] = specials[next() % sizeof specials];
        out.push_back(b);
    }
    return out;
}

QByteArray rtf(const QByteArray &header, const QByteArray &body)
{
    return "{\\rtf1\\ansi" + header + "\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\pard\\f0\\fs20 " +
           body + "}";
}

} // namespace

TEST(KeyScan, FixturesAndTheirDamagedCopiesAgreeWithTheScanner)
{
    int documents = 0;
    QDirIterator it(QStringLiteral(CORVANEL_FIXTURES), {QStringLiteral("*.rtf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = testutil::readBytes(path);
        agreesWithScan(bytes, path);
        int k = 0;
        for (const QByteArray &d : damaged(bytes, std::uint32_t(bytes.size())))
            agreesWithScan(d, path + QStringLiteral(" variant %1").arg(k++));
        ++documents;
    }
    EXPECT_GT(documents, 5);
}

// Documents longer than the first reading of the opening, built of the fixtures' bodies (tables,
// fields, notes, pictures, hidden text, escapes) repeated: every cut that the opening's reading
// makes falls somewhere inside those.
TEST(KeyScan, LongDocumentsOfTheFixturesBodies)
{
    int documents = 0;
    QDirIterator it(QStringLiteral(CORVANEL_FIXTURES "/rtf"), {QStringLiteral("*.rtf")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = testutil::readBytes(path);
        const RtfScan scan = RtfScanner::scan(bytes);
        const qsizetype last = bytes.lastIndexOf('}');
        if (scan.headerEnd < 0 || last <= scan.headerEnd)
            continue;
        const QByteArray body = bytes.mid(scan.headerEnd, last - scan.headerEnd);
        QByteArray long_;
        RtfScan whole;
        for (int copies = 40; whole.text.size() <= 3000 && copies <= 5120; copies *= 2) {
            long_ = bytes.left(scan.headerEnd) + body.repeated(copies) + '}';
            whole = RtfScanner::scan(long_);
        }
        ASSERT_GT(whole.text.size(), 3000) << path.toStdString();
        for (const int count : {37, 200, 400, 700, 1000, 3000})
            EXPECT_EQ(OpeningPositionText(long_, count), whole.text.left(count))
                << path.toStdString() << " " << count;
        agreesWithScan(long_, path + QStringLiteral(" repeated"));
        ++documents;
    }
    EXPECT_GT(documents, 5);
}

// A word after the cut can change units before it: a paragraph put in a table by a later word
// gets a cell start before its first unit, and a table's end turns the unit of its last cell.
TEST(KeyScan, OpeningsThatALaterTableWordChanges)
{
    const QByteArray header = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
    const QByteArray longText = QByteArray("word ").repeated(1200);
    const struct {
        const char *label;
        QByteArray body;
    } cases[] = {
        {"a long paragraph that a later word puts in a table",
         longText + "\\intbl\\cell\\row\\pard after\\par}"},
        {"a long cell without a table word before it", longText + "\\cell\\row\\pard after\\par}"},
        {"a table whose long first cell is its last",
         "\\trowd\\cellx1000\\intbl " + longText + "\\cell\\row\\pard after\\par}"},
        {"a long paragraph, then a table",
         longText + "\\par\\trowd\\cellx1000\\intbl a\\cell\\row\\pard b\\par}"},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = header + c.body;
        const QString whole = RtfScanner::scan(bytes).text;
        for (const int count : {1, 37, 400, 2000})
            EXPECT_EQ(OpeningPositionText(bytes, count), whole.left(count)) << c.label << " " << count;
    }
}

// The first reading of an opening cut inside a word that, cut short, reads as a paragraph end
// ("\\pard" as "\\par"), in a long paragraph that a later word puts in a table: the cut's paragraph
// end is no reason to stop.
TEST(KeyScan, AnOpeningCutInsideAWordThatReadsAsAParagraphEnd)
{
    const QByteArray header = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
    int cutInside = 0;
    for (const int count : {37, 400})
        for (int filler = 900; filler <= 1900; ++filler) {
            const QByteArray before = header + QByteArray("word ").repeated(filler / 5 + 1).left(filler);
            const QByteArray bytes = before + "\\pard more words " + QByteArray("text ").repeated(300) +
                                     "\\intbl\\cell\\row\\pard after\\par}";
            const qsizetype firstCut = std::min<qsizetype>(bytes.size(), 1024 + 2 * count);
            cutInside += firstCut > before.size() && firstCut < before.size() + 5;
            const QString whole = RtfScanner::scan(bytes).text;
            ASSERT_EQ(whole.left(1), QString(QChar(RtfScanner::CellStart)));
            ASSERT_EQ(OpeningPositionText(bytes, count), whole.left(count)) << count << " " << filler;
        }
    EXPECT_GT(cutInside, 0);
}

TEST(KeyScan, CodedDocumentsAreReadByTheLightPass)
{
    for (std::uint64_t seed = 1; seed <= 6; ++seed)
        for (const int vocabulary : {0, 3000}) {
            const QByteArray bytes = generated(seed, vocabulary);
            const QString label = QStringLiteral("seed %1 vocabulary %2").arg(seed).arg(vocabulary);
            // The names carry accents as \'hh escapes and the comment separator: read all the same.
            EXPECT_TRUE(agreesWithScan(bytes, label)) << label.toStdString();
            EXPECT_EQ(scannedStartNames(bytes).size(), 30u);
            int k = 0;
            for (const QByteArray &d : damaged(bytes, std::uint32_t(seed * 7 + std::uint64_t(vocabulary))))
                agreesWithScan(d, label + QStringLiteral(" variant %1").arg(k++));
        }
}

TEST(KeyScan, AwkwardDocuments)
{
    const QByteArray bigFonts = [] {
        QByteArray fonts = "{\\rtf1\\ansi\\deff0{\\fonttbl";
        for (int f = 0; f < 400; ++f)
            fonts += "{\\f" + QByteArray::number(f) + "\\fnil\\fcharset0 Font number " +
                     QByteArray::number(f) + ";}";
        return fonts + "}\\pard\\f0 ";
    }();
    QByteArray longText;
    for (int i = 0; i < 200; ++i)
        longText += "word" + QByteArray::number(i) + " \\'e9t\\'e9 ";
    struct Case {
        const char *label;
        QByteArray bytes;
        bool read; // the light pass reads the names (else it declines and the scanner is asked)
    };
    const std::vector<Case> cases = {
        {"plain text", QByteArray("first line\r\n{\\*\\bkmkstart x}second"), true},
        {"no bookmark", rtf("", "just text\\par more"), true},
        {"plain names",
         rtf("", "a{\\*\\bkmkstart one}b{\\*\\bkmkend one}c{\\*\\bkmkstart two}d{\\*\\bkmkend two}"), true},
        {"escaped name, line end inside",
         rtf("\\ansicpg1252", "{\\*\\bkmkstart Sant\\'e9:1&Jo\r\n%2\\'a6note}x"), true},
        {"raw high byte in a name", rtf("", "{\\*\\bkmkstart caf\xe9}x{\\*\\bkmkend caf\xe9}"), true},
        {"names inside formatting groups", rtf("", "{\\b bold {\\*\\bkmkstart a}x{\\*\\bkmkend a}}{\\i y}"),
         true},
        {"bookmark inside a footnote", rtf("", "a{\\*\\footnote note {\\*\\bkmkstart n}x{\\*\\bkmkend n}}b"),
         false},
        {"bookmark inside the font table",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;{\\*\\bkmkstart f}}}\\pard text{\\*\\bkmkstart t}x}", false},
        {"bookmark inside an unknown ignorable group", rtf("", "{\\*\\foo {\\*\\bkmkstart u}x}y"), false},
        {"bookmark inside a field",
         rtf("", "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt {\\*\\bkmkstart f}y}}"), false},
        {"bookmark word without an ignorable mark", rtf("", "{\\bkmkstart w}x{\\bkmkend w}"), false},
        {"unicode name", rtf("", "{\\*\\bkmkstart \\u8364?x}y"), true},
        {"unicode names with escaped fallbacks, ends too",
         rtf("",
             "{\\*\\bkmkstart a\\u166\\'a6b}x{\\*\\bkmkend a\\u166\\'a6b}{\\*\\bkmkstart \\u-3913\r\n?c}"),
         true},
        {"unicode names with fallbacks of other lengths",
         rtf("", "\\uc2{\\*\\bkmkstart a\\u8364\\'80\\'81b}{\\uc0{\\*\\bkmkstart c\\u8364 "
                 "d}}\\uc3{\\*\\bkmkstart "
                 "e\\u8364?}"),
         true},
        {"a unicode name in a group inside the one that sets the fallback's length",
         rtf("", "\\uc2{\\b x{\\*\\bkmkstart a\\u8364\\'80\\'81b}y}"), true},
        {"a unicode name with a fallback of a word", rtf("", "{\\*\\bkmkstart a\\u8364\\b x}y"), false},
        {"a unicode name with a large number", rtf("", "{\\*\\bkmkstart a\\u99999999999?}y"), true},
        {"another code page", rtf("\\ansicpg1251", "{\\*\\bkmkstart \\'e9}y"), false},
        {"a font of another code page",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}}\\pard\\f0{\\*\\bkmkstart \\'e9}y}", false},
        {"binary data", rtf("", "{\\*\\bkmkstart b}{\\pict\\bin3 {}x}"), false},
        {"text after the document", rtf("", "{\\*\\bkmkstart a}x") + "{\\*\\bkmkstart z}", false},
        {"unclosed document", "{\\rtf1\\ansi a{\\*\\bkmkstart open}b{\\b c", true},
        {"a header longer than the first reading", bigFonts + longText + "{\\*\\bkmkstart late}x}", true},
        {"escapes in runs of text, one after another and last before a brace",
         rtf("", "d\\'e9j\\'e0\\'e9\\'e9 {\\*\\bkmkstart a}x\\'e9{\\b \\'e0}\\'e7a va"), true},
        {"an escape with a wrong digit in the text", rtf("", "{\\*\\bkmkstart a}x\\'e9t\\'zz\\'e9"), false},
        {"an escape cut short at the end", QByteArray("{\\rtf1\\ansi {\\*\\bkmkstart a}x\\'e9t\\'e"), false},
        {"long names of printable bytes, of a control byte and of a high byte far into them",
         rtf("", "{\\*\\bkmkstart Conflit:45000&Marie%12345 and more words}x{\\*\\bkmkstart "
                 "Travail:45001&Jean%1234567890123\\'a6second}y{\\*\\bkmkstart "
                 "Famille:45002&Paul%123456\\'a6see p. 3 and more words still}"),
         true},
        {"a delete byte far into a name",
         rtf("", "{\\*\\bkmkstart Conflit:45000&Marie%1\x7f and some more words}x"), false},
        {"a high byte far into a name",
         rtf("", "{\\*\\bkmkstart Conflit:45000&Marie%12\xe9\xff and some more words}x"), true},
        {"groups nested far, a name deep inside",
         rtf("",
             QByteArray("{\\b ").repeated(990) + "{\\*\\bkmkstart deep}x" + QByteArray("}").repeated(990)),
         true},
        {"groups nested deeper than the pass reads",
         rtf("",
             QByteArray("{\\b ").repeated(1000) + "{\\*\\bkmkstart deep}x" + QByteArray("}").repeated(1000)),
         false},
        {"groups that open like a mark and are none",
         rtf("", "{\\*\\bkmkstartx y}{\\*\\bkmk z}{\\*\\bk}{\\*\\b}{\\*\\bkmkstar}a{\\*\\bkmkstart real}b"),
         true},
        {"an end word with no name", rtf("", "{\\*\\bkmkstart a}x{\\*\\bkmkend}"), false},
        {"words that look like the ones the pass acts on",
         rtf("",
             "{\\b\\footerq\\pntxtc\\fieldx\\infox\\ucx\\ub\\cpgx\\binx\\ansicpgx a{\\*\\bkmkstart near}b}"),
         true},
        {"a code page word without its number", rtf("\\ansicpg", "{\\*\\bkmkstart a}x"), false},
        {"a fallback length without its number", rtf("", "\\uc{\\*\\bkmkstart a\\u8364?b}x"), true},
        {"a charset of a negative number",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset-2 Arial;}}\\pard{\\*\\bkmkstart a}x}", false},
        {"a name of thousands of units",
         rtf("", "{\\*\\bkmkstart " + QByteArray("n\\'e9").repeated(3000) + "}x"), true},
        {"a name that ends the bytes", QByteArray("{\\rtf1\\ansi {\\*\\bkmkstart tail}"), true},
        {"a name's last bytes the document's last",
         QByteArray("{\\rtf1\\ansi {\\*\\bkmkstart abcdefghijklmnopqrstu}}"), true},
        {"a picture before the text",
         rtf("", "{\\pict\\pngblip " + QByteArray(9000, 'a') + "}" + longText + "{\\*\\bkmkstart p}x"), true},
    };
    for (const Case &c : cases) {
        const bool read = agreesWithScan(c.bytes, QString::fromLatin1(c.label));
        EXPECT_EQ(read, c.read) << c.label;
    }
    // Names of the long documents, checked by hand as well.
    std::vector<QString> names;
    ASSERT_TRUE(ScanStartBookmarkNames(cases[3].bytes, names));
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("Sant\u00e9:1&Jo%2\u00a6note")});
}

// Names read sixteen bytes at a time: a byte or escape that is no plain text put at every place of
// the first blocks of a start's name and of an end's, names ending at each place of a block, and
// documents that end with the name.
TEST(KeyScan, NamesWithAnOddByteAtEveryPlaceOfABlock)
{
    const QByteArray odd[] = {"\t",       "\x7f",           "\x01", "{",    "\\\\",  "\r",
                              "\n",       "\r\n",           "\xe9", "\xff", "\\'e9", "\\'zz",
                              "\\u8364?", "\\u-3913 \\'a6", "\\b",  "\\{",  " ",     "}"};
    int read = 0, documents = 0;
    for (const QByteArray &o : odd)
        for (int at = 0; at <= 34; ++at)
            for (const bool inStart : {true, false}) {
                const QByteArray plain = QByteArray("abcdefghijklmnopqrstuvwxyz0123456789").left(at);
                const QByteArray name = plain + o + "XYZ";
                const QByteArray start = inStart ? name : plain + "XYZ", end = inStart ? plain + "XYZ" : name;
                const QByteArray body = "a{\\*\\bkmkstart " + start + "}b{\\*\\bkmkend " + end + "}c";
                read += agreesWithScan(rtf("", body), QString::fromLatin1(body));
                // The document ends with the name: nothing past its bytes to read a block of.
                const QByteArray cut = "{\\rtf1\\ansi {\\*\\bkmkstart " + start + "}";
                read += agreesWithScan(cut, QString::fromLatin1(cut));
                documents += 2;
            }
    // Most are read, some declined.
    EXPECT_GT(read, documents / 2);
    EXPECT_LT(read, documents);
}
