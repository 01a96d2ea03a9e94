// The scanner against its previous implementation (ReferenceRtfScanner.cpp, kept unchanged as the
// judge): for every option combination, every field of RtfScan must come out the same on the RTF
// fixtures, the fuzz seeds, the sample project's documents, generated coded documents, awkward
// hand-written inputs, and cut and damaged copies of all of these.
#include "ReferenceRtfScanner.h"
#include "ScanDifference.h"

#include "RichTextTestUtil.h"
#include "bench/common/RtfDocGen.h"
#include "platform/table/DbfTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace corvanel;

namespace
{

// A small deterministic generator for the damaged copies.
struct Lcg {
    // The generator's whole state. Each call advances it, so the same seed always gives the same
    // positions and bytes, and a failing damaged copy comes back on every run.
    std::uint64_t s;
    std::uint32_t next()
    {
        // Multiply-add step on 64 bits; overflow wraps modulo 2^64 because the type is unsigned.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // Returns the top 31 bits of the new state (64 - 33), so every result is below 2^31.
        return std::uint32_t(s >> 33);
    }
};

// Cut and damaged copies of a document: every prefix of a small document (or 64 spread over a
// large one), and copies with bytes changed to those the scanner treats specially.
std::vector<QByteArray> damagedCopies(const QByteArray &bytes, std::uint64_t seed)
{
    std::vector<QByteArray> out;
    const int n = int(bytes.size());
    // Documents of up to 600 bytes give one prefix per length. Longer ones step by n / 64: 6400
    // bytes step by 100 and give the 64 cuts 0, 100, …, 6300, while 650 bytes step by 10 and give
    // 65. The first cut is always the empty prefix, and the whole document is never among the
    // cuts.
    const int step = n <= 600 ? 1 : n / 64;
    for (int cut = 0; cut < n; cut += step)
        out.push_back(bytes.left(cut));
    // The braces give a char array of exactly 15 bytes with no terminator added, so sizeof counts
    // the NUL byte as one of the choices.
    static const char specials[] = {'{', '}', '\\', '\'', '*', '\r',   '\n', ' ',
                                    '-', '0', '9',  'u',  'x', '\x81', '\0'};
    Lcg rng{seed};
    // The n > 0 test keeps an empty document from getting damaged copies, which would also take a
    // remainder by zero below.
    for (int copy = 0; copy < 24 && n > 0; ++copy) {
        QByteArray b = bytes;
        // Three changes per copy, each drawing a position and then a byte. Positions can repeat
        // and a drawn byte can equal the old one, so a copy may differ in fewer than three places.
        for (int k = 0; k < 3; ++k)
            b[rng.next() % std::uint32_t(n)] = specials[rng.next() % sizeof specials];
        out.push_back(b);
    }
    return out;
}

// Every RTF fixture (the fuzz seeds included).
std::vector<std::pair<QString, QByteArray>> fixtureDocuments()
{
    // Each pair keeps the path so that a failure names its file.
    std::vector<std::pair<QString, QByteArray>> out;
    // Walks the fixture directory and all its subdirectories for *.rtf files, in whatever order
    // the iterator yields them.
    QDirIterator it(QStringLiteral(CORVANEL_FIXTURES), {QStringLiteral("*.rtf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.emplace_back(path, testutil::readBytes(path));
    }
    return out;
}

// Awkward inputs written by hand.
struct AwkwardCase {
    const char *label;
    QByteArray bytes;
};

const std::vector<AwkwardCase> &awkwardCases()
{
    // Built once on first use by an immediately called lambda and shared by the two tests that
    // read it.
    static const std::vector<AwkwardCase> cases = [] {
        // Wraps a body in a header with font 0 and font 1, which has character set 128, so bodies
        // can switch to \f1 for double-byte text, then closes the root group.
        auto rtf = [](const char *body) {
            return QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset128 MS Mincho;}}") +
                   body + "}";
        };
        // Long enough to run past any fixed-size room for a word, a control word or a parameter.
        const QByteArray longWord(5000, 'z');
        const QByteArray longDigits(400, '7');
        // One paragraph of thousands of units from short runs and escapes, then runs of about a
        // thousand letters between escapes: the byte ranges of a long text are kept in pieces.
        QByteArray mixedText;
        // The tests are taken in order, so multiples of 7 win. For example, k = 35 gives the
        // escape, k = 15 gives the raw-byte run, k = 9 gives "ab\'e8c", and k = 1 gives "w" and a
        // CR LF. The raw run's literal is split after \x01 so that the hex escape ends there
        // instead of taking the b that follows.
        for (int k = 0; k < 3000; ++k)
            mixedText += k % 7 == 0   ? "\\'e9"
                         : k % 5 == 0 ? "caf\xe9 \xfc\x01"
                                        "ber twenty letters long\t"
                         : k % 3 == 0 ? "ab\\'e8c"
                                      : "w\r\n";
        // Runs of q around 1024 and 2048, each between escapes and followed by n % 5 letters r.
        // For example, n = 1023 adds three r.
        for (int n : {1, 1022, 1023, 1024, 1025, 2047, 2048, 2049, 3000})
            mixedText += "\\'e9" + QByteArray(n, 'q') + "\\'e8\\'e7" + QByteArray(n % 5, 'r');
        // Mark names about as long as the room a name is first decoded in, and longer.
        QByteArray longNames;
        // Each length sits near or past a possible name buffer, and the name is cut in halves
        // around an escape and a CR LF. For example, n = 223 gives 111 letters n, the escape, CR
        // LF, then 112 letters m.
        for (int n : {200, 222, 223, 224, 225, 226, 240, 255, 256, 300, 1000}) {
            const QByteArray name = QByteArray(n / 2, 'n') + "\\'e9\r\n" + QByteArray(n - n / 2, 'm');
            longNames += "a{\\*\\bkmkstart " + name + "}b{\\*\\bkmkend " + name + "}";
        }
        // Escapes, marks, line ends, raw bytes from 0x80, tabs and bad escapes at every place of a
        // window of 16 or 64 bytes and across its end, with runs longer and shorter than 16 and 32
        // bytes.
        QByteArray shifted;
        // Each pad value shifts all the later features by one more byte. The pad number in each
        // mark name keeps the names distinct.
        for (int pad = 0; pad < 100; ++pad) {
            const QByteArray mark = "m" + QByteArray::number(pad) + "\\'e9" + QByteArray(pad % 40, 'n');
            shifted += QByteArray(pad, 'p') + "\\'e9" + QByteArray(pad % 37, 'q') + "{\\*\\bkmkstart " +
                       mark + "}\\'e8\\'e7\r\n\xe9\t" + QByteArray(pad % 17, 'r') + "{\\*\\bkmkend " + mark +
                       "}\\'" + QByteArray(pad % 3 == 0 ? "zz" : "4") + QByteArray(70 - pad % 50, 's') +
                       "\\par ";
        }
        // Each label is printed with any difference, so a failure names its case.
        std::vector<AwkwardCase> c = {
            {"empty input", QByteArray()},
            {"blanks only", QByteArray(" \r\n\t ")},
            {"plain non-RTF text", QByteArray("first line\r\nsecond\tline\nthird caf\xe9\r\x01\x1f\xff end")},
            {"plain text with RTF-like bytes", QByteArray("not {\\rtf1 a document}\n\\par")},
            {"only the opening", QByteArray("{\\rtf")},
            {"byte-order mark", QByteArray("\xEF\xBB\xBF  {\\rtf1 a\\par b}")},
            {"negative unicode and uc skips",
             rtf("\\u-3913?\\uc2\\u-1 ab\\uc0\\u-32768 c{\\uc3\\u8364\\'e9\\'e8}d")},
            {"unicode fallback across a group", rtf("\\uc2\\u8364{x}yz")},
            {"unicode with huge value", rtf("\\u99999999999999999999?\\u-99999999999999?x")},
            {"surrogate pairs, lone and whole", rtf("\\u55357?\\u56832?\\u55357?x\\u56832?")},
            {"escape at the very end", QByteArray("{\\rtf1 ab\\'e")},
            {"escape with one digit at the end", QByteArray("{\\rtf1 ab\\'")},
            {"escape with bad digits", rtf("a\\'zzb\\'4")},
            {"backslash at the very end", QByteArray("{\\rtf1 ab\\")},
            {"nested ignorable destinations",
             rtf("a{\\*\\foo{\\*\\bar x{y}}z}{\\*\\bkmkstart m}b{\\*\\bkmkend m}c")},
            {"star not opening its group", rtf("{a\\*\\foo b}{\\*}c{\\*\\*\\foo d}")},
            {"bin in text, picture and skip",
             QByteArray("{\\rtf1 a{\\pict\\pngblip\\bin4 {}\\x}b{\\*\\foo\\bin3 }}{}c\\bin2 xyd\\bin99999}")},
            {"bin with negative length", rtf("a\\bin-5 bc")},
            {"unbalanced: too many closings", QByteArray("{\\rtf1 a}}} b}")},
            {"unbalanced: never closed", QByteArray("{\\rtf1 a{\\b b{\\i c")},
            {"text after the end", QByteArray("{\\rtf1 a} trailing")},
            {"CR and LF inside control words", rtf("\\pa\r\nr x\\b\n0 y\\u8\r364?z\\\r\nw")},
            {"very long control word", rtf(("\\" + longWord + " text").constData())},
            {"very long parameter", rtf(("\\fs" + longDigits + " x\\u-" + longDigits + "?y").constData())},
            {"very long text word", rtf(longWord.constData())},
            {"long text of runs and escapes", rtf(mixedText.constData())},
            {"stops at every place of a block", rtf(shifted.constData())},
            {"a mark's end of the same bytes under another code page",
             QByteArray(
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f2\\fcharset204 Cyr;}}a{\\*\\bkmkstart n\\'c0\\'e9}b"
                 "{\\f2 c{\\*\\bkmkend n\\'c0\\'e9}d{\\*\\bkmkstart o\\'c1}e}f{\\*\\bkmkend o\\'c1}g}")},
            {"long text of runs and escapes, in a table",
             rtf(("\\intbl " + mixedText + "\\cell\\row").constData())},
            {"deep nesting",
             QByteArray("{\\rtf1 ") + QByteArray(6000, '{') + "deep" + QByteArray(6000, '}') + "}"},
            {"double-byte text, raw and escaped", rtf("{\\f1 \\'82\\'a0\x82\xa0\\'82 x\\'82}\\'82")},
            {"lead byte then control", rtf("{\\f1 \\'82\\par\\'82\\'a0}")},
            {"code pages",
             QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset238 A;}{\\f1\\cpg1253 B;}}"
                        "\\'c0{\\f0\\'c0}{\\f1\\'c0}\\ansicpg936 \\'b0\\'a1}")},
            {"fonts and colours",
             QByteArray(
                 "{\\rtf1{\\fonttbl{\\f0\\froman Times;}{\\f1 Co{\\*\\panose 00}urier;}{\\f2 Unclosed}}"
                 "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green300\\blue-2;}\\f1\\cf1\\cb2 x}")},
            {"formats",
             rtf("\\b\\i\\strike\\ul\\uldb\\uld\\uldash\\ulwave\\ulw\\v\\caps\\super\\sub a"
                 "\\ulnone\\nosupersub\\fs7\\fs99999\\fs\\cf3\\highlight2\\chcbpat1\\plain b\\b0\\v0 c")},
            {"paragraph formats and tabs",
             rtf("\\pard\\qc\\li-200\\ri300\\fi-100\\sb50\\sa60\\tx100\\tqr\\tx200\\tqc\\tqdec\\tx300 a\\par"
                 "\\tx400 b\\par\\pard\\ls2\\ilvl9{\\*\\pn\\pnlvlbody}c\\par")},
            {"tables, nested and broken",
             rtf("x\\intbl a\\cell b\\nestcell c\\row\\trowd\\cellx100\\cellx200\\pard\\intbl d\\cell\\itap0 "
                 "e\\cell"
                 "\\row\\pard f\\cell\\row{\\*\\bkmkstart t}\\intbl g")},
            {"fields and opaques", rtf("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt "
                                       "link}}a{\\footnote{\\*\\atnid n}b}{\\*\\atnauthor z}"
                                       "{\\field{\\*\\fldinst PAGE}{\\fldrslt")},
            {"pictures",
             rtf("{\\pict\\picw10\\picwgoal100\\pichgoal200\\picscalex50\\picscaley-3\\jpegblip 0a1B2c3"
                 "}{\\*\\shppict{\\pict\\emfblip ff}}{\\pict\\dibitmap 1}{\\pict\\wbitmap g}{\\pict}")},
            {"marks in odd places",
             rtf("{\\bkmkstart a}{x\\bkmkstart b}{\\*\\bkmkstart c\\bkmkcolf1 n\\'e9\\u8364?}{\\*\\bkmkend c}"
                 "{\\fonttbl{\\*\\bkmkstart d}}")},
            {"mark names read in one go and their odd forms",
             rtf("a{\\*\\bkmkstart n\\'e9\\'a6x\\'86y\r\nz\x80\xe9\t}b{\\*\\bkmkend "
                 "n\\'e9\\'a6x\\'86y\r\nz\x80\xe9\t}"
                 "{\\*\\bkmkstart}{\\*\\bkmkstart }{\\bkmkend}{\\*\\bkmkstart5 p}{\\*\\bkmkstart-q}"
                 "{\\*\\bkmkstarts r}{\\*\\bkmkstart a\\{b\\}c}{\\*\\bkmkstart \\'zz}{\\*\\bkmkstart x\\'4}"
                 "{\\*\\bkmkstart c\x01"
                 "d}{\\*\\bkmkstart e{f}g}{ \\*\\bkmkstart s}{\\*\\bkmkend\\par}"
                 "{\\v{\\*\\bkmkstart h}hidden{\\*\\bkmkend h}}{\\f1 {\\*\\bkmkstart "
                 "\\'82\\'a0}\\'82{\\*\\bkmkstart w}}"
                 "\\uc1\\u8364{\\*\\bkmkstart u}?x\\par\\pard\\intbl{\\*\\bkmkstart t}y\\cell\\row\\pard"
                 "{\\*\\bkmkstart end")},
            {"mark at the very end, unclosed", QByteArray("{\\rtf1 a{\\*\\bkmkstart m\\'e9")},
            {"control symbols", rtf("\\\\\\{\\}\\~\\_\\-\\:\\|\\\ta\\\rb\\\nc\\\x01")},
            {"control bytes in text", rtf("a\x01\x02\x1f\x7f b\x0b c")},
            {"long mark names", rtf(longNames.constData())},
            {"marks amid text",
             rtf("\\v hidden text {\\*\\bkmkstart a}hid\\'e9den{\\*\\bkmkend a} more hidden\\v0  shown text"
                 "{\\*\\bkmkstart b}{\\b bold}{\\*\\bkmkend b}more text\r\n{\\*\\bkmkstart b2}{\\*\\bkmkend "
                 "b2}\\par\\intbl a cell of some length{\\*\\bkmkstart c}x{\\*\\bkmkend c}\\cell\\row\\pard "
                 "the text's end{\\*\\bkmkstart d}\r\n{\\*\\bkmkend d}{\\*\\bkmkend \\par}")},
            {"raw accents and tabs near the end",
             rtf("0123456789abcdefghij\xe9klmnopqrstuvwxyz 0123456789abcdefghi\tjklmnopqrstuvwxyz "
                 "caf\xe9 na\xefve\tt\xeate \\'e9t\xe9 \xe0 la fin\xe9\xe8\t\xe7"
                 "a")},
            {"header only", QByteArray("{\\rtf1{\\fonttbl{\\f0 A;}}{\\colortbl;}{\\info{\\title t}}}")},
        };
        return c;
    }();
    return cases;
}

} // namespace

