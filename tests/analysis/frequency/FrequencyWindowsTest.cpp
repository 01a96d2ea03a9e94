// The code frequency and code list windows on a copy of the sample project, driven through the
// main window's commands: tabulate by a variable, switch counts, displays and statistics, then
// list the codes with their counts.

#include "analysis/frequency/ui/CodeFreqDlg.h"
#include "analysis/frequency/ui/CodeListDlg.h"
#include "analysis/frequency/ui/FrequencyCommands.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "store/base/Globals.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "support/WidgetDriving.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/program/UiLanguage.h"

#include "WindowLanguages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvanel;

namespace
{

using testutil::onNextDialog;

using testutil::choose;

// Codings of each code in INTERVIEW over the whole table, and the cases holding them.
QMap<QString, std::pair<int, int>> countByCode()
{
    QMap<QString, std::pair<int, int>> out;
    // Reads the project table the fixture's SetUp opened through the main window, so this can run
    // only after SetUp.
    DbfTable &t = DM.Table1;
    const int f = t.fieldIndex(QStringLiteral("INTERVIEW"));
    // Records are visited by number, 1 through recordCount inclusive.
    for (int rec = 1; rec <= t.recordCount(); ++rec) {
        // Each record's INTERVIEW memo is parsed as a bookmark document, whose bookmark names
        // carry the codings.
        const BookmarkDoc doc(t.memoAt(t.recordData(rec), rec, f));
        QSet<QString> seen;
        for (const QString &name : doc.bookmarkNames()) {
            // Bookmark names without a colon are not counted as codings.
            if (!name.contains(QLatin1Char(':')))
                continue;
            // The code is the text before the first colon, so a name like code + ":46001&None%77",
            // as the word-count test builds it, counts for that code.
            const QString code = name.section(QLatin1Char(':'), 0, 0);
            // The first count rises once per coding; operator[] adds a zero pair the first time a
            // code is met.
            ++out[code].first;
            // seen starts empty for each record, so the second count is the number of cases
            // holding the code: two codings of one code in one case add 2 to first and 1 to
            // second.
            if (!seen.contains(code)) {
                seen.insert(code);
                ++out[code].second;
            }
        }
    }
    return out;
}

// Each test gets a fresh temporary copy of the sample project and a new main window, so one test's
// edits, such as the added coding, never reach another test or the samples.
class FrequencyWindows : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    // Its fileAnswers are handed to the save steps, and its questions and errors are read back
    // after them.
    testutil::PromptsScript prompts;
    // Owns the main window; the global Main points at it until TearDown clears it.
    std::unique_ptr<TMain> main;

    void SetUp() override
    {
        // The program's INI file and the program and project folders all point into the temporary
        // folder.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        // English is activated so the window titles and list texts the tests compare come out in
        // English.
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        // The INI file has to exist before the main window is built; its lines end in CRLF.
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        // A missing sample file fails the assertion and stops SetUp.
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"})
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(f)));
        main = std::make_unique<TMain>();
        Main = main.get();
        // The tests reach the windows only through ExecuteCommand, so the frequency commands are
        // installed before any test runs.
        InstallFrequencyCommands(*main);
        // Parented to the main window, so Qt deletes it with that window; TearDown only clears the
        // global.
        CaseDescForm = new TCaseDescForm(main.get());
        main->resize(1000, 700);
        main->show();
        // Activation and the events it queues run before the project is opened.
        main->FormActivate();
        QCoreApplication::processEvents();
        main->OpenTheFile(dir.filePath("SAMPLE.lpj"));
        ASSERT_TRUE(DM.Table1.isOpen());
    }
    void TearDown() override
    {
        // A code frequency window a test left open is deleted before the main window closes.
        if (CodeFreqDlg)
            delete CodeFreqDlg.data();
        if (main)
            main->close();
        main.reset();
        Main = nullptr;
        CaseDescForm = nullptr;
        // Globals are cleared so the next test's SetUp starts from nothing.
        ProjectFileName.clear();
        ProgramIniFile.clear();
        QCoreApplication::processEvents();
    }
};

