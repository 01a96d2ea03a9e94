// The merge engine on two projects built from one base by python3-dbf, their codings made by
// LibreOffice (tools/refgen/merge_fixtures.py) and by this program. The placed codings are
// checked by an RTF bookmark lister of the test's own (rtf_bookmarks.py, on dbfread).

#include "workspace/merge/ProjectMerge.h"
#include "MergeFixtureCopy.h"

#include "platform/table/DbfTable.h"
#include "platform/table/SwapJournal.h"
#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/project/ProjectSnapshot.h"
#include "store/project/ProjectStaging.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "support/ForkedRun.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/coding/CodingName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

// name -> letters of its text, per record: record "\t" name -> letters.
std::map<QString, QString> listBookmarks(const QString &table)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(CORVANEL_TEST_DIR "/rtf_bookmarks.py"), table, QStringLiteral("INTERVIEW")});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::map<QString, QString> out;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split('\t');
        out[f[0] + '\t' + f[1]] = f.value(2);
    }
    return out;
}

class ProjectMergeTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    CodeBook codes;
    QString own, ownLpj, other;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("tmp");
        TempFolder = dir.filePath("tmp") + "/";
        prepare(dir.filePath("a"), dir.filePath("b"));
    }

    void prepare(const QString &a, const QString &b)
    {
        DM.Table1.close();
        DM.Table2.close();
        ASSERT_NO_FATAL_FAILURE(testutil::copyMergeProjects(a, b));
        own = a + "/PROJA.DBF";
        ownLpj = a + "/PROJA.lpj";
        other = b + "/PROJB.lpj";
        codeOtherInThisProgram(b + "/PROJB.DBF");
        ProjectFileName = own;
        OpenCaseTableFile(own);
        LoadStructure();
        LoadValueLabels();
        codes.clear();
        ASSERT_TRUE(codes.loadFile(ownLpj, false));
    }

    // One coding of the other project made by this program: "The commute is long" in Dora's
    // interview.
    static void codeOtherInThisProgram(const QString &table)
    {
        DbfTable t;
        t.setFileName(table);
        t.open();
        const int field = t.fieldIndex("INTERVIEW");
        t.go(3);
        BookmarkDoc doc(t.blob(field));
        const FindMatch m = doc.find("The commute is long", 0, {true, false});
        ASSERT_TRUE(m.found());
        doc.addBookmark(NewCodingString("Home", 46003, "Cy", 31), m.start, m.length);
        t.edit();
        t.setBlob(field, doc.bytes());
        t.post();
        t.close();
    }

    // Opens the project of folder a as the merge command finds it (after prepare, which leaves
    // it open, and a close).
    void openOwn()
    {
        ProjectFileName = own;
        OpenCaseTableFile(own);
        LoadStructure();
        LoadValueLabels();
        codes.clear();
        codes.loadFile(ownLpj, false);
    }

    void closeAll()
    {
        DM.Table1.close();
        DM.Table2.close();
        VarList.clear();
    }

    void TearDown() override
    {
        SetMergeStepHook({});
        SetSnapshotStepHook({});
        SwapJournal::setTestHook({});
        DM.Table1.close();
        DM.Table2.close();
        ProjectFileName.clear();
        VarList.clear();
        TempFolder.clear();
    }

    MergeHooks hooks()
    {
        MergeHooks h;
        h.MergeCodebook = [this](const QString &file) {
            codes.loadFile(file, true);
            codes.saveFile(ownLpj);
        };
        h.CategoryOfCode = [this](const QString &code) {
            const CodeTreeItem *item = codes.findCode(code);
            return item && item->Parent ? item->Parent->Text : QString();
        };
        h.CaseDescription = [](int recNo) {
            DM.Table1.go(recNo);
            return DM.Table1.text("NAME").trimmed();
        };
        h.CodeInfo = [](const QString &name, QString &code, QString &date, QString &coder, QString &comment) {
            const CodingNameParts p = ParseCodingString(name);
            code = p.code;
            date = p.day;
            coder = p.coder;
            comment = p.comment;
        };
        return h;
    }

    static MergeOptions allOptions()
    {
        MergeOptions o;
        o.MatchVars = {"NAME"};
        o.DocVars = {"INTERVIEW"};
        o.NewVars = {"SCORE", "REGION"};
        o.ImportCoding = true;
        o.ImportUnmatchedCases = true;
        return o;
    }
};

} // namespace

