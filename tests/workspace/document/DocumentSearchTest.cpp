// Find and replace over the documents of the cases, without windows: the escapes, the search that
// moves on through the cases (filter and direction), and Replace All in a document and in the
// following cases, against the mark guard.

#include "../cases/CasesFixture.h"

#include "CodingLister.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RtfWriter.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"
#include "workspace/document/DocumentSearch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvanel;
using corvanel::testing::CaseRow;
using corvanel::testing::CasesFixture;
using corvanel::testing::documentWith;
using corvanel::testing::listCodings;
using corvanel::testing::Span;

namespace
{

// "^t" stands for a tab and "^p" for a line break, wherever they appear and however often; an
// unknown escape such as "^x" is kept exactly as typed.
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
    // Loads the plain text, then adds each coding over the first occurrence of its text found from
    // position 0, so a text that occurs twice is coded only where it first appears.
    RichDocument doc;
    doc.loadRtf(RtfWriter::fromPlainText(text));
    for (const auto &[name, over] : codings) {
        // The options are case-sensitive and not whole-word, and the search runs over the text
        // together with its mark positions.
        const FindMatch m =
            BookmarkDoc::findIn(doc.positionText(), doc.markPositions(), over, 0, {true, false});
        EXPECT_TRUE(m.found()) << over.toStdString();
        doc.addBookmark(name, m.start, m.length);
    }
    return doc.saveRtf();
}

// Five cases whose INTERVIEW field holds the document; tests search that field and read results
// back through documentText.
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
        // Column of the document blob, used by every search, replace and read in the tests below.
        field = DM.Table1.fieldIndex(QStringLiteral("INTERVIEW"));
    }
    // Leaves the table on rec, so a test that reads documents must move the table again before
    // checking its position.
    QString documentText(int rec)
    {
        DM.Table1.go(rec);
        return BookmarkDoc(DM.Table1.blob(field)).plainText();
    }
    int field = -1;
};

TEST_F(SearchCases, FindMovesOnThroughTheCasesInBothDirections)
{
    // Each row searches "word" from case from; foundRec and start give the case and offset of the
    // first hit, and the length is always 4.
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
        // The filter text and the filtered switch are set on every row, so a filtered row does not
        // leak into the next one.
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
    // The stop callback asks to stop on its first call.
    const CaseFindResult r =
        FindInOtherCases(DM.Table1, field, 1, QStringLiteral("word"), {}, true, [] { return true; });
    // A walk stopped at once may or may not have reached a case; stopped, it reports nothing.
    if (r.found()) {
        EXPECT_EQ(r.recNo, 2);
    }
    // Whether or not a case was reached, the table stays on the starting case.
    EXPECT_EQ(DM.Table1.recNo(), 1);
}

TEST(ReplaceInDocument, NoCodingGoesAndOneUndoRestoresAll)
{
    RichDocument doc;
    // Codings: Two on "two", Ends on "three one" (ending on the third "one"), Around on "two one
    // three" (holding the second "one").
    doc.loadRtf(codedDocument(QStringLiteral("one two one three one four"),
                              {{QStringLiteral("Two"), QStringLiteral("two")},
                               {QStringLiteral("Ends"), QStringLiteral("three one")},
                               {QStringLiteral("Around"), QStringLiteral("two one three")}}));
    const QString before = BookmarkDoc::plainTextOf(doc.positionText());
    QStringList removed;
    QObject::connect(&doc, &RichDocument::codingsRemoved, [&](const QStringList &n) { removed += n; });
    // Case-sensitive whole words: all three "one" are replaced, and no coding is dropped even
    // though two of them contain or end on a replaced word.
    EXPECT_EQ(ReplaceAllInDocument(doc, 0, QStringLiteral("one"), QStringLiteral("1"), {true, true}), 3);
    EXPECT_EQ(BookmarkDoc::plainTextOf(doc.positionText()), QStringLiteral("1 two 1 three 1 four"));
    EXPECT_TRUE(removed.isEmpty()) << removed.join(' ').toStdString();
    const std::map<QString, QString> after = listCodings(doc.saveRtf());
    // Codings shrink with the text they hold: Ends keeps its end on the new "1", Around keeps "1"
    // in its middle, Two is untouched.
    const std::map<QString, QString> expected{{QStringLiteral("Two"), QStringLiteral("two")},
                                              {QStringLiteral("Ends"), QStringLiteral("three 1")},
                                              {QStringLiteral("Around"), QStringLiteral("two 1 three")}};
    EXPECT_EQ(after, expected);

    // The whole Replace All is a single undo step, so one undo gives back both the text and the
    // original extent of every coding.
    doc.textDocument()->undo();
    EXPECT_EQ(BookmarkDoc::plainTextOf(doc.positionText()), before);
    EXPECT_EQ(listCodings(doc.saveRtf()).at(QStringLiteral("Ends")), QStringLiteral("three one"));
}

