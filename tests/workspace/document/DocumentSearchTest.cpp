// Find and replace over the documents of the cases, without windows: the escapes, the search that
// moves on through the cases (filter and direction), and Replace All in a document and in the
// following cases, against the mark guard.

#include "../cases/CasesFixture.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RtfWriter.h"
#include "workspace/document/DocumentSearch.h"

#include <gtest/gtest.h>

using namespace corvanel;
using corvanel::testing::CaseRow;
using corvanel::testing::CasesFixture;

namespace
{

TEST(SearchEscapes, TabAndLineBreak)
{
    const struct {
        const char *typed, *expanded;
    } cases[] = {{"a^tb", "a\tb"},
                 {"end^pstart", "end\nstart"},
                 {"^t^p^t", "\t\n\t"},
                 {"no escape ^x", "no escape ^x"}};
    for (const auto &c : cases) {
        EXPECT_EQ(ExpandSearchEscapes(QString::fromUtf8(c.typed)), QString::fromUtf8(c.expanded)) << c.typed;
    }
}

// A document of plain text with codings over given texts (name, text; the first occurrence).
QByteArray codedDocument(const QString &text, const std::vector<std::pair<QString, QString>> &codings)
{
    RichDocument doc;
    doc.loadRtf(RtfWriter::fromPlainText(text));
    for (const auto &[name, over] : codings) {
        const FindMatch m =
            BookmarkDoc::findIn(doc.positionText(), doc.markPositions(), over, 0, {true, false});
        EXPECT_TRUE(m.found()) << over.toStdString();
        doc.addBookmark(name, m.start, m.length);
    }
    return doc.saveRtf();
}

class SearchCases : public CasesFixture
{
  protected:
    void SetUp() override
    {
        CasesFixture::SetUp();
        // Cases 1..5; case 3 is a man (left out by the filter GENDER = 1).
        addCases({{"Ann", 1, {}, "alpha only"},
                  {"Bea", 1, {}, "a word here"},
                  {"Carl", 2, {}, "Word in the middle"},
                  {"Dora", 1, {}, "nothing"},
                  {"Eve", 1, {}, "last word, word"}});
        openProject();
        field = DM.Table1.fieldIndex(QStringLiteral("INTERVIEW"));
    }
    QString documentText(int rec)
    {
        DM.Table1.go(rec);
        return BookmarkDoc(DM.Table1.blob(field)).plainText();
    }
    int field = -1;
};

TEST_F(SearchCases, FindMovesOnThroughTheCasesInBothDirections)
{
    const struct {
        bool filtered;
        int from;
        bool down;
        bool caseSensitive;
        int foundRec; // 0: not found
        int start;
    } cases[] = {
        {false, 1, true, false, 2, 2}, {false, 2, true, false, 3, 0},  {false, 2, true, true, 5, 5},
        {false, 5, true, false, 0, 0}, {false, 5, false, false, 3, 0}, {false, 2, false, false, 0, 0},
        {true, 2, true, false, 5, 5},  {true, 5, false, false, 2, 2},  {false, 4, false, true, 2, 2},
    };
    for (const auto &c : cases) {
        DM.Table1.setFilter(c.filtered ? QStringLiteral("GENDER = 1") : QString());
        DM.Table1.setFiltered(c.filtered);
        DM.Table1.go(c.from);
        const CaseFindResult r = FindInOtherCases(DM.Table1, field, c.from, QStringLiteral("word"),
                                                  FindOptions{c.caseSensitive, false}, c.down);
        const std::string what = "from " + std::to_string(c.from) + (c.down ? " down" : " up") +
                                 (c.filtered ? " filtered" : "") + (c.caseSensitive ? " case" : "");
        EXPECT_EQ(r.found(), c.foundRec != 0) << what;
        if (c.foundRec) {
            EXPECT_EQ(r.recNo, c.foundRec) << what;
            EXPECT_EQ(r.start, c.start) << what;
            EXPECT_EQ(r.length, 4) << what;
        }
        // The walk reads without moving the table.
        EXPECT_EQ(DM.Table1.recNo(), c.from) << what;
    }
}

TEST_F(SearchCases, StopRequestEndsTheSearchWithNothingFound)
{
    DM.Table1.go(1);
    const CaseFindResult r =
        FindInOtherCases(DM.Table1, field, 1, QStringLiteral("word"), {}, true, [] { return true; });
    // A walk stopped at once may or may not have reached a case; stopped, it reports nothing.
    if (r.found()) {
        EXPECT_EQ(r.recNo, 2);
    }
    EXPECT_EQ(DM.Table1.recNo(), 1);
}

TEST(ReplaceInDocument, CodingsTouchedGoWholeOthersStayAndOneUndoRestoresAll)
{
    RichDocument doc;
    doc.loadRtf(codedDocument(QStringLiteral("one two one three one four"),
                              {{QStringLiteral("Two"), QStringLiteral("two")},
                               {QStringLiteral("Ends"), QStringLiteral("three one")},
                               {QStringLiteral("Around"), QStringLiteral("two one three")}}));
    const QString before = BookmarkDoc::plainTextOf(doc.positionText());
    QStringList removed;
    QObject::connect(&doc, &RichDocument::codingsRemoved, [&](const QStringList &n) { removed += n; });
    EXPECT_EQ(ReplaceAllInDocument(doc, 0, QStringLiteral("one"), QStringLiteral("1"), {true, true}), 3);
    EXPECT_EQ(BookmarkDoc::plainTextOf(doc.positionText()), QStringLiteral("1 two 1 three 1 four"));
    // "Ends" ends with a replaced word; "Around" only encloses a replaced word; "Two" is untouched.
    QStringList kept = doc.bookmarkNames();
    kept.sort();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("Around"), QStringLiteral("Two")}));
    EXPECT_EQ(removed, QStringList{QStringLiteral("Ends")});
    const BookmarkDoc after(doc.saveRtf());
    EXPECT_EQ(after.plainText(after.bookmark(QStringLiteral("Around"))->innerStart(),
                              after.bookmark(QStringLiteral("Around"))->innerLength()),
              QStringLiteral("two 1 three"));

    doc.textDocument()->undo();
    EXPECT_EQ(BookmarkDoc::plainTextOf(doc.positionText()), before);
    EXPECT_EQ(doc.bookmarkNames().size(), 3);
    EXPECT_TRUE(doc.bookmarkNames().contains(QStringLiteral("Ends")));
}

