/*
 * Tests the case descriptor window against a real table: each test builds a table from a
 * field-definition string in a temporary folder, names it as the project and opens it as the case
 * table, then drives the form and checks both its widgets and the process-wide settings it writes
 * (description template, description fields, grouping, tree or grid display). SetUp gives those
 * globals known values and TearDown closes the table and restores them, because every test shares
 * them and the next would otherwise start from the previous one's choices.
 */
#include "store/project/ui/CaseDescForm.h"

#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DataModule.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Collects the item texts in row order so that a whole list can be compared in one expectation.
QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class CaseDescFormTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;

    // Each semicolon-ended entry of definitions is one field; the project file name is set before
    // the table is opened, and the tests that check the .lpj expect it as P.lpj beside P.dbf.
    void open(const QString &definitions)
    {
        const QString path = dir.filePath(QStringLiteral("P.dbf"));
        DbfTable::createFromDefinitions(path, definitions);
        ProjectFileName = path;
        OpenCaseTableFile(path);
    }
    void SetUp() override
    {
        DescriptionTemplate = QStringLiteral("CASE #{CASENUM}");
        GroupVariables.clear();
        CaseListAsTree = true;
    }
    // Closes the shared table before the temporary folder is deleted, and resets every global a
    // test may have changed.
    void TearDown() override
    {
        DM.Table1.close();
        ProjectFileName.clear();
        GroupVariables.clear();
        DescriptionFields.clear();
        DescriptionTemplate = DefaultDescriptionTemplate();
    }
    // Three plain fields and two document fields (BINARY and MEMO); the tests expect the document
    // fields to appear in neither the variable list nor the grouping lists.
    const QString fields =
        QStringLiteral("AGE,I,4,0;NAME,C,40,0;SEX,I,4,0;INTERVIEW,BINARY,10,0;NOTES,MEMO,10,0;");
};

TEST_F(CaseDescFormTest, ListsTheTablesVariablesAndSelectsTheSavedGrouping)
{
    open(fields);
    // Main and secondary grouping variables are stored as one tab-separated string.
    GroupVariables = QStringLiteral("AGE\tSEX");
    TCaseDescForm form;
    form.ReadCaseDescriptor();
    // CASENUM comes first in the variable list but is not offered for grouping, where "<None>"
    // takes its place.
    EXPECT_EQ(items(form.VarListBox), (QStringList{"CASENUM", "AGE", "NAME", "SEX"}));
    EXPECT_EQ(items(form.GroupBy), (QStringList{"<None>", "AGE", "NAME", "SEX"}));
    EXPECT_EQ(form.GroupBy->currentText(), QStringLiteral("AGE"));
    // The secondary list never offers the main variable.
    EXPECT_EQ(items(form.GroupBy2), (QStringList{"<None>", "NAME", "SEX"}));
    EXPECT_EQ(form.GroupBy2->currentText(), QStringLiteral("SEX"));
    EXPECT_FALSE(form.GroupBy2->isHidden());
    EXPECT_EQ(form.findChild<QListWidget *>("VarList"), form.VarListBox);

    // Choosing the secondary variable as main keeps it out of the secondary list.
    form.GroupBy->setCurrentText(QStringLiteral("SEX"));
    EXPECT_EQ(items(form.GroupBy2), (QStringList{"<None>", "AGE", "NAME"}));
    EXPECT_EQ(form.GroupBy2->currentText(), QStringLiteral("<None>"));

    // "<None>" as main grouping hides the secondary choice; OK stores "<None>" and a tab.
    form.GroupBy->setCurrentIndex(0);
    EXPECT_TRUE(form.GroupBy2->isHidden());
    EXPECT_TRUE(form.GroupByLabel2->isHidden());
    // Called directly rather than through a click, since no modal loop is running here.
    form.OKBtnClick();
    EXPECT_TRUE(GroupVariables.startsWith(QStringLiteral("<None>\t")));
}

TEST_F(CaseDescFormTest, OnlyDocumentsOfferCaseNumberAndNone)
{
    open(QStringLiteral("INTERVIEW,BINARY,10,0;NOTES,MEMO,10,0;"));
    TCaseDescForm form;
    form.ReadCaseDescriptor();
    EXPECT_EQ(items(form.VarListBox), QStringList{"CASENUM"});
    EXPECT_EQ(items(form.GroupBy), QStringList{"<None>"});
}

TEST_F(CaseDescFormTest, ClickingAVariableInsertsItsPlaceholderOverTheSelection)
{
    open(fields);
    TCaseDescForm form;
    form.ReadCaseDescriptor();
    form.DescString->setText(QStringLiteral("Case XX end"));
    // Selects "XX" (start 5, length 2 in "Case XX end"), so the placeholder must replace exactly
    // those two characters.
    form.DescString->setSelection(5, 2);
    // Row 2 is NAME because row 0 holds CASENUM.
    form.VarListClick(form.VarListBox->item(2)); // NAME
    EXPECT_EQ(form.DescString->text(), QStringLiteral("Case {NAME} end"));
    EXPECT_EQ(form.DescString->selectedText(), QStringLiteral("{NAME}"));
    EXPECT_EQ(DescriptionTemplate, QStringLiteral("Case {NAME} end")); // follows the box at once
    EXPECT_TRUE(form.VarListBox->selectedItems().isEmpty());
}

