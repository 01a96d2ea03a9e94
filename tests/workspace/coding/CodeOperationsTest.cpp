// The walks that rewrite codings in every document of a case table, over our own documents and
// LibreOffice-written ones (fields, a table, a picture).

#include "workspace/coding/CodeOperations.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/CodeBookPort.h"
#include "workspace/coding/CodingName.h"
#include "workspace/program/MainState.h"

#include "CodeOpsTestUtil.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AppError.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;
using namespace codeops;

namespace
{

// Returns the raw bytes of the LibreOffice-written fixture codeops/lo_docN.rtf. fill alternates n
// between 1 and 2, and the byte test asserts the result is not empty before working on it.
QByteArray loDoc(int n)
{
    return testutil::readBytes(testutil::fixturePath(QStringLiteral("codeops/lo_doc%1.rtf").arg(n)));
}

// The codebook as a list in memory, recording what the operations did to it.
struct FakeCodebook {
    // The code names in codebook order. renameCode replaces in place, so a rename keeps the
    // position, which the tests check by comparing whole lists.
    QStringList codes;
    // Each port call in the order it came, such as "copy Famille Family" then "save". Tests
    // compare the whole list, so any extra call fails them.
    QStringList calls;
    bool saves = true; // false: the codebook cannot be written (a full disk)
    // Every lambda captures this, so the FakeCodebook must outlive the returned port, and a copy
    // of the struct would still be bound to the original.
    CodebookPort port()
    {
        CodebookPort p;
        p.codeNames = [this] { return codes; };
        p.renameCode = [this](const QString &o, const QString &n) {
            codes.replace(codes.indexOf(o), n);
            calls << "rename " + o + " " + n;
        };
        p.copyCode = [this](const QString &o, const QString &n) {
            codes << n;
            calls << "copy " + o + " " + n;
        };
        // removeAll drops every equal entry, so a duplicated name cannot survive a removal.
        p.removeCode = [this](const QString &c) {
            codes.removeAll(c);
            calls << "remove " + c;
        };
        // Appends the whole batch and logs it comma-joined, e.g. "recover X,Y".
        p.addRecoveredCodes = [this](const QStringList &c) {
            codes << c;
            calls << "recover " + c.join(',');
        };
        // The call is logged before returning, so a save that fails with saves false still shows
        // up in calls.
        p.save = [this] {
            calls << "save";
            return saves;
        };
        return p;
    }
};

// Each test gets a new table file in its own temporary folder, opened in SetUp and closed in
// TearDown.
class CodeOperationsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = createTable(dir.path());
        table.setFileName(path);
        // The table stays open for the whole test, so appendCase and the walks all work on this
        // one open table.
        table.open();
    }
    // Closing here happens before the members are destroyed, so the table file is closed before
    // QTemporaryDir removes the folder.
    void TearDown() override { table.close(); }

    // Fills the table: every case holds the LibreOffice documents and one of ours.
    void fill(int cases)
    {
        // Even i gets lo_doc1 and odd i gets lo_doc2, so with rec = i + 1 odd records hold
        // lo_doc1: fill(3) gives case1 lo_doc1, case2 lo_doc2, case3 lo_doc1. The second document
        // mixes a Famille coding, a Fam coding whose comment after Mark names Famille, and a
        // FamilleX coding. The memo text only looks like a coding.
        for (int i = 0; i < cases; ++i) {
            appendCase(table, QStringLiteral("case%1").arg(i + 1), i % 2 ? loDoc(2) : loDoc(1),
                       documentWith({"Famille:45000&Marie%" + QString::number(i) + Mark,
                                     "Fam:45000&marie%1" + Mark + "Famille:1&Marie%2",
                                     "FamilleX:45000&Jean%3" + Mark}),
                       "Famille:plain memo text");
            // Taken right after each append and stored in the field order docsOf uses (blob 1, 3,
            // 2), so original[rec - 1] compares field by field with docsOf(rec).
            original.append({table.blob(1), table.blob(3), table.blob(2)});
        }
    }
    // The three blob fields of one case: the LibreOffice document, our own document, and the plain
    // memo.
    struct Docs {
        QByteArray interview, second, notes;
    };
    // Reads the stored record rec and picks memo fields 1, 3 and 2, giving the same layout that
    // fill saved in original.
    Docs docsOf(int rec)
    {
        const char *data = table.recordData(rec);
        return {table.memoAt(data, rec, 1), table.memoAt(data, rec, 3), table.memoAt(data, rec, 2)};
    }

    QTemporaryDir dir;
    QString path;
    DbfTable table;
    QList<Docs> original;
};