TEST_F(FrequencyWindows, TabulatesByAVariableAndAddsAStatistic)
{
    ASSERT_TRUE(main->ExecuteCommand("Codestatistics1"));
    QCoreApplication::processEvents();
    // The command leaves its window in the global CodeFreqDlg.
    TCodeFreqDlg *dlg = CodeFreqDlg;
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Code Frequency"));
    // Item 0 is the by-case choice; text fields such as NAME are not offered, and the one memo
    // field starts checked.
    EXPECT_EQ(dlg->VarList->itemText(0), QStringLiteral("<cases>"));
    EXPECT_EQ(dlg->VarList->findText(QStringLiteral("NAME")), -1); // text fields are not offered
    EXPECT_EQ(dlg->MemoList->checkedTexts(), QStringList{"INTERVIEW"});
    EXPECT_TRUE(dlg->RunBtn->isEnabled());

    choose(dlg->VarList, QStringLiteral("GENDER"));
    QTest::mouseClick(dlg->RunBtn, Qt::LeftButton);
    ASSERT_TRUE(dlg->hasTable());
    // Run is disabled while the table matches the current choices; choosing "<cases>" later
    // enables it again.
    EXPECT_FALSE(dlg->RunBtn->isEnabled());
    // A reference to the same result table is kept and read again after each re-run, so the table
    // is updated in place.
    const ResultTable &g = *dlg->grid();
    // Code frequency: the rows sum to the codings of each code.
    const auto counts = countByCode();
    // Row 0 and column 0 hold headers, so data rows and group columns start at 1; more than two
    // rows means at least two codes.
    ASSERT_GT(g.rows(), 2);
    for (int r = 1; r < g.rows(); ++r) {
        int sum = 0;
        for (int c = 1; c < g.columns(); ++c)
            sum += g.cell(r, c).toInt();
        // Code frequency counts codings: a code coded three times in one group and twice in
        // another sums to 5, its first count.
        EXPECT_EQ(sum, counts.value(g.cell(r, 0)).first) << g.cell(r, 0).toStdString();
    }
    // The globals TableCodeNames and GroupColumnCount follow the table without its header row and
    // label column.
    EXPECT_EQ(TableCodeNames.size(), g.rows() - 1);
    EXPECT_EQ(GroupColumnCount, g.columns() - 1);

    // Saved as a workbook through the output services, titled after the display and variable.
    const QString workbook = dir.filePath(QStringLiteral("frequency.xlsx"));
    // The file answer must be set before the click that asks for it; the question text is the
    // table title.
    prompts->fileAnswers = {workbook};
    QTest::mouseClick(dlg->SaveBtn, Qt::LeftButton);
    EXPECT_EQ(prompts->questions.value(0), QStringLiteral("Code Count for GENDER"));
    // (the output services write the format's own spelling of the extension)
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("frequency.*")}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << prompts->errors.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(written[0].toLower(), QStringLiteral("frequency.xlsx"));
    // An xlsx workbook is a zip archive, which begins with the bytes "PK".
    EXPECT_TRUE(testutil::readBytes(dir.filePath(written[0])).startsWith("PK")); // a zip archive

    // Code occurrence re-runs at once; chi-square is offered, and category percent.
    choose(dlg->CountList, QStringLiteral("Code occurrence (cases)"));
    EXPECT_NE(dlg->DisplayList->findText(QStringLiteral("Category percent")), -1);
    for (int r = 1; r < g.rows(); ++r) {
        int sum = 0;
        for (int c = 1; c < g.columns(); ++c)
            sum += g.cell(r, c).toInt();
        EXPECT_EQ(sum, counts.value(g.cell(r, 0)).second) << g.cell(r, 0).toStdString();
    }
    choose(dlg->StatList, QStringLiteral("Chi-square"));
    EXPECT_TRUE(dlg->ProbPanel->isVisible());
    const int groups = GroupColumnCount;
    // Chi-square adds two columns after the groups, so the table has the label column, the groups,
    // Chi-square and P value.
    ASSERT_EQ(g.columns(), groups + 3);
    EXPECT_EQ(g.cell(0, groups + 1), QStringLiteral("Chi-square"));
    EXPECT_EQ(g.cell(0, groups + 2), QStringLiteral("P value"));
    choose(dlg->DisplayList, QStringLiteral("Category percent"));
    // Category percent shows percentages, so a cell ends in '%'.
    EXPECT_TRUE(g.cell(1, 1).endsWith(QLatin1Char('%')));
    EXPECT_EQ(dlg->tableTitle(), QStringLiteral("Code Category percent for GENDER"));
    testutil::grabIfAsked(*dlg, QStringLiteral("code-frequency"));

    // Back to code frequency: category percent and chi-square are no longer offered.
    choose(dlg->CountList, QStringLiteral("Code frequency"));
    EXPECT_EQ(dlg->DisplayList->currentText(), QStringLiteral("Count"));
    EXPECT_EQ(dlg->StatList->currentText(), QStringLiteral("None"));
    // The two statistic columns go away with the chi-square choice.
    EXPECT_EQ(g.columns(), GroupColumnCount + 1);

    // By case: one column per case, nothing removed.
    choose(dlg->VarList, QStringLiteral("<cases>"));
    EXPECT_TRUE(dlg->RunBtn->isEnabled());
    QTest::mouseClick(dlg->RunBtn, Qt::LeftButton);
    // One column per case plus the label column.
    EXPECT_EQ(g.columns(), DM.Table1.count() + 1);
    // Column 1's header is the record number of the first case in the cursor's order.
    TableCursor first(DM.Table1); // the cases in the case list's order
    first.first();
    EXPECT_EQ(g.cell(0, 1), QString::number(first.recNo()));

    // No document checked: no search.
    dlg->MemoList->setChecked(0, false);
    EXPECT_FALSE(dlg->RunBtn->isEnabled());
}