TEST(RtfScannerDifferentialTest, AwkwardInputs)
{
    // An empty string means that the current and reference scanners gave the same result under
    // every option combination.
    for (const AwkwardCase &c : awkwardCases())
        EXPECT_EQ(reference_scanner::differenceForAllOptions(c.bytes), "") << c.label;
}

TEST(RtfScannerDifferentialTest, FixturesAndFuzzSeeds)
{
    const auto docs = fixtureDocuments();
    // Guards against a wrong fixture path. With no documents found, the loop below would pass
    // without checking anything.
    ASSERT_GE(docs.size(), std::size_t(20)); // the fixtures and the fuzz seeds were found
    for (const auto &[path, bytes] : docs) {
        // An empty file would only repeat the empty-input case, so this stops the test.
        ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();
        EXPECT_EQ(reference_scanner::differenceForAllOptions(bytes), "") << path.toStdString();
    }
}

TEST(RtfScannerDifferentialTest, SampleProjectDocuments)
{
    // The sample's documents are memos of its case table, read through the table engine.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both the table and its memo file are copied, and the table is opened from the temporary
    // copy, so the sample directory itself is never opened.
    for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT"})
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(CORVANEL_SAMPLES "/Sample/") + QLatin1String(f), dir.filePath(f)));
    DbfTable table;
    table.setFileName(dir.filePath(QStringLiteral("SAMPLE.dbf")));
    table.openReadOnly();
    int documents = 0;
    // Visits every record from the first until eof() reports the end.
    for (table.first(); !table.eof(); table.next()) {
        for (int f = 0; f < table.fieldCount(); ++f) {
            // Only memo and blob fields hold documents. Empty ones are skipped below and not
            // counted.
            if (table.field(f).type != FieldType::Memo && table.field(f).type != FieldType::Blob)
                continue;
            const QByteArray bytes = table.blob(f);
            if (bytes.isEmpty())
                continue;
            ++documents;
            EXPECT_EQ(reference_scanner::differenceForAllOptions(bytes), "")
                << "record " << table.recNo() << " field " << f;
        }
    }
    // A table read that yields few or no documents fails here instead of passing with nothing
    // compared.
    EXPECT_GE(documents, 20);
}