// Keeps the code part of every bookmark name, duplicates included, so count() on the result counts
// codings and not distinct codes.
QStringList codesOf(const QByteArray &bytes)
{
    QStringList codes;
    for (const QString &n : namesOf(bytes))
        codes << CodingCode(n);
    return codes;
}

} // namespace

// For both LibreOffice documents a rename of Famille may change only the names of Famille
// bookmarks. The bytes outside the bookmarks, the text positions and the other bookmarks must stay
// exactly as they were.
TEST_F(CodeOperationsTest, LibreOfficeDocumentsKeepEveryByteOutsideTheRenamedNames)
{
    for (int n : {1, 2}) {
        const QByteArray before = loDoc(n);
        ASSERT_FALSE(before.isEmpty());
        BookmarkDoc doc(before);
        const QStringList names = doc.bookmarkNames();
        // At least five bookmarks, so the check covers several names and not only the ones
        // renamed.
        ASSERT_GE(names.size(), 5);
        const int changed = ChangeCodesInDocument(doc, "Famille", "Family");
        EXPECT_EQ(changed, n == 1 ? 2 : 2);
        EXPECT_EQ(withoutBookmarks(doc.bytes()), withoutBookmarks(before)) << n;
        QStringList expected;
        for (const QString &name : names)
            expected << (CodingCode(name) == "Famille" ? WithCode(name, "Family") : name);
        EXPECT_EQ(doc.bookmarkNames(), expected);
        // The text, the table and the picture are where they were.
        EXPECT_EQ(doc.positionText(), BookmarkDoc(before).positionText());
        // Only bookmarks of other codes are compared, because the renamed ones no longer exist
        // under their old names.
        for (const QString &name : names) {
            if (CodingCode(name) != "Famille") {
                EXPECT_EQ(doc.bookmark(name), BookmarkDoc(before).bookmark(name));
            }
        }
    }
}

TEST_F(CodeOperationsTest, RenameReachesEveryCaseFilteredOrNotAndTouchesOnlyThatCode)
{
    fill(6);
    // Deletes the current record, which after fill(6) is case6.
    table.deleteRecord(); // the last case is deleted: a walk leaves it alone
    table.setFilter(QStringLiteral("NAME = 'case1'"));
    table.setFiltered(true);
    table.first();
    // A filter that shows only case1 and a cursor on record 2. The walk must reach every case
    // anyway and then give back the filter and the position, as checked below.
    table.go(2);

    const WalkResult r = FastChangeCodes(table, "Famille", "Family");
    EXPECT_TRUE(r.complete());
    // visited is 6 even though the filter shows only case1.
    EXPECT_EQ(r.visited, 6);
    EXPECT_TRUE(table.filtered());
    EXPECT_EQ(table.recNo(), 2);
    EXPECT_FALSE(CaseListBusy);
    for (int rec = 1; rec <= 6; ++rec) {
        const Docs d = docsOf(rec);
        const Docs &o = original[rec - 1];
        // The memo holds "Famille:plain memo text" and must come out byte for byte unchanged.
        EXPECT_EQ(d.notes, o.notes) << "plain memos are never visited";
        // The deleted case6 keeps its LibreOffice document untouched.
        if (rec == 6) {
            EXPECT_EQ(d.interview, o.interview);
            continue;
        }
        for (const QByteArray *doc : {&d.interview, &d.second}) {
            EXPECT_FALSE(codesOf(*doc).contains("Famille")) << rec;
        }
        EXPECT_TRUE(codesOf(d.second).contains("Family"));
        EXPECT_TRUE(codesOf(d.second).contains("Fam"));
        EXPECT_TRUE(codesOf(d.second).contains("FamilleX"));
        // Odd records hold lo_doc1, whose "Famille (forte)" is a different code and must survive a
        // rename of Famille.
        EXPECT_TRUE(codesOf(d.interview).contains("Famille (forte)") || rec % 2 == 0);
        EXPECT_EQ(withoutBookmarks(d.interview), withoutBookmarks(o.interview));
        EXPECT_EQ(withoutBookmarks(d.second), withoutBookmarks(o.second));
        // The comment that names the code is not rewritten.
        EXPECT_TRUE(namesOf(d.second).contains("Fam:45000&marie%1" + Mark + "Famille:1&Marie%2"));
    }
    // Five live cases times their two coded documents, each changed once, make 10.
    EXPECT_EQ(r.documentsChanged, 10);
}