TEST(MergeText, KeysLettersAndPlurals)
{
    EXPECT_EQ(NormalizeKeyText(u"Hello, wörld 42!"), "HELLOWÖRLD");
    EXPECT_EQ(NormalizeKeyText(QString(300, 'a')).size(), 200);
    EXPECT_EQ(LettersOnly(u"a-b c."), "ABC");
    EXPECT_EQ(TrailingNonLetters(u"word.  "), 3);
    EXPECT_EQ(TrailingNonLetters(u""), 0);
    EXPECT_EQ(WithoutLeadingNonLetters(u" , (Yes)"), "Yes)");
    EXPECT_EQ(PluralText(1, " new coding", " new codings"), " new coding");
    EXPECT_EQ(PluralText(0, " new coding", " new codings"), " new coding");
    EXPECT_EQ(PluralText(2, " new coding", " new codings"), " new codings");
}

// Where a coding of one document goes in another: each row gives the other document with its
// coded passage in [brackets], this document, and what must be selected here ('' for none).
TEST(MergePlacement, FindsTheSameLettersOrGivesUp)
{
    struct Case {
        const char *what;
        QString source, target;
        PlacementStep step;
        QString placed;
        int notSure = 0;
        int marksBefore = 0; // codings added to the target before the passage
    };
    const QString filler = QString("Some words that lead up to the passage. ").repeated(3);
    const std::vector<Case> cases = {
        {"same text", "Intro. [The red house stands] here.", "Intro. The red house stands here.",
         PlacementStep::ExactText, "The red house stands"},
        {"leading punctuation dropped", "Intro. [- The red house] here.", "Intro. - The red house here.",
         PlacementStep::ExactText, "The red house"},
        {"codings before the passage do not move it", "Intro. [The red house stands] here.",
         "Intro. The red house stands here.", PlacementStep::ExactText, "The red house stands", 0, 20},
        {"far occurrence is not sure, near one taken", "The red house " + filler + "[The red house] again.",
         "The red house " + filler + "X The red house again.", PlacementStep::ExactText, "The red house", 1},
        {"far occurrence only", filler + "[The red house stands] here.",
         "The red house stands here. " + filler, PlacementStep::None, "", 1},
        {"punctuation differs inside: grown from its head",
         "Intro. [The red house, big and old, stands] here.",
         "Intro. The red house; big  and old stands here.", PlacementStep::GrowMatch,
         "The red house; big  and old stands"},
        {"head differs: window", "Intro. [red, house: big and old stands] here.",
         "Intro. red house big and old stands here.", PlacementStep::WindowMatch,
         "red house big and old stands"},
        {"short passage differing: not placed", "Intro. [red, house] here.", "Intro. red house here.",
         PlacementStep::None, ""},
        {"passage gone", "Intro. [The red house stands] here.", "Intro. Something else entirely.",
         PlacementStep::None, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString plain = c.source;
        const int open = int(plain.indexOf('['));
        plain.remove(open, 1);
        const int close = int(plain.indexOf(']'));
        plain.remove(close, 1);
        BookmarkDoc source(plain.toLatin1());
        source.addBookmark("Code:1&A%1", open, close - open);
        BookmarkDoc target(c.target.toLatin1());
        for (int i = 0; i < c.marksBefore; ++i)
            target.addBookmark(QString("Other:1&B%%1").arg(i), 0, 3);
        const MarkFreeIndex index(target);
        const Placement p = PlaceCoding(source, MarkFreeIndex(source), "Code:1&A%1", target, index);
        EXPECT_EQ(p.step, c.step);
        EXPECT_EQ(int(p.notSure.size()), c.notSure);
        if (c.step != PlacementStep::None) {
            target.addBookmark("Code:1&A%1", p.start, p.length);
            EXPECT_EQ(target.bookmarkText("Code:1&A%1"), c.placed);
        }
    }
}

TEST(MergeFiles, ItselfIsRefusedByCanonicalPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("P.DBF"), "x"));
    QDir().mkpath(dir.filePath("link"));
    ASSERT_TRUE(QFile::link(dir.filePath("P.DBF"), dir.filePath("link/Q.dbf")));
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("R.dbf"), "y"));
    EXPECT_TRUE(IsSameProjectFile(dir.filePath("P.lpj"), dir.filePath("P.DBF")));
    EXPECT_TRUE(IsSameProjectFile(dir.filePath("link/Q.lpj"), dir.filePath("P.DBF")));
    EXPECT_TRUE(IsSameProjectFile(dir.filePath("link/../P.LPJ"), dir.filePath("P.DBF")));
    EXPECT_FALSE(IsSameProjectFile(dir.filePath("R.lpj"), dir.filePath("P.DBF")));
}