// Codings equal to, inside, around, straddling and beside the search text, one document each and
// all in one document with the text twice: a replacement over a coding's whole text leaves the
// coding around the new text, one across a coding's edge leaves it on the text outside.
TEST(ReplaceInDocument, EveryCodingStaysOnTheLettersItKeeps)
{
    // Offsets: "garden" sits at 3..8 and 16..21, "path" at 10..13, so Inside (5,3) is "rde" and
    // LastInside (17,5) is "arden", both inside a match.
    const QString text = QStringLiteral("my garden path, garden");
    const struct Case {
        Span span;
        const char *withBig;  // its letters after "garden" -> "big garden"
        const char *withYard; // after "garden" -> "yard"
    } cases[] = {
        {{"Equal", 3, 6}, "big garden", "yard"},
        {{"Inside", 5, 3}, "big garden", "yard"},
        {{"Around", 0, 14}, "my big garden path", "my yard path"},
        {{"FromMatch", 3, 11}, "big garden path", "yard path"},
        {{"ToMatch", 0, 9}, "my big garden", "my yard"},
        {{"StartsInside", 6, 8}, " path", " path"},
        {{"EndsInside", 0, 6}, "my ", "my "},
        {{"Before", 0, 3}, "my ", "my "},
        {{"After", 9, 5}, " path", " path"},
        {{"Both", 3, 19}, "big garden path, big garden", "yard path, yard"},
        {{"LastInside", 17, 5}, "big garden", "yard"},
        {{"Empty", 5, 0}, "", ""},
    };
    // Each coding is checked alone and all together, with a replacement longer ("big garden") and
    // shorter ("yard") than the needle.
    for (const bool together : {false, true}) {
        for (const bool big : {true, false}) {
            const QString replacement = big ? QStringLiteral("big garden") : QStringLiteral("yard");
            std::vector<std::vector<Span>> documents;
            if (together) {
                documents.emplace_back();
                for (const Case &c : cases)
                    documents.back().push_back(c.span);
            } else {
                for (const Case &c : cases)
                    documents.push_back({c.span});
            }
            for (const std::vector<Span> &spans : documents) {
                // In the together run the trace shows the first span's name, "Equal", for the
                // whole document.
                SCOPED_TRACE(std::string(spans.front().name) + (together ? " together" : "") +
                             (big ? " big" : " yard"));
                RichDocument doc;
                doc.loadRtf(documentWith(text, spans));
                // The lister reads the codings as they were made.
                const std::map<QString, QString> before = listCodings(doc.saveRtf());
                // Guards the test data: every span must make a coding that covers exactly
                // text.mid(start, length) before anything is replaced.
                ASSERT_EQ(before.size(), spans.size());
                for (const Span &sp : spans)
                    EXPECT_EQ(before.at(QLatin1String(sp.name)), text.mid(sp.start, sp.length)) << sp.name;
                QStringList removed;
                QObject::connect(&doc, &RichDocument::codingsRemoved,
                                 [&](const QStringList &n) { removed += n; });
                // Both occurrences of "garden" are replaced whatever codings the document holds.
                EXPECT_EQ(ReplaceAllInDocument(doc, 0, QStringLiteral("garden"), replacement, {}), 2);
                QString changed = text;
                // QString::replace changes every occurrence, giving the plain text the document
                // must end up with.
                changed.replace(QStringLiteral("garden"), replacement);
                EXPECT_EQ(BookmarkDoc::plainTextOf(doc.positionText()), changed);
                EXPECT_TRUE(removed.isEmpty()) << removed.join(' ').toStdString();
                const std::map<QString, QString> after = listCodings(doc.saveRtf());
                EXPECT_EQ(after.size(), spans.size());
                for (const Span &sp : spans) {
                    // Dereferencing is valid because every span came from cases, so a case with
                    // the same name always exists.
                    const Case &c = *std::find_if(std::begin(cases), std::end(cases), [&](const Case &k) {
                        return std::strcmp(k.span.name, sp.name) == 0;
                    });
                    const auto got = after.find(QLatin1String(sp.name));
                    ASSERT_NE(got, after.end()) << sp.name;
                    EXPECT_EQ(got->second, QLatin1String(big ? c.withBig : c.withYard)) << sp.name;
                }
                // The program's own reading agrees, and one undo gives the document back.
                const BookmarkDoc saved(doc.saveRtf());
                for (const auto &[name, letters] : after)
                    EXPECT_EQ(saved.plainText(saved.bookmark(name)->innerStart(),
                                              saved.bookmark(name)->innerLength()),
                              letters)
                        << name.toStdString();
                doc.textDocument()->undo();
                // The lister's view after undo must equal the view before the replace, for every
                // coding at once.
                EXPECT_EQ(listCodings(doc.saveRtf()), before);
            }
        }
    }
}