// Word count by case: a coding that covers only punctuation and a blank counts no word; its cell
// shows 0, in the window and in the saved table, while cells no coding touched stay blank.
TEST_F(FrequencyWindows, ACodingOfNoWordsCountsZeroWordsAndShowsIt)
{
    // The first case gets a coding of a code it does not hold yet, around ", ".
    DbfTable &t = DM.Table1;
    // The coding is added to record 1 before the window opens, so the tabulation reads it.
    const int f = t.fieldIndex(QStringLiteral("INTERVIEW"));
    const int rec = 1;
    t.go(rec);
    BookmarkDoc doc(t.blob(f));
    // Codes case 1 already holds are collected, so the chosen code gives a cell that held nothing
    // before.
    QSet<QString> held;
    for (const QString &name : doc.bookmarkNames())
        held.insert(name.section(QLatin1Char(':'), 0, 0));
    QString code;
    // QMap keys come sorted, so this picks the first code in that order that case 1 lacks.
    for (const QString &c : countByCode().keys())
        if (!held.contains(c)) {
            code = c;
            break;
        }
    ASSERT_FALSE(code.isEmpty());
    int at = 0;
    // Scans for the first ", "; it stops at a match or when fewer than two characters remain.
    while (at + 2 <= doc.length() && doc.plainText(at, 2) != QStringLiteral(", "))
        ++at;
    // When no match is found, at stops at length - 1, so this fails.
    ASSERT_LT(at + 2, doc.length());
    // The bookmark covers just the two characters, a comma and a blank, so it holds no word.
    doc.addBookmark(code + QStringLiteral(":46001&None%77"), at, 2);
    // The table is put in edit mode, the memo replaced and the record posted, so the change is
    // stored before tabulating.
    t.edit();
    t.setBlob(f, doc.bytes());
    t.post();

    ASSERT_TRUE(main->ExecuteCommand("Codestatistics1"));
    QCoreApplication::processEvents();
    TCodeFreqDlg *dlg = CodeFreqDlg;
    ASSERT_NE(dlg, nullptr);
    choose(dlg->VarList, QStringLiteral("<cases>"));
    choose(dlg->CountList, QStringLiteral("Word count"));
    // Choosing the count may already have re-run the table, which leaves Run disabled, so it is
    // clicked only when enabled.
    if (dlg->RunBtn->isEnabled())
        QTest::mouseClick(dlg->RunBtn, Qt::LeftButton);
    ASSERT_TRUE(dlg->hasTable());
    const ResultTable &g = *dlg->grid();
    int row = -1, column = -1;
    // The row is found by code name and the column by the record-number header.
    for (int r = 1; r < g.rows(); ++r)
        if (g.cell(r, 0) == code)
            row = r;
    for (int c = 1; c < g.columns(); ++c)
        if (g.cell(0, c) == QString::number(rec))
            column = c;
    ASSERT_GE(row, 0);
    ASSERT_GE(column, 0);
    EXPECT_EQ(g.cell(row, column), QStringLiteral("0"));
    int blank = 0, words = 0;
    for (int c = 1; c < g.columns(); ++c) {
        // Blank cells count as blank, and toInt gives 0 for them, so words sums only real counts.
        blank += g.cell(row, c).isEmpty();
        words += g.cell(row, c).toInt();
    }
    EXPECT_GT(blank, 0); // the cases without the code
    EXPECT_GT(words, 0);

    // The saved table holds the same 0.
    const QString saved = dir.filePath(QStringLiteral("words.tab"));
    // A .tab answer gives a table of tab-separated cells and CRLF-ended lines, read back below.
    prompts->fileAnswers = {saved};
    QTest::mouseClick(dlg->SaveBtn, Qt::LeftButton);
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("words.*")}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << prompts->errors.join(QLatin1Char(' ')).toStdString();
    const QStringList lines =
        QString::fromUtf8(testutil::readBytes(dir.filePath(written[0]))).split(QStringLiteral("\r\n"));
    bool found = false;
    for (const QString &line : lines) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        // Cells are trimmed since they may be padded; the saved column index is expected to match
        // the window's.
        if (cells.value(0).trimmed() != code)
            continue;
        found = true;
        EXPECT_EQ(cells.value(column).trimmed(), QStringLiteral("0")) << line.toStdString();
    }
    EXPECT_TRUE(found) << lines.join(QLatin1Char('|')).left(300).toStdString();
}