TEST_F(ProjectMergeTest, SharedVariablesAndTheMatch)
{
    ProjectMerge merge(other);
    const MergeFileInfo &info = merge.ReadFileInfo();
    EXPECT_TRUE(DM.Table2.readOnly());
    EXPECT_EQ(info.DocVar, QStringList{"INTERVIEW"});
    EXPECT_EQ(info.MatchVar, (QStringList{"NAME", "AGE"}));
    EXPECT_EQ(info.NewVar, (QStringList{"SCORE", "REGION"}));
    EXPECT_EQ(info.TypeConflicts, QStringList{"GROUP"});
    EXPECT_TRUE(info.HasCommonDocument);

    merge.CheckForMatches({"NAME"}, {"INTERVIEW"});
    EXPECT_FALSE(merge.IdenticalKeys);
    EXPECT_EQ(merge.ExistingCaseCount, 3);
    EXPECT_EQ(merge.NewCaseCount, 1);
    const auto b = listBookmarks(QFileInfo(other).absolutePath() + "/PROJB.DBF");
    EXPECT_EQ(merge.NewCodingCount + merge.ExistingCodingCount, int(b.size()));
    EXPECT_EQ(merge.ExistingCodingCount, 0);

    // Two cases of this project under one key.
    merge.CheckForMatches({"AGE"}, {}); // no document: every key is its age
    EXPECT_FALSE(merge.IdenticalKeys);
    merge.CheckForMatches({}, {});
    EXPECT_TRUE(merge.IdenticalKeys);
}