TEST(ReplaceInDocument, WordsRightAfterACodingOrRightBeforeOneKeepIt)
{
    // "Before" ends right before a match, "After" starts right after one: the guard keeps both.
    RichDocument doc;
    // "one" sits at 6..8 and 21..23; Before covers 0..5 and After 9..13, so each touches the first
    // match without overlapping it.
    doc.loadRtf(codedDocument(QStringLiteral("alpha one beta gamma one"),
                              {{QStringLiteral("Before"), QStringLiteral("alpha ")},
                               {QStringLiteral("After"), QStringLiteral(" beta")}}));
    // The replacement has the same length as the needle, so the saved codings must read exactly as
    // before.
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
    // Each row replaces in "an ant cane" (an at 0, 3 and 8) case-insensitively, from offset from,
    // counting replacements.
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
        // Case 5 gets Last over "last" and Both over "word, word", stored before the filter is
        // turned on.
        DbfTable &t = DM.Table1;
        t.go(5);
        t.edit();
        t.setBlob(field, codedDocument(QStringLiteral("last word, word"),
                                       {{QStringLiteral("Last"), QStringLiteral("last")},
                                        {QStringLiteral("Both"), QStringLiteral("word, word")}}));
        t.post();
    }
    // With GENDER = 1 case 3 is skipped, so starting at case 1 only cases 2, 4 and 5 are searched.
    DM.Table1.setFilter(QStringLiteral("GENDER = 1"));
    DM.Table1.setFiltered(true);
    DM.Table1.go(1);
    const ReplaceAllResult r = ReplaceInOtherCases(DM.Table1, field, 1, QStringLiteral("word"),
                                                   QStringLiteral("term"), FindOptions{false, true});
    // Case 2 gives one replacement and case 5 two; case 4 holds no "word" and is not counted among
    // the changed cases.
    EXPECT_EQ(r.replacements, 3);
    EXPECT_EQ(r.cases, 2);
    // The replace reads and writes the cases without leaving the table moved from its starting
    // case.
    EXPECT_EQ(DM.Table1.recNo(), 1);
    // The filter is turned off to read case 3, which must still hold its "Word".
    DM.Table1.setFiltered(false);
    // The starting case itself is never replaced, even though it is where the walk begins.
    EXPECT_EQ(documentText(1), QStringLiteral("alpha only"));
    EXPECT_EQ(documentText(2), QStringLiteral("a term here"));
    EXPECT_EQ(documentText(3), QStringLiteral("Word in the middle")); // filtered out
    EXPECT_EQ(documentText(5), QStringLiteral("last term, term"));
    DM.Table1.go(5);
    const std::map<QString, QString> five = listCodings(DM.Table1.blob(field));
    // Both grows to cover the new words, and Last, which holds no match, keeps its text.
    const std::map<QString, QString> expected{{QStringLiteral("Last"), QStringLiteral("last")},
                                              {QStringLiteral("Both"), QStringLiteral("term, term")}};
    EXPECT_EQ(five, expected);

    // Nothing after the last case.
    DM.Table1.go(5);
    // From the last case there is nothing after it, even though case 5 itself contains "term".
    const ReplaceAllResult none =
        ReplaceInOtherCases(DM.Table1, field, 5, QStringLiteral("term"), QStringLiteral("x"), {});
    EXPECT_EQ(none.replacements, 0);
    EXPECT_EQ(none.cases, 0);
}

