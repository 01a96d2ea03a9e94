// The expression language: the forms the program generates for filters and index keys, the
// functions, the xBase comparison rules and the error positions.

#include "platform/table/XbaseExpr.h"
#include "platform/table/DbfTable.h"
#include "platform/table/TableError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// One table with one record: NAME 'Maxine' (C 20), AGE 42 (I), SEX 2 (I), SCORE 3.25 (B),
// BORN 1983-07-09 (D), ALIVE .T. (L), NOTES 'a note' (memo), EMPTYN '' (C 5), NODATE empty.
class ExprFixture : public ::testing::Test
{
  protected:
    // Builds the one-record table that every test in this fixture reads. The definition string
    // gives each field as four comma-separated parts, and fields end with a semicolon. Only the
    // fields set before post() get values, so EMPTYN and NODATE keep their blank contents.
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a table
        // in a folder that was never made.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("EXPR.DBF"));
        DbfTable::createFromDefinitions(
            path, QStringLiteral("NAME,C,20,0;AGE,I,4,0;SEX,I,4,0;SCORE,DOUBLE,10,2;BORN,D,10,0;ALIVE,L,1,0;"
                                 "NOTES,M,10,0;EMPTYN,C,5,0;NODATE,D,10,0;"));
        table.setFileName(path);
        // The table file must already exist here, so createFromDefinitions has to come before
        // setFileName and open.
        table.open();
        table.append();
        table.setValue(QStringLiteral("NAME"), QStringLiteral("Maxine"));
        table.setValue(QStringLiteral("AGE"), 42);
        table.setValue(QStringLiteral("SEX"), 2);
        table.setValue(QStringLiteral("SCORE"), 3.25);
        table.setValue(QStringLiteral("BORN"), QDate(1983, 7, 9));
        table.setValue(QStringLiteral("ALIVE"), true);
        table.setValue(QStringLiteral("NOTES"), QStringLiteral("a note"));
        // post() ends the append; every test then works on record 1 with these values.
        table.post();
    }

    // Turns a result into the text written in the expected columns. Logicals show as .T./.F. and
    // numbers use up to 12 significant digits with no trailing zeros, so 6.35 stays 6.35 and 1024
    // stays 1024. Texts are put in quotes so trailing blanks show, and dates show as D: plus their
    // DTOS form.
    QString show(const XValue &v)
    {
        switch (v.kind) {
        case XValue::Logical:
            return v.b ? QStringLiteral(".T.") : QStringLiteral(".F.");
        case XValue::Number:
            return QString::number(v.n, 'g', 12);
        case XValue::Text:
            return QStringLiteral("'") + v.s + QStringLiteral("'");
        case XValue::Date:
            return QStringLiteral("D:") + XbaseExpr::dtos(v.d);
        }
        // Reached only for a kind outside the four handled; the empty text then fails any
        // comparison.
        return {};
    }

    QTemporaryDir dir;
    QString path;
    DbfTable table;
};

// An expression and the show() text its result must produce, both read as UTF-8.
struct Case {
    const char *expr;
    const char *expected;
};

