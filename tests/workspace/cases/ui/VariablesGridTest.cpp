// The variables grid's rules: the value text of every kind of field, the editor a cell gets by
// rights and kind, and storing an edited value with its validation.

#include "workspace/cases/CasesFixture.h"

#include "support/TestUtil.h"
#include "workspace/cases/ui/NewRecordDlg.h"
#include "workspace/cases/ui/VariablesGrid.h"
#include "workspace/program/UiLanguage.h"

using namespace corvanel;

namespace
{

// Adds one case and opens the project on its record, so every helper works on that record.
class VariablesGridTest : public corvanel::testing::CasesFixture
{
  protected:
    void SetUp() override
    {
        CasesFixture::SetUp();
        addCases({{"Anna", 1, QDate(1990, 4, 5), "An interview."}});
        openProject();
        DM.Table1.first();
    }
    // The case table's column for a field, by name.
    int field(const char *name) { return DM.Table1.fieldIndex(QString::fromLatin1(name)); }
    // The grid row of a variable, by name.
    int row(const char *name) { return VariableIndex(QString::fromLatin1(name)); }
    // The text the grid shows for a field of the current record.
    QString shown(const char *name) { return GridValueText(DM.Table1, field(name)); }
    // Writes straight into the current record without the grid's checks, to set up what shown()
    // then reads.
    void set(const char *name, const QVariant &value)
    {
        DM.Table1.edit();
        DM.Table1.setValue(QString::fromLatin1(name), value);
        DM.Table1.post();
    }
    // Goes through the grid's storing path with the user's rights. valueList marks a text picked
    // from a list, and context is a case-list layout text used to decide whether the list must be
    // refreshed.
    CellEditResult store(const char *name, const QString &text, bool valueList = false,
                         const QString &context = {})
    {
        return StoreCellText(row(name), text, valueList, UserRights, context);
    }
};

TEST_F(VariablesGridTest, ValueTextsOfEveryKindOfField)
{
    EXPECT_EQ(shown("NAME"), "Anna");
    // GENDER code 1 is shown by its label.
    EXPECT_EQ(shown("GENDER"), "Female");
    // Dates show as month/day/year.
    EXPECT_EQ(shown("BORN"), "04/05/1990");
    EXPECT_EQ(shown("AGE"), "");   // MissingInteger
    EXPECT_EQ(shown("SCORE"), ""); // MissingDouble
    EXPECT_EQ(shown("MARRIED"), "False");
    // For blobs and memos, upper case marks a field holding data and lower case an empty one;
    // compare the texts after the edits below.
    EXPECT_EQ(shown("INTERVIEW"), "[DOCUMENT]");
    EXPECT_EQ(shown("NOTES"), "[memo]");

    set("MARRIED", true);
    set("NOTES", "a note");
    DM.Table1.edit();
    DM.Table1.setBlob(field("INTERVIEW"), QByteArray());
    DM.Table1.post();
    set("AGE", -9999);
    set("SCORE", 12.5);
    EXPECT_EQ(shown("MARRIED"), "True");
    EXPECT_EQ(shown("NOTES"), "[MEMO]");
    EXPECT_EQ(shown("INTERVIEW"), "[document]");
    EXPECT_EQ(shown("AGE"), "");
    // Doubles show with two decimals.
    EXPECT_EQ(shown("SCORE"), "12.50");
}

TEST_F(VariablesGridTest, TextsAreCutBlankedAndTrimmed)
{
    const struct {
        QString stored;
        QString expected;
    } cases[] = {
        {"12", "12"},       {"abc", "abc"}, {"  a\tb\nc  ", "a b c"}, {QString(29, u'x'), QString(29, u'x')},
        {"-214748364", ""}, // a text that reads as the missing integer
    };
    // Runs of whitespace become single spaces and the ends are trimmed: "  a\tb\nc  " shows as "a
    // b c".
    for (const auto &c : cases) {
        set("NAME", c.stored);
        EXPECT_EQ(shown("NAME"), c.expected) << c.stored.toStdString();
    }
    // 250 characters at most: a memo-free way to hold a long text is a long character field
    DM.Table1.close();
    // Replaces the case table with one 254-wide character field, so a text longer than the shown
    // maximum can be stored.
    DbfTable::createFromDefinitions(path, "LONG,C,254,0;");
    OpenCaseTableFile(path);
    LoadStructure();
    DM.Table1.append();
    DM.Table1.setValue("LONG", QString(240, u'a') + QStringLiteral("0123456789bcdefghij"));
    DM.Table1.post();
    // Of the 259 characters set, only the first 250 are shown: the 240 a's and 0123456789.
    EXPECT_EQ(GridValueText(DM.Table1, 0), QString(240, u'a') + QStringLiteral("0123456789"));
}

TEST_F(VariablesGridTest, YesNoTextsFollowTheInterfaceLanguage)
{
    UiLanguage::setTranslationFolder(":/i18n");
    UiLanguage::activate(UiLanguage::French);
    // TrueText and FalseText give the yes/no texts in the active language.
    const QString vrai = TrueText();
    EXPECT_NE(vrai, "True");
    // A logical variable's pick list offers the translated texts.
    EXPECT_EQ(EditorForRow(row("MARRIED"), UserRights).items, (QStringList{vrai, FalseText()}));
    EXPECT_TRUE(store("MARRIED", vrai, true).stored);
    EXPECT_TRUE(DM.Table1.value("MARRIED").toBool());
    EXPECT_EQ(shown("MARRIED"), vrai);
    EXPECT_TRUE(store("MARRIED", "True", true).stored); // the English text is not the French True
    EXPECT_FALSE(DM.Table1.value("MARRIED").toBool());
    // Restores English so later tests see the default texts.
    UiLanguage::activate(UiLanguage::English);
}

TEST_F(VariablesGridTest, EditorsByKindAndRights)
{
    // AGE borrows GENDER's labels because LinkedLabels holds GENDER's row, so AGE gets a pick list
    // too.
    FindVariable("AGE")->LinkedLabels = row("GENDER"); // uses GENDER's labels
    // A label starting with an asterisk, to check that it stays out of pick lists.
    FindVariable("GENDER")->Labels.append("3 = '*Old'");
    const struct {
        const char *name;
        CellEditorChoice::Kind kind;
        QStringList items;
    } cases[] = {
        {"NAME", CellEditorChoice::Text, {}},
        {"BORN", CellEditorChoice::Date, {}},
        {"MARRIED", CellEditorChoice::PickList, {"True", "False"}},
        {"GENDER", CellEditorChoice::PickList, {"Female", "Male"}}, // hidden labels left out
        {"AGE", CellEditorChoice::PickList, {"Female", "Male"}},
        {"INTERVIEW", CellEditorChoice::None, {}},
        {"NOTES", CellEditorChoice::None, {}},
    };
    for (const auto &c : cases) {
        const CellEditorChoice e = EditorForRow(row(c.name), UserRights);
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.items, c.items) << c.name;
        // isValueList is set exactly when the editor is a pick list.
        EXPECT_EQ(e.isValueList, c.kind == CellEditorChoice::PickList) << c.name;
    }
    // without rights 14, 4 or 15, or on a read-only variable: no editor, and nothing is stored
    for (int n : {4, 14, 15}) {
        QString rights = AllRights;
        // AllRights is a string of flags; flag n, counted from 1, is set to '0' to withdraw that
        // right alone.
        rights[n - 1] = u'0';
        EXPECT_EQ(EditorForRow(row("NAME"), rights).kind, CellEditorChoice::None) << n;
        EXPECT_FALSE(StoreCellText(row("NAME"), "Bob", false, rights, {}).stored) << n;
    }
    // A '0' at position 14 makes the cell not editable.
    EXPECT_FALSE(CellEditable(row("NAME"), QStringLiteral("11111111111110111111")));
    FindVariable("NAME")->ReadOnly = true;
    EXPECT_EQ(EditorForRow(row("NAME"), UserRights).kind, CellEditorChoice::None);
    EXPECT_FALSE(store("NAME", "Bob").stored);
    // The refused store leaves the old name in place.
    EXPECT_EQ(DM.Table1.text("NAME"), "Anna");
}

