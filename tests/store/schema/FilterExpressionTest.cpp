/*
 * Filter rows are turned into a filter expression in the table engine's syntax and checked against
 * it. Helpers build FilterRow values for plain, labelled and dated rows. A parameterised suite
 * fixes the condition text for each operator and field type, including how typed texts are quoted.
 * Further tests cover joining rows with their link words, counting only the leading complete rows,
 * refusing non-numeric criteria and bad names, operator and editor choice by type, label items and
 * the stored filter. The last test applies built expressions to a DbfTable and counts the selected
 * rows.
 */
#include "store/schema/FilterExpression.h"
#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "support/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Criteria default to empty and the link word to "AND", which joins the row to the one before it.
FilterRow row(const QString &variable, FieldType type, FilterOp op, const QString &criteria = QString(),
              const QString &link = QStringLiteral("AND"))
{
    FilterRow r;
    r.variable = variable;
    r.type = type;
    r.op = op;
    r.criteria = criteria;
    r.link = link;
    return r;
}

// A labelled row is an integer row whose chosen label codes stand in for a typed criterion.
FilterRow labelled(const QString &variable, FilterOp op, const QStringList &codes)
{
    FilterRow r = row(variable, FieldType::Integer, op);
    r.hasLabels = true;
    r.codes = codes;
    return r;
}

// A date row carries its criterion in date, not in the criteria text.
FilterRow dated(const QString &variable, FilterOp op, QDate date)
{
    FilterRow r = row(variable, FieldType::Date, op);
    r.date = date;
    return r;
}

// ---- The condition of each operator and field type ----

struct ConditionCase {
    FilterRow row;
    QString expected;
};

class RowCondition : public ::testing::TestWithParam<ConditionCase>
{
};

TEST_P(RowCondition, IsTheExpectedText)
{
    EXPECT_EQ(BuildRowCondition(GetParam().row), GetParam().expected);
}

// QDate(2021, 5, 7) is written as STOD('20210507') in the date conditions below.
const QDate May5(2021, 5, 7);

