// The coding walk of the analyses: segments in the editor's positions (marks of other codings
// skipped, exclusive end), paragraphs, words, the coder's view, the case filter, stopping, and
// the same documents whether parsed on one thread or many.

#include "analysis/walk/CodingWalk.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/base/TextHelpers.h"
#include "store/users/Users.h"
#include "workspace/coding/CodingName.h"
#include "workspace/retrieval/RetrievalDocs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;
using testdocs::codingName;
using testdocs::markedRtf;

namespace
{

const CoderAccess everyone{QStringLiteral("11111111111111111111"), QStringLiteral("Marie")};

// Runs a check with the word count on each vector width it may use (the wider where the
// processor has it, and the narrower).
template <typename Check> void onEveryWidth(Check check)
{
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow ? "128-bit vectors" : "widest vectors");
        NarrowWordCountForTesting = narrow;
        check();
    }
    NarrowWordCountForTesting = false;
}

const AnalysisSegment *segmentOf(const AnalysisDocument &d, const QString &code)
{
    for (const AnalysisSegment &s : d.segments)
        if (s.code == code)
            return &s;
    return nullptr;
}

TEST(CodingWalkSegments, FollowTheEditorPositions)
{
    struct Case {
        const char *marked;
        const char *code;
        int selStart, selEnd, startPos, endPos, startPara, endPara;
        const char *text;
    };
    // "{A}alpha{/A}": start mark at 0, text 1..5, end mark at 6.
    const Case cases[] = {
        {"{A}alpha{/A} one", "A", 1, 6, 1, 6, 0, 0, "alpha"},
        // B's marks stand inside A: A's positions skip them, so both cover the same text.
        {"{A}{B}alpha{/B}{/A}", "A", 1, 8, 2, 7, 0, 0, "alpha"},
        {"{A}{B}alpha{/B}{/A}", "B", 2, 7, 2, 7, 0, 0, "alpha"},
        // A coding of a whole paragraph ends in it, though its end mark opens the next one.
        {"one\n{A}two\n{/A}three", "A", 5, 9, 5, 9, 1, 1, "two\r\n"},
        {"{A}one\ntwo{/A}", "A", 1, 8, 1, 8, 0, 1, "one\r\ntwo"},
        // An empty coding: end = start.
        {"x{A}{/A}y", "A", 2, 2, 2, 2, 0, 0, ""},
    };
    for (const Case &c : cases) {
        const QMap<QString, QString> names{{"A", codingName("A")}, {"B", codingName("B")}};
        const AnalysisDocument d =
            ReadAnalysisDocument(markedRtf(QString::fromLatin1(c.marked), names), true, false, everyone);
        const AnalysisSegment *s = segmentOf(d, QString::fromLatin1(c.code));
        ASSERT_NE(s, nullptr) << c.marked;
        SCOPED_TRACE(std::string(c.marked) + " " + c.code);
        EXPECT_EQ(s->name, names.value(QString::fromLatin1(c.code)));
        EXPECT_EQ(s->coder, QStringLiteral("Marie"));
        EXPECT_EQ(s->selStart, c.selStart);
        EXPECT_EQ(s->selEnd, c.selEnd);
        EXPECT_EQ(s->startPos, c.startPos);
        EXPECT_EQ(s->endPos, c.endPos);
        EXPECT_EQ(s->startPara, c.startPara);
        EXPECT_EQ(s->endPara, c.endPara);
        EXPECT_EQ(s->text, QString::fromLatin1(c.text));
    }
}