TEST_F(VariablesGridTest, StoringValuesByType)
{
    // A label picked from the list is stored as its code: Male becomes 2.
    EXPECT_TRUE(store("GENDER", "Male", true).stored);
    EXPECT_EQ(DM.Table1.value("GENDER").toInt(), 2);
    // An empty text stores the missing value for number fields, not zero.
    EXPECT_TRUE(store("AGE", "").stored);
    EXPECT_EQ(DM.Table1.value("AGE").toInt(), MissingInteger);
    EXPECT_EQ(shown("AGE"), "");
    EXPECT_TRUE(store("AGE", "41").stored);
    EXPECT_EQ(DM.Table1.value("AGE").toInt(), 41);
    EXPECT_TRUE(store("SCORE", "").stored);
    EXPECT_EQ(DM.Table1.value("SCORE").toDouble(), MissingDouble);
    EXPECT_TRUE(store("SCORE", "3.25").stored);
    EXPECT_EQ(DM.Table1.value("SCORE").toDouble(), 3.25);
    // Dates are entered as month/day/year.
    EXPECT_TRUE(store("BORN", "12/31/2020").stored);
    EXPECT_EQ(DM.Table1.value("BORN").toDate(), QDate(2020, 12, 31));
    EXPECT_TRUE(store("NAME", "Bob").stored);
    EXPECT_EQ(DM.Table1.text("NAME"), "Bob");
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(VariablesGridTest, AnInvalidValueIsRefusedWhole)
{
    // Both a text that is not a number and a number too large for an integer are refused.
    for (const char *text : {"abc", "1e99"}) {
        const CellEditResult r = store("AGE", QString::fromLatin1(text));
        EXPECT_TRUE(r.invalid) << text;
        EXPECT_FALSE(r.stored) << text;
    }
    EXPECT_TRUE(store("BORN", "31/31/2020").invalid);
    // Each refusal shows one "Invalid value" message, three in all.
    EXPECT_EQ(prompts->errors, (QStringList{"Invalid value", "Invalid value", "Invalid value"}));
    EXPECT_EQ(DM.Table1.state(), DbfTable::State::Browse); // nothing half-edited stays behind
    // The fields keep their old values: AGE still missing and BORN still the case's date.
    EXPECT_EQ(DM.Table1.value("AGE").toInt(), MissingInteger);
    EXPECT_EQ(DM.Table1.value("BORN").toDate(), QDate(1990, 4, 5));
}

// A text longer than its field is refused whole with a message that names the width; one that fits
// exactly is stored.
TEST_F(VariablesGridTest, ATextLongerThanItsFieldIsRefusedNeverCut)
{
    const QString fits(30, QLatin1Char('a'));
    EXPECT_TRUE(store("NAME", fits).stored);
    EXPECT_EQ(DM.Table1.text("NAME"), fits);
    // This 37-character name is longer than NAME's 30.
    const CellEditResult r = store("NAME", QStringLiteral("Ana\u00efs-Marie Dupont de la Tour-Lambert"));
    EXPECT_FALSE(r.stored);
    EXPECT_TRUE(r.invalid);
    EXPECT_EQ(DM.Table1.text("NAME"), fits);
    EXPECT_EQ(DM.Table1.state(), DbfTable::State::Browse);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_EQ(prompts->errors[0], TextTooLongMessage("NAME", 30));
    EXPECT_TRUE(prompts->errors[0].contains("30"));
    EXPECT_EQ(TextFieldWidth(row("NAME")), 30);
    // A non-text variable has a width of 0.
    EXPECT_EQ(TextFieldWidth(row("AGE")), 0);
}

TEST_F(VariablesGridTest, ATextThatIsNoLabelAsksToBecomeOne)
{
    // Scripted answers to the two questions, used in order: 0 for No, then 1 for Yes.
    prompts->yesNoAnswers = {0, 1};
    // No: nothing stored
    EXPECT_TRUE(store("GENDER", "Other", true).stored);
    EXPECT_EQ(DM.Table1.value("GENDER").toInt(), 1);
    // Yes: the label is added with the next free code, stored, and saved with the labels
    EXPECT_TRUE(store("GENDER", "Other", true).stored);
    // Codes 1 and 2 are taken, so the new label gets 3.
    EXPECT_EQ(DM.Table1.value("GENDER").toInt(), 3);
    EXPECT_EQ(prompts->questions, (QStringList{"Do you want to add \"Other\" to the list of values?",
                                               "Do you want to add \"Other\" to the list of values?"}));
    EXPECT_EQ(FindVariable("GENDER")->Labels.last(), "3 = 'Other'");
    // Reloading the labels from file shows the new label was written out, not only kept in memory.
    LoadValueLabels();
    EXPECT_EQ(FindVariable("GENDER")->Labels.last(), "3 = 'Other'");
    EXPECT_EQ(shown("GENDER"), "Other");
}

TEST_F(VariablesGridTest, OnlyVariablesThatGroupOrDescribeCasesAffectTheList)
{
    // The context names GENDER as a grouping variable and describes each case with the fields in
    // braces; NAME appears there, AGE does not.
    const QString context = QStringLiteral("GENDER <None> Case #{CASENUM} {NAME}");
    EXPECT_TRUE(store("GENDER", "Male", true, context).caseListAffected);
    EXPECT_TRUE(store("NAME", "Bo", false, context).caseListAffected);
    EXPECT_FALSE(store("AGE", "3", false, context).caseListAffected);
    // A grouping name alone, ending at a tab, counts as well.
    EXPECT_TRUE(store("MARRIED", "True", true, "MARRIED\t").caseListAffected);
}

} // namespace