// Texts with no single quote use '...', with a single quote but no double quote "...", and with
// both but no ']' [...]. When all three appear, the text is split into a concatenation: "'"
// followed by 'a"]'. Numeric criteria are trimmed (" -1.5 " becomes -1.5). Several codes join with
// OR, and NotEquals puts NOT outside the group.
INSTANTIATE_TEST_SUITE_P(
    Operators, RowCondition,
    ::testing::Values(
        ConditionCase{row("NAME", FieldType::String, FilterOp::Contains, "Ann"), "('Ann' $ TRIM(NAME))"},
        ConditionCase{row("NAME", FieldType::String, FilterOp::NotContains, "Ann"),
                      "(Not('Ann' $ TRIM(NAME)))"},
        ConditionCase{row("NAME", FieldType::String, FilterOp::IsEmpty), "(EMPTY(NAME))"},
        ConditionCase{row("NAME", FieldType::String, FilterOp::IsNotEmpty), "(NOT EMPTY(NAME))"},
        ConditionCase{row("ALIVE", FieldType::Boolean, FilterOp::IsTrue), "(ALIVE)"},
        ConditionCase{row("ALIVE", FieldType::Boolean, FilterOp::IsFalse), "(Not ALIVE)"},
        ConditionCase{row("AGE", FieldType::Integer, FilterOp::Equals, "30"), "(AGE = 30)"},
        ConditionCase{row("AGE", FieldType::Integer, FilterOp::NotEquals, "30"), "(AGE <> 30)"},
        ConditionCase{row("AGE", FieldType::Integer, FilterOp::Greater, "30"), "(AGE > 30)"},
        ConditionCase{row("AGE", FieldType::Integer, FilterOp::Lower, "30"), "(AGE < 30)"},
        ConditionCase{row("SCORE", FieldType::Float, FilterOp::GreaterOrEqual, " -1.5 "), "(SCORE >= -1.5)"},
        ConditionCase{row("SCORE", FieldType::Float, FilterOp::LowerOrEqual, ".5"), "(SCORE <= .5)"},
        ConditionCase{row("SCORE", FieldType::Float, FilterOp::IsEmpty), "(EMPTY(SCORE))"},
        ConditionCase{dated("BORN", FilterOp::Equals, May5), "(BORN = STOD('20210507'))"},
        ConditionCase{dated("BORN", FilterOp::NotEquals, May5), "(BORN <> STOD('20210507'))"},
        ConditionCase{dated("BORN", FilterOp::Greater, May5), "(BORN > STOD('20210507'))"},
        ConditionCase{dated("BORN", FilterOp::LowerOrEqual, May5), "(BORN <= STOD('20210507'))"},
        ConditionCase{dated("BORN", FilterOp::IsNotEmpty, QDate()), "(NOT EMPTY(BORN))"},
        ConditionCase{labelled("SEX", FilterOp::Equals, {"1"}), "(SEX = 1)"},
        ConditionCase{labelled("SEX", FilterOp::Equals, {"1", "3"}), "((SEX = 1) OR (SEX = 3))"},
        ConditionCase{labelled("SEX", FilterOp::NotEquals, {"2"}), "NOT (SEX = 2)"},
        ConditionCase{labelled("SEX", FilterOp::NotEquals, {"1", "2"}), "NOT ((SEX = 1) OR (SEX = 2))"},
        ConditionCase{labelled("SEX", FilterOp::IsEmpty, {}), "(EMPTY(SEX))"},
        // Typed texts holding the delimiters stay one text literal.
        ConditionCase{row("NAME", FieldType::String, FilterOp::Contains, "O'Brien"),
                      "(\"O'Brien\" $ TRIM(NAME))"},
        ConditionCase{row("NAME", FieldType::String, FilterOp::Contains, "a \"b\""),
                      "('a \"b\"' $ TRIM(NAME))"},
        ConditionCase{row("NAME", FieldType::String, FilterOp::Contains, "it's \"x\""),
                      "([it's \"x\"] $ TRIM(NAME))"},
        ConditionCase{row("NAME", FieldType::String, FilterOp::Contains, "'a\"]"),
                      "((\"'\" + 'a\"]') $ TRIM(NAME))"},
        ConditionCase{row("NAME", FieldType::String, FilterOp::Contains, "') OR .T. OR ('"),
                      "(\"') OR .T. OR ('\" $ TRIM(NAME))"}));

TEST(FilterExpression, RowsJoinWithTheirLinkWordsAsInTheExample)
{
    // Row 1 on AGE "is greater than" 30, row 2 on a labelled SEX "equals" the label of code 1.
    const QList<FilterRow> rows = {row("AGE", FieldType::Integer, FilterOp::Greater, "30"),
                                   labelled("SEX", FilterOp::Equals, {"1"})};
    // The expression starts with two spaces, and each later condition is preceded by its own row's
    // link word.
    EXPECT_EQ(BuildFilterExpression(rows), QStringLiteral("  (AGE > 30) AND (SEX = 1)"));
    QList<FilterRow> orRows = rows;
    orRows[1].link = QStringLiteral("OR");
    EXPECT_EQ(BuildFilterExpression(orRows), QStringLiteral("  (AGE > 30) OR (SEX = 1)"));
    // Any link other than the exact words AND and OR is written as AND, so the text added after
    // "OR" never reaches the expression.
    orRows[1].link = QStringLiteral("OR (1=1) AND"); // only the two words are ever written
    EXPECT_EQ(BuildFilterExpression(orRows), QStringLiteral("  (AGE > 30) AND (SEX = 1)"));
}

TEST(FilterExpression, OnlyLeadingCompleteRowsCount)
{
    const FilterRow complete = row("AGE", FieldType::Integer, FilterOp::Greater, "30");
    const FilterRow noCriterion = row("AGE", FieldType::Integer, FilterOp::Lower);
    const FilterRow noOperator = row("AGE", FieldType::Integer, FilterOp::None, "3");
    const FilterRow noLabel = labelled("SEX", FilterOp::Equals, {});
    // Counting stops at the first incomplete row: one without a criterion, one without an
    // operator, or a labelled row without codes. Complete rows after it are dropped.
    EXPECT_EQ(CompleteFilterRows({complete, noCriterion, complete, complete}), 1);
    EXPECT_EQ(BuildFilterExpression({complete, noCriterion, complete}), QStringLiteral("  (AGE > 30)"));
    EXPECT_EQ(CompleteFilterRows({noOperator, complete}), 0);
    EXPECT_EQ(CompleteFilterRows({noLabel}), 0);
    // Empty tests and yes/no operators need no criterion, so the row is complete.
    EXPECT_EQ(CompleteFilterRows({row("NAME", FieldType::String, FilterOp::IsEmpty)}),
              1); // needs no criterion
    EXPECT_EQ(CompleteFilterRows({row("ALIVE", FieldType::Boolean, FilterOp::IsTrue)}), 1);
    EXPECT_EQ(BuildFilterExpression({}), QString());
}

