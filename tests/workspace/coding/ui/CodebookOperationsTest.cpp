// Merging, deleting, renaming and recovering codes with the codebook the code tree shows: the
// documents and the codebook agree afterwards, also when the walk stops halfway.

#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/CodeBookPort.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/coding/CodeOperations.h"
#include "workspace/coding/CodingName.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/MainState.h"

#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/schema/DataModule.h"
#include "support/PromptsScript.h"
#include "workspace/coding/CodeOpsTestUtil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

using namespace corvanel;
using namespace codeops;

namespace
{

const QStringList CodebookLines = {"Themes", "\\A\tabout a\t0-101\tx\t255\tF",
                                   "\\B\tabout b\t0-102\t\t65280\tT", "Places",
                                   "\\AB\t\t0-103\t\t16711680\tF"};

// Every case holds codings of A, B and AB in its first document, and of A in the second.
void fillTable(DbfTable &t, int cases)
{
    for (int i = 0; i < cases; ++i)
        appendCase(t, QStringLiteral("c%1").arg(i),
                   documentWith({"A:1&x%1" + Mark, "B:1&x%2" + Mark + "note", "AB:1&x%3" + Mark}),
                   documentWith({"A:2&y%4" + Mark}));
}

// Codes of the codings in each record's documents.
QList<QStringList> codingsByRecord(DbfTable &t)
{
    QList<QStringList> out;
    for (int rec = 1; rec <= t.recordCount(); ++rec) {
        QStringList codes;
        for (int field : {1, 3})
            for (const QString &n : namesOf(t.memoAt(t.recordData(rec), rec, field)))
                codes << CodingCode(n);
        out << codes;
    }
    return out;
}

// Codes found in documents that the codebook does not list.
QStringList missingFromCodebook(DbfTable &t, const CodeBook &book)
{
    QStringList missing;
    for (const QStringList &codes : codingsByRecord(t))
        for (const QString &c : codes)
            if (!book.findCode(c) && !missing.contains(c))
                missing << c;
    return missing;
}

class CodebookWalks : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        table.setFileName(createTable(dir.path()));
        table.open();
        fillTable(table, 6);
        book.loadSection(CodebookLines, false);
        lpj = dir.filePath("CASES.lpj");
        port = MakeCodebookPort(book, [this] {
            ++saves;
            const bool saved = book.saveFile(lpj);
            EXPECT_TRUE(saved);
            return saved;
        });
    }
    void TearDown() override { table.close(); }

    QTemporaryDir dir;
    DbfTable table;
    CodeBook book;
    QString lpj;
    CodebookPort port;
    int saves = 0;
};

// Every rename stores each document anew and leaves its old blocks behind; once more than half
// of the memo file is dead the walk writes it anew (and says so), so ten renames keep it near its
// size instead of growing it tenfold, with every coding where it was.
TEST_F(CodebookWalks, RenamesDoNotGrowTheMemoFileWithoutBound)
{
    const QString fpt = table.memoFileName();
    const QList<QStringList> before = codingsByRecord(table);
    const qint64 size = QFileInfo(fpt).size();
    int compactions = 0;
    for (int i = 0; i < 10; ++i) {
        const bool there = i % 2 == 0;
        const WalkResult r = RenameCodeEverywhere(table, port, there ? "A" : "Zeta", there ? "Zeta" : "A");
        ASSERT_TRUE(r.complete());
        EXPECT_EQ(r.documentsChanged, 12);
        if (r.compacted) {
            ++compactions;
            EXPECT_TRUE(CurrentProgressTask().startsWith("Compacting"))
                << CurrentProgressTask().toStdString();
        }
        EXPECT_LE(table.memoDeadShare(), 0.5);
        EXPECT_LE(QFileInfo(fpt).size(), 2 * size + 1024) << "after rename " << i + 1;
    }
    EXPECT_GE(compactions, 3);
    EXPECT_EQ(codingsByRecord(table), before);
    EXPECT_EQ(book.codeNames(), (QStringList{"A", "B", "AB"}));
}

