// The section retrieval engine on documents with missing, repeated and case-different
// delimiters, the three ends, and the shift of later sections after a coding.

#include "workspace/retrieval/SectionRetrieval.h"

#include "RetrievalDocs.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Collects the hits' texts in order, so that a whole result is compared in one expectation.
QStringList texts(const std::vector<SectionHit> &hits)
{
    QStringList out;
    for (const SectionHit &h : hits)
        out.append(h.text);
    return out;
}

// Builds criteria whose section ends at endText; withStart and afterEnd keep the start and end
// delimiters in the section's text.
SectionCriteria byString(const char *start, const char *end, bool withStart = false, bool afterEnd = false)
{
    SectionCriteria c;
    c.startText = QString::fromUtf8(start);
    c.endText = QString::fromUtf8(end);
    c.end = SectionEnd::String;
    c.includeStart = withStart;
    c.includeEnd = afterEnd;
    return c;
}

TEST(Sections, AreCutBetweenDelimiters)
{
    struct Case {
        const char *what;
        const char *document; // plain text, a paragraph per line
        SectionCriteria criteria;
        QStringList expected;
    };
    // Leaves end at its default; the "end of paragraph" cases below rely on that default closing
    // each section where its paragraph ends.
    SectionCriteria paragraph;
    paragraph.startText = QStringLiteral("Q:");
    // Takes two characters after "#": in "ab#cdef #g" this gives "cd", and only "g" where the text
    // runs out first.
    SectionCriteria fixed;
    fixed.startText = QStringLiteral("#");
    fixed.end = SectionEnd::FixedLength;
    fixed.length = 2;
    // The same string both ends one section and starts the next.
    SectionCriteria caseSensitive = byString("SPK:", "SPK:");
    caseSensitive.caseSensitive = true;
    SectionCriteria caseSensitiveEnd = byString("<s>", "<e>");
    caseSensitiveEnd.caseSensitive = true;
    // In "#P hello #P world #P" the last "#P" only closes "world". In "<s><s>a<e><e>" the second
    // "<s>" lies inside the first section, and the extra "<e>" opens nothing.
    const Case cases[] = {
        {"one marker starts and ends", "#P hello #P world #P", byString("#P", "#P"), {"hello", "world"}},
        {"no end delimiter: the rest is not scanned", "<s>a<e> <s>b <s>c", byString("<s>", "<e>"), {"a"}},
        {"both delimiters included", "x <s>a<e> y", byString("<s>", "<e>", true, true), {"<s>a<e>"}},
        {"delimiters in another case", "<S>a<E> <s>b<e>", byString("<s>", "<e>"), {"a", "b"}},
        {"case sensitive: other case passed over", "spk: a SPK: b SPK: c", caseSensitive, {"b"}},
        {"case sensitive: end in another case passed over",
         "<s>a<E> more <e> tail",
         caseSensitiveEnd,
         {"a<E> more"}},
        {"case sensitive: only other case, nothing", "<S>a<E>", caseSensitiveEnd, {}},
        {"end of paragraph", "Q: first line\nQ: second\nnone", paragraph, {"first line", "second"}},
        {"start at the very end of a paragraph: an empty section", "text Q:\nnext", paragraph, {""}},
        {"fixed length after a one-character delimiter", "ab#cdef #g", fixed, {"cd", "g"}},
        {"repeated delimiters", "<s><s>a<e><e>", byString("<s>", "<e>"), {"<s>a"}},
        {"empty section between adjacent delimiters", "<s><e><s>b<e>", byString("<s>", "<e>"), {"", "b"}},
    };
    for (const Case &c : cases) {
        // Each line of the document becomes an RTF paragraph.
        const auto hits = FindSections(RtfWriter::fromPlainText(QString::fromUtf8(c.document)), c.criteria);
        EXPECT_EQ(texts(hits), c.expected) << c.what;
    }
}

// An empty section is listed with its place and no length, so that the list shows every start.
TEST(Sections, AnEmptySectionIsListedWhereItStands)
{
    SectionCriteria c;
    c.startText = QStringLiteral("Q:");
    const auto hits = FindSections(RtfWriter::fromPlainText(QStringLiteral("ab Q:\nQ: next")), c);
    ASSERT_EQ(hits.size(), 2u);
    // "ab Q:" has five characters, so the empty section starts at 5, just after the delimiter.
    EXPECT_EQ(hits[0].start, 5);
    EXPECT_EQ(hits[0].length, 0);
    EXPECT_EQ(hits[0].words, 0);
    EXPECT_EQ(hits[1].text, QStringLiteral("next"));
}