// A coding's words are CountWords of its plain text, whatever the coded range holds: marks
// inside words, pictures, tabs, line and paragraph breaks, table cells, digits, "$", letters
// beyond ASCII, a start or an end inside a word.
TEST(CodingWalkSegments, WordsAreCountWordsOfTheCodedText)
{
    const QString a = codingName("A"), b = codingName("B"), c = codingName("C");
    const QMap<QString, QString> names{{"A", a}, {"B", b}, {"C", c}, {"N", QStringLiteral("note")}};
    const auto start = [](const QString &n) { return RtfWriter::bookmarkGroup(n, true); };
    const auto end = [](const QString &n) { return RtfWriter::bookmarkGroup(n, false); };
    const std::vector<QByteArray> documents{
        markedRtf(QStringLiteral("th{A}ree fo{N}{/N}ur $5 {B}caf\u00e9 na\u00efve{/A} \u00e7a{/B} x"), names),
        markedRtf(QStringLiteral("{A}one\ntwo\n\nthree{/A}{B}{/B} {C}4{/C}5"), names),
        markedRtf(QStringLiteral("{A}{B}{C}\u00c9t\u00e9, 1999 -- \u00bfqu\u00e9?{/C}{/B} ok{/A}"), names),
        // Codings that together are much longer than the document (counted another way).
        markedRtf(QStringLiteral("al{A}{B}{C}pha be{N}{/N}ta\ngamma 1999 d\u00e9j\u00e0{/C} x{/B}y{/A}z"),
                  names),
        // Every printable ASCII character between two letters and in runs, inside codings that
        // start and end at every offset of eight units.
        markedRtf(
            [] {
                QString t;
                for (char16_t u = 0x20; u < 0x7F; ++u) {
                    if (u == u'{' || u == u'}')
                        continue;
                    const QString unit(QChar{u});
                    t += QStringLiteral("{A%1}a").arg(u % 8) + unit + QStringLiteral("b ") + unit + unit +
                         QStringLiteral("xy{/A%1} ").arg(u % 8);
                }
                return t;
            }(),
            [&names] {
                QMap<QString, QString> more = names;
                for (int k = 0; k < 8; ++k)
                    more.insert(QStringLiteral("A%1").arg(k), codingName(QStringLiteral("W%1").arg(k)));
                return more;
            }()),
        // Marks at every offset of eight units inside long words, between words and in runs,
        // under codings that span them.
        markedRtf(
            [] {
                QString t = QStringLiteral("{A}");
                for (int k = 0; k < 24; ++k)
                    t += QStringLiteral("abcdefgh").left(k % 8) + QStringLiteral("{N}{/N}ijk") +
                         (k % 3 == 0 ? QStringLiteral(" {N}{/N}{B}{/B} ") : QStringLiteral("{C}{/C}lm "));
                return t + QStringLiteral("{/A}");
            }(),
            names),
        // Every character of the upper half of Latin-1 between two letters, inside codings.
        markedRtf(
            [] {
                QString sweep;
                for (char16_t u = 0xA0; u <= 0xFF; ++u)
                    sweep += QLatin1Char('a') + QChar(u) + QStringLiteral("b ");
                return QStringLiteral("{A}") + sweep + QStringLiteral("{/A} {B}x ") + sweep +
                       QStringLiteral("{/B} ") + sweep;
            }(),
            names),
        // A picture inside a word, a tab, a line break, a table's cells.
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard " + start(a) +
            "wo{\\pict\\pngblip 89504e47}rd\\tab x" + start(b) + "y\\line z" + end(a) +
            " w\\par\\trowd\\cellx1000\\cellx2000\\intbl on" + start(c) + "e\\cell two\\cell" + end(b) +
            "\\row\\pard th" + end(c) + "ree\\par}",
    };
    onEveryWidth([&documents] {
        for (std::size_t i = 0; i < documents.size(); ++i) {
            const BookmarkDoc doc(documents[i]);
            const AnalysisDocument d = ReadAnalysisDocument(documents[i], true, true, everyone);
            ASSERT_FALSE(d.segments.empty()) << i;
            for (const AnalysisSegment &s : d.segments) {
                EXPECT_EQ(s.words, CountWords(doc.bookmarkText(s.name))) << i << " " << s.code.toStdString();
                EXPECT_EQ(s.text, doc.bookmarkText(s.name)) << i << " " << s.code.toStdString();
            }
            EXPECT_EQ(d.words, doc.wordCount()) << i;
        }
    });
}