TEST_F(ProjectMergeTest, EveryPlacedCodingWrapsTheSameLettersAndTheRestAreListed)
{
    ProjectMerge merge(other);
    merge.ReadFileInfo();
    merge.CheckForMatches({"NAME"}, {"INTERVIEW"});
    merge.DoMerge(allOptions(), hooks());

    const auto a = listBookmarks(own);
    const auto b = listBookmarks(QFileInfo(other).absolutePath() + "/PROJB.DBF");
    // The other project's record of each name (names are unique over its cases).
    std::map<QString, QString> lettersInB;
    for (const auto &[key, letters] : b)
        lettersInB[key.section('\t', 1)] = letters;
    std::map<QString, QString> lettersInA;
    for (const auto &[key, letters] : a)
        lettersInA[key.section('\t', 1)] = letters;

    ASSERT_EQ(merge.AddedCodingCount, int(merge.FoundRows.size()));
    EXPECT_GE(merge.AddedCodingCount, 5);
    int withCategory = 0;
    for (const MergeRow &row : merge.FoundRows) {
        SCOPED_TRACE(row.Name().toStdString());
        ASSERT_TRUE(lettersInA.count(row.Name()));
        EXPECT_EQ(lettersInA[row.Name()], lettersInB[row.Name()]);
        // The grid's columns, made from the row: the code's parts and category, the case, and a
        // key that finds the coding's place in the merged document.
        const QStringList cells = merge.RowCells(row);
        ASSERT_EQ(cells.size(), 10);
        const CodingNameParts parts = ParseCodingString(row.Name());
        const CodeTreeItem *code = codes.findCode(parts.code);
        EXPECT_EQ(cells[0], code && code->Parent ? code->Parent->Text : QString());
        EXPECT_EQ(cells[1], parts.code);
        EXPECT_EQ(cells[3], "INTERVIEW");
        EXPECT_EQ(cells[4], row.Text());
        EXPECT_EQ(cells[5], parts.coder);
        EXPECT_EQ(cells[6], parts.day);
        EXPECT_EQ(cells[9], row.Name());
        const QStringList key = cells[8].split('\t');
        ASSERT_EQ(key.size(), 4);
        EXPECT_EQ(key[3], "INTERVIEW");
        DM.Table1.go(key[0].toInt());
        EXPECT_EQ(cells[2], DM.Table1.text("NAME").trimmed());
        const BookmarkDoc doc(DM.Table1.blob(DM.Table1.fieldIndex("INTERVIEW")));
        const auto range = doc.bookmark(row.Name());
        ASSERT_TRUE(range);
        EXPECT_EQ(range->innerStart(), key[1].toInt());
        EXPECT_EQ(range->innerLength(), key[2].toInt());
        withCategory += cells[0].isEmpty() ? 0 : 1;
    }
    EXPECT_GT(withCategory, 0);
    // Every coding of the paired cases is placed or listed; Erik's travel with his case.
    QStringList listed;
    for (const MergeRow &row : merge.NotFoundRows)
        listed << row.Name();
    for (const auto &[name, letters] : lettersInB) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(lettersInA.count(name) > 0 || listed.contains(name));
        if (listed.contains(name)) {
            EXPECT_FALSE(lettersInA.count(name));
        }
    }
    // Carl's passages stand a sentence further on in the other project: not sure, not placed.
    EXPECT_TRUE(listed.contains(NewCodingString("Money", 46002, "Bob", 25)));
    EXPECT_TRUE(listed.contains(NewCodingString("Family", 46002, "Bob", 27)));
    EXPECT_GE(merge.NotSureCount, 2);
    EXPECT_EQ(merge.UnmatchedCodingCount, int(listed.size()));
    // The program's own coding and the ones grown or windowed are placed.
    for (const QString &n :
         {NewCodingString("Home", 46003, "Cy", 31), NewCodingString("Family", 46002, "Bob", 22),
          NewCodingString("Leisure", 46002, "Bob", 30)})
        EXPECT_TRUE(lettersInA.count(n)) << n.toStdString();

    // New variables, the appended case, the type conflict left empty and reported.
    DbfTable &t = DM.Table1;
    EXPECT_EQ(merge.MergedVariableCount, 2);
    EXPECT_EQ(merge.ImportedCaseCount, 1);
    ASSERT_EQ(t.recordCount(), 4);
    t.go(4);
    EXPECT_EQ(t.text("NAME").trimmed(), "Erik");
    EXPECT_EQ(t.text("REGION").trimmed(), "North");
    EXPECT_DOUBLE_EQ(t.value("SCORE").toDouble(), 5.1);
    EXPECT_EQ(t.text("GROUP").trimmed(), "");
    EXPECT_EQ(merge.SkippedTypeConflicts, QStringList{"GROUP"});
    t.go(1);
    EXPECT_DOUBLE_EQ(t.value("SCORE").toDouble(), 3.4);
    ASSERT_TRUE(FindVariable("SCORE"));
    EXPECT_EQ(FindVariable("SCORE")->ShortDescription, "Interview score");
    EXPECT_EQ(VarList[VariableIndex("REGION")]->Labels, (QStringList{"1 = 'North'", "2 = 'South'"}));
    // The codebook took the other project's codes.
    EXPECT_TRUE(codes.findCode("Home"));
    EXPECT_EQ(codes.findCode("Home")->Parent->Text, "Places");
}