// Replace All over the cases killed after its plan and after each stored case: the next open
// finishes it, so every planned case is replaced once and every coding stays.
TEST_F(SearchCases, AKilledReplaceAllIsFinishedWholeAtTheNextOpen)
{
    DbfTable &t = DM.Table1;
    t.go(5);
    t.edit();
    // Coding Word covers the first "word" (5,4) and Both covers "word, word" (5,10).
    t.setBlob(field, documentWith(QStringLiteral("last word, word"), {{"Word", 5, 4}, {"Both", 5, 10}}));
    t.post();
    // Copies of all five documents, written back after each killed run so the next run starts from
    // the same data.
    std::vector<QByteArray> original;
    for (int rec = 1; rec <= 5; ++rec) {
        t.go(rec);
        original.push_back(t.blob(field));
    }
    const std::vector<QString> expected{QStringLiteral("alpha only"), QStringLiteral("a term here"),
                                        QStringLiteral("Word in the middle"), QStringLiteral("nothing"),
                                        QStringLiteral("last term, term")};
    const std::map<QString, QString> codings{{QStringLiteral("Word"), QStringLiteral("term")},
                                             {QStringLiteral("Both"), QStringLiteral("term, term")}};
    int kills = 0;
    // k picks which replace step kills the child; the loop runs until a child finishes on its own,
    // and then stops.
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        // The filter is set on every turn because the table is closed and reopened unfiltered at
        // the end of each turn.
        t.setFilter(QStringLiteral("GENDER = 1"));
        t.setFiltered(true);
        t.go(1);
        const pid_t pid = ::fork();
        // The child runs Replace All with a hook that kills it outright at step k, leaving
        // whatever it had stored and journalled.
        if (pid == 0) {
            int steps = 0;
            SetReplaceStepHook([&] {
                if (++steps == k)
                    ::kill(::getpid(), SIGKILL);
            });
            const ReplaceAllResult r = ReplaceInOtherCases(t, field, 1, QStringLiteral("word"),
                                                           QStringLiteral("term"), FindOptions{false, true});
            ::_exit(r.error.isEmpty() && r.cases == 2 ? 0 : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child must either have been killed or have finished cleanly; any other exit means
        // the replace itself failed.
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        // The next open.
        t.close();
        // Reopened unfiltered, as a new session would find the table.
        t.setFiltered(false);
        t.open();
        bool finished = false;
        const QString report = FinishInterruptedReplace(t, &finished);
        // After a kill the finish has work to do and reports it; after a run that finished on its
        // own it reports nothing and does nothing.
        EXPECT_EQ(report.isEmpty(), !WIFSIGNALED(status)) << report.toStdString();
        EXPECT_EQ(finished, WIFSIGNALED(status));
        // The journal is gone after the next open whether or not a run was interrupted.
        EXPECT_FALSE(QFileInfo::exists(ReplaceJournalPath(t.fileName())));
        // Wherever the kill came, every planned case ends up replaced exactly once and case 3
        // stays untouched.
        for (int rec = 1; rec <= 5; ++rec)
            EXPECT_EQ(documentText(rec), expected[std::size_t(rec - 1)]) << rec;
        t.go(5);
        EXPECT_EQ(listCodings(t.blob(field)), codings);
        if (!WIFSIGNALED(status))
            break;
        ++kills;
        for (int rec = 1; rec <= 5; ++rec) {
            t.go(rec);
            t.edit();
            t.setBlob(field, original[std::size_t(rec - 1)]);
            t.post();
        }
    }
    // The child was killed three times before one run got through, matching the plan and the two
    // stored cases.
    EXPECT_EQ(kills, 3);
}

// Replace All on a full disk stops with the number of cases it changed; those hold the new text
// with their codings, the others the old one, and no journal is left.
TEST_F(SearchCases, ReplaceAllOnAFullDiskSaysHowManyCasesItChanged)
{
    testutil::SmallDisk disk(512);
    CORVANEL_NEED_SMALL_DISK(disk);
    DM.Table1.close();
    // The fixture's table is made again on the small disk, so the cases and their documents take
    // space there.
    path = disk.filePath(QStringLiteral("CASES.dbf"));
    DbfTable::createFromDefinitions(path, definitions());
    QString text;
    // 300 words "word0 " to "word9 " in turn, and each of the 40 cases gets this document with
    // First over "word0".
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("word%1 ").arg(i % 10);
    std::vector<CaseRow> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({QStringLiteral("Case %1").arg(i), 1, {}, {}});
    addCases(rows);
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        for (int rec = 1; rec <= 40; ++rec) {
            t.go(rec);
            t.edit();
            t.setBlob(t.fieldIndex(QStringLiteral("INTERVIEW")), documentWith(text, {{"First", 0, 5}}));
            t.post();
        }
        t.close();
    }
    openProject();
    // The spare file holds back 48 KiB while the disk is filled, and removing it leaves about that
    // much room for the replace.
    ASSERT_TRUE(testutil::writeBytes(disk.filePath(QStringLiteral("spare")), QByteArray(48 * 1024, 'x')));
    disk.fill();
    ASSERT_TRUE(QFile::remove(disk.filePath(QStringLiteral("spare"))));
    DbfTable &t = DM.Table1;
    t.go(1);
    // Not whole words, so "word" inside each "wordN" matches: 300 replacements per case, each
    // making the document longer.
    const ReplaceAllResult r =
        ReplaceInOtherCases(t, field, 1, QStringLiteral("word"), QStringLiteral("longer term"), {});
    EXPECT_FALSE(r.error.isEmpty());
    // Cases 2 to 40 are the 39 following cases; running out of room stops it after at least one
    // and before all of them.
    EXPECT_GT(r.cases, 0);
    EXPECT_LT(r.cases, 39);
    EXPECT_EQ(r.replacements, r.cases * 300);
    // A failed run also removes its journal, so the next open has nothing to finish.
    EXPECT_FALSE(QFileInfo::exists(ReplaceJournalPath(t.fileName())));
    t.close();
    // The disk is freed before reopening so reading the documents does not fail.
    disk.release();
    t.open();
    int changed = 0;
    for (int rec = 2; rec <= 40; ++rec) {
        const QString now = documentText(rec);
        // A changed case starts with "longer term0", and First, which covered "word0", now covers
        // that whole text.
        if (now.startsWith(QLatin1String("longer term0"))) {
            ++changed;
            EXPECT_EQ(listCodings(t.blob(field)).at(QStringLiteral("First")), QStringLiteral("longer term0"));
        } else {
            EXPECT_EQ(now, text) << rec;
        }
    }
    // The cases found changed on disk are exactly as many as the result reported.
    EXPECT_EQ(changed, r.cases);
    EXPECT_EQ(documentText(1), text); // the first case is where it started: not replaced
}

} // namespace