namespace
{

// The cases fixture used unchanged, for appending a new case.
class NewCaseTest : public corvanel::testing::CasesFixture
{
};

TEST_F(NewCaseTest, RowsAreStoredByTypeAndAFailingRowIsNamed)
{
    addCases({{"Anna", 1, {}, {}}});
    openProject();
    // This file gives the NOTES memo its content; it is read and then deleted when the case is
    // stored.
    ASSERT_TRUE(testutil::writeBytes(NewCaseTextFile("NOTES"), "first line\r\nsecond"));
    // Each pair is a variable and its entered text; AGE's text is not a number.
    const int recNo = AppendNewCase({{"NAME", "Bob"},
                                     {"GENDER", "Male"},
                                     {"BORN", "02/29/2000"},
                                     {"AGE", "abc"},
                                     {"SCORE", ""},
                                     {"MARRIED", "False"},
                                     {"INTERVIEW", ""},
                                     {"NOTES", ""}});
    // The new case becomes record 2, after Anna.
    EXPECT_EQ(recNo, 2);
    // The failing row is reported by its variable name alone, and the other rows are still stored.
    EXPECT_EQ(prompts->errors, (QStringList{"AGE"}));
    DM.Table1.go(2);
    EXPECT_EQ(DM.Table1.text("NAME"), "Bob");
    EXPECT_EQ(DM.Table1.value("GENDER").toInt(), 2);
    EXPECT_EQ(DM.Table1.value("BORN").toDate(), QDate(2000, 2, 29));
    EXPECT_EQ(DM.Table1.value("AGE").toInt(), MissingInteger);
    EXPECT_EQ(DM.Table1.value("SCORE").toDouble(), MissingDouble);
    EXPECT_FALSE(DM.Table1.value("MARRIED").toBool());
    EXPECT_TRUE(DM.Table1.blob(DM.Table1.fieldIndex("INTERVIEW")).isEmpty());
    EXPECT_EQ(DM.Table1.text("NOTES"), "first line\r\nsecond");
    EXPECT_FALSE(QFile::exists(NewCaseTextFile("NOTES")));
}

} // namespace
