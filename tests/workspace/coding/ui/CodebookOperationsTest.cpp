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

#include "store/DataModule.h"
#include "store/FileHelpers.h"
#include "store/Globals.h"
#include "support/PromptsScript.h"
#include "workspace/coding/CodeOpsTestUtil.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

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
            ASSERT_TRUE(book.saveFile(lpj));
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