// A and B are deleted while AB, whose name joins them, must stay. Three codings change: A:1, B:1
// and A:2, the last of which keeps its comment naming B. The plain text must not move.
TEST_F(CodeOperationsTest, DeletingTwoCodesLeavesACodeWhoseNameJoinsThem)
{
    appendCase(
        table, "c",
        documentWith({"A:1&x%1" + Mark, "B:1&x%2" + Mark, "AB:1&x%3" + Mark, "A:2&y%4" + Mark + "B:"}));
    const QByteArray before = table.blob(1);
    FakeCodebook book{{"A", "B", "AB"}, {}};
    CodebookPort port = book.port();
    const WalkResult r = DeleteCodesEverywhere(table, port, {"A", "B"});
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.codingsChanged, 3);
    const QByteArray after = docsOf(1).interview;
    EXPECT_EQ(namesOf(after), QStringList{"AB:1&x%3" + Mark});
    EXPECT_EQ(BookmarkDoc(after).plainText(), BookmarkDoc(before).plainText());
    // Of A, B and AB the codebook keeps only AB.
    EXPECT_EQ(book.codes, QStringList{"AB"});
}

// Merging A into B moves A's codings to B. A:1&x%7 would then clash with the existing B:1&x%7, so
// one of the two gets a new number after the %, which the regex accepts as any digits.
TEST_F(CodeOperationsTest, MergeMovesCodingsAndDrawsAnotherRandomPartOnACollision)
{
    appendCase(table, "c", documentWith({"A:1&x%7" + Mark + "n", "B:1&x%7" + Mark + "n", "A:2&y%8" + Mark}));
    FakeCodebook book{{"A", "B"}, {}};
    CodebookPort port = book.port();
    const WalkResult r = MergeCodeEverywhere(table, port, "A", "B");
    EXPECT_TRUE(r.complete());
    const QStringList names = namesOf(docsOf(1).interview);
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.filter(QRegularExpression("^B:1&x%\\d+" + Mark + "n$")).size(), 2);
    EXPECT_TRUE(names.contains("B:2&y%8" + Mark));
    EXPECT_EQ(book.codes, QStringList{"B"});
    // B already exists, so the codebook only loses A and is saved. It is not renamed.
    EXPECT_EQ(book.calls, (QStringList{"remove A", "save"}));
}

// Coder matching ignores letter case: "marie" hits Marie and MARIE. The "&Marie% said" comment
// after Mark is not rewritten, Paul's coding goes, and Zoe's goes too through Zoey.
TEST_F(CodeOperationsTest, CoderRenamesMatchAnyCaseAndChangeOnlyTheCoderPart)
{
    appendCase(table, "c",
               documentWith({"A:1&Marie%1" + Mark + "&Marie% said", "A:1&MARIE%2" + Mark, "A:1&Jean%3" + Mark,
                             "A:1&Paul%4" + Mark, "A:1&Zoe%5" + Mark}));
    // Marie becomes Maria; Paul is removed; Zoe is renamed and then removed in the same session.
    const WalkResult r = ChangeCoders(table, {"marie\tMaria", "Paul\t", "Zoe\tZoey", "Zoey\t"});
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(namesOf(docsOf(1).interview), (QStringList{"A:1&Maria%1" + Mark + "&Marie% said",
                                                         "A:1&Maria%2" + Mark, "A:1&Jean%3" + Mark}));
}