// Long documents whose codings start and end anywhere: inside words, on marks, in any block of
// positions the count reads at once; letters and other characters beyond Latin-1 (one by one and
// in runs), surrogate pairs, digits, "$", tabs and paragraph ends among them.
TEST(CodingWalkSegments, WordsOfCodingsAnywhereInLongDocuments)
{
    const QStringList pieces{QStringLiteral("ab"),
                             QStringLiteral("c\u0153ur"),
                             QStringLiteral("\u03a9\u03bb\u03c6\u03b1"),
                             QStringLiteral("\u20ac"),
                             QStringLiteral("\u2013"),
                             QStringLiteral("\U0001F600"),
                             QStringLiteral("1999"),
                             QStringLiteral("$"),
                             QStringLiteral(" "),
                             QStringLiteral("  "),
                             QStringLiteral("\t"),
                             QStringLiteral("\n"),
                             QStringLiteral("{N}{/N}"),
                             QStringLiteral("_x~"),
                             QStringLiteral("\u00d7\u00ff\u00aa\u00bf"),
                             QStringLiteral("d\u00e9j\u00e0"),
                             QStringLiteral("wordsandwordsandwords")};
    QMap<QString, QString> names{{"N", QStringLiteral("note")}};
    for (int k = 0; k < 24; ++k)
        names.insert(QStringLiteral("C%1").arg(k), codingName(QStringLiteral("K%1").arg(k)));
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int docNo = 0; docNo < 4; ++docNo) {
        // 400 pieces; each coding starts at one piece and ends at a later one (or the same).
        const int count = 400;
        std::vector<QStringList> opens(count + 1), closes(count + 1);
        for (int k = 0; k < 24; ++k) {
            const int first = int(next(count));
            const int last = std::min(count, first + int(next(docNo == 3 ? count : 60)));
            opens[std::size_t(first)].append(QStringLiteral("{C%1}").arg(k));
            closes[std::size_t(last)].append(QStringLiteral("{/C%1}").arg(k));
        }
        QString marked;
        for (int i = 0; i <= count; ++i) {
            marked += closes[std::size_t(i)].join(QString()) + opens[std::size_t(i)].join(QString());
            if (i < count)
                marked += pieces[qsizetype(next(std::uint32_t(pieces.size())))];
        }
        const QByteArray rtf = markedRtf(marked, names);
        const BookmarkDoc doc(rtf);
        ASSERT_GT(doc.length(), 1000) << docNo;
        onEveryWidth([&] {
            const AnalysisDocument d = ReadAnalysisDocument(rtf, false, true, everyone);
            ASSERT_EQ(d.segments.size(), 24u) << docNo;
            for (const AnalysisSegment &s : d.segments)
                EXPECT_EQ(s.words, CountWords(doc.bookmarkText(s.name)))
                    << docNo << " " << s.code.toStdString();
            EXPECT_EQ(d.words, doc.wordCount()) << docNo;
        });
    }
}

TEST(CodingWalkSegments, CountWordsAndKeepDocumentOrder)
{
    const QMap<QString, QString> names{
        {"A", codingName("A")}, {"B", codingName("B")}, {"N", QStringLiteral("note")}};
    const QByteArray rtf =
        markedRtf(QStringLiteral("{B}one{/B} two {A}three four{N}{/N} five{/A}\nsix"), names);
    const AnalysisDocument d = ReadAnalysisDocument(rtf, false, true, everyone);
    // Bookmarks without ":" are not codings.
    ASSERT_EQ(d.segments.size(), 2u);
    EXPECT_EQ(d.segments[0].code, QStringLiteral("B"));
    EXPECT_EQ(d.segments[1].code, QStringLiteral("A"));
    EXPECT_EQ(d.segments[0].words, 1);
    EXPECT_EQ(d.segments[1].words, 3); // the empty mark pair does not split a word
    EXPECT_EQ(d.words, 6);
    EXPECT_TRUE(d.segments[1].text.isEmpty()); // text only when asked

    // Nothing asked: no words; an empty field and a plain-text document hold no codings.
    EXPECT_EQ(ReadAnalysisDocument(rtf, false, false, everyone).words, 0);
    EXPECT_TRUE(ReadAnalysisDocument(QByteArray(), true, true, everyone).segments.empty());
    const AnalysisDocument plain = ReadAnalysisDocument("plain words here", false, true, everyone);
    EXPECT_TRUE(plain.segments.empty());
    EXPECT_EQ(plain.words, 3);
}