TEST_F(ProjectMergeTest, AFailureOrACancelAnywhereLeavesTheProjectByteIdentical)
{
    struct Stop {
        const char *at;
        int calls; // the failure at this call of the step
    };
    const std::vector<Stop> stops = {{"codebook", 1}, {"labels", 1}, {"variables", 1},
                                     {"case", 2},     {"case", 4},   {"cancel", 3}};
    int round = 0;
    for (const Stop &s : stops) {
        SCOPED_TRACE(std::string(s.at) + " " + std::to_string(s.calls));
        const QString a = dir.filePath(QString("a%1").arg(round)),
                      b = dir.filePath(QString("b%1").arg(round));
        ++round;
        prepare(a, b);
        const auto before = testutil::filesOf(a);
        int calls = 0;
        MergeHooks h = hooks();
        if (QByteArray(s.at) == "cancel")
            h.Progress = [&calls, s](int) { return ++calls == s.calls; };
        else
            SetMergeStepHook([&calls, s](const char *step) {
                if (QByteArray(step) == s.at && ++calls == s.calls)
                    throw std::runtime_error("disk failure");
            });
        {
            MergeSnapshot snapshot(own);
            ProjectMerge merge(other);
            merge.ReadFileInfo();
            merge.CheckForMatches({"NAME"}, {"INTERVIEW"});
            bool failed = false;
            try {
                merge.DoMerge(allOptions(), h);
            } catch (const MergeCancelled &) {
                failed = true;
            } catch (const std::runtime_error &) {
                failed = true;
            }
            ASSERT_TRUE(failed);
            snapshot.restore();
        }
        SetMergeStepHook({});
        EXPECT_FALSE(DM.Table1.isOpen());
        const auto after = testutil::filesOf(a);
        EXPECT_EQ(after.size(), before.size());
        for (const auto &[name, bytes] : before) {
            ASSERT_TRUE(after.count(name)) << name.toStdString();
            EXPECT_TRUE(after.at(name) == bytes) << name.toStdString();
        }
        for (const auto &[name, bytes] : after)
            EXPECT_TRUE(before.count(name)) << "left behind: " << name.toStdString();
    }
}

TEST_F(ProjectMergeTest, AppendedCasesTakeThisProjectsCodeOfEachLabel)
{
    // AGE is labelled in both projects: "Senior" is 1 here and 51 there; "Young" is new here.
    const QString a = QFileInfo(own).absolutePath(), b = QFileInfo(other).absolutePath();
    ASSERT_TRUE(testutil::writeBytes(a + "/PROJA.VLB", "AGE\t1\r\n1 = 'Senior'\r\n\r\n"));
    QByteArray vlb = testutil::readBytes(b + "/PROJB.VLB");
    vlb += "AGE\t2\r\n51 = 'Senior'\r\n34 = 'Young'\r\n\r\n";
    ASSERT_TRUE(testutil::writeBytes(b + "/PROJB.VLB", vlb));
    LoadValueLabels();
    ProjectMerge merge(other);
    merge.ReadFileInfo();
    merge.CheckForMatches({"NAME"}, {"INTERVIEW"});
    MergeOptions o;
    o.DocVars = {"INTERVIEW"};
    o.ImportUnmatchedCases = true; // no new variables: REGION's labels stay out
    merge.DoMerge(o, hooks());
    EXPECT_EQ(merge.ImportedCaseCount, 1);
    EXPECT_EQ(merge.MergedVariableCount, 0);
    DbfTable &t = DM.Table1;
    t.go(4);
    EXPECT_EQ(t.text("NAME").trimmed(), "Erik");
    EXPECT_EQ(t.value("AGE").toInt(), 1); // "Senior" by this project's code
    t.go(1);
    EXPECT_EQ(t.value("AGE").toInt(), 34); // a paired case keeps its value
    EXPECT_EQ(VarList[VariableIndex("AGE")]->Labels, (QStringList{"1 = 'Senior'", "2 = 'Young'"}));
    EXPECT_EQ(testutil::readBytes(a + "/PROJA.VLB"), "AGE\t2\r\n1 = 'Senior'\r\n2 = 'Young'\r\n\r\n");
    EXPECT_EQ(t.fieldIndex("REGION"), -1);
    // Erik's document travels whole, with his coding.
    const BookmarkDoc doc(t.memoAt(t.recordData(4), 4, t.fieldIndex("INTERVIEW")));
    EXPECT_TRUE(doc.hasBookmark(NewCodingString("Work", 46002, "Bob", 29)));
}

