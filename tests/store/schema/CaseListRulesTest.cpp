// Case-list rules: the index expression of the grouping variables (and that the engine can key
// an index on it), the group texts, the description template and the settings it comes from.

#include "CaseProjectFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/table/TableCursor.h"
#include "store/schema/CaseListRules.h"
#include "support/TestUtil.h"

using namespace corvanel;

namespace
{

// SetUp opens the project, so every test starts with the table on DM.Table1 and the variable list
// loaded.
class CaseListRulesTest : public corvanel::testing::CaseProjectFixture
{
  protected:
    void SetUp() override
    {
        CaseProjectFixture::SetUp();
        openProject();
    }
    // Gives the position of the named variable, which is the form that CaseGroupText takes for its
    // main and secondary variables.
    int index(const char *name) { return VariableIndex(QString::fromLatin1(name)); }
};

TEST_F(CaseListRulesTest, IndexExpressionByTheGroupingVariablesTypes)
{
    // group holds the main variable name, then a tab and the secondary name; "<None>" stands for
    // no choice.
    const struct {
        const char *group;
        const char *expected;
    } cases[] = {
        {"", "RECNO()"},
        {"<None>\t", "RECNO()"},
        {"<None>\tNAME", "RECNO()"}, // a secondary choice counts only with a main one
        {"NOSUCH\tAGE", "RECNO()"},
        {"name\t", "RECNO()"}, // names are exact
        {"NAME", "PADR(TRIM(NAME),100)"},
        {"NAME\tBORN", "PADR(TRIM(NAME),100)+DTOS(BORN)"},
        {"AGE\t<None>", "STR(AGE)"},
        {"SCORE\tALIVE", "STR(SCORE)+STR(ALIVE)"},
        {"GENDER\tNAME", "STR(GENDER)+PADR(TRIM(NAME),100)"},
        {"NOTES", "NOTES"}, // any other type: the bare name
    };
    // Text goes through PADR(TRIM(...),100), dates through DTOS, and integer, number and yes/no
    // fields through STR. Each part joins with "+", and with no valid main variable the result is
    // RECNO().
    for (const auto &c : cases)
        EXPECT_EQ(CaseIndexExpression(QString::fromLatin1(c.group)), QLatin1String(c.expected)) << c.group;
}

// Index order of three rows (b,true,30,2001), (a,false,40,1999) and (c,true,20,2000). For
// "ALIVE\tNAME", false row 2 comes first, then the true rows by name, b (1) then c (3), giving
// {2,1,3}. For "AGE\tALIVE", ages 20, 30, 40 give {3,1,2}.
TEST_F(CaseListRulesTest, EveryGroupingExpressionKeysAnIndex)
{
    // Three cases: a yes/no grouping gives a sortable key (False before True), not an error.
    const struct {
        const char *name;
        bool alive;
        int age;
        QDate born;
    } rows[] = {{"b", true, 30, QDate(2001, 5, 1)},
                {"a", false, 40, QDate(1999, 1, 2)},
                {"c", true, 20, QDate(2000, 3, 4)}};
    for (const auto &r : rows) {
        DM.Table1.append();
        DM.Table1.setValue(QStringLiteral("NAME"), QString::fromLatin1(r.name));
        DM.Table1.setValue(QStringLiteral("ALIVE"), r.alive);
        DM.Table1.setValue(QStringLiteral("AGE"), r.age);
        DM.Table1.setValue(QStringLiteral("BORN"), r.born);
        DM.Table1.post();
    }
    const struct {
        const char *group;
        std::vector<int> order;
    } cases[] = {
        {"ALIVE\tNAME", {2, 1, 3}}, {"NAME\tBORN", {2, 1, 3}}, {"BORN", {2, 3, 1}},
        {"AGE\tALIVE", {3, 1, 2}},  {"", {1, 2, 3}},
    };
    for (const auto &c : cases) {
        const QString expression = CaseIndexExpression(QString::fromLatin1(c.group));
        // Every case writes the same index file and tag. A throw here would mean the engine cannot
        // key on the expression.
        ASSERT_NO_THROW(DM.Table1.createIndex(dir.filePath("CASES.IDX"), "MAIN", expression)) << c.group;
        std::vector<int> order;
        // The cursor walks in the order of the index just created, as the differing expected
        // orders show; recNo is the 1-based position in the append order.
        TableCursor cursor(DM.Table1);
        for (cursor.first(); !cursor.eof(); cursor.next())
            order.push_back(cursor.recNo());
        EXPECT_EQ(order, c.order) << c.group;
    }
}

TEST_F(CaseListRulesTest, GroupTextsShowLabelsMissingValuesAndTheSecondaryValue)
{
    // Labels are written as code = 'text', and the labelled code is swapped for its text.
    FindVariable("GENDER")->Labels = {QStringLiteral("1 = 'Female'"), QStringLiteral("2 = 'Male'")};
    const int gender = index("GENDER"), name = index("NAME"), born = index("BORN"), score = index("SCORE");
    // A secondary index of -1 means no secondary variable, so the value passed for it does not
    // appear.
    EXPECT_EQ(CaseGroupText(gender, "1", -1, "ignored"), "Female");
    EXPECT_EQ(CaseGroupText(gender, QString::number(MissingInteger), -1, {}), "(missing)");
    EXPECT_EQ(CaseGroupText(gender, "3", -1, {}), "3"); // a code without a label
    EXPECT_EQ(CaseGroupText(name, "Smith", born, "05/01/2001"), "Smith / 05/01/2001");
    // With one decimal, "2.34" shows as "2.3". The secondary code "2" on GENDER shows its label
    // after " / ".
    FindVariable("SCORE")->Decimals = 1;
    EXPECT_EQ(CaseGroupText(score, "2.34", gender, "2"), "2.3 / Male");
    // An empty main value stays empty before the separator, and the text "-9999" on GENDER shows
    // "(missing)".
    EXPECT_EQ(CaseGroupText(name, "", gender, "-9999"), " / (missing)");
}

TEST_F(CaseListRulesTest, DescriptionFieldsAreTheExactPlaceholdersInFieldOrder)
{
    const QStringList fields = DM.Table1.fieldNames();
    // Only exact upper-case field names in closed braces count: "{age}", the CASENUM counter and
    // the unclosed "{NAME" are skipped. The result follows the table's field order, so AGE comes
    // before GENDER even though the template names GENDER first.
    EXPECT_EQ(DescriptionFieldsOf("{GENDER} {AGE} {age} {CASENUM} {NAME", fields),
              (QStringList{"AGE", "GENDER"}));
    EXPECT_TRUE(DescriptionFieldsOf("Case #{CASENUM}", fields).isEmpty());
}

TEST_F(CaseListRulesTest, DescriptionExpandsTheCaseNumberAndEveryOccurrenceOfAField)
{
    // GENDER gives "Female"; every other name gives "34".
    const auto value = [](const QString &name) {
        return name == u"GENDER" ? QStringLiteral("Female") : QStringLiteral("34");
    };
    const QString tmpl = QStringLiteral(" Case #{CASENUM} - {GENDER}");
    EXPECT_EQ(ExpandDescription(tmpl, 12, {"GENDER"}, value), " Case #12 - Female");
    // Only the fields passed in are replaced, at every occurrence; "{age}" and "{NAME}" are left
    // as written.
    EXPECT_EQ(ExpandDescription("{AGE}/{AGE} {age} {NAME}", 1, {"AGE"}, value), "34/34 {age} {NAME}");
    EXPECT_EQ(ExpandDescription("fixed text", 7, {}, value), "fixed text");
    // a value that holds its own placeholder does not loop
    EXPECT_EQ(
        ExpandDescription("{AGE}", 1, {"AGE"}, [](const QString &) { return QStringLiteral("x{AGE}"); }),
        "x{AGE}");
}

TEST_F(CaseListRulesTest, OptionsComeFromTheProjectSettingsFile)
{
    const QString lpj = dir.filePath("CASES.lpj");
    // The file does not exist yet, so every option comes back at its default.
    CaseListOptions o = ReadCaseListOptions(lpj); // no file: the defaults
    EXPECT_EQ(o.description, "CASE #{CASENUM}");
    EXPECT_TRUE(o.groupVariables.isEmpty());
    EXPECT_FALSE(o.tree);
    EXPECT_TRUE(o.filter.isEmpty());

    // Raw CRLF ini text, written with the same sections the program reads.
    ASSERT_TRUE(
        testutil::writeBytes(lpj, "[OPTIONS]\r\nDescription={NAME}\r\nGroup=GENDER\tBORN\r\nCase Tree=1\r\n"
                                  "[FILTER]\r\nExpression=( ??? )\r\n"));
    o = ReadCaseListOptions(lpj);
    EXPECT_EQ(o.description, "{NAME}");
    EXPECT_EQ(o.groupVariables, "GENDER\tBORN");
    EXPECT_TRUE(o.tree);
    EXPECT_TRUE(o.filter.isEmpty()); // "( ??? )" is no filter

    // The description and grouping are written by the program's own writer and the filter by
    // IniFile, and the read must find all three.
    ASSERT_TRUE(WriteCaseDescriptorOptions(lpj, "Case {CASENUM}", "<None>\tAGE"));
    IniFile ini(lpj);
    ini.writeString("FILTER", "Expression", "AGE > 3");
    o = ReadCaseListOptions(lpj);
    EXPECT_EQ(o.description, "Case {CASENUM}");
    EXPECT_EQ(o.groupVariables, "<None>\tAGE");
    EXPECT_EQ(o.filter, "AGE > 3");
}

} // namespace