TEST_F(CodebookWalks, MergeMovesEveryCodingAndTheCodebookFollowsOnlyAWholeWalk)
{
    // Cancelled after three of six cases: those documents hold B's codings under AB, the others
    // still B's; both codes stay listed and nothing is saved.
    const QList<QStringList> before = codingsByRecord(table);
    WalkResult r = MergeCodeEverywhere(table, port, "B", "AB", [](int done, int) { return done < 3; });
    EXPECT_TRUE(r.cancelled);
    const QList<QStringList> half = codingsByRecord(table);
    for (int rec = 0; rec < 6; ++rec) {
        EXPECT_EQ(half[rec].contains("B"), rec >= 3) << rec;
        EXPECT_EQ(half[rec].count("AB"), rec < 3 ? 2 : 1) << rec;
        EXPECT_EQ(half[rec].count("A"), before[rec].count("A")) << rec;
    }
    EXPECT_EQ(book.codeNames(), (QStringList{"A", "B", "AB"}));
    EXPECT_TRUE(missingFromCodebook(table, book).isEmpty());
    EXPECT_EQ(saves, 0);

    // Run again to the end: B is gone from documents and codebook, AB keeps its attributes.
    r = MergeCodeEverywhere(table, port, "B", "AB");
    EXPECT_TRUE(r.complete());
    for (const QStringList &codes : codingsByRecord(table)) {
        EXPECT_FALSE(codes.contains("B"));
        EXPECT_EQ(codes.count("AB"), 2);
    }
    EXPECT_EQ(book.codeNames(), (QStringList{"A", "AB"}));
    EXPECT_EQ(book.findCode("AB")->Data, 16711680);
    EXPECT_EQ(saves, 1);
    CodeBook reread;
    ASSERT_TRUE(reread.loadFile(lpj, false));
    EXPECT_EQ(reread.sectionLines(), book.sectionLines());
}