namespace
{

// The project's files (snapshot folders left out) and the folders beside them.
struct FolderState {
    std::map<QString, QByteArray> files;
    QStringList folders;
};

FolderState stateOf(const QString &folder)
{
    return {testutil::filesOf(folder),
            QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)};
}

} // namespace

// A program killed at every step of a merge (each copy of the snapshot, the journal, the codebook,
// the labels, the new variables and the swap of the restructured table, each paired or appended
// case, the commit) and at every step of putting the project back after a failure: the next open
// of the folder finds the project byte for byte as before, or fully merged, never half merged.
TEST_F(ProjectMergeTest, AKillAtAnyStepLeavesTheProjectAsBeforeOrFullyMerged)
{
    enum Mode { Merge, PutBack };
    int round = 0;
    for (const Mode mode : {Merge, PutBack}) {
        SCOPED_TRACE(mode == Merge ? "merge" : "put back after a failure");
        // The merged project, made once without a stop.
        const QString ra = dir.filePath(QString("ra%1").arg(round)),
                      rb = dir.filePath(QString("rb%1").arg(round));
        prepare(ra, rb);
        closeAll();
        const FolderState before = stateOf(ra);
        openOwn();
        {
            MergeSnapshot snapshot(own);
            ProjectMerge merge(other);
            merge.ReadFileInfo();
            merge.CheckForMatches({"NAME"}, {"INTERVIEW"});
            merge.DoMerge(allOptions(), hooks());
            snapshot.commit();
        }
        closeAll();
        const FolderState merged = stateOf(ra);
        ASSERT_NE(merged.files, before.files);
        ASSERT_TRUE(merged.folders.isEmpty());

        int kills = 0;
        bool sawBefore = false, sawMerged = false, finished = false;
        for (int k = 1; k < 200 && !finished; ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(k));
            const QString a = dir.filePath(QString("k%1a%2").arg(round).arg(k)),
                          b = dir.filePath(QString("k%1b%2").arg(round).arg(k));
            prepare(a, b);
            closeAll();
            const testutil::ChildEnd end = testutil::runInChild([&] {
                int steps = 0;
                const auto count = [&steps, k] {
                    if (++steps == k)
                        testutil::killNow();
                };
                bool failed = false;
                SetSnapshotStepHook(count);
                SwapJournal::setTestHook([&count](int) { count(); });
                SetMergeStepHook([&](const char *step) {
                    count();
                    if (mode == PutBack && !failed && QByteArray(step) == "case") {
                        failed = true;
                        throw std::runtime_error("disk failure");
                    }
                });
                openOwn();
                MergeSnapshot snapshot(own);
                ProjectMerge merge(other);
                merge.ReadFileInfo();
                merge.CheckForMatches({"NAME"}, {"INTERVIEW"});
                try {
                    merge.DoMerge(allOptions(), hooks());
                    snapshot.commit();
                } catch (const std::runtime_error &) {
                    snapshot.restore();
                }
            });
            ASSERT_NE(end, testutil::ChildEnd::Failed);
            if (end == testutil::ChildEnd::Killed)
                ++kills;
            else
                finished = true;
            // The next open of the project settles its folder first.
            RecoverProjectStaging(a);
            const FolderState now = stateOf(a);
            EXPECT_TRUE(now.folders.isEmpty()) << now.folders.join(", ").toStdString();
            if (now.files == before.files) {
                sawBefore = true;
                continue;
            }
            EXPECT_EQ(mode, Merge) << "a merge that failed is never kept";
            EXPECT_TRUE(now.files == merged.files) << "half merged";
            sawMerged = true;
            // The merged project opens, with its codings.
            openOwn();
            EXPECT_EQ(DM.Table1.recordCount(), 4);
            closeAll();
        }
        EXPECT_TRUE(finished);
        EXPECT_GE(kills, 15);
        EXPECT_TRUE(sawBefore);
        EXPECT_EQ(sawMerged, mode == Merge);
        ++round;
    }
}