// Without a case table (a codebook edited before any project is open) an operation has no
// documents to protect: it keeps no journal, least of all in the current folder, where another
// program started in the same folder would take it for an unfinished operation of its own.
TEST(CodeOperationsWithoutATable, KeepNoJournalAndNeverBlockEachOther)
{
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    // The test changes the current folder to a temporary one, so the folder it started in is saved
    // here and restored at the end.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    // A table that was never opened stands for having no project.
    DbfTable closed;
    FakeCodebook book{{"A", "B", "C"}, {}};
    CodebookPort port = book.port();
    // A journal another run left in the current folder stops nothing here either.
    ASSERT_TRUE(testutil::writeBytes(here.filePath(".WALK"), "CORVANEL WALK 1\nop\tdelete\n"));
    // The stale .WALK journal is present during these three calls, and each must run without
    // throwing.
    EXPECT_NO_THROW(DeleteCodesEverywhere(closed, port, {"A"}));
    EXPECT_NO_THROW(RenameCodeEverywhere(closed, port, "B", "D"));
    EXPECT_NO_THROW(MergeCodeEverywhere(closed, port, "C", "D"));
    // The stale journal is removed, so the empty-folder check below shows that the operations
    // wrote nothing of their own.
    QFile::remove(here.filePath(".WALK"));
    EXPECT_NO_THROW(DeleteCodesEverywhere(closed, port, {"D"}));
    EXPECT_TRUE(
        QDir(here.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    QDir::setCurrent(before);
}

// ComposeCoderChanges folds a sequence of "old\tnew" lines into one map from lower-cased old name
// to final name. An empty target means removal.
TEST(CoderChanges, ComposeFollowsChainsSwapsAndReusedNames)
{
    using Map = QHash<QString, QString>;
    // A to B, then B to C: a ends as C. No entry is kept for b, because the B that was renamed is
    // A's new name.
    EXPECT_EQ(ComposeCoderChanges({"A\tB", "B\tC"}), (Map{{"a", "C"}}));
    // B removed, then A renamed to B: the old b is removed and a becomes the new B.
    EXPECT_EQ(ComposeCoderChanges({"B\t", "A\tB"}), (Map{{"b", ""}, {"a", "B"}}));
    // Swapping through T: A goes to T and then B, and B goes to A, so a maps to B and b maps to A.
    // T never had codings.
    EXPECT_EQ(ComposeCoderChanges({"A\tT", "B\tA", "T\tB"}), (Map{{"a", "B"}, {"b", "A"}}));
    // B renamed away, then a new coder B made and renamed: the new one has no codings yet.
    EXPECT_EQ(ComposeCoderChanges({"B\tC", "B\tD"}), (Map{{"b", "C"}}));
}

TEST_F(CodeOperationsTest, ACancelledWalkLeavesEveryDocumentWholeAndTheCodebookAgreeing)
{
    // The progress callback returns done < 4, so the walk stops after four of the eight cases.
    fill(8);
    FakeCodebook book{{"Famille", "Fam", "Travail"}, {}};
    CodebookPort port = book.port();
    const WalkResult r =
        RenameCodeEverywhere(table, port, "Famille", "Family", [](int done, int) { return done < 4; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.visited, 4);
    for (int rec = 1; rec <= 8; ++rec) {
        const Docs d = docsOf(rec);
        const Docs &o = original[rec - 1];
        // Checks both coded documents of each case. Cases 1 to 4 must be fully changed and cases 5
        // to 8 byte-identical to the originals.
        for (const auto &[now, was] : {std::pair{d.interview, o.interview}, std::pair{d.second, o.second}}) {
            const QStringList codes = codesOf(now);
            if (rec <= 4) {
                EXPECT_FALSE(codes.contains("Famille")) << rec; // fully changed
                EXPECT_TRUE(codes.contains("Family")) << rec;
            } else {
                EXPECT_EQ(now, was) << rec; // as it was
            }
        }
    }
    // Both names are in documents, so both are in the codebook.
    EXPECT_TRUE(book.codes.contains("Famille"));
    EXPECT_TRUE(book.codes.contains("Family"));
    // Because both names now hold codings, the codebook copies Famille to Family instead of
    // renaming it, and is saved.
    EXPECT_EQ(book.calls, (QStringList{"copy Famille Family", "save"}));
}

TEST_F(CodeOperationsTest, AFailedWalkKeepsTheDocumentsWholeAndTheCodesThatStillHoldCodings)
{
    fill(5);
    FakeCodebook book{{"Famille"}, {}};
    CodebookPort port = book.port();
    // The callback throws when the third case is done. The walk must report the message in r.error
    // rather than let the exception escape.
    const WalkResult r = DeleteCodesEverywhere(table, port, {"Famille"}, [](int done, int) {
        if (done == 3)
            throw AppError("disk full");
        return true;
    });
    EXPECT_TRUE(r.error.startsWith("disk full")) << r.error.toStdString();
    // The next open finishes the deletion.
    EXPECT_TRUE(QFileInfo::exists(OperationJournalPath(path)));
    // After the failure the table is back in Browse state and not left in an edit.
    EXPECT_EQ(table.state(), DbfTable::State::Browse);
    for (int rec = 1; rec <= 5; ++rec) {
        // Cases 1 to 3 were changed before the throw, while cases 4 and 5 must still hold their
        // Famille codings unchanged.
        const bool changed = rec <= 3;
        EXPECT_EQ(codesOf(docsOf(rec).second).contains("Famille"), !changed) << rec;
        if (!changed) {
            EXPECT_EQ(docsOf(rec).interview, original[rec - 1].interview);
        }
    }
    // Famille still names codings in cases 4 and 5, so the codebook is neither changed nor saved.
    EXPECT_EQ(book.codes, QStringList{"Famille"});
    EXPECT_TRUE(book.calls.isEmpty());
}

TEST_F(CodeOperationsTest, RenameRefusesNamesThatWouldBreakCodingsOrClash)
{
    fill(1);
    FakeCodebook book{{"Famille", "Travail"}, {}};
    CodebookPort port = book.port();
    // Names refused: empty, names holding ":", "&", "%", "|" or Mark, and "travail", which differs
    // from the existing Travail only in letter case. Each must throw AppError before any document
    // or codebook change.
    for (const QString &bad : {QString(), QString("A:B"), QString("A&B"), QString("A%"), QString("A|B"),
                               "A" + Mark, QString("travail")})
        EXPECT_THROW(RenameCodeEverywhere(table, port, "Famille", bad), AppError) << bad.toStdString();
    EXPECT_EQ(docsOf(1).second, original[0].second);
    EXPECT_TRUE(book.calls.isEmpty());
    // Another letter case of the same code is a rename.
    EXPECT_TRUE(RenameCodeEverywhere(table, port, "Famille", "FAMILLE").complete());
    EXPECT_TRUE(codesOf(docsOf(1).second).contains("FAMILLE"));
    EXPECT_EQ(book.codes, (QStringList{"FAMILLE", "Travail"}));
}

TEST_F(CodeOperationsTest, ClearingRemovesEveryBookmarkAndKeepsTheText)
{
    fill(3);
    // Clearing all codings needs no codebook port. Every bookmark goes, the LibreOffice bytes
    // outside the bookmarks stay, and our document's text stays.
    const WalkResult r = ClearAllCodings(table);
    EXPECT_TRUE(r.complete());
    for (int rec = 1; rec <= 3; ++rec) {
        const Docs d = docsOf(rec);
        EXPECT_TRUE(namesOf(d.interview).isEmpty());
        EXPECT_TRUE(namesOf(d.second).isEmpty());
        EXPECT_EQ(withoutBookmarks(d.interview), withoutBookmarks(original[rec - 1].interview));
        EXPECT_EQ(BookmarkDoc(d.second).plainText(), BookmarkDoc(original[rec - 1].second).plainText());
    }
}

TEST_F(CodeOperationsTest, RecoveringLostCodesAddsThemOnceUnderRecovered)
{
    fill(2);
    QTemporaryDir d;
    const QString lpj = d.filePath("CASES.lpj");
    // The codebook lists famille and Travail under the Themes group.
    ASSERT_TRUE(testutil::writeBytes(
        lpj, "[DATA]\r\nX=1\r\n\r\n[CODES]\r\nThemes\r\n\\famille\tdesc\t0-1\t\t255\tF\r\n"
             "\\Travail\t\t0-2\t\t65280\tT\r\n"));
    QStringList lost;
    {
        CodeBook book;
        ASSERT_TRUE(book.loadFile(lpj, false));
        CodebookPort port = MakeCodebookPort(book, [&] {
            const bool saved = book.saveFile(lpj);
            EXPECT_TRUE(saved);
            return saved;
        });
        const WalkResult r = RecoverLostCodes(table, port, lost);
        EXPECT_TRUE(r.complete());
    }
    // Famille in the documents matches the codebook's famille regardless of case, so it is not
    // lost. The five other codes found in the documents come back sorted.
    EXPECT_EQ(lost, (QStringList{"Emotion", "Fam", "Famille (forte)", "FamilleX", "Lieu"}));
    const QStringList lines = IniFile(lpj).readRawSection("CODES");
    EXPECT_EQ(lines.mid(0, 3),
              (QStringList{"Themes", "\\famille\tdesc\t0-1\t\t255\tF", "\\Travail\t\t0-2\t\t65280\tT"}));
    // The three original lines come first, then a Recovered group line, then the five recovered
    // codes: 9 lines in all.
    EXPECT_EQ(lines.at(3), "Recovered");
    EXPECT_TRUE(lines.at(4).startsWith("\\Emotion\tRecovered code\t0-"));
    EXPECT_TRUE(lines.at(4).endsWith("\t\t255\tF"));
    EXPECT_EQ(lines.size(), 9);
    // A second run finds nothing more.
    CodeBook reread;
    ASSERT_TRUE(reread.loadFile(lpj, false));
    CodebookPort again = MakeCodebookPort(reread, [&] {
        const bool saved = reread.saveFile(lpj);
        EXPECT_TRUE(saved);
        return saved;
    });
    // The second run finds every code already in the codebook, so lost is empty and no line is
    // added.
    EXPECT_TRUE(RecoverLostCodes(table, again, lost).complete());
    EXPECT_TRUE(lost.isEmpty());
    EXPECT_EQ(IniFile(lpj).readRawSection("CODES").size(), 9);
}

TEST(SampleProject, RenamingACodeReachesEveryDocumentAndTheCodebook)
{
    QTemporaryDir d;
    const QString from = QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample/");
    for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"}) {
        ASSERT_TRUE(QFile::copy(from + f, d.filePath(f))) << f;
        // The copies are made owner-writable so the walk and the codebook save can write them.
        QFile::setPermissions(d.filePath(f), QFile::ReadOwner | QFile::WriteOwner);
    }
    DbfTable t;
    t.setFileName(d.filePath("SAMPLE.dbf"));
    t.open();
    // Counts the codings of a code over every blob field of every record. Because codesOf keeps
    // duplicates, this counts codings and not documents.
    auto codings = [&t](const QString &code) {
        int n = 0;
        for (int rec = 1; rec <= t.recordCount(); ++rec)
            for (int f = 0; f < t.fieldCount(); ++f)
                if (t.field(f).type == FieldType::Blob)
                    n += int(codesOf(t.memoAt(t.recordData(rec), rec, f)).count(code));
        return n;
    };
    const int work = codings("Work");
    ASSERT_GT(work, 0);
    CodeBook book;
    ASSERT_TRUE(book.loadFile(d.filePath("SAMPLE.lpj"), false));
    CodebookPort port = MakeCodebookPort(book, [&] {
        const bool saved = book.saveFile(d.filePath("SAMPLE.lpj"));
        EXPECT_TRUE(saved);
        return saved;
    });
    EXPECT_TRUE(RenameCodeEverywhere(t, port, "Work", "Employment").complete());
    EXPECT_EQ(codings("Work"), 0);
    EXPECT_EQ(codings("Employment"), work);
    const QStringList lines = IniFile(d.filePath("SAMPLE.lpj")).readRawSection("CODES");
    // The codebook line keeps its description and its other fields, and only the name changes.
    EXPECT_TRUE(lines.contains("\\Employment\tPaid work, jobs, looking for work\t0-93012\t\t255\tF"));
    EXPECT_TRUE(lines.filter(QRegularExpression("^\\\\Work\\t")).isEmpty());
    t.close();
}

// The codebook cannot be written after the walk: the journal stays, the failure is told, and
// the next open finishes the operation; a new operation finishes it first.
TEST_F(CodeOperationsTest, ACodebookThatCannotBeWrittenKeepsTheJournalUntilTheOperationIsFinished)
{
    fill(2);
    FakeCodebook book;
    book.codes = {"Famille", "Fam", "FamilleX"};
    // The walk succeeds but the save fails, so the operation reports an error and keeps its
    // journal.
    book.saves = false;
    CodebookPort port = book.port();
    const WalkResult r = RenameCodeEverywhere(table, port, "Famille", "Family");
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(OperationJournalPath(path)));
    // The next open: the codebook as it was read from the disk, written this time.
    FakeCodebook reread;
    reread.codes = {"Famille", "Fam", "FamilleX"};
    CodebookPort again = reread.port();
    bool finished = false;
    FinishInterruptedOperation(table, again, &finished);
    EXPECT_TRUE(finished);
    // Finishing replaces Famille in place and keeps the order.
    EXPECT_EQ(reread.codes, (QStringList{"Family", "Fam", "FamilleX"}));
    EXPECT_FALSE(QFileInfo::exists(OperationJournalPath(path)));

    // Deleting fails the same way; the rename that follows in the same run finishes it first.
    book.codes = {"Family", "Fam", "FamilleX"};
    EXPECT_FALSE(DeleteCodesEverywhere(table, port, {"Fam"}).error.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(OperationJournalPath(path)));
    book.saves = true;
    book.calls.clear();
    // The rename first finishes the pending delete of Fam, then renames FamilleX. This is why Fam
    // is gone from both the codebook and the documents.
    EXPECT_TRUE(RenameCodeEverywhere(table, port, "FamilleX", "Other").complete());
    EXPECT_EQ(book.codes, (QStringList{"Family", "Other"}));
    EXPECT_FALSE(QFileInfo::exists(OperationJournalPath(path)));
    for (int rec = 1; rec <= 2; ++rec)
        EXPECT_FALSE(codesOf(docsOf(rec).second).contains("Fam"));
}

// A rename on a full disk stops part way and cannot write the codebook: after the next open
// every coding belongs to a code of the codebook, all of them under the new name.
TEST(FullDiskCodeOperations, ARenameThatRunsOutOfSpaceIsFinishedAtTheNextOpen)
{
    testutil::SmallDisk disk(2048);
    CORVANEL_NEED_SMALL_DISK(disk);
    const QString path = createTable(disk.path());
    const QString lpj = disk.filePath(QStringLiteral("CASES.lpj"));
    ASSERT_TRUE(
        testutil::writeBytes(lpj, "[DATA]\r\nX=1\r\n\r\n[CODES]\r\nThemes\r\n\\Famille\t\t0-1\t\t255\tF\r\n"
                                  "\\Travail\t\t0-2\t\t65280\tT\r\n"));
    DbfTable table;
    table.setFileName(path);
    table.open();
    QStringList names;
    // Twelve Famille codings per document over 60 cases make 720 codings.
    for (int i = 0; i < 12; ++i)
        names << "Famille:45000&Marie%" + QString::number(i) + Mark;
    for (int i = 0; i < 60; ++i)
        appendCase(table, QStringLiteral("case%1").arg(i), documentWith(names));
    // 11 + 120 = 131 characters, so each renamed document grows and the disk runs out part way.
    const QString longName = "Famille et " + QString(120, u'x');
    auto countOf = [&](const QString &code) {
        int n = 0;
        for (int rec = 1; rec <= table.recordCount(); ++rec)
            n += int(codesOf(table.memoAt(table.recordData(rec), rec, 1)).count(code));
        return n;
    };
    const int codings = countOf("Famille");
    ASSERT_EQ(codings, 60 * 12);
    // Room for the journal and a part of the walk.
    ASSERT_TRUE(testutil::writeBytes(disk.filePath(QStringLiteral("spare")), QByteArray(24 * 1024, 's')));
    disk.fill();
    QFile::remove(disk.filePath(QStringLiteral("spare")));
    {
        CodeBook book;
        ASSERT_TRUE(book.loadFile(lpj, false));
        CodebookPort port = MakeCodebookPort(book, [&] { return book.saveFile(lpj); });
        const WalkResult r = RenameCodeEverywhere(table, port, "Famille", longName);
        // The rename must stop part way, yet some codings must already carry the long name, so the
        // documents hold both names.
        ASSERT_FALSE(r.complete()) << "the disk had room for the whole rename";
        EXPECT_GT(countOf(longName), 0) << r.error.toStdString();
    }
    table.close();
    disk.release();

    // The next open.
    table.open();
    CodeBook book;
    ASSERT_TRUE(book.loadFile(lpj, false));
    CodebookPort port = MakeCodebookPort(book, [&] { return book.saveFile(lpj); });
    bool finished = false;
    // The next open finishes the rename. FindLostCodes then finds no coding outside the reread
    // codebook, all 720 codings carry the long name, and Famille is gone from the codebook.
    const QString report = FinishInterruptedOperation(table, port, &finished);
    EXPECT_TRUE(finished) << report.toStdString();
    CodeBook reread;
    ASSERT_TRUE(reread.loadFile(lpj, false));
    QStringList lost;
    EXPECT_TRUE(FindLostCodes(table, reread.codeNames(), lost).complete());
    EXPECT_TRUE(lost.isEmpty()) << lost.join(", ").toStdString();
    EXPECT_EQ(countOf(longName), codings);
    EXPECT_EQ(reread.codeNames(), (QStringList{longName, "Travail"}));
    table.close();
}