TEST_F(ExprFixture, GeneratedFilterAndIndexForms)
{
    // NAME shows 20 characters because the C 20 field keeps its blank padding. STR gives a 10-wide
    // right-aligned number with no decimals, so SCORE 3.25 becomes '         3'. STR of a logical
    // gives 1 or 0. "$" is case-sensitive, which is why 'Xin' is not found in 'Maxine'. An empty
    // date gives eight blanks from DTOS.
    const Case cases[] = {
        // Case filter rows, as the filter window writes them.
        {"  (AGE > 30) AND (SEX = 1)", ".F."},
        {"  (AGE > 30) AND (SEX = 2)", ".T."},
        {"  (AGE < 30) OR (SEX = 2)", ".T."},
        {" ('xin' $ TRIM(NAME))", ".T."},
        {" ('Xin' $ TRIM(NAME))", ".F."},
        {" (Not('xin' $ TRIM(NAME)))", ".F."},
        {" (EMPTY(EMPTYN))", ".T."},
        {" (NOT EMPTY(NAME))", ".T."},
        {" (ALIVE)", ".T."},
        {" (Not ALIVE)", ".F."},
        {" (BORN = STOD('19830709'))", ".T."},
        {" (BORN >= STOD('19830710'))", ".F."},
        {" (BORN <> STOD('19830710'))", ".T."},
        {" ((SEX = 1) OR (SEX = 2))", ".T."},
        {" NOT ((SEX = 1) OR (SEX = 2))", ".F."},
        {" (SCORE <= 3.25) AND (SCORE >= 3.25)", ".T."},
        {" (EMPTY(NODATE))", ".T."},
        // The benchmark's filter.
        {"(AGE > 30) .AND. ('x' $ TRIM(NAME))", ".T."},
        // Index keys of the case list.
        {"RECNO()", "1"},
        {"PADR(TRIM(NAME),10)+DTOS(BORN)", "'Maxine    19830709'"},
        {"STR(AGE)", "'        42'"},
        {"STR(SCORE)+STR(AGE)", "'         3        42'"},
        {"STR(ALIVE)+STR(NOT ALIVE)", "'         1         0'"}, // yes/no grouping
        {"DTOS(NODATE)", "'        '"},
        {"NAME", "'Maxine              '"},
    };
    // Streaming c.expr names the failing expression, since the loop would otherwise report only
    // the two texts.
    for (const Case &c : cases)
        EXPECT_EQ(show(table.evaluate(QString::fromUtf8(c.expr))), QString::fromUtf8(c.expected)) << c.expr;
}