// A merge that finds the disk full at any of its steps puts the project back byte for byte
// without needing room for it, and leaves nothing beside it; a disk too full for the snapshot
// refuses the merge before anything is written.
TEST_F(ProjectMergeTest, AFullDiskAtAnyStepLeavesTheProjectByteIdentical)
{
    testutil::SmallDisk disk(1024);
    CORVANEL_NEED_SMALL_DISK(disk);
    struct Fill {
        const char *at; // the step the disk is full from ("" before the snapshot)
        int call;
    };
    const std::vector<Fill> fills = {{"", 1},     {"codebook", 1}, {"labels", 1}, {"variables", 1},
                                     {"case", 1}, {"case", 3},     {"case", 5}};
    int round = 0;
    for (const Fill &f : fills) {
        SCOPED_TRACE(std::string("full from ") + f.at + " " + std::to_string(f.call));
        const QString a = disk.filePath(QString("a%1").arg(round)),
                      b = dir.filePath(QString("fb%1").arg(round));
        ++round;
        prepare(a, b);
        closeAll();
        const FolderState before = stateOf(a);
        openOwn();
        int calls = 0;
        SetMergeStepHook([&](const char *step) {
            if (QByteArray(step) == f.at && ++calls == f.call)
                disk.fill();
        });
        MergeHooks h = hooks();
        // As the main window's: a codebook that cannot be written stops the merge.
        h.MergeCodebook = [this](const QString &file) {
            codes.loadFile(file, true);
            if (!codes.saveFile(ownLpj))
                throw AppError("Cannot write the codes");
        };
        if (QByteArray(f.at).isEmpty()) {
            disk.fill();
            EXPECT_THROW(MergeSnapshot snapshot(own), AppError);
        } else {
            MergeSnapshot snapshot(own);
            ProjectMerge merge(other);
            merge.ReadFileInfo();
            merge.CheckForMatches({"NAME"}, {"INTERVIEW"});
            bool failed = false;
            try {
                merge.DoMerge(allOptions(), h);
                snapshot.commit();
            } catch (const AppError &) {
                failed = true;
            } catch (const std::exception &) {
                failed = true;
            }
            if (failed)
                snapshot.restore(); // on the full disk still
            EXPECT_TRUE(failed);
        }
        SetMergeStepHook({});
        closeAll();
        const FolderState now = stateOf(a);
        EXPECT_TRUE(now.folders.isEmpty()) << now.folders.join(", ").toStdString();
        EXPECT_EQ(now.files.size(), before.files.size());
        for (const auto &[name, bytes] : before.files) {
            ASSERT_TRUE(now.files.count(name)) << name.toStdString();
            EXPECT_TRUE(now.files.at(name) == bytes) << name.toStdString();
        }
        for (const auto &[name, bytes] : now.files)
            EXPECT_TRUE(before.files.count(name)) << "left behind: " << name.toStdString();
        disk.release();
        QDir(a).removeRecursively();
    }
}