// Codes and coders come out as the name parser finds them, whether a document holds a few
// distinct ones or many (a code left out and an empty code stay told apart).
TEST(CodingWalkSegments, CodesAndCodersAsParsedWithFewOrManyDistinct)
{
    for (const int distinct : {3, 16, 17, 40}) {
        QMap<QString, QString> names;
        QString marked;
        for (int k = 0; k < 2 * distinct + 2; ++k) {
            const int v = k % distinct;
            const QString key = QStringLiteral("K%1").arg(k);
            QString name =
                codingName(QStringLiteral("Code%1").arg(v), QStringLiteral("Coder%1").arg(v % 7), k);
            if (k == 2 * distinct)
                name = QStringLiteral("no code\u00a6but a comment: here");
            else if (k == 2 * distinct + 1)
                name = QStringLiteral(":45000&Marie%1\u00a6");
            names.insert(key, name);
            marked += QStringLiteral("{%1}w%2{/%1} ").arg(key).arg(k);
        }
        const QByteArray rtf = markedRtf(marked, names);
        const AnalysisDocument d = ReadAnalysisDocument(rtf, false, false, everyone);
        ASSERT_EQ(int(d.segments.size()), 2 * distinct + 2) << distinct;
        for (const AnalysisSegment &s : d.segments) {
            const CodingNameParts parts = ParseCodeAndCoder(s.name);
            EXPECT_EQ(s.code, parts.code) << distinct << " " << s.name.toStdString();
            EXPECT_EQ(s.code.isNull(), parts.code.isNull()) << distinct << " " << s.name.toStdString();
            EXPECT_EQ(s.coder, parts.coder) << distinct << " " << s.name.toStdString();
        }
    }
}

// The documents read on one thread share one string per code and coder, and codes stay right
// when so many distinct ones were met that the kept set starts again.
TEST(CodingWalkSegments, CodesOfLaterDocumentsShareTheFirstOnesStrings)
{
    const auto document = [](int first, int count) {
        QMap<QString, QString> names;
        QString marked;
        for (int k = 0; k < count; ++k) {
            const QString key = QStringLiteral("K%1").arg(k);
            names.insert(key, codingName(QStringLiteral("Code%1").arg(first + k),
                                         QStringLiteral("Coder%1").arg(k % 3), k));
            marked += QStringLiteral("{%1}w{/%1} ").arg(key);
        }
        return markedRtf(marked, names);
    };
    const AnalysisDocument a = ReadAnalysisDocument(document(0, 4), false, false, everyone);
    const AnalysisDocument b = ReadAnalysisDocument(document(0, 4), false, false, everyone);
    ASSERT_EQ(a.segments.size(), 4u);
    ASSERT_EQ(b.segments.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b.segments[i].code, a.segments[i].code);
        EXPECT_TRUE(b.segments[i].code.isSharedWith(a.segments[i].code)) << i;
        EXPECT_TRUE(b.segments[i].coder.isSharedWith(a.segments[i].coder)) << i;
    }
    // Thousands of distinct codes over a few documents, then the first document again.
    for (int first = 0; first < 9000; first += 1500) {
        const AnalysisDocument d = ReadAnalysisDocument(document(first, 1500), false, false, everyone);
        ASSERT_EQ(d.segments.size(), 1500u);
        for (int k = 0; k < 1500; k += 101) {
            EXPECT_EQ(d.segments[std::size_t(k)].code, QStringLiteral("Code%1").arg(first + k));
            EXPECT_EQ(d.segments[std::size_t(k)].coder, QStringLiteral("Coder%1").arg(k % 3));
        }
    }
    const AnalysisDocument again = ReadAnalysisDocument(document(0, 4), false, false, everyone);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(again.segments[i].code, a.segments[i].code);
}