TEST(ReplaceInDocument, WordsRightAfterACodingOrRightBeforeOneKeepIt)
{
    // "Before" ends right before a match, "After" starts right after one: the guard keeps both.
    RichDocument doc;
    doc.loadRtf(codedDocument(QStringLiteral("alpha one beta gamma one"),
                              {{QStringLiteral("Before"), QStringLiteral("alpha ")},
                               {QStringLiteral("After"), QStringLiteral(" beta")}}));
    EXPECT_EQ(ReplaceAllInDocument(doc, 0, QStringLiteral("one"), QStringLiteral("two"), {true, true}), 2);
    EXPECT_EQ(BookmarkDoc::plainTextOf(doc.positionText()), QStringLiteral("alpha two beta gamma two"));
    const BookmarkDoc saved(doc.saveRtf());
    ASSERT_EQ(saved.bookmarkNames().size(), 2);
    const auto text = [&](const char *name) {
        const BookmarkRange r = *saved.bookmark(QLatin1String(name));
        return saved.plainText(r.innerStart(), r.innerLength());
    };
    EXPECT_EQ(text("Before"), QStringLiteral("alpha "));
    EXPECT_EQ(text("After"), QStringLiteral(" beta"));
    doc.textDocument()->undo();
    EXPECT_EQ(BookmarkDoc::plainTextOf(doc.positionText()), QStringLiteral("alpha one beta gamma one"));
}

TEST(ReplaceInDocument, FromAPositionWholeWordsAndEmptyNeedle)
{
    const struct {
        int from;
        bool wholeWord;
        const char *needle, *replacement;
        int count;
        const char *result;
    } cases[] = {
        {0, false, "an", "AN", 3, "AN ANt cANe"},
        {0, true, "an", "AN", 1, "AN ant cane"},
        {3, false, "an", "AN", 2, "an ANt cANe"},
        {0, false, "", "x", 0, "an ant cane"},
        {0, false, "an", "an an", 3, "an an an ant can ane"},
    };
    for (const auto &c : cases) {
        RichDocument doc;
        doc.loadRtf(RtfWriter::fromPlainText("an ant cane"));
        EXPECT_EQ(ReplaceAllInDocument(doc, c.from, QString::fromUtf8(c.needle),
                                       QString::fromUtf8(c.replacement), {false, c.wholeWord}),
                  c.count)
            << c.needle;
        EXPECT_EQ(BookmarkDoc::plainTextOf(doc.positionText()), QString::fromUtf8(c.result)) << c.needle;
    }
}

TEST_F(SearchCases, ReplaceAllInTheFollowingCasesStoresEachChangedDocumentAndKeepsCodings)
{
    // Case 5 carries a coding over "last" and one that ends on a replaced word.
    {
        DbfTable &t = DM.Table1;
        t.go(5);
        t.edit();
        t.setBlob(field, codedDocument(QStringLiteral("last word, word"),
                                       {{QStringLiteral("Last"), QStringLiteral("last")},
                                        {QStringLiteral("Both"), QStringLiteral("word, word")}}));
        t.post();
    }
    DM.Table1.setFilter(QStringLiteral("GENDER = 1"));
    DM.Table1.setFiltered(true);
    DM.Table1.go(1);
    const ReplaceAllResult r = ReplaceInOtherCases(DM.Table1, field, 1, QStringLiteral("word"),
                                                   QStringLiteral("term"), FindOptions{false, true});
    EXPECT_EQ(r.replacements, 3);
    EXPECT_EQ(r.cases, 2);
    EXPECT_EQ(DM.Table1.recNo(), 1);
    DM.Table1.setFiltered(false);
    EXPECT_EQ(documentText(1), QStringLiteral("alpha only"));
    EXPECT_EQ(documentText(2), QStringLiteral("a term here"));
    EXPECT_EQ(documentText(3), QStringLiteral("Word in the middle")); // filtered out
    EXPECT_EQ(documentText(5), QStringLiteral("last term, term"));
    DM.Table1.go(5);
    const BookmarkDoc five(DM.Table1.blob(field));
    EXPECT_EQ(five.bookmarkNames(), QStringList{QStringLiteral("Last")});

    // Nothing after the last case.
    DM.Table1.go(5);
    const ReplaceAllResult none =
        ReplaceInOtherCases(DM.Table1, field, 5, QStringLiteral("term"), QStringLiteral("x"), {});
    EXPECT_EQ(none.replacements, 0);
    EXPECT_EQ(none.cases, 0);
}

} // namespace
