/*
 * Drives the simple-query dialog TSimpleQuery through its public widgets and checks the filter
 * text it builds, what it writes to the project file and what it restores from it. SetUp fills a
 * temporary folder with a program INI path, a case table with one field of each type, a
 * value-label file for SEX and an empty project file, then opens that project. TearDown closes the
 * project and clears the global filter and INI path, so one test's state does not reach the next.
 * FormActivate is called before a row is touched, and each row is set in order: variable, then
 * operator, then criterion, since each pick enables or shows the next control.
 */
#include "workspace/cases/ui/SimpleQuery.h"

#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/CurrentProject.h"
#include "store/schema/DataModule.h"
#include "store/schema/FilterExpression.h"
#include "store/schema/VariableDictionary.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/program/UiLanguage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Collects the combo box texts in index order so a whole item list can be compared in one check.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Ticks the one item whose text matches label exactly; if the label is missing or appears twice,
// the assertion marks the test failed and leaves this helper early.
void check(QListWidget *list, const QString &label)
{
    const auto found = list->findItems(label, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << label.toStdString();
    found.first()->setCheckState(Qt::Checked);
}

class SimpleQueryTest : public ::testing::Test
{
  protected:
    // Holds every file the fixture writes and is removed together with the fixture.
    QTemporaryDir dir;
    // Collects the messages raised during a test; the tests read them back through
    // prompts->errors.
    testutil::PromptsScript prompts;
    // Project file path; tests reopen and read it to check the stored FILTER section.
    QString lpj;

    void SetUp() override
    {
        // Points the program INI into the temporary folder so nothing is written outside it.
        ProgramIniFile = dir.filePath(QStringLiteral("Corvanel.INI"));
        const QString table = dir.filePath(QStringLiteral("F.dbf"));
        // One field per definition, NAME through NOTES; the first test shows the BINARY and MEMO
        // fields are not offered as filter variables.
        DbfTable::createFromDefinitions(table,
                                        QStringLiteral("NAME,C,30,0;AGE,I,4,0;SEX,I,4,0;BORN,D,8,0;"
                                                       "ALIVE,L,1,0;INTERVIEW,BINARY,10,0;NOTES,MEMO,10,0;"));
        // SEX gets four codes. '*Old' starts with an asterisk and stays out of the value list, and
        // 'Female, young' holds a comma, which lets a test check that a stored checked label is
        // not split there.
        ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("F.VLB")),
                                         "SEX\t4\r\n1 = 'Female'\r\n2 = 'Male'\r\n3 = '*Old'\r\n"
                                         "12 = 'Female, young'\r\n\r\n"));
        lpj = dir.filePath(QStringLiteral("F.lpj"));
        // Only an empty OPTIONS section, so no filter is in force when the project opens.
        ASSERT_TRUE(testutil::writeBytes(lpj, "[OPTIONS]\r\n"));
        ASSERT_TRUE(CurrentProject::instance().Open(lpj));
    }
    void TearDown() override
    {
        // Any exception from Close is swallowed so the globals below are still cleared.
        try {
            CurrentProject::instance().Close();
        } catch (...) {
        }
        // FilterExpression is global state written by the dialog; clearing it keeps filters from
        // carrying over.
        FilterExpression.clear();
        ProgramIniFile.clear();
    }
};