TEST(CodingWalkSegments, DropCodingsTheCoderMayNotSee)
{
    const QMap<QString, QString> names{{"J", codingName("J", "jean")},
                                       {"M", codingName("M", "Marie", 2, "ask &Jean%")},
                                       {"X", QStringLiteral("X:Jean")}}; // no "&" nor "%": nobody's
    const QByteArray rtf = markedRtf(QStringLiteral("{J}a{/J} {M}b{/M} {X}c{/X}"), names);
    struct Case {
        QString rights;
        QString coder;
        QStringList codes;
    };
    const QString other = QStringLiteral("11111110111111111111");
    const Case cases[] = {
        {QStringLiteral("11111111111111111111"), QStringLiteral("Jean"), {"J", "M", "X"}},
        {other, QStringLiteral("Jean"), {"J"}},
        {other, QStringLiteral("MARIE"), {"M"}},
        {other, QStringLiteral("Paul"), {}},
        {QStringLiteral("1111111"),
         QStringLiteral("Paul"),
         {"J", "M", "X"}}, // short rights are padded with 1
    };
    for (const Case &c : cases) {
        const AnalysisDocument d = ReadAnalysisDocument(rtf, false, false, CoderAccess{c.rights, c.coder});
        QStringList codes;
        for (const AnalysisSegment &s : d.segments)
            codes.append(s.code);
        EXPECT_EQ(codes, c.codes) << c.rights.toStdString() << " " << c.coder.toStdString();
    }
}

TEST(CodingWalkSegments, KeepOnlyTheChosenCodes)
{
    const QMap<QString, QString> names{{"J", codingName("J", "jean")},
                                       {"M", codingName("Mood", "Marie")},
                                       {"K", codingName("mood", "Paul")}};
    const QByteArray rtf = markedRtf(QStringLiteral("{J}a{/J} {M}b{/M} {K}c{/K}"), names);
    struct Case {
        QSet<QString> chosen;
        QStringList codes;
    };
    const Case cases[] = {
        {{}, {"J", "Mood", "mood"}},  // none chosen: every code
        {{"MOOD"}, {"Mood", "mood"}}, // compared without regard to case
        {{"J", "NOSUCH"}, {"J"}},
        {{"NOSUCH"}, {}},
    };
    for (const Case &c : cases) {
        const AnalysisDocument d = ReadAnalysisDocument(rtf, true, false, everyone, &c.chosen);
        QStringList codes;
        for (const AnalysisSegment &s : d.segments)
            codes.append(s.code);
        EXPECT_EQ(codes, c.codes) << QStringList(c.chosen.values()).join(',').toStdString();
    }
}

// A table of 30 cases with two document fields; the odd cases have a second document.
class CodingWalkTable : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const QString path = dir.filePath(QStringLiteral("CASES.DBF"));
        DbfTable::createFromDefinitions(path, QStringLiteral("AGE,I,4,0;DOC1,BINARY,10,0;DOC2,BINARY,10,0;"));
        table.setFileName(path);
        table.open();
        const QMap<QString, QString> n{{"A", codingName("A")}, {"B", codingName("B", "Jean")}};
        for (int i = 1; i <= 30; ++i) {
            table.append();
            table.setValue(0, i);
            table.setBlob(1, markedRtf(QStringLiteral("{A}x%1{/A} {B}y{/B} w").arg(i), n));
            table.setBlob(2, i % 2 ? markedRtf(QStringLiteral("{A}z{/A}"), n) : QByteArray());
            table.post();
        }
        table.setFilter(QStringLiteral("AGE > 10"));
        table.setFiltered(true);
        table.go(15);
    }

    std::vector<AnalysisDocument> walk(CodingWalkOptions o, bool *complete = nullptr)
    {
        std::vector<AnalysisDocument> docs;
        const bool done = WalkCodings(table, o, [&](AnalysisDocument &&d) { docs.push_back(std::move(d)); });
        if (complete)
            *complete = done;
        return docs;
    }

    QTemporaryDir dir;
    DbfTable table;
};