TEST_F(CaseDescFormTest, OkTakesOnlyExactPlaceholdersAndTheDisplayChoice)
{
    open(fields);
    TCaseDescForm form;
    form.ReadCaseDescriptor();
    // "{name}" is in the wrong letter case and CASENUM is not a table field, so only AGE and SEX
    // count, and they come out in table order, not template order.
    form.DescString->setText(QStringLiteral("{SEX} {name} {AGE} #{CASENUM}"));
    form.GroupBy->setCurrentText(QStringLiteral("NAME"));
    form.isGrid->click();
    EXPECT_EQ(form.GroupBox2->title(), QStringLiteral("        Sorting"));
    form.OKBtnClick();
    EXPECT_EQ(DescriptionFields, (QStringList{"AGE", "SEX"})); // field order, "{name}" stays as typed
    EXPECT_EQ(GroupVariables, QStringLiteral("NAME\t<None>"));
    EXPECT_FALSE(CaseListAsTree);
    form.isTree->click();
    EXPECT_EQ(form.GroupBox2->title(), QStringLiteral("        Grouping"));
}

TEST_F(CaseDescFormTest, OkStoresTheSettingsAndCancelGivesBackTheOpeningValues)
{
    open(fields);
    const QString lpj = dir.filePath(QStringLiteral("P.lpj"));
    ASSERT_TRUE(testutil::writeBytes(lpj, "[OPTIONS]\r\nDescription=old\r\n"));
    DescriptionTemplate = QStringLiteral("old");
    TCaseDescForm form;

    // A zero-delay timer fires only once Execute has started its modal loop, so the edits and the
    // OK click happen inside Execute.
    QTimer::singleShot(0, &form, [&form] {
        form.DescString->setText(QStringLiteral("{NAME}"));
        form.GroupBy->setCurrentText(QStringLiteral("SEX"));
        form.OKBtn->click();
    });
    // Cleared first so that true afterwards proves OK asked for the index to be rebuilt.
    IndexRebuildNeeded = false;
    ASSERT_TRUE(form.Execute());
    EXPECT_TRUE(IndexRebuildNeeded);
    IniFile ini(lpj);
    EXPECT_EQ(ini.readString("OPTIONS", "Description", ""), QStringLiteral("{NAME}"));
    EXPECT_EQ(ini.readString("OPTIONS", "Group", ""), QStringLiteral("SEX\t<None>"));

    // The same form is run a second time, now ending with Cancel, which must restore every value
    // it had when this run began.
    QTimer::singleShot(0, &form, [&form] {
        form.DescString->setText(QStringLiteral("changed"));
        form.GroupBy->setCurrentText(QStringLiteral("AGE"));
        form.isGrid->click();
        form.CancelBtn->click();
    });
    EXPECT_FALSE(form.Execute());
    EXPECT_EQ(DescriptionTemplate, QStringLiteral("{NAME}"));
    EXPECT_EQ(form.DescString->text(), QStringLiteral("{NAME}"));
    EXPECT_EQ(GroupVariables, QStringLiteral("SEX\t<None>"));
    EXPECT_EQ(form.GroupBy->currentText(), QStringLiteral("SEX"));
    EXPECT_TRUE(CaseListAsTree);
    EXPECT_EQ(ini.readString("OPTIONS", "Description", ""), QStringLiteral("{NAME}"));

    // Fills the form only to give the optional screenshot something to show.
    form.DescString->setText(QStringLiteral("Case #{CASENUM} - {NAME} ({AGE})"));
    form.GroupBy->setCurrentText(QStringLiteral("SEX"));
    form.show();
    testutil::grabIfAsked(form, QStringLiteral("case-descriptor"));
}

// A template longer than the field holds is neither cut when the window shows it nor when the
// project's settings are written: the window says so and leaves it as it is.
TEST_F(CaseDescFormTest, ATemplateLongerThanTheFieldStaysWholeAndTheUserIsTold)
{
    open(fields);
    const QString lpj = dir.filePath(QStringLiteral("P.lpj"));
    ASSERT_TRUE(testutil::writeBytes(lpj, "[OPTIONS]\r\nDescription=old\r\n"));
    // 1,000,000 x characters plus the six of "{NAME}" make 1,000,006, the length the message must
    // report.
    const QString huge = QString(1000000, u'x') + QStringLiteral("{NAME}");
    DescriptionTemplate = huge;
    TCaseDescForm form;
    form.ReadCaseDescriptor();
    EXPECT_EQ(DescriptionTemplate, huge);
    EXPECT_TRUE(form.DescString->isReadOnly());

    QTimer::singleShot(0, &form, [&form] { form.OKBtn->click(); });
    ASSERT_TRUE(form.Execute());
    EXPECT_EQ(DescriptionTemplate, huge);
    EXPECT_EQ(IniFile(lpj).readString("OPTIONS", "Description", ""), huge);
    // Exactly one message: the warning about the length, and nothing else on the way to saving.
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.first().contains(QStringLiteral("1000006")))
        << prompts->messages.first().toStdString();
}

} // namespace