TEST_F(SimpleQueryTest, RowsOfferTheEditorsOfTheirVariablesType)
{
    TSimpleQuery q;
    q.FormActivate();
    EXPECT_FALSE(FilterReloadPending);
    EXPECT_EQ(items(q.Var[0]), (QStringList{"<none>", "NAME", "AGE", "SEX", "BORN", "ALIVE"}));
    EXPECT_FALSE(q.Operator[0]->isEnabled());
    for (int r = 1; r < 4; ++r)
        EXPECT_FALSE(q.Var[r]->isEnabled()) << r;

    // A labelled variable offers only the equality and emptiness operators and swaps the free text
    // box for a list of its labels.
    q.Var[0]->setCurrentText(QStringLiteral("SEX"));
    EXPECT_EQ(items(q.Operator[0]), (QStringList{"equals", "does not equal", "is empty", "is not empty"}));
    EXPECT_EQ(q.Operator[0]->currentIndex(), -1);
    EXPECT_TRUE(q.Criteria[0]->isHidden());
    EXPECT_FALSE(q.ValueList[0]->isHidden());
    ASSERT_EQ(q.ValueList[0]->count(), 3); // "*Old" is hidden
    q.Operator[0]->setCurrentIndex(0);
    // The next row opens only once this one is complete, which here needs a checked label as well
    // as an operator.
    EXPECT_FALSE(q.Var[1]->isEnabled()); // no label checked yet
    check(q.ValueList[0], QStringLiteral("Male"));
    // The checked label's text is copied into the hidden criteria box.
    EXPECT_EQ(q.Criteria[0]->text(), QStringLiteral("Male"));
    EXPECT_TRUE(q.Var[1]->isEnabled());
    EXPECT_FALSE(q.Var[2]->isEnabled());

    // A date variable gets a date editor in place of the text box.
    q.Var[1]->setCurrentText(QStringLiteral("BORN"));
    EXPECT_FALSE(q.Date[1]->isHidden());
    EXPECT_TRUE(q.Criteria[1]->isHidden());
    q.Operator[1]->setCurrentText(QStringLiteral("is empty"));
    EXPECT_TRUE(q.Date[1]->isHidden()); // no editor for the empty tests
    EXPECT_TRUE(q.Var[2]->isEnabled());

    q.Var[2]->setCurrentText(QStringLiteral("ALIVE"));
    EXPECT_TRUE(q.Criteria[2]->isHidden());
    // A logical variable takes "is true" as its operator and needs no criterion; the operator text
    // is copied into Criteria.
    q.Operator[2]->setCurrentText(QStringLiteral("is true"));
    EXPECT_EQ(q.Criteria[2]->text(), QStringLiteral("is true"));
    // Bool[r] is the link placed before row r, here OR before the ALIVE row.
    q.Bool[2]->setCurrentText(QStringLiteral("OR"));

    q.OKBtnClick();
    EXPECT_EQ(q.result(), QDialog::Accepted);
    // Three rows are in use.
    EXPECT_EQ(FilterRowCount, 3);
    // Traced: SEX equals Male gives (SEX = 2) from the label's code, BORN is empty gives
    // (EMPTY(BORN)), and OR joins (ALIVE). The rows are joined in order without grouping, after
    // two leading spaces.
    EXPECT_EQ(FilterExpression, QStringLiteral("  (SEX = 2) AND (EMPTY(BORN)) OR (ALIVE)"));

    // These last edits only set up a NAME row with quotes for the optional screenshot; they are
    // not checked.
    q.Var[0]->setCurrentText(QStringLiteral("NAME"));
    q.Operator[0]->setCurrentText(QStringLiteral("contains"));
    q.Criteria[0]->setText(QStringLiteral("O'Brien \"x\""));
    q.show();
    testutil::grabIfAsked(q, QStringLiteral("case-filter"));
}

TEST_F(SimpleQueryTest, ANumberCriterionThatIsNoNumberKeepsTheWindowOpen)
{
    TSimpleQuery q;
    q.FormActivate();
    // A filter already in force, to show that a refused criterion leaves it untouched.
    FilterExpression = QStringLiteral("(AGE > 1)");
    q.Var[0]->setCurrentText(QStringLiteral("AGE"));
    q.Operator[0]->setCurrentText(QStringLiteral("is greater than"));
    // The criterion of a number field must read as a number; this text does not, so it is refused
    // instead of being written into the expression.
    q.Criteria[0]->setText(QStringLiteral("30 OR .T."));
    // A marker result, so the check below shows that OKBtnClick did not close the dialog.
    q.setResult(-1);
    q.OKBtnClick();
    EXPECT_EQ(q.result(), -1);
    EXPECT_EQ(FilterExpression, QStringLiteral("(AGE > 1)"));
    ASSERT_EQ(prompts->errors.size(), 1);
    // The one error message names the variable whose criterion was refused.
    EXPECT_TRUE(prompts->errors.first().contains(QStringLiteral("AGE")));
}