// One line per document and coding, to compare whole walks.
QStringList signature(const std::vector<AnalysisDocument> &docs)
{
    QStringList out;
    for (const AnalysisDocument &d : docs) {
        out.append(QStringLiteral("%1/%2/%3 words %4").arg(d.recNo).arg(d.field).arg(d.slot).arg(d.words));
        for (const AnalysisSegment &s : d.segments)
            out.append(QStringLiteral("  %1 %2..%3 p%4..%5 w%6 %7")
                           .arg(s.name)
                           .arg(s.startPos)
                           .arg(s.endPos)
                           .arg(s.startPara)
                           .arg(s.endPara)
                           .arg(s.words)
                           .arg(s.text));
    }
    return out;
}

TEST_F(CodingWalkTable, HonoursTheFilterAndGivesTheSameOnAnyNumberOfThreads)
{
    CodingWalkOptions o;
    o.fields = {2, 1}; // the order asked, not the table's
    o.wantText = true;
    o.wantWords = true;
    o.access = everyone;
    o.threads = 1;
    bool complete = false;
    const std::vector<AnalysisDocument> docs = walk(o, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(table.recNo(), 15);
    ASSERT_EQ(docs.size(), 40u); // cases 11..30, two fields each
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const AnalysisDocument &d = docs[i];
        EXPECT_EQ(d.recNo, 11 + int(i / 2));
        EXPECT_EQ(d.slot, int(i % 2));
        EXPECT_EQ(d.field, i % 2 ? 1 : 2);
        // The walk gives what the document alone gives.
        table.go(d.recNo);
        const AnalysisDocument direct = ReadAnalysisDocument(table.blob(d.field), true, true, everyone);
        EXPECT_EQ(signature({d}).mid(1), signature({direct}).mid(1));
        EXPECT_EQ(d.words, direct.words);
    }
    EXPECT_EQ(docs[0].segments.size(), 1u); // case 11 is odd: its DOC2 holds a coding
    EXPECT_TRUE(docs[2].segments.empty());  // case 12 has no DOC2
    ASSERT_EQ(docs[3].segments.size(), 2u);
    EXPECT_EQ(docs[3].segments[0].text, QStringLiteral("x12"));
    EXPECT_EQ(docs[3].words, 3);

    table.go(15);
    for (int threads : {2, 4, 0}) {
        o.threads = threads;
        EXPECT_EQ(signature(walk(o, &complete)), signature(docs)) << threads;
        EXPECT_TRUE(complete);
        EXPECT_EQ(table.recNo(), 15);
    }
}

TEST_F(CodingWalkTable, TheCurrentCoderIsTheDefault)
{
    const QString savedRights = UserRights;
    const QString savedCoder = CoderName;
    UserRights = QStringLiteral("11111110111111111111");
    CoderName = QStringLiteral("Jean");
    CodingWalkOptions o;
    o.fields = {1};
    const std::vector<AnalysisDocument> docs = walk(o);
    UserRights = savedRights;
    CoderName = savedCoder;
    ASSERT_EQ(docs.size(), 20u);
    for (const AnalysisDocument &d : docs) {
        ASSERT_EQ(d.segments.size(), 1u);
        EXPECT_EQ(d.segments[0].code, QStringLiteral("B"));
    }
}

TEST_F(CodingWalkTable, AStopHandsOnNoHalfRecord)
{
    for (int threads : {1, 4}) {
        for (int stopAt : {1, 5}) {
            int asked = 0;
            CodingWalkOptions o;
            o.fields = {1, 2};
            o.threads = threads;
            o.eventInterval = 0; // asked once per record only
            o.access = everyone;
            o.stop = [&] { return ++asked >= stopAt; };
            bool complete = true;
            const std::vector<AnalysisDocument> docs = walk(o, &complete);
            SCOPED_TRACE(testing::Message() << threads << " " << stopAt);
            EXPECT_FALSE(complete);
            EXPECT_EQ(docs.size(), std::size_t(2 * (stopAt - 1)));
            for (std::size_t i = 0; i < docs.size(); ++i)
                EXPECT_EQ(docs[i].slot, int(i % 2));
            EXPECT_EQ(table.recNo(), 15);
        }
    }
}

} // namespace
