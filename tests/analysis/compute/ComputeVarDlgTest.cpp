// The computed-variables window on the sample project coded by two coders, driven as a user
// would; the values are read back by dbfread.

#include "WindowLanguages.h"
#include "agreement/TwoCoderProject.h"

#include "store/project/CurrentProject.h"
#include "store/schema/VariableDictionary.h"
#include "support/GrabUtil.h"
#include "workspace/cases/CaseList.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/codebook/ui/CheckListEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace corvanel;
using namespace agreementtest;

namespace
{

// Fills the window and presses OK.
void compute(int statistic, const QStringList &codes, const QString &typed, const QString &picture = {})
{
    onNextDialog([=](QDialog *dialog) {
        auto *w = qobject_cast<TComputeVarDlg *>(dialog);
        ASSERT_NE(w, nullptr);
        w->StatType->setCurrentIndex(statistic);
        const QStringList items = w->CodesList->itemTexts();
        for (const QString &code : codes)
            w->CodesList->setChecked(int(items.indexOf(code)), true);
        EXPECT_EQ(w->MemoList->checkedTexts(), QStringList{"INTERVIEW"});
        EXPECT_FALSE(w->OKBtn->isEnabled());
        QTest::keyClicks(w->VarName, typed);
        ASSERT_TRUE(w->OKBtn->isEnabled());
        if (!picture.isEmpty())
            testutil::grabIfAsked(*w, picture);
        QTest::mouseClick(w->OKBtn, Qt::LeftButton);
    });
}

// The values of a field as dbfread reads them, by record.
QStringList readBack(const QString &dbf, const QString &field)
{
    QProcess p;
    p.start("/usr/bin/python3",
            {"-c",
             "import sys, dbfread\n"
             "for r in dbfread.DBF(sys.argv[1], load=True, ignore_missing_memofile=True):\n"
             "    print(repr(r[sys.argv[2]]))",
             dbf, field});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(TwoCoderProject, WorkFrequencyBecomesAVariableOfEveryCase)
{
    prompts->yesNoAnswers = {1};
    compute(1, {"Work"}, "workfreq", "compute-variables");
    EXPECT_TRUE(main->ExecuteCommand("Compute1"));
    ASSERT_EQ(prompts->questions.size(), 1);
    EXPECT_EQ(prompts->questions[0], "Do you want to create 1 variable(s) and replace 0 variable(s)?");
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();

    DbfTable &t = DM.Table1;
    ASSERT_TRUE(t.isOpen());
    const int field = t.fieldIndex("WORKFREQ");
    ASSERT_GE(field, 0);
    ASSERT_TRUE(FindVariable("WORKFREQ"));
    EXPECT_EQ(FindVariable("WORKFREQ")->ShortDescription, "Frequency of Work");

    std::vector<int> expected;
    for (int rec = 1; rec <= t.recordCount(); ++rec) {
        const auto counts = storedCodes(t, rec);
        expected.push_back(counts.count("Work") ? counts.at("Work") : 0);
    }
    const QStringList read = readBack(t.fileName(), "WORKFREQ");
    ASSERT_EQ(read.size(), int(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(read[int(i)].toDouble(), expected[i]) << "case " << i + 1;

    // A case filter on the new variable.
    int many = 0;
    for (int n : expected)
        many += n > 1 ? 1 : 0;
    t.setFilter("WORKFREQ > 1");
    t.setFiltered(true);
    EXPECT_EQ(t.count(), many);
    t.setFiltered(false);

    // Again with the same name: nothing to create, the double variable replaced. A filter that
    // shows no case is switched off for the walk, so every case is filled, and back on after
    // (the project's filter, which the case list takes up again when the table is rewritten).
    CurrentProject::instance().setFilterExpression("AGE > 200");
    main->CaseOptions.filter = "AGE > 200";
    t.setFilter("AGE > 200");
    t.setFiltered(true);
    ASSERT_EQ(t.count(), 0);
    prompts->questions.clear();
    prompts->yesNoAnswers = {1};
    compute(0, {"Work"}, "WORKFREQ");
    EXPECT_TRUE(main->ExecuteCommand("Compute1"));
    ASSERT_EQ(prompts->questions.size(), 1);
    EXPECT_EQ(prompts->questions[0], "Do you want to create 0 variable(s) and replace 1 variable(s)?");
    EXPECT_EQ(FindVariable("WORKFREQ")->ShortDescription, "Occurrence of Work");
    EXPECT_TRUE(t.filtered());
    EXPECT_EQ(t.filter(), "AGE > 200");
    const QStringList occurrence = readBack(t.fileName(), "WORKFREQ");
    ASSERT_EQ(occurrence.size(), int(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(occurrence[int(i)].toDouble(), expected[i] > 0 ? 1 : 0) << "case " << i + 1;
}

// The case chosen in the case tree before Compute is the case the tree highlights after it, the
// table's current case and the one whose document is on show.
TEST_F(TwoCoderProject, AfterComputeTheTreeHighlightsTheCurrentCase)
{
    QTreeView *tree = main->RecordList;
    ASSERT_TRUE(tree->isVisible());
    tree->expandAll();
    QCoreApplication::processEvents();
    // The fourth case of the second group, clicked.
    const QModelIndex group = tree->model()->index(1, 0);
    ASSERT_GE(tree->model()->rowCount(group), 2);
    const QModelIndex chosen = tree->model()->index(1, 0, group);
    tree->scrollTo(chosen);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(chosen).center());
    QCoreApplication::processEvents();
    const int record = chosen.data(CaseRecNoRole).toInt();
    ASSERT_EQ(DM.Table1.recNo(), record);
    ASSERT_GT(record, 1);

    prompts->yesNoAnswers = {1};
    compute(1, {"Work"}, "workfreq");
    EXPECT_TRUE(main->ExecuteCommand("Compute1"));
    ASSERT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(DM.Table1.recNo(), record);
    EXPECT_EQ(main->Document().shownRecord(), record);
    EXPECT_EQ(tree->currentIndex().data(CaseRecNoRole).toInt(), record);
    const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].data(CaseRecNoRole).toInt(), record);
    testutil::grabIfAsked(*main, "compute-tree");
}

TEST_F(TwoCoderProject, ComputedVariableNamesAndRefusals)
{
    // Two codes: a prefix and numbered variables; rate per 1000 words.
    prompts->yesNoAnswers = {1};
    compute(3, {"Work", "Family"}, "rate");
    EXPECT_TRUE(main->ExecuteCommand("Compute1"));
    EXPECT_GE(DM.Table1.fieldIndex("RATE1"), 0);
    EXPECT_GE(DM.Table1.fieldIndex("RATE2"), 0);
    EXPECT_EQ(FindVariable("RATE2")->ShortDescription, "Rate per 1000 words of Family");

    // An integer variable is refused before anything changes.
    const int fields = DM.Table1.fieldCount();
    prompts->questions.clear();
    compute(1, {"Work"}, "AGE");
    EXPECT_TRUE(main->ExecuteCommand("Compute1"));
    EXPECT_TRUE(prompts->questions.isEmpty());
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_EQ(prompts->errors[0], "Can't store values in AGE");
    EXPECT_EQ(DM.Table1.fieldCount(), fields);
}

TEST_F(TwoCoderProject, AFailedRestructureLeavesTheTableAsItWas)
{
    DbfTable &t = DM.Table1;
    const QFileInfo table(t.fileName());
    const QString folder = table.absolutePath() + '/';
    const QString base = table.completeBaseName();
    const QStringList files{table.fileName(), folder + base + ".FPT", folder + base + ".STR"};
    std::vector<QByteArray> before;
    for (const QString &f : files)
        before.push_back(testutil::readBytes(f));
    const int fields = t.fieldCount();
    const int records = t.recordCount();
    const int variables = int(VarList.size());
    // A folder where the restructure writes its new table: the table cannot be rebuilt.
    ASSERT_TRUE(QDir(folder).mkdir(base + "~rs." + table.suffix()));

    prompts->yesNoAnswers = {1};
    compute(1, {"Work"}, "workfreq");
    EXPECT_TRUE(main->ExecuteCommand("Compute1"));
    ASSERT_EQ(prompts->questions.size(), 1);
    EXPECT_EQ(prompts->errors.size(), 1);

    // Open again as it was: no new field, no new variable, not one byte changed.
    ASSERT_TRUE(t.isOpen());
    EXPECT_EQ(t.fieldCount(), fields);
    EXPECT_EQ(t.recordCount(), records);
    EXPECT_LT(t.fieldIndex("WORKFREQ"), 0);
    EXPECT_EQ(int(VarList.size()), variables);
    EXPECT_FALSE(FindVariable("WORKFREQ"));
    EXPECT_FALSE(t.controlsDisabled());
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(testutil::readBytes(files[i]), before[std::size_t(i)]) << files[i].toStdString();

    // With the way clear the same request goes through.
    ASSERT_TRUE(QDir(folder).rmdir(base + "~rs." + table.suffix()));
    prompts->questions.clear();
    prompts->errors.clear();
    prompts->yesNoAnswers = {1};
    compute(1, {"Work"}, "workfreq");
    EXPECT_TRUE(main->ExecuteCommand("Compute1"));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    EXPECT_GE(DM.Table1.fieldIndex("WORKFREQ"), 0);
}

// A folder where nothing can be written (read-only, or full): neither the restructure's new
// table nor the case list's index on reopening. One message says what failed and that the table
// is unchanged; the reopening's own complaints are not added to it.
TEST_F(TwoCoderProject, ARestructureInAFolderThatTakesNothingShowsOneMessage)
{
    DbfTable &t = DM.Table1;
    const QFileInfo table(t.fileName());
    const QString folder = table.absolutePath() + '/';
    const QString base = table.completeBaseName();
    const QString index = folder + base + ".IDX";
    const QByteArray before = testutil::readBytes(table.filePath());
    const int fields = t.fieldCount();
    ASSERT_TRUE(QDir(folder).mkdir(base + "~rs." + table.suffix()));
    QFile::remove(index);
    ASSERT_TRUE(QDir(folder).mkdir(base + ".IDX"));

    prompts->yesNoAnswers = {1};
    compute(1, {"Work"}, "workfreq");
    EXPECT_TRUE(main->ExecuteCommand("Compute1"));
    ASSERT_EQ(prompts->errors.size(), 1) << prompts->errors.join('\n').toStdString();
    EXPECT_TRUE(prompts->errors[0].startsWith("The variable WORKFREQ could not be added to the case table:"))
        << prompts->errors[0].toStdString();
    EXPECT_TRUE(prompts->errors[0].endsWith("\nThe case table is unchanged."))
        << prompts->errors[0].toStdString();
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('\n').toStdString();
    ASSERT_TRUE(t.isOpen());
    EXPECT_EQ(t.fieldCount(), fields);
    EXPECT_FALSE(FindVariable("WORKFREQ"));
    EXPECT_EQ(testutil::readBytes(table.filePath()), before);
}

// Filled in, with one code and with several (the name label then asks for a prefix), the window
// follows a switch to French at run time and shows every text whole, in both languages.
TEST_F(TwoCoderProject, ComputeWindowWholeInBothLanguages)
{
    for (const QStringList &codes : {QStringList{"Work"}, QStringList{"Work", "Family"}}) {
        SCOPED_TRACE(codes.join(' ').toStdString());
        bool checked = false;
        onNextDialog([&](QDialog *dialog) {
            auto *w = qobject_cast<TComputeVarDlg *>(dialog);
            ASSERT_NE(w, nullptr);
            w->StatType->setCurrentIndex(3);
            const QStringList items = w->CodesList->itemTexts();
            for (const QString &code : codes)
                w->CodesList->setChecked(int(items.indexOf(code)), true);
            QTest::keyClicks(w->VarName, "rate");
            analysistest::expectWholeInBothLanguages(
                w, QStringLiteral("compute-variables-%1").arg(codes.size()),
                {w->CodesList->itemTexts() + w->MemoList->itemTexts(), {}, {}});
            EXPECT_EQ(w->StatType->currentIndex(), 3);
            EXPECT_EQ(w->VarName->text(), "RATE");
            checked = true;
            QTest::mouseClick(w->CancelBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(main->ExecuteCommand("Compute1"));
        EXPECT_TRUE(checked);
    }
}