TEST_F(SimpleQueryTest, RowsAndTheFilterInForceAreStoredAndRestored)
{
    {
        TSimpleQuery q;
        q.FormActivate();
        q.Var[0]->setCurrentText(QStringLiteral("SEX"));
        q.Operator[0]->setCurrentText(QStringLiteral("does not equal"));
        // Only the compound label is ticked, and its code 12 goes into the filter.
        check(q.ValueList[0], QStringLiteral("Female, young"));
        q.Var[1]->setCurrentText(QStringLiteral("BORN"));
        q.Operator[1]->setCurrentText(QStringLiteral("is lower than"));
        q.Date[1]->setDate(QDate(1990, 3, 4));
        q.Bool[2]->setCurrentText(QStringLiteral("OR"));
        q.Var[2]->setCurrentText(QStringLiteral("NAME"));
        q.Operator[2]->setCurrentText(QStringLiteral("contains"));
        q.Criteria[2]->setText(QStringLiteral("it's [a] \"b\""));
        // Execute runs a modal loop, so the click is queued to fire once that loop starts.
        QTimer::singleShot(0, &q, [&q] { q.OKBtn->click(); });
        EXPECT_EQ(q.Execute(), QDialog::Accepted);
    }
    const QString built = FilterExpression;
    // Traced: "does not equal" puts NOT before the comparison, and the date becomes STOD of its
    // yyyyMMdd text. The single quote splits the criterion: the quote goes in double quotes, the
    // pieces are joined with +, and the result is tested with $ against the trimmed NAME.
    EXPECT_EQ(built, QStringLiteral("  NOT (SEX = 12) AND (BORN < STOD('19900304')) OR "
                                    "(('it' + \"'\" + 's [a] \"b\"') $ TRIM(NAME))"));
    IniFile ini(lpj);
    // Keys are 1-based, so row 0 is Var1 and row 2's link is Bool3; checked labels are kept in
    // brackets and dates as ISO text.
    EXPECT_EQ(ini.readString("FILTER", "Var1", ""), QStringLiteral("SEX"));
    EXPECT_EQ(ini.readString("FILTER", "ValueList1", ""), QStringLiteral("[Female, young]"));
    EXPECT_EQ(ini.readString("FILTER", "Date2", ""), QStringLiteral("1990-03-04"));
    EXPECT_EQ(ini.readString("FILTER", "Bool3", ""), QStringLiteral("OR"));
    EXPECT_FALSE(ini.valueExists("FILTER", "Var4") && ini.readString("FILTER", "Var4", "") != "<none>");

    // The project reopens with its filter and its rows.
    CurrentProject::instance().Close();
    ASSERT_TRUE(CurrentProject::instance().Open(lpj));
    // Reopening brings back the filter in force, without its leading spaces.
    EXPECT_EQ(FilterExpression, built.trimmed());
    TSimpleQuery q;
    q.FormActivate();
    EXPECT_EQ(q.Var[0]->currentText(), QStringLiteral("SEX"));
    EXPECT_EQ(q.Operator[0]->currentText(), QStringLiteral("does not equal"));
    QStringList checked;
    for (int i = 0; i < q.ValueList[0]->count(); ++i)
        if (q.ValueList[0]->item(i)->checkState() == Qt::Checked)
            checked << q.ValueList[0]->item(i)->text();
    EXPECT_EQ(checked, QStringList{"Female, young"}); // "Female" alone is not taken from it
    EXPECT_EQ(q.Date[1]->date(), QDate(1990, 3, 4));
    EXPECT_EQ(q.Bool[2]->currentText(), QStringLiteral("OR"));
    EXPECT_EQ(q.Criteria[2]->text(), QStringLiteral("it's [a] \"b\""));
    // Rebuilding from the restored rows gives the same text, leading spaces included.
    EXPECT_EQ(BuildFilterExpression(q.Rows()), built);

    // "Close" after an earlier "&Apply" keeps the filter in force, stored as well.
    QTimer::singleShot(0, &q, [&q] { q.CloseBtn->click(); });
    EXPECT_EQ(q.Execute(), QDialog::Rejected);
    EXPECT_EQ(IniFile(lpj).readString("FILTER", "Expression", ""), built.trimmed());

    // "&Ignore" clears it, in force and stored.
    QTimer::singleShot(0, &q, [&q] { q.IgnoreBtn->click(); });
    // IgnoreResult is a dialog result of its own, apart from Accepted and Rejected.
    EXPECT_EQ(q.Execute(), TSimpleQuery::IgnoreResult);
    EXPECT_TRUE(FilterExpression.isEmpty());
    // The "x" default tells a missing key from an empty one; the key must exist and be empty.
    EXPECT_EQ(IniFile(lpj).readString("FILTER", "Expression", "x"), QString());
}