TEST_F(ExprFixture, OperatorsAndFunctions)
{
    // "=" is the non-exact compare: 'abc' = 'ab' holds, but '==' needs equal texts. Text minus
    // text moves the left side's trailing blanks to the end ('ab  ' - 'cd' gives 'abcd  '). STR
    // rounds away from zero (-2.5 gives -3), fills the width with '*' when the number cannot fit,
    // and drops decimals to fit: 12.5 in width 4 shows as '12.5'. An impossible STOD gives the
    // empty date, and names of fields and functions are case-insensitive.
    const Case cases[] = {
        {".T. .AND. .F. .OR. .T.", ".T."},
        {".NOT. .T. .OR. .T.", ".T."},
        {"NOT .T. AND .F.", ".F."},
        {"!.F.", ".T."},
        {"TRUE AND NOT FALSE", ".T."},
        {"1 + 2 * 3 - 4 / 2", "5"},
        {"-(2 + 3) * 2", "-10"},
        {"7 % 3", "1"},
        {"'ab' + 'cd'", "'abcd'"},
        {"'ab  ' - 'cd'", "'abcd  '"},
        {"\"dq\" + [br]", "'dqbr'"},
        {"'abc' = 'ab'", ".T."},
        {"'ab' = 'abc'", ".F."},
        {"'abc  ' = 'abc'", ".T."},
        {"'abc' == 'ab'", ".F."},
        {"'abc' # 'abd'", ".T."},
        {"'abc' != 'abc'", ".F."},
        {"'a' < 'b'", ".T."},
        {"'ab' < 'ab '", ".F."},
        {"'' $ 'abc'", ".F."},
        {"TRIM('  a  ')", "'  a'"},
        {"RTRIM('a  ')", "'a'"},
        {"LTRIM('  a ')", "'a '"},
        {"ALLTRIM('  a  ')", "'a'"},
        {"UPPER('aBc')", "'ABC'"},
        {"LOWER('aBc')", "'abc'"},
        {"PADR('ab', 4)", "'ab  '"},
        {"PADR('abcdef', 3)", "'abc'"},
        {"PADL('ab', 4, '0')", "'00ab'"},
        {"PADC('ab', 6, '*')", "'**ab**'"},
        {"STR(3.14159, 6, 2)", "'  3.14'"},
        {"STR(-2.5, 5)", "'   -3'"},
        {"STR(123456, 3)", "'***'"},
        {"STR(12.5, 4, 2)", "'12.5'"},
        {"VAL(' 12.5abc')", "12.5"},
        {"VAL('abc')", "0"},
        {"VAL('-3')", "-3"},
        {"DTOS(CTOD('07/09/1983'))", "'19830709'"},
        {"DTOC(STOD('19830709'))", "'07/09/1983'"},
        {"STOD('19831340')", "D:        "},
        {"STOD('19830709') + 1", "D:19830710"},
        {"STOD('19830710') - STOD('19830709')", "1"},
        {"EMPTY(0)", ".T."},
        {"EMPTY('  ')", ".T."},
        {"EMPTY(.F.)", ".T."},
        {"EMPTY(STOD(''))", ".T."},
        {"SUBSTR('abcdef', 2, 3)", "'bcd'"},
        {"SUBSTR('abcdef', 5)", "'ef'"},
        {"SUBSTR('abc', 9, 2)", "''"},
        {"LEFT('abc', 2)", "'ab'"},
        {"RIGHT('abc', 2)", "'bc'"},
        {"LEFT('abc', -1)", "''"},
        {"LEN('abc ')", "4"},
        {"IIF(AGE > 40, 'old', 'young')", "'old'"},
        {"AT('c', 'abc')", "3"},
        {"SPACE(3) + 'x'", "'   x'"},
        {"REPLICATE('ab', 3)", "'ababab'"},
        {"YEAR(BORN) * 10000 + MONTH(BORN) * 100 + DAY(BORN)", "19830709"},
        {"ABS(-2) + INT(2.9) + ROUND(2.346, 2)", "6.35"},
        {"DELETED()", ".F."},
        {"notes", "'a note'"},
        {"'note' $ NOTES", ".T."},
        {"iif(alive, 1, 2)", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(show(table.evaluate(QString::fromUtf8(c.expr))), QString::fromUtf8(c.expected)) << c.expr;
}

TEST_F(ExprFixture, ErrorsNameThePosition)
{
    // Each expression must fail, and the message must name the 1-based character position. For
    // "AGE >" the end of input is reported as 6, one past the last character.
    const struct {
        const char *expr;
        int position;
    } cases[] = {
        {"AGE >", 6},         // missing operand at the end
        {"(AGE > 30", 10},    // missing closing parenthesis
        {"AGE > 'x'", 5},     // type mismatch at the operator
        {"NOSUCH = 1", 1},    // unknown field
        {"FOO(1)", 1},        // unknown function
        {"'abc", 1},          // unterminated string
        {"AGE .XOR. 1", 5},   // unknown dotted keyword
        {"TRIM(AGE)", 6},     // argument type
        {"LEFT('a')", 1},     // argument count
        {"AGE AND .T.", 1},   // AND needs logicals
        {"AGE 30", 5},        // two operands without an operator
        {"1 / 0", 3},         // division by zero, found while evaluating
        {"SPACE(100000)", 1}, // text too long
        {"AGE @ 2", 5},       // unknown character
        {"BORN + 1e9", 6},    // date out of range
        {"", 1},              // empty
    };
    // When evaluate returns normally, ADD_FAILURE records it and the loop goes on to the next
    // case.
    for (const auto &c : cases) {
        try {
            table.evaluate(QString::fromUtf8(c.expr));
            ADD_FAILURE() << "no error for " << c.expr;
        } catch (const TableError &e) {
            // The trailing colon keeps "position 1:" from matching inside "position 10:".
            EXPECT_TRUE(e.message().contains(QStringLiteral("position %1:").arg(c.position)))
                << c.expr << " -> " << e.message().toStdString();
        }
    }
}

TEST_F(ExprFixture, XbaseDefaultsForEqualityRemainderAndPower)
{
    // The right text sets how far the compare runs. In 'ab' = 'ab ' the third character of the
    // right side has no partner, so the result is .F. An empty right text matches anything. Trace
    // of the remainder: -7 = -3*3 + 2 gives 2, and 7 % -3 gives -2. Power groups from the left, so
    // 2 ^ 3 ^ 2 is (2^3)^2 = 64, and -2 ^ 2 is -(2^2) = -4.
    const Case cases[] = {
        // SET EXACT OFF: the comparison runs to the end of the right text.
        {"'ab' = 'ab '", ".F."},
        {"'' = '   '", ".F."},
        {"'ab ' = 'ab'", ".T."},
        {"'abc' = ''", ".T."},
        {"'ab' <> 'ab '", ".T."},
        {"NAME = 'Maxine'", ".T."},
        {"TRIM(NAME) = 'Maxine '", ".F."},
        // The remainder takes the sign of the divisor.
        {"-7 % 3", "2"},
        {"7 % -3", "-2"},
        {"-7 % -3", "-1"},
        {"MOD(-7, 3)", "2"},
        {"MOD(7, 3)", "1"},
        {"MOD(6, -3)", "0"},
        // Power, tighter than a sign and than "*", grouped from the left.
        {"2 ^ 10", "1024"},
        {"2 ** 3", "8"},
        {"-2 ^ 2", "-4"},
        {"2 ^ 3 ^ 2", "64"},
        {"3 * 2 ^ 2", "12"},
        {"2 ^ -1", "0.5"},
        {"AGE ** 2", "1764"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(show(table.evaluate(QString::fromUtf8(c.expr))), QString::fromUtf8(c.expected)) << c.expr;
    // A zero divisor in MOD and a power beyond the double range both raise TableError instead of
    // giving a number.
    EXPECT_THROW(table.evaluate(QStringLiteral("MOD(1, 0)")), TableError);
    EXPECT_THROW(table.evaluate(QStringLiteral("10 ^ 400")), TableError);
}

TEST_F(ExprFixture, LongFlatExpressionsAreRefusedNotACrash)
{
    // Flat chains of 100,000 terms (as a damaged settings or index file may hold) are refused
    // when compiled, with an error that says why.
    const std::pair<const char *, const char *> chains[] = {
        {"AGE+", "AGE"}, {"ALIVE OR ", "ALIVE"}, {"'x' + ", "'x'"}};
    // Each chain is 100,000 copies of "term" closed by one last operand, so the text is complete
    // and the only thing wrong is its length.
    for (const auto &[term, last] : chains) {
        QString text;
        for (int i = 0; i < 100000; ++i)
            text += QLatin1String(term);
        text += QLatin1String(last);
        try {
            table.compile(text);
            ADD_FAILURE() << "no error for " << term;
        } catch (const TableError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("too long"))) << e.message().toStdString();
        }
    }
    // A chain of a few hundred terms still compiles and evaluates.
    QString sum = QStringLiteral("AGE");
    // 500 additions of 1 to AGE 42 give 542.
    for (int i = 0; i < 500; ++i)
        sum += QStringLiteral("+1");
    EXPECT_EQ(show(table.evaluate(sum)), QStringLiteral("542"));
}

// Filters bound to the record layout read the record bytes directly; they must agree with the
// general evaluator on every record, and leave to it what they cannot decide.
TEST_F(ExprFixture, BoundFiltersAgreeWithTheGeneralEvaluator)
{
    // Adds records 2 to 5 to cover the edge cases: leading blanks, negative numbers and a leap
    // day; a blank name with zeros and null date and logical; a name with a lowercase x; and a
    // name given as UTF-8 bytes outside ASCII.
    const struct {
        const char *name;
        int age;
        double score;
        QDate born;
        QVariant alive;
    } more[] = {{"  lead blanks", -3, -0.5, QDate(2000, 2, 29), false},
                {"", 0, 0, QDate(), QVariant()},
                {"Xavier x", 31, 1e6, QDate(1970, 1, 1), true},
                {"\xc3\x89mile \xe2\x82\xac", 30, 30.5, QDate(1999, 12, 31), true}};
    for (const auto &m : more) {
        table.append();
        table.setValue(QStringLiteral("NAME"), QString::fromUtf8(m.name));
        table.setValue(QStringLiteral("AGE"), m.age);
        table.setValue(QStringLiteral("SCORE"), m.score);
        // An invalid QDate is written as a null QVariant so BORN stays empty.
        table.setValue(QStringLiteral("BORN"), m.born.isValid() ? QVariant(m.born) : QVariant());
        table.setValue(QStringLiteral("ALIVE"), m.alive);
        table.post();
    }
    // Deleting record 2 gives DELETED() and the RECNO filter a deleted row to see.
    table.go(2);
    table.deleteRecord();
    const char *const filters[] = {
        "(AGE > 30) .AND. ('x' $ TRIM(NAME))",
        "(AGE >= 30) OR (SEX = 2)",
        "NOT (AGE <> 30)",
        "NAME = 'Max'",
        "NAME == 'Maxine'",
        "TRIM(NAME) == 'Maxine'",
        "NAME < 'M'",
        "NAME >= 'X'",
        "ALLTRIM(NAME) = 'lead'",
        "LTRIM(NAME) = 'lead'",
        "'\xc3\x89' $ NAME",
        "'' $ NAME",
        "'ine' $ LTRIM(NAME) .OR. 'lead' $ ALLTRIM(NAME)",
        "'x ' $ TRIM(NAME) .OR. 'x ' $ NAME",
        "SCORE <= 30.5 .AND. SCORE >= -0.5 .AND. SCORE <> 0",
        "SCORE = 1e6 .OR. AGE = -3",
        "EMPTY(NAME) OR EMPTY(BORN) OR EMPTY(AGE) OR EMPTY(ALIVE)",
        "LEN(TRIM(NAME)) > 5",
        "SCORE * 2 - 1 > AGE / 3",
        "AGE % 7 = 3 .OR. MOD(AGE, -4) < 0",
        "ABS(SCORE) >= 0.5 .AND. INT(SCORE) = 0",
        "AGE ^ 2 > 900",
        "BORN > STOD('19800101')",
        "BORN = BORN",
        "ALIVE",
        "IIF(ALIVE, AGE, -AGE) > 0",
        "RECNO() > 2 .AND. .NOT. DELETED()",
        "DELETED()",
        "100 / AGE > 1",
    };
    // Every filter in the list must bind. testRecord returns 1 or 0 when it decides and -1 when it
    // leaves the record to the general evaluator.
    for (const char *text : filters) {
        XbaseExpr e = table.compile(QString::fromUtf8(text));
        EXPECT_TRUE(e.bindRecords(table.fields())) << text;
        for (int r = 1; r <= table.recordCount(); ++r) {
            const int fast = e.testRecord(table.recordData(r), r);
            bool slowThrew = false;
            bool slow = false;
            try {
                slow = table.evaluateOn(r, e).b;
            } catch (const TableError &) {
                slowThrew = true;
            }
            // For example, "100 / AGE > 1" on record 3 (AGE 0) makes evaluateOn throw for division
            // by zero, so the bound filter must answer -1 instead of guessing.
            if (slowThrew) {
                EXPECT_EQ(fast, -1) << text << " record " << r; // the error is left to the general evaluator
            } else {
                EXPECT_EQ(fast, slow ? 1 : 0) << text << " record " << r;
            }
        }
    }
    // What needs new texts or memos is left to the general evaluator.
    for (const char *text :
         {"UPPER(NAME) = 'MAXINE'", "'note' $ NOTES", "NAME + 'x' = 'M'", "'\xe0\xb8\x81' $ NAME"}) {
        // These expressions must refuse to bind, and an unbound expression answers -1 for any
        // record.
        XbaseExpr e = table.compile(QString::fromUtf8(text));
        EXPECT_FALSE(e.bindRecords(table.fields())) << text;
        EXPECT_EQ(e.testRecord(table.recordData(1), 1), -1) << text;
    }
    // A table filter gives the same records either way.
    table.setFilter(QStringLiteral("(AGE > 30) .AND. ('x' $ TRIM(NAME))"));
    table.setFiltered(true);
    // Only Maxine (42) and 'Xavier x' (31) have AGE above 30 and an x in the trimmed name; the
    // record with AGE 30 fails the strict ">".
    EXPECT_EQ(table.count(), 2);
}

TEST_F(ExprFixture, DeepNestingIsAnErrorNotACrash)
{
    // Nesting 5000 deep must end in TableError, not a stack overflow, both for parentheses and for
    // chained "!".
    const QString deep = QString(5000, u'(') + QStringLiteral("1") + QString(5000, u')');
    EXPECT_THROW(table.evaluate(deep), TableError);
    const QString nots = QString(5000, u'!') + QStringLiteral(".T.");
    EXPECT_THROW(table.evaluate(nots), TableError);
}

TEST(XbaseText, StrAndDateForms)
{
    // strText uses width 10 and rounds: -0.4 becomes 0 with no sign and 2.5 becomes 3. Day number
    // 0 is the empty date and gives eight blanks. dtoc takes a Julian day number and writes
    // MM/DD/YYYY.
    EXPECT_EQ(XbaseExpr::strText(42), QStringLiteral("        42"));
    EXPECT_EQ(XbaseExpr::strText(-0.4), QStringLiteral("         0"));
    EXPECT_EQ(XbaseExpr::strText(2.5), QStringLiteral("         3"));
    EXPECT_EQ(XbaseExpr::dtos(0), QStringLiteral("        "));
    EXPECT_EQ(XbaseExpr::dtoc(QDate(2001, 2, 3).toJulianDay()), QStringLiteral("02/03/2001"));
}

} // namespace