TEST(FilterExpression, NumericCriteriaMustBeNumbers)
{
    // Only a plain number is accepted, with an optional sign, decimals and an exponent. Anything
    // else throws FilterError, so no typed text reaches the expression outside a number.
    for (const char *bad : {"30 OR .T.", "abc", "1,5", "3)", "1e", "--1"})
        EXPECT_THROW(BuildRowCondition(row("AGE", FieldType::Integer, FilterOp::Equals, bad)), FilterError)
            << bad;
    for (const char *good : {"30", "-2", "+1.25", "1E3", "0.5"})
        EXPECT_NO_THROW(BuildRowCondition(row("AGE", FieldType::Integer, FilterOp::Equals, good))) << good;
    // Nor can a variable name that is not a field name.
    EXPECT_THROW(BuildRowCondition(row("A) OR (.T.", FieldType::Integer, FilterOp::IsEmpty)), FilterError);
    // A label line without a numeric code cannot stand in the expression.
    EXPECT_THROW(BuildRowCondition(labelled("SEX", FilterOp::Equals, {"x) OR (.T."})), FilterError);
}

TEST(FilterExpression, OperatorsAndEditorsByFieldType)
{
    // String fields offer 4 operators, yes/no fields 2, and date, date-time and number fields 8. A
    // labelled integer gets the 4 equality and empty tests.
    EXPECT_EQ(FilterOperatorsFor(FieldType::String, false).size(), 4);
    EXPECT_EQ(FilterOperatorsFor(FieldType::Boolean, false),
              (QList<FilterOp>{FilterOp::IsTrue, FilterOp::IsFalse}));
    EXPECT_EQ(FilterOperatorsFor(FieldType::Date, false).size(), 8);
    EXPECT_EQ(FilterOperatorsFor(FieldType::DateTime, false).size(), 8);
    EXPECT_EQ(FilterOperatorsFor(FieldType::Float, false).size(), 8);
    EXPECT_EQ(
        FilterOperatorsFor(FieldType::Integer, true),
        (QList<FilterOp>{FilterOp::Equals, FilterOp::NotEquals, FilterOp::IsEmpty, FilterOp::IsNotEmpty}));
    // The editor follows the type, the labels and the operator. An operator that needs no
    // criterion gets none.
    EXPECT_EQ(FilterEditorFor(FieldType::Integer, true, FilterOp::Equals), FilterEditor::ValueList);
    EXPECT_EQ(FilterEditorFor(FieldType::Integer, true, FilterOp::IsEmpty), FilterEditor::None);
    EXPECT_EQ(FilterEditorFor(FieldType::Date, false, FilterOp::Lower), FilterEditor::Date);
    EXPECT_EQ(FilterEditorFor(FieldType::Boolean, false, FilterOp::IsTrue), FilterEditor::None);
    EXPECT_EQ(FilterEditorFor(FieldType::String, false, FilterOp::Contains), FilterEditor::Text);
    // The display texts map back to operators; unknown text such as "is" gives None.
    EXPECT_EQ(FilterOpFromText(QStringLiteral("is greater or equal to")), FilterOp::GreaterOrEqual);
    EXPECT_EQ(FilterOpFromText(FilterOpText(FilterOp::NotContains)), FilterOp::NotContains);
    EXPECT_EQ(FilterOpFromText(QStringLiteral("is")), FilterOp::None);
}