// Codings around and inside the delimiters: each section's position and length select the text
// between them, as a search from the section's start delimiter finds it; and many sections in
// one document are all found.
TEST(Sections, CodingMarksAndManySectionsAreFoundInOrder)
{
    QString marked;
    QMap<QString, QString> names;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        const QString key = QStringLiteral("K%1").arg(i);
        // Numbering each name with i + 1 gives every key its own coding name.
        names.insert(key, testdocs::codingName(QStringLiteral("Code"), QStringLiteral("Marie"), i + 1));
        // Marks before a delimiter, inside one and around the section's text, in turn.
        switch (i % 3) {
        case 0:
            // The mark encloses both delimiters and the text.
            marked += QStringLiteral("{%1}<s>w%2<e>{/%1} ").arg(key).arg(i);
            break;
        case 1:
            // The mark opens inside "<s>", so a mark splits the delimiter.
            marked += QStringLiteral("<{%1}s>w%2<e>{/%1} ").arg(key).arg(i);
            break;
        default:
            // Here the marks enclose only the section's text.
            marked += QStringLiteral("<s>{%1}w%2{/%1}<e> ").arg(key).arg(i);
        }
    }
    const QByteArray document = testdocs::markedRtf(marked, names);
    const BookmarkDoc doc(document);
    // Sections are found from the bytes, while doc, a second reader of the same bytes, supplies
    // the reference positions.
    const auto hits = FindSections(document, byString("<s>", "<e>"));
    ASSERT_EQ(hits.size(), std::size_t(n)); // a search reads through marks
    int from = 0;
    for (const SectionHit &h : hits) {
        // Each expected section is located on its own by a plain search that resumes at the
        // previous end delimiter.
        const FindMatch open = doc.find(QStringLiteral("<s>"), from);
        ASSERT_TRUE(open.found());
        const FindMatch close = doc.find(QStringLiteral("<e>"), open.start + open.length);
        ASSERT_TRUE(close.found());
        // Positions count the marks, so the section's bounds must agree with BookmarkDoc's own
        // find.
        EXPECT_EQ(h.start, open.start + open.length);
        EXPECT_EQ(h.start + h.length, close.start);
        from = close.start;
    }
    EXPECT_EQ(hits.back().text, QStringLiteral("w%1").arg(n - 1));
}

TEST(Sections, EndAtALineBreakInsideTheParagraph)
{
    // Raw RTF with \line inside the first paragraph. With includeStart, the section is "Q: one",
    // starting at 0 and six characters long, so it ends at the line break and not at \par.
    const QByteArray doc = "{\\rtf1\\ansi Q: one\\line two\\par next\\par}";
    SectionCriteria c;
    c.startText = QStringLiteral("Q:");
    c.includeStart = true;
    const auto hits = FindSections(doc, c);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].text, QStringLiteral("Q: one"));
    EXPECT_EQ(hits[0].start, 0);
    EXPECT_EQ(hits[0].length, 6);
    EXPECT_EQ(hits[0].words, 2); // "Q" and "one"
}

// Coding a section adds two marks: later sections of the document are found again two positions
// on, and selecting them still gives their text.
TEST(Sections, LaterSectionsShiftAfterACoding)
{
    // Gives three sections: " one ", " two " and " three ".
    BookmarkDoc doc(RtfWriter::fromPlainText(QStringLiteral("#P one #P two #P three #P")));
    auto hits = FindSections(doc.bytes(), byString("#P", "#P"));
    ASSERT_EQ(hits.size(), 3u);
    // Codes the second section exactly over its start and length.
    doc.addBookmark(QStringLiteral("Speaker:45000&Me%1") + QChar(0x00A6), hits[1].start, hits[1].length);
    // Only hits after index 1 move; hits[0] lies before the coding and keeps its place.
    ShiftSectionsAfterCoding(hits, 1);
    // The blanks around each word stay, since the delimiters themselves are excluded.
    EXPECT_EQ(doc.plainText(hits[0].start, hits[0].length), QStringLiteral(" one "));
    EXPECT_EQ(doc.plainText(hits[2].start, hits[2].length), QStringLiteral(" three "));
    // The key carries the start and the length, which is 7 for " three ".
    EXPECT_EQ(SectionHitKey(hits[2], QStringLiteral("DOC")),
              QStringLiteral("0\t%1\t7\tDOC").arg(hits[2].start));
}

TEST(Sections, WalkTheFilteredCases)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CASES.DBF"));
    // Creates two fields: N, an integer, and DOC, a binary field holding RTF.
    DbfTable::createFromDefinitions(path, QStringLiteral("N,I,4,0;DOC,BINARY,10,0;"));
    DbfTable table;
    table.setFileName(path);
    table.open();
    for (int i = 1; i <= 6; ++i) {
        table.append();
        table.setValue(0, i);
        // Each case holds two "A:" paragraphs, the first followed by the case's number.
        table.setBlob(1, RtfWriter::fromPlainText(QStringLiteral("A: %1\nA: more").arg(i)));
        table.post();
    }
    // The filter keeps cases 4, 5 and 6, and the run must walk only those.
    table.setFilter(QStringLiteral("N > 3"));
    table.setFiltered(true);
    SectionCriteria c;
    // The lower-case "a:" still finds "A:", because caseSensitive is left unset.
    c.startText = QStringLiteral("a:");
    std::vector<SectionHit> hits;
    // Field 1 is DOC. The result is the hit count: two sections in each of three cases.
    const int n = SectionRetrieval::run(
        table, {1}, c, [&](SectionHit &&h) { hits.push_back(std::move(h)); }, 2);
    EXPECT_EQ(n, 6);
    ASSERT_EQ(hits.size(), 6u);
    EXPECT_EQ(hits[0].recNo, 4);
    // The first section of case 4 is "4", without the blank after "A:".
    EXPECT_EQ(hits[0].text, QStringLiteral("4"));
    EXPECT_EQ(hits[5].recNo, 6);
    EXPECT_EQ(SectionRetrievalColumns(), (QStringList{"Case #", "Case", "Variable", "Nb Words", "Text"}));
}

} // namespace

namespace
{
TEST(Sections, CaptionTellsHitsAndCases)
{
    // With zero hits the caption still says "hits".
    EXPECT_EQ(SectionRetrievalCaption(0, 9), QStringLiteral("Section Retrieval - 0 hits found in 9 cases"));
}
} // namespace