// The chart, correspondence and heat-map buttons hand the table over to windows installed above
// this one; without them they stay disabled, and they follow the table's shape.
TEST_F(FrequencyWindows, HandsTheTableOverToTheWindowsAbove)
{
    ASSERT_TRUE(main->ExecuteCommand("Codestatistics1"));
    QCoreApplication::processEvents();
    TCodeFreqDlg *dlg = CodeFreqDlg;
    ASSERT_NE(dlg, nullptr);
    choose(dlg->VarList, QStringLiteral("GENDER"));
    QTest::mouseClick(dlg->RunBtn, Qt::LeftButton);
    ASSERT_TRUE(dlg->hasTable());
    // At least two codes and two groups, so there is a block to select.
    ASSERT_GE(dlg->table().codes.size(), 2);
    ASSERT_GE(dlg->table().groups.size(), 2u);
    // No hand-over is installed yet, so all three buttons start disabled.
    for (QPushButton *b : {dlg->ChartBtn, dlg->PCOBtn, dlg->HeatBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    QList<std::pair<FreqHandOver, QList<int>>> calls;
    for (FreqHandOver which : {FreqHandOver::Chart, FreqHandOver::Correspondence, FreqHandOver::HeatMap})
        SetFreqHandOver(which, [&calls, which](TCodeFreqDlg &from) {
            calls.append({which, from.selectedCodeRows()});
        });
    // Called so the buttons follow the callbacks just installed.
    dlg->UpdateButtons();
    for (QPushButton *b : {dlg->ChartBtn, dlg->PCOBtn, dlg->HeatBtn})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // Rows picked with the mouse (the first row holds the headers), then the buttons.
    QTableView *view = dlg->CrossGrid;
    // Centre of a row's first cell, in viewport coordinates, which mouseClick on the viewport
    // expects.
    auto rowCentre = [view](int row) { return view->visualRect(view->model()->index(row, 0)).center(); };
    // View row 2, then view row 1 with Ctrl; view row 0 holds the headers, so the selected code
    // rows are 0 and 1, listed in ascending order.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
    QTest::mouseClick(dlg->ChartBtn, Qt::LeftButton);
    QTest::mouseClick(dlg->PCOBtn, Qt::LeftButton);
    QTest::mouseClick(dlg->HeatBtn, Qt::LeftButton);
    // Each button called its own callback once, in click order.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].first, FreqHandOver::Chart);
    EXPECT_EQ(calls[0].second, (QList<int>{0, 1}));
    EXPECT_EQ(calls[1].first, FreqHandOver::Correspondence);
    EXPECT_EQ(calls[2].first, FreqHandOver::HeatMap);

    // "<cases>" chosen: no chart of cases, nor a map or heat map.
    choose(dlg->VarList, QStringLiteral("<cases>"));
    for (QPushButton *b : {dlg->ChartBtn, dlg->PCOBtn, dlg->HeatBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // The callbacks are removed because they hold a reference to the local calls list.
    for (FreqHandOver which : {FreqHandOver::Chart, FreqHandOver::Correspondence, FreqHandOver::HeatMap})
        SetFreqHandOver(which, nullptr);
}

TEST_F(FrequencyWindows, CodeListCountsOnceAndShowsAgain)
{
    const auto counts = countByCode();
    bool checked = false;
    // The handler runs on the next dialog shown; checked proves it ran before ExecuteCommand
    // returned.
    onNextDialog([&](QDialog *d) {
        auto *dlg = qobject_cast<TCodeListDlg *>(d);
        ASSERT_NE(dlg, nullptr);
        const ResultTable &g = *dlg->grid();
        EXPECT_EQ(g.columns(), 3);
        EXPECT_EQ(g.cell(0, 1), QStringLiteral("Code"));
        // Showing statistics adds Count and Cases after the three list columns.
        QTest::mouseClick(dlg->StatBtn, Qt::LeftButton);
        EXPECT_EQ(dlg->StatBtn->text(), QStringLiteral("Hide Statistics"));
        ASSERT_EQ(g.columns(), 5);
        EXPECT_EQ(g.cell(0, 3), QStringLiteral("Count"));
        EXPECT_EQ(g.cell(0, 4), QStringLiteral("Cases"));
        for (int r = 1; r < g.rows(); ++r) {
            // A code with no coding gets {0, 0}, and a zero count shows as an empty cell, not "0".
            const auto c = counts.value(g.cell(r, 1), {0, 0});
            EXPECT_EQ(g.cell(r, 3), c.first ? QString::number(c.first) : QString()) << r;
            EXPECT_EQ(g.cell(r, 4), c.second ? QString::number(c.second) : QString()) << r;
        }
        testutil::grabIfAsked(*dlg, QStringLiteral("code-list"));
        QTest::mouseClick(dlg->StatBtn, Qt::LeftButton);
        EXPECT_EQ(g.columns(), 3);
        QTest::mouseClick(dlg->StatBtn, Qt::LeftButton);
        EXPECT_EQ(g.columns(), 5);
        // Hiding and showing the statistics again does not recount: the documents were walked only
        // once.
        EXPECT_EQ(dlg->walks(), 1);
        checked = true;
        QTest::mouseClick(dlg->CloseBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(main->ExecuteCommand("List1"));
    EXPECT_TRUE(checked);
}

// Each window, its result showing, follows a switch to French at run time and shows every text
// whole at a size that fits 1024 x 768, in both languages.
TEST_F(FrequencyWindows, WindowsWholeInBothLanguages)
{
    // Texts taken from the project, such as field and code names, rather than from the program's
    // translations.
    const auto projectTexts = [] {
        QStringList data{QStringLiteral("INTERVIEW"), QStringLiteral("GENDER"), QStringLiteral("EDUCATION")};
        for (const QString &code : countByCode().keys())
            data << code;
        return data;
    };
    struct Row {
        const char *name;
        std::function<void()> openAndCheck;
    };
    const std::vector<Row> windows{
        {"code-frequency",
         [&] {
             ASSERT_TRUE(main->ExecuteCommand("Codestatistics1"));
             QCoreApplication::processEvents();
             TCodeFreqDlg *dlg = CodeFreqDlg;
             ASSERT_NE(dlg, nullptr);
             choose(dlg->VarList, QStringLiteral("GENDER"));
             QTest::mouseClick(dlg->RunBtn, Qt::LeftButton);
             ASSERT_TRUE(dlg->hasTable());
             choose(dlg->CountList, QStringLiteral("Code occurrence (cases)"));
             choose(dlg->StatList, QStringLiteral("Chi-square"));
             ASSERT_TRUE(dlg->ProbPanel->isVisible());
             QStringList data = projectTexts();
             for (int c = 1; c <= GroupColumnCount; ++c)
                 data << dlg->grid()->cell(0, c);
             // From item 1 on, the items are field names; item 0 is the program's own "<cases>".
             for (int i = 1; i < dlg->VarList->count(); ++i)
                 data << dlg->VarList->itemText(i);
             analysistest::expectWholeInBothLanguages(dlg, "code-frequency", {data, {}, {}});
             // The choices made stay chosen through the switches.
             EXPECT_EQ(dlg->StatList->currentText(), QStringLiteral("Chi-square"));
             EXPECT_EQ(dlg->CountList->currentText(), QStringLiteral("Code occurrence (cases)"));
             EXPECT_EQ(dlg->VarList->currentText(), QStringLiteral("GENDER"));
             EXPECT_EQ(dlg->grid()->cell(0, GroupColumnCount + 2), QStringLiteral("P value"));
         }},
        {"code-list",
         [&] {
             bool checked = false;
             onNextDialog([&](QDialog *d) {
                 auto *dlg = qobject_cast<TCodeListDlg *>(d);
                 ASSERT_NE(dlg, nullptr);
                 QTest::mouseClick(dlg->StatBtn, Qt::LeftButton);
                 ASSERT_EQ(dlg->grid()->columns(), 5);
                 QStringList data = projectTexts(); // with the codebook's categories and descriptions
                 // Columns 0 and 2 hold the codebook's categories and descriptions.
                 for (int r = 1; r < dlg->grid()->rows(); ++r)
                     data << dlg->grid()->cell(r, 0) << dlg->grid()->cell(r, 2);
                 analysistest::expectWholeInBothLanguages(dlg, "code-list", {data, {}, {}});
                 EXPECT_EQ(dlg->StatBtn->text(), QStringLiteral("Hide Statistics"));
                 checked = true;
                 QTest::mouseClick(dlg->CloseBtn, Qt::LeftButton);
             });
             EXPECT_TRUE(main->ExecuteCommand("List1"));
             EXPECT_TRUE(checked);
         }},
    };
    // Each window runs under a trace naming it; an ASSERT inside a lambda ends only that lambda.
    for (const Row &row : windows) {
        SCOPED_TRACE(row.name);
        row.openAndCheck();
    }
}

} // namespace