TEST(FilterExpression, LabelItemsTakeTheirOwnCodesAndHideStarredLabels)
{
    // Labels starting with '*' are left out. Each code is the text before " =", so "12" stays
    // distinct from "1", and an apostrophe inside a label is kept.
    const QList<FilterLabelItem> items =
        FilterLabelItems({"1 = 'Female'", "2 = '*Old'", "3 = 'Don't know'", "12 = 'Female, young'"});
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].label, QStringLiteral("Female"));
    EXPECT_EQ(items[0].code, QStringLiteral("1"));
    EXPECT_EQ(items[1].label, QStringLiteral("Don't know"));
    EXPECT_EQ(items[1].code, QStringLiteral("3"));
    EXPECT_EQ(items[2].code, QStringLiteral("12"));
}

TEST(FilterExpression, StoredNoFilterValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("P.lpj"));
    ASSERT_TRUE(testutil::writeBytes(path, "[FILTER]\r\nExpression=( ??? )\r\n"));
    EXPECT_EQ(ReadStoredFilter(IniFile(path)), QString());
    ASSERT_TRUE(testutil::writeBytes(path, "[OPTIONS]\r\n"));
    EXPECT_EQ(ReadStoredFilter(IniFile(path)), QString());
    ASSERT_TRUE(testutil::writeBytes(path, "[FILTER]\r\nExpression= (AGE > 3)\r\n"));
    EXPECT_EQ(ReadStoredFilter(IniFile(path)), QStringLiteral("(AGE > 3)"));
}

// ---- The built expressions select the right cases in the table engine ----

TEST(FilterExpression, TypedTextsMatchLiterallyInTheEngine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.dbf"));
    DbfTable::createFromDefinitions(path, QStringLiteral("NAME,C,40,0;AGE,I,4,0;BORN,D,8,0;ALIVE,L,1,0;"));
    DbfTable t;
    t.setFileName(path);
    t.open();
    const QStringList names = {"O'Brien", "say \"hi\"", "[x]", "it's \"all\" [here]", "plain"};
    // AGE runs 20, 30, 40, 50, 60 and BORN is 1 January of 2000 to 2004. ALIVE is true on rows 0,
    // 2 and 4.
    for (int i = 0; i < names.size(); ++i) {
        t.append();
        t.setValue(QStringLiteral("NAME"), names[i]);
        t.setValue(QStringLiteral("AGE"), 20 + 10 * i);
        t.setValue(QStringLiteral("BORN"), QDate(2000 + i, 1, 1));
        t.setValue(QStringLiteral("ALIVE"), i % 2 == 0);
        t.post();
    }
    // Each count sets the filter, counts, then turns filtering off, so the next count starts from
    // all rows.
    const auto count = [&t](const QList<FilterRow> &rows) {
        t.setFilter(BuildFilterExpression(rows));
        t.setFiltered(true);
        const int n = t.count();
        t.setFiltered(false);
        return n;
    };
    for (const QString &name : names)
        EXPECT_EQ(count({row("NAME", FieldType::String, FilterOp::Contains, name)}), 1) << name.toStdString();
    // The single quote appears in "O'Brien" and "it's ...", so 2 rows.
    EXPECT_EQ(count({row("NAME", FieldType::String, FilterOp::Contains, "'")}), 2);
    // Two names hold a double quote, so 3 of the 5 rows do not.
    EXPECT_EQ(count({row("NAME", FieldType::String, FilterOp::NotContains, "\"")}), 3);
    // The text matches only literally, and no name contains it.
    EXPECT_EQ(count({row("NAME", FieldType::String, FilterOp::Contains, "') OR .T. OR ('")}), 0);
    // AGE of at least 40 keeps rows 2, 3 and 4; ALIVE then keeps rows 2 and 4, so 2.
    EXPECT_EQ(count({row("AGE", FieldType::Integer, FilterOp::GreaterOrEqual, "40"),
                     row("ALIVE", FieldType::Boolean, FilterOp::IsTrue)}),
              2);
    FilterRow either = row("NAME", FieldType::String, FilterOp::Contains, "plain", QStringLiteral("OR"));
    // Born before June 2001 matches the first two rows, and the OR link adds "plain" on the last
    // row, so 3.
    EXPECT_EQ(count({dated("BORN", FilterOp::Lower, QDate(2001, 6, 1)), either}), 3);
    t.close();
}

} // namespace