TEST_F(CodebookWalks, DeletingACategorysCodesKeepsThemAllWhenCancelled)
{
    const QList<QStringList> before = codingsByRecord(table);
    const QStringList themes = {"A", "B"};
    WalkResult r = DeleteCodesEverywhere(table, port, themes, [](int done, int) { return done < 2; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(book.codeNames(), (QStringList{"A", "B", "AB"}));
    EXPECT_EQ(codingsByRecord(table).mid(2), before.mid(2));

    r = DeleteCodesEverywhere(table, port, themes);
    EXPECT_TRUE(r.complete());
    for (const QStringList &codes : codingsByRecord(table))
        EXPECT_EQ(codes, QStringList{"AB"});
    EXPECT_EQ(book.codeNames(), QStringList{"AB"});
    EXPECT_EQ(CodeBook::codeCount(book.findCategory("Themes")), 0);
}

TEST_F(CodebookWalks, ACancelledRenameListsTheNewNameBesideTheOldWithItsAttributes)
{
    const WalkResult r =
        RenameCodeEverywhere(table, port, "A", "Alpha", [](int done, int) { return done < 1; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(missingFromCodebook(table, book).isEmpty());
    ASSERT_EQ(book.sectionLines().mid(0, 3), (QStringList{"Themes", "\\A\tabout a\t0-101\tx\t255\tF",
                                                          "\\Alpha\tabout a\t0-101\tx\t255\tF"}));
    EXPECT_TRUE(RenameCodeEverywhere(table, port, "B", "Beta").complete());
    EXPECT_EQ(book.sectionLines().at(3), "\\Beta\tabout b\t0-102\t\t65280\tT");
    EXPECT_TRUE(missingFromCodebook(table, book).isEmpty());
}

// Lost codes go to the last category named exactly "Recovered", else to one of that name in
// other letters, else to a new category at the end.
TEST_F(CodebookWalks, RecoveredCodesGoUnderTheRecoveredCategory)
{
    struct Case {
        QStringList lines;
        int categoryRow;
        QString categoryName;
    };
    const QList<Case> cases = {
        {{"Themes", "\\B\t\t\t\t1\tF"}, 1, "Recovered"},
        {{"Themes", "\\B\t\t\t\t1\tF", "Recovered", "\\Old\t\t\t\t1\tF", "Places"}, 1, "Recovered"},
        {{"RECOVERED", "\\B\t\t\t\t1\tF", "Places"}, 0, "RECOVERED"},
    };
    for (const Case &c : cases) {
        book.loadSection(c.lines, false);
        const int codesBefore =
            c.categoryRow < book.topCount() ? CodeBook::codeCount(book.topItem(c.categoryRow)) : 0;
        QStringList lost;
        EXPECT_TRUE(RecoverLostCodes(table, port, lost).complete());
        EXPECT_EQ(lost, (QStringList{"A", "AB"}));
        const CodeTreeItem *category = book.topItem(c.categoryRow);
        EXPECT_EQ(category->Text, c.categoryName);
        ASSERT_EQ(CodeBook::codeCount(category), codesBefore + 2);
        const CodeTreeItem *a = category->Children.at(size_t(codesBefore)).get();
        EXPECT_EQ(a->Text, "A");
        EXPECT_EQ(a->Description, "Recovered code");
        EXPECT_EQ(a->Data, 255);
        EXPECT_FALSE(a->Checked);
        EXPECT_TRUE(QRegularExpression("^0-\\d+$").match(a->Stamp).hasMatch()) << a->Stamp.toStdString();
        EXPECT_TRUE(missingFromCodebook(table, book).isEmpty());
        EXPECT_EQ(book.categoryNames().count(c.categoryName), 1);
        // Nothing more the second time.
        EXPECT_TRUE(RecoverLostCodes(table, port, lost).complete());
        EXPECT_TRUE(lost.isEmpty());
    }
    EXPECT_EQ(saves, 3);
}

// ---- killed halfway

// Each operation run in a child process that is killed at step k (after its journal is written,
// before and after each record is stored, before the codebook is saved, before the journal
// goes), for every k; the project reopened and the interrupted operation finished must then hold
// either the documents and codebook of before or those of a whole run, never a mix, a document
// changed twice, or a coding whose code the codebook lacks.
class KilledOperations : public ::testing::Test
{
  protected:
    struct State {
        QList<QByteArray> documents; // every document of every record
        QStringList codebook;
        bool operator==(const State &) const = default;
    };
    using Operation = std::function<WalkResult(DbfTable &, CodebookPort &)>;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pristine = dir.filePath("pristine");
        work = dir.filePath("work");
        ASSERT_TRUE(QDir().mkpath(pristine));
        DbfTable t;
        t.setFileName(createTable(pristine));
        t.open();
        fillTable(t, 5);
        appendCase(t, "coders", documentWith({"A:1&Ann%7" + Mark, "B:1&Bob%8" + Mark, "AB:1&Cy%9" + Mark}));
        t.close();
        CodeBook book;
        book.loadSection(CodebookLines, false);
        ASSERT_TRUE(book.saveFile(pristine + "/CASES.dbf"));
    }
    void TearDown() override { SetOperationStepHook({}); }

    QTemporaryDir dir;
    QString pristine, work;

    void restore()
    {
        QDir(work).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work));
        for (const QString &name : QDir(pristine).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(pristine + "/" + name, work + "/" + name));
    }

    // Opens the work project, finishes what a journal holds, and reads its state.
    State reopen(const Operation &op = {})
    {
        State st;
        DbfTable t;
        t.setFileName(work + "/CASES.dbf");
        t.open();
        CodeBook book;
        EXPECT_TRUE(book.loadFile(t.fileName(), false));
        CodebookPort port = MakeCodebookPort(book, [&] {
            const bool saved = book.saveFile(t.fileName());
            EXPECT_TRUE(saved);
            return saved;
        });
        if (op) {
            EXPECT_TRUE(op(t, port).complete());
        } else {
            bool finished = true;
            FinishInterruptedOperation(t, port, &finished);
            EXPECT_TRUE(finished || !QFileInfo::exists(OperationJournalPath(t.fileName())));
        }
        EXPECT_FALSE(QFileInfo::exists(OperationJournalPath(t.fileName())));
        EXPECT_TRUE(missingFromCodebook(t, book).isEmpty());
        for (int rec = 1; rec <= t.recordCount(); ++rec)
            for (int field : {1, 3})
                st.documents << t.memoAt(t.recordData(rec), rec, field);
        st.codebook = book.sectionLines();
        // What was saved is what the codebook holds.
        CodeBook saved;
        EXPECT_TRUE(saved.loadFile(t.fileName(), false));
        EXPECT_EQ(saved.sectionLines(), st.codebook);
        t.close();
        return st;
    }

    // Runs op in a child killed at step k; false when the child finished before step k.
    bool runKilledAt(const Operation &op, int k)
    {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            int steps = 0;
            SetOperationStepHook([&] {
                if (++steps == k)
                    ::kill(::getpid(), SIGKILL);
            });
            try {
                DbfTable t;
                t.setFileName(work + "/CASES.dbf");
                t.open();
                CodeBook book;
                book.loadFile(t.fileName(), false);
                CodebookPort port = MakeCodebookPort(book, [&] { return book.saveFile(t.fileName()); });
                op(t, port);
                t.close();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        return WIFSIGNALED(status);
    }
};

TEST_F(KilledOperations, EveryStepOfEveryOperationEndsWholeAtTheNextOpen)
{
    const struct {
        const char *name;
        Operation op;
    } cases[] = {
        {"rename", [](DbfTable &t, CodebookPort &p) { return RenameCodeEverywhere(t, p, "A", "Alpha"); }},
        {"merge", [](DbfTable &t, CodebookPort &p) { return MergeCodeEverywhere(t, p, "B", "AB"); }},
        {"delete",
         [](DbfTable &t, CodebookPort &p) {
             return DeleteCodesEverywhere(t, p, {"A", "AB"});
         }},
        // A swap of coders is not idempotent: a document changed twice would show it.
        {"coders",
         [](DbfTable &t, CodebookPort &) {
             return ChangeCoders(t, {"Ann\tTmp", "Bob\tAnn", "Tmp\tBob"});
         }},
        {"clear", [](DbfTable &t, CodebookPort &) { return ClearAllCodings(t); }},
        // The change of codes alone, as the main window's FastChangeCodes makes it.
        {"change codes", [](DbfTable &t, CodebookPort &) { return FastChangeCodes(t, "B", "AB"); }},
        {"remove codes",
         [](DbfTable &t, CodebookPort &) {
             return FastChangeCodes(t, CodePattern({"A", "AB"}), QString());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        const State before = reopen();
        restore();
        const State after = reopen(c.op);
        ASSERT_NE(before.documents, after.documents);
        int kills = 0;
        for (int k = 1;; ++k) {
            restore();
            const bool killed = runKilledAt(c.op, k);
            const State st = reopen();
            // Every step comes after the journal is written: the operation is always finished.
            EXPECT_TRUE(st == after) << "killed at step " << k;
            if (!killed)
                break;
            ++kills;
            ASSERT_LT(k, 200);
        }
        EXPECT_GT(kills, 3);
    }
}

// A change of codes made alone to a name the codebook lacks: stopped at any step, the next open
// finishes it and lists the new code with the old one's attributes.
TEST_F(KilledOperations, AChangeOfCodesAloneToANewNameListsTheNewCodeAtTheNextOpen)
{
    const Operation op = [](DbfTable &t, CodebookPort &) { return FastChangeCodes(t, "A", "Alpha"); };
    for (int k : {1, 2, 5}) {
        SCOPED_TRACE(k);
        restore();
        ASSERT_TRUE(runKilledAt(op, k));
        const State st = reopen();
        EXPECT_TRUE(st.codebook.contains("\\Alpha\tabout a\t0-101\tx\t255\tF"))
            << st.codebook.join("|").toStdString();
        for (const QByteArray &doc : st.documents)
            EXPECT_FALSE(doc.contains("bkmkstart A:")) << doc.toStdString();
    }
}

// ---- through the main window

class CodebookCommands : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        UserRights = AllRights;
        const QString path = createTable(dir.path());
        {
            DbfTable t;
            t.setFileName(path);
            t.open();
            fillTable(t, 3);
            t.close();
        }
        ProjectFileName = path;
        OpenCaseTableFile(path);
        QByteArray lpj = "[CODES]\r\n";
        for (const QString &l : CodebookLines)
            lpj += l.toLatin1() + "\r\n";
        ASSERT_TRUE(testutil::writeBytes(CompanionFile(path, "lpj"), lpj));
        main = std::make_unique<TMain>();
        main->LoadCode(path, false);
    }
    void TearDown() override
    {
        main.reset();
        DM.Table1.close();
        ProjectFileName.clear();
    }
    CodeBook &book() const { return *main->Codes; }
    QStringList savedCodes() const
    {
        CodeBook saved;
        EXPECT_TRUE(saved.loadFile(ProjectFileName, false));
        return saved.codeNames();
    }

    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
};

TEST_F(CodebookCommands, MergeIntoTheCodePickedAndConfirmed)
{
    for (const char *command : {"Mergecode1", "MergeCode"}) {
        main->CodeList->selectItem(book().findCode("A"));
        main->CodeMenuClick(); // as the menu does when it opens
        const bool yes = QByteArray(command) == "MergeCode";
        QTimer::singleShot(0, [&] {
            ASSERT_NE(SelectTreeForm, nullptr);
            TSelectTreeForm *picker = SelectTreeForm;
            EXPECT_EQ(picker->windowTitle(), "Merge A into...");
            picker->CodeList->setCurrentIndex(picker->Items->indexOf(picker->Items->findCode("AB")));
            prompts->yesNoAnswers = {yes ? 1 : 0};
            picker->OkBtn->click();
        });
        main->Command(command)->trigger();
        EXPECT_EQ(prompts->questions.last(), "Are you sure you want to merge A into AB");
        if (!yes) { // No: nothing changes
            EXPECT_EQ(book().codeNames(), (QStringList{"A", "B", "AB"}));
            EXPECT_TRUE(codingsByRecord(DM.Table1).first().contains("A"));
        }
    }
    EXPECT_EQ(book().codeNames(), (QStringList{"B", "AB"}));
    EXPECT_EQ(savedCodes(), (QStringList{"B", "AB"}));
    for (const QStringList &codes : codingsByRecord(DM.Table1)) {
        EXPECT_FALSE(codes.contains("A"));
        EXPECT_EQ(codes.count("AB"), 3);
    }
    EXPECT_FALSE(CaseListBusy);
}

TEST_F(CodebookCommands, DeletingACategoryRemovesTheCodingsOfItsCodesOnly)
{
    main->CodeList->selectItem(book().findCategory("Themes"));
    main->CodeMenuClick();
    prompts->yesNoAnswers = {1};
    main->Command("DeleteCode")->trigger();
    EXPECT_EQ(prompts->questions.last(),
              "Are you sure you want to delete the category THEMES and its 2 code(s)");
    EXPECT_EQ(book().categoryNames(), QStringList{"Places"});
    EXPECT_EQ(savedCodes(), QStringList{"AB"});
    for (const QStringList &codes : codingsByRecord(DM.Table1))
        EXPECT_EQ(codes, QStringList{"AB"});
}

} // namespace