TEST(RtfScannerDifferentialTest, GeneratedCodedDocuments)
{
    for (int seed = 1; seed <= 40; ++seed) {
        // The values are traced from the seed: seed 4 gives 20000 and seed 5 gives 2000 for the
        // second value; seed 6 gives 60 and seed 7 gives 0 for the third; seeds divisible by 3
        // give 500 and the others give 0 for the fourth.
        const bench::RtfDocOptions o{std::uint64_t(seed), seed % 4 == 0 ? 20000 : 400 * seed, seed % 7 * 10,
                                     seed % 3 == 0 ? 500 : 0};
        EXPECT_EQ(reference_scanner::differenceForAllOptions(bench::generateCodedRtf(o)), "")
            << "seed " << seed;
    }
}

TEST(RtfScannerDifferentialTest, CutAndDamagedCopies)
{
    // Pairs of a label and a document to damage. Only awkward cases under 2000 bytes join,
    // together with every fixture and one generated document.
    std::vector<std::pair<std::string, QByteArray>> originals;
    for (const AwkwardCase &c : awkwardCases())
        if (c.bytes.size() < 2000)
            originals.emplace_back(c.label, c.bytes);
    for (const auto &[path, bytes] : fixtureDocuments())
        originals.emplace_back(path.toStdString(), bytes);
    originals.emplace_back("generated", bench::generateCodedRtf({7, 3000, 12, 0}));
    // Incremented before each use, so the first original is damaged with seed 2, the next with 3,
    // and so on. Each original gets its own damage, and it is the same on every run.
    std::uint64_t seed = 1;
    for (const auto &[label, bytes] : originals) {
        int failures = 0;
        for (const QByteArray &copy : damagedCopies(bytes, ++seed)) {
            const std::string diff = reference_scanner::differenceForAllOptions(copy);
            // Only the first three differences per original are printed in full, with at most 200
            // bytes of the copy. The rest are counted, and the count is checked below.
            if (!diff.empty() && ++failures <= 3)
                ADD_FAILURE() << label << " (" << copy.size() << " bytes: " << copy.left(200).toStdString()
                              << "): " << diff;
        }
        EXPECT_EQ(failures, 0) << label;
    }
}