TEST_F(SimpleQueryTest, StoredRowsDoNotDependOnTheLanguageShown)
{
    // Translations come from the Qt resource folder; French changes every operator and link text
    // shown.
    UiLanguage::setTranslationFolder(":/i18n");
    UiLanguage::activate(UiLanguage::French);
    {
        TSimpleQuery q;
        q.FormActivate();
        q.Var[0]->setCurrentText(QStringLiteral("NAME"));
        // Index 1 of a text variable's operators is "does not contain", shown here in French.
        q.Operator[0]->setCurrentIndex(1);
        EXPECT_EQ(q.Operator[0]->currentText(), QStringLiteral("ne contient pas"));
        q.Criteria[0]->setText(QStringLiteral("x"));
        // The link between two rows is shown in French and chosen from the keyboard.
        q.Var[1]->setCurrentText(QStringLiteral("ALIVE"));
        q.Operator[1]->setCurrentIndex(0);
        EXPECT_EQ(q.Bool[1]->itemText(0), QStringLiteral("ET"));
        q.Bool[1]->setFocus();
        // The down arrow moves from ET to OU, so the link can be chosen from the keyboard.
        QTest::keyClick(q.Bool[1], Qt::Key_Down);
        EXPECT_EQ(q.Bool[1]->currentText(), QStringLiteral("OU"));
        q.OKBtnClick();
        // The shown language does not change the expression syntax.
        EXPECT_EQ(FilterExpression, QStringLiteral("  (Not('x' $ TRIM(NAME))) OR (ALIVE)"));
        q.SaveFilter();
    }
    // The stored operator and link are the English texts, whatever language was shown.
    EXPECT_EQ(IniFile(lpj).readString("FILTER", "Operator1", ""), QStringLiteral("does not contain"));
    EXPECT_EQ(IniFile(lpj).readString("FILTER", "Bool2", ""), QStringLiteral("OR"));
    UiLanguage::activate(UiLanguage::English);
    // Asks the next FormActivate to read the rows back from the project file.
    FilterReloadPending = true;
    TSimpleQuery q;
    q.FormActivate();
    EXPECT_EQ(q.Operator[0]->currentText(), QStringLiteral("does not contain"));
    EXPECT_EQ(q.Bool[1]->currentText(), QStringLiteral("OR"));
    EXPECT_EQ(BuildFilterExpression(q.Rows()), QStringLiteral("  (Not('x' $ TRIM(NAME))) OR (ALIVE)"));
}

TEST_F(SimpleQueryTest, NothingIsStoredBeforeTheRowsWereLoaded)
{
    // Replaces the project file with a stored filter and one row, then reopens it so that filter
    // is in force.
    ASSERT_TRUE(testutil::writeBytes(lpj, "[FILTER]\r\nExpression=(AGE > 3)\r\nVar1=AGE\r\n"));
    CurrentProject::instance().Close();
    ASSERT_TRUE(CurrentProject::instance().Open(lpj));
    TSimpleQuery q; // not shown: its rows are still those of no project
    // Closing while the dialog still holds unloaded rows must leave the stored filter and row as
    // they were written.
    CurrentProject::instance().Close();
    EXPECT_EQ(IniFile(lpj).readString("FILTER", "Var1", ""), QStringLiteral("AGE"));
    EXPECT_EQ(IniFile(lpj).readString("FILTER", "Expression", ""), QStringLiteral("(AGE > 3)"));
}

} // namespace
