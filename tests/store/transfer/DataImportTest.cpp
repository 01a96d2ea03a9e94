/*
 * Tests the import paths that turn delimited text, SPSS system files, workbook sheets and dBase
 * tables into a project table, mostly by checking each result against what a reader outside the
 * program makes of the same source. Each import writes a .DBF table that Python's dbfread reads
 * back. Those rows are compared value by value with Python's csv module, pspp-convert output or
 * openpyxl references through expectSame, which picks the comparison by the field's type letter.
 * The DataImport fixture resets the global ImportFailed and AbortRequested flags before each test,
 * and afterwards removes the progress display, closes the case table and clears the variable list
 * and project name, because the import functions and the open sequence share that global state.
 * Refusal, cancel and failure tests snapshot every file of the temporary folder first and require
 * it to be unchanged byte for byte afterwards, while a scripted prompts object records messages,
 * questions and errors and supplies yes/no answers.
 */
#include "store/transfer/DataImport.h"

#include "analysis/numeric/Missing.h"
#include "platform/conversion/WorkbookReader.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "support/PromptsScript.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace corvanel;

namespace
{

// Resolves a fixture name under the imports/ subfolder of the test fixtures, so "survey.sav"
// becomes the path of imports/survey.sav.
QString fixture(const QString &name)
{
    return testutil::fixturePath(QStringLiteral("imports/") + name);
}

// Runs a Python snippet (outside readers: dbfread, the csv module) and parses its JSON output.
QJsonValue runPython(const QString &script, const QStringList &args)
{
    QProcess py;
    // The script goes through -c, so the args given here arrive in the script as sys.argv[1]
    // onward; the interpreter is taken from a fixed system path.
    py.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // Waits up to 60 seconds. A timeout or a nonzero exit records a test failure carrying Python's
    // stderr and returns a null JSON value, whose toObject() and toArray() are empty, so callers
    // then see no fields and no rows rather than crashing.
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        ADD_FAILURE() << py.readAllStandardError().toStdString();
        return {};
    }
    // Every script prints one JSON object whose only key "v" holds the result, so the payload can
    // be an array or an object alike.
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object().value(QStringLiteral("v"));
}

// The table as dbfread reads it: field specs "NAME,T,len" and rows of values (dates as ISO
// text, memos as their bytes in Latin-1).
struct DbfReading {
    // One spec per field in table order, for example "AGE,I,4": name, dbfread's type letter and
    // length. Tests join them with ";" to compare the whole layout in one check.
    QStringList fields;
    // One array per record, its values in the order of fields.
    QList<QJsonArray> rows;
};

DbfReading readWithDbfread(const QString &dataFile)
{
    // Strict cp1252 decoding makes the script fail on any text byte that code page cannot decode.
    // ignore_missing_memofile lets a table be read when its memo file is absent. Memo bytes are
    // decoded as Latin-1 so each byte maps to one character, which expectSame turns back into the
    // same bytes with toLatin1.
    const QJsonValue v = runPython(QStringLiteral(R"(
import dbfread, json, sys, datetime
t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict', ignore_missing_memofile=True)
def conv(x):
    if isinstance(x, (datetime.date,)): return x.isoformat()
    if isinstance(x, bytes): return x.decode('latin-1')
    return x
out = {'fields': ['%s,%s,%d' % (f.name, f.type, f.length) for f in t.fields],
       'rows': [[conv(r[f.name]) for f in t.fields] for r in t]}
print(json.dumps({'v': out}))
)"),
                                   {dataFile});
    // A failed script leaves v null, giving a reading with no fields and no rows.
    DbfReading r;
    for (const QJsonValue &f : v.toObject().value(QStringLiteral("fields")).toArray())
        r.fields << f.toString();
    for (const QJsonValue &row : v.toObject().value(QStringLiteral("rows")).toArray())
        r.rows << row.toArray();
    return r;
}

// The records of a delimited file as Python's csv module reads it (empty records and records
// beginning with "*" left out, as the import leaves them out).
QList<QStringList> readWithPythonCsv(const QString &path, const QString &encoding, const QString &delimiter)
{
    // newline='' hands line endings to the csv module, so line breaks inside quoted fields reach
    // the reader intact. The filter keeps the header, because its first cell does not start with
    // "*".
    const QJsonValue v = runPython(QStringLiteral(R"(
import csv, json, sys
with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:
    rows = [r for r in csv.reader(f, delimiter=sys.argv[3]) if r and not r[0].startswith('*')]
print(json.dumps({'v': rows}))
)"),
                                   {path, encoding, delimiter});
    // Each record becomes the list of its cell texts; the header stays first for the caller to
    // remove.
    QList<QStringList> rows;
    for (const QJsonValue &row : v.toArray()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells << c.toString();
        rows << cells;
    }
    return rows;
}

// Brings texts to one line-ending form before comparing them: CRLF, the paragraph separator U+2029
// and lone CR all become LF, and trailing line feeds are dropped, so "a\r\nb\r\n" gives "a\nb".
QString normalizedLines(QString s)
{
    // CRLF goes first; replacing lone CR first would turn each CRLF into two line feeds.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Trailing breaks can differ between a document's plain text and the reference, so all of them
    // are cut.
    while (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}

// Compares one stored value with the outside reader's text of it, by the field's type.
// dateOf turns the reference text of a date into ISO form.
void expectSame(const QString &fieldSpec, const QJsonValue &stored, const QString &reference, int row,
                const std::function<QString(const QString &)> &dateOf = {})
{
    // The type letter is the second comma section of the spec, for example "I" in "AGE,I,4".
    const QString type = fieldSpec.section(QLatin1Char(','), 1, 1);
    // The failure text names the field, the 1-based row and the untrimmed reference.
    const std::string where =
        fieldSpec.toStdString() + " row " + std::to_string(row) + " ref '" + reference.toStdString() + "'";
    // Numbers and dates compare with the trimmed reference; memos below use the untrimmed one,
    // because they normalize line breaks themselves.
    const QString ref = reference.trimmed();
    // An empty reference in an integer field must be stored as MissingInteger. Otherwise the
    // stored value must equal the reference parsed with the C locale, so "34" is 34 whatever the
    // locale of the run.
    if (type == QLatin1String("I")) {
        if (ref.isEmpty())
            EXPECT_EQ(stored.toInteger(), MissingInteger) << where;
        else
            EXPECT_EQ(stored.toDouble(), QLocale::c().toDouble(ref)) << where;
    } else if (type == QLatin1String("B") || type == QLatin1String("O")) {
        // B and O fields compare with EXPECT_DOUBLE_EQ, which allows four units in the last place.
        // An empty reference must be MissingDouble.
        if (ref.isEmpty())
            EXPECT_EQ(stored.toDouble(), MissingDouble) << where;
        else
            EXPECT_DOUBLE_EQ(stored.toDouble(), QLocale::c().toDouble(ref)) << where;
    } else if (type == QLatin1String("D")) {
        // An empty date must be stored as a null string. Otherwise the reference goes through
        // dateOf when one is given; the PSPP test turns "11/02/1983" into "1983-11-02", and the
        // other tests pass ISO text unchanged.
        EXPECT_EQ(stored.toString(), ref.isEmpty() ? QString() : dateOf ? dateOf(ref) : ref) << where;
    } else if (type == QLatin1String("M")) {
        // toLatin1 restores the memo's raw bytes from dbfread's Latin-1 text, and the plain text
        // of the BookmarkDoc built from them, with line endings normalized, must equal the
        // reference. A null memo counts as empty text.
        const QString text =
            stored.isNull() ? QString() : BookmarkDoc(stored.toString().toLatin1()).plainText();
        EXPECT_EQ(normalizedLines(text), normalizedLines(reference)) << where;
    } else {
        // Any other type, such as C text, compares as trimmed text.
        EXPECT_EQ(stored.toString(), reference.trimmed()) << where;
    }
}

class DataImport : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Both are globals that an earlier test may leave set. Starting them false lets each
        // test's ImportFailed checks reflect only its own imports.
        ImportFailed = false;
        AbortRequested = false;
    }
    void TearDown() override
    {
        // Removes any cancel hook a test installed, closes the case table openProject may have
        // opened, and clears the dictionary and project name, so the next test starts from
        // nothing.
        InstallProgressDisplay({});
        DM.Table1.close();
        ClearVarList();
        ProjectFileName.clear();
        AbortRequested = false;
    }
    // The target path without an extension inside the temporary folder; base() gives the folder
    // followed by /Study, and the import adds .DBF and the companion files.
    QString base(const QString &name = QStringLiteral("Study")) const { return dir.filePath(name); }
    QStringList entries() const
    {
        // Hidden entries are included and the list is sorted by name, so any leftover staging or
        // temporary file shows up in comparisons.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Opens the imported project the way the open sequence reads its dictionary.
    void openProject(const QString &dataFile)
    {
        // Follows the open sequence: the global project name first, then the case table, then the
        // dictionary and then the value labels.
        ProjectFileName = dataFile;
        OpenCaseTableFile(dataFile);
        LoadStructure();
        LoadValueLabels();
    }
    // Every file of the folder with its bytes.
    std::map<QString, QByteArray> snapshot() const
    {
        // Keyed by file name, so comparing two snapshots with == catches any file added, removed
        // or changed in content.
        std::map<QString, QByteArray> files;
        for (const QString &name : entries())
            files[name] = testutil::readBytes(dir.filePath(name));
        return files;
    }
    // An old project of the target's name, with companions, to be kept or replaced whole.
    void writeOldProject()
    {
        // A one-field table (OLD, text of width 5) plus a dictionary and an .lpj file with fixed
        // contents, so any overwrite or deletion by a refused import changes the snapshot.
        DbfTable::createFromDefinitions(base() + QStringLiteral(".DBF"), QStringLiteral("OLD,C,5,0;"));
        ASSERT_TRUE(testutil::writeBytes(base() + QStringLiteral(".STR"), "old dictionary"));
        ASSERT_TRUE(testutil::writeBytes(base() + QStringLiteral(".lpj"), "[DATA]\r\n"));
    }
    // Records the messages, questions and errors shown during a test and hands out the scripted
    // yes/no answers.
    testutil::PromptsScript prompts;
    // A fresh folder for each test, removed with the fixture.
    QTemporaryDir dir;
};

} // namespace

// ---- the number, date, name and accent rules ----

TEST(ImportRules, NumbersReadWithAPointWhateverTheLocale)
{
    struct Case {
        const char *text;
        double value;
        bool columnNumber; // makes its column a number column
    };
    // ParseImportNumber gives the value, or MissingDouble where the text is not a number.
    // IsImportNumber says whether the text lets its column be a number column. Leading zeros and a
    // plus sign still parse but keep the column text, so a code like "01234" stays text. Commas,
    // "nan" and "inf" are never numbers.
    const Case cases[] = {
        {"12", 12, true},
        {" 2.5 ", 2.5, true},
        {"-0.5", -0.5, true},
        {".75", 0.75, true},
        {"1e10", 1e10, true},
        {"0", 0, true},
        {"0.5", 0.5, true},
        {"01234", 1234, false},
        {"-007", -7, false},
        {"12/03/2001", MissingDouble, false},
        {"", MissingDouble, false},
        {"n/a", MissingDouble, false},
        {"A12", MissingDouble, false},
        {"1,5", MissingDouble, false},
        {"1,234", MissingDouble, false},
        {"nan", MissingDouble, false},
        {"inf", MissingDouble, false},
        {"+3", 3, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ParseImportNumber(QString::fromUtf8(c.text)), c.value) << c.text;
        EXPECT_EQ(IsImportNumber(QString::fromUtf8(c.text)), c.columnNumber) << c.text;
    }
}

TEST(ImportRules, DatesInIsoFormAndInTheUsersShortForm)
{
    QDate d;
    ASSERT_TRUE(ParseImportDate(QStringLiteral("2001-03-12"), d));
    EXPECT_EQ(d, QDate(2001, 3, 12));
    // An ISO date naming a day that does not exist, such as 30 February, is refused rather than
    // rolled over to March.
    EXPECT_FALSE(ParseImportDate(QStringLiteral("2001-02-30"), d));
    // A partial date and a plain word are refused too.
    EXPECT_FALSE(ParseImportDate(QStringLiteral("12-03"), d));
    EXPECT_FALSE(ParseImportDate(QStringLiteral("Smith"), d));
    // The user's own short form, whatever the locale of the run.
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // Years are widened to four digits so 1983 is written in full. A short form with the month in
    // words (MMM) gets a numeric month and "/" for its blanks, so "d MMM yyyy" becomes "d/M/yyyy".
    format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    if (format.contains(QStringLiteral("MMM")))
        format.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("M"))
            .replace(QLatin1Char(' '), QLatin1Char('/'));
    // Day 2 and month 11 could both be months, so a parse that swapped them would still succeed;
    // only the EXPECT_EQ below catches that.
    const QDate day(1983, 11, 2);
    ASSERT_TRUE(ParseImportDate(day.toString(format), d)) << day.toString(format).toStdString();
    EXPECT_EQ(d, day);
}

TEST(ImportRules, NamesAreFixedOrNumbered)
{
    // The expected names show the rules: spaces become underscores and letters upper case; the
    // leading digit of "2nd" is dropped; the text stops at the apostrophe; and a name of only
    // digits, "9", stays as it is.
    EXPECT_EQ(FixVariableName(QStringLiteral("First name")), QStringLiteral("FIRST_NAME"));
    EXPECT_EQ(FixVariableName(QStringLiteral("2nd")), QStringLiteral("ND"));
    EXPECT_EQ(FixVariableName(QStringLiteral("Respondent's age")), QStringLiteral("RESPONDENT"));
    EXPECT_EQ(FixVariableName(QStringLiteral("9")), QStringLiteral("9"));
}

TEST(ImportRules, SpssNamesBecomeVariableNames)
{
    // Expected SPSS mappings: upper case; "." becomes "_"; a leading "$" or "@" is dropped, with
    // "$CASE" also gaining an "X"; leading digits and underscores move to the end ("1st" gives
    // "ST1"); names are cut to ten characters ("verylongname12" gives "VERYLONGNA"); and a name of
    // digits only gives an empty name.
    const std::pair<const char *, const char *> cases[] = {
        {"$CASE", "CASEX"},
        {"@WEIGHT", "WEIGHT"},
        {"age", "AGE"},
        {"q1_a.b", "Q1_A_B"},
        {"1st", "ST1"},
        {"_x", "X_"},
        {"verylongname12", "VERYLONGNA"},
        {"123", ""},
        {"été", "T__"}, // "É" is no letter A to Z: it moves to the end
    };
    for (const auto &[raw, name] : cases)
        EXPECT_EQ(SpssVariableName(QString::fromUtf8(raw)), QString::fromUtf8(name)) << raw;
}

TEST(ImportRules, OemAccentsFollowTheTableOnly)
{
    // Bytes 0x82 0x85 0x87 0x81 0xE1 are é à ç ü ß in code page 437; read as ANSI they are
    // ‚ … ‡ (0x81) á.
    const QString read = QString::fromUtf8("caf\u201A \u2026 gar\u2021on \u00FCber stra\u00E1e");
    QString expected = QString::fromUtf8("caf\u00E9 \u00E0 gar\u00E7on \u00FCber stra\u00DFe");
    EXPECT_EQ(ConvertOemAccents(read), expected);
    // Text without any character of the table comes through unchanged.
    EXPECT_EQ(ConvertOemAccents(QStringLiteral("plain ASCII")), QStringLiteral("plain ASCII"));
    // Characters that are not in the conversion table are left as they are.
    EXPECT_EQ(ConvertOemAccents(QString::fromUtf8("\u00BC\u00BD")), QString::fromUtf8("\u00BC\u00BD"));
}

// ---- delimited files written by the csv module and by LibreOffice ----

TEST_F(DataImport, DelimitedFilesMatchWhatPythonsCsvModuleReads)
{
    struct Case {
        const char *file;
        const char *encoding; // for the csv module
        const char *delimiter;
        const char *fields; // the fields the import makes
    };
    // The four survey files hold the same data in different encodings or separators and must give
    // the same layout. Each case names the encoding Python needs; utf-8-sig keeps the byte order
    // mark out of the first header name.
    const Case cases[] = {
        {"survey_utf8.csv", "utf-8", ",",
         "ID,C,3;NAME,C,11;AGE,I,4;SCORE,B,8;BORN,D,8;POSTCODE,C,5;NOTE,M,4;CITY,C,9"},
        {"survey_bom.csv", "utf-8-sig", ",",
         "ID,C,3;NAME,C,11;AGE,I,4;SCORE,B,8;BORN,D,8;POSTCODE,C,5;NOTE,M,4;CITY,C,9"},
        {"survey_cp1252.csv", "cp1252", ",",
         "ID,C,3;NAME,C,11;AGE,I,4;SCORE,B,8;BORN,D,8;POSTCODE,C,5;NOTE,M,4;CITY,C,9"},
        {"survey.tab", "utf-8", "\t",
         "ID,C,3;NAME,C,11;AGE,I,4;SCORE,B,8;BORN,D,8;POSTCODE,C,5;NOTE,M,4;CITY,C,9"},
        {"office.csv", "utf-8", ",", "CODE,C,2;LABEL,C,11;AMOUNT,B,8;COMMENT,C,17"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Each fixture gets its own project, for example survey_bom.DBF beside survey_utf8.DBF.
        const QString name = QFileInfo(QString::fromUtf8(c.file)).completeBaseName();
        ASSERT_TRUE(ImportTabFile(fixture(QString::fromUtf8(c.file)), false, base(name)));
        EXPECT_FALSE(ImportFailed);
        const DbfReading dbf = readWithDbfread(base(name) + QStringLiteral(".DBF"));
        EXPECT_EQ(dbf.fields.join(QLatin1Char(';')), QString::fromUtf8(c.fields));
        QList<QStringList> ref =
            readWithPythonCsv(fixture(QString::fromUtf8(c.file)), QString::fromUtf8(c.encoding),
                              QString::fromUtf8(c.delimiter));
        ASSERT_FALSE(ref.isEmpty());
        // The csv reading starts with the header, which the import turns into field names rather
        // than a case.
        ref.removeFirst(); // the header
        // Same number of cases. Each cell is then compared by type; ref.value(j) gives an empty
        // string where a record has fewer cells than there are fields.
        ASSERT_EQ(dbf.rows.size(), ref.size());
        for (int r = 0; r < ref.size(); ++r)
            for (int j = 0; j < dbf.fields.size(); ++j)
                expectSame(dbf.fields.at(j), dbf.rows.at(r).at(j), ref.at(r).value(j), r + 1);
    }
    // Extra fields were reported, not dropped silently.
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.first().contains(QStringLiteral("line 9")))
        << prompts->messages.first().toStdString();
    EXPECT_TRUE(prompts->questions.isEmpty()) << "every character fits the code page";
}

TEST_F(DataImport, BlankSeparatedAndHeaderlessFiles)
{
    // scores.dat separates its values with blanks; its header names three columns that become
    // text, integer and decimal fields.
    ASSERT_TRUE(ImportTabFile(fixture(QStringLiteral("scores.dat")), false, base(QStringLiteral("Scores"))));
    DbfReading dbf = readWithDbfread(base(QStringLiteral("Scores")) + QStringLiteral(".DBF"));
    EXPECT_EQ(dbf.fields.join(QLatin1Char(';')), QStringLiteral("NAME,C,5;AGE,I,4;SCORE,B,8"));
    ASSERT_EQ(dbf.rows.size(), 3);
    EXPECT_EQ(dbf.rows.at(1).at(0).toString(), QStringLiteral("Jones"));
    EXPECT_EQ(dbf.rows.at(2).at(2).toDouble(), -0.5);

    // Two of three names unnamed: the first record is a case, and the names stay.
    ASSERT_TRUE(
        ImportTabFile(fixture(QStringLiteral("noheader.csv")), false, base(QStringLiteral("NoHeader"))));
    dbf = readWithDbfread(base(QStringLiteral("NoHeader")) + QStringLiteral(".DBF"));
    // The text cell of the first record gives its column a name in fixed form, SMITH. The other
    // two columns are named by position as VAR2 and VAR3, and the "Smith" record is still the
    // first case.
    EXPECT_EQ(dbf.fields.join(QLatin1Char(';')), QStringLiteral("SMITH,C,5;VAR2,I,4;VAR3,B,8"));
    ASSERT_EQ(dbf.rows.size(), 2);
    EXPECT_EQ(dbf.rows.at(0).at(0).toString(), QStringLiteral("Smith"));
    EXPECT_EQ(dbf.rows.at(0).at(1).toInt(), 34);
}

TEST_F(DataImport, HeaderNamesAreFixedAndRepeatsNumbered)
{
    const QString file = dir.filePath(QStringLiteral("names.csv"));
    // The repeated "First name" takes its position's name VAR3, "2nd" loses its digit to become
    // ND, and "Age" holds 3, so it makes an integer field.
    ASSERT_TRUE(testutil::writeBytes(file, "First name,2nd,First name,Age\r\nAnn,x,y,3\r\n"));
    ASSERT_TRUE(ImportTabFile(file, false, base()));
    const DbfReading dbf = readWithDbfread(base() + QStringLiteral(".DBF"));
    EXPECT_EQ(dbf.fields.join(QLatin1Char(';')), QStringLiteral("FIRST_NAME,C,3;ND,C,1;VAR3,C,1;AGE,I,4"));
    ASSERT_EQ(dbf.rows.size(), 1) << "one unnamed column of four: the first record is the header";
}

TEST_F(DataImport, ACaseCountOfMinusOneReadsToTheEndOfTheData)
{
    // The header's case count (offset 80) made -1, as some writers leave it.
    for (const char *name : {"survey.sav", "survey_compressed.sav"}) {
        SCOPED_TRACE(name);
        QByteArray sav = testutil::readBytes(fixture(QString::fromUtf8(name)));
        // Both fixtures hold 4 cases, stored at that offset as a little-endian 32-bit integer. The
        // check confirms this before the bytes are changed.
        ASSERT_EQ(sav.mid(80, 4), QByteArray("\x04\0\0\0", 4));
        // Four 0xFF bytes read as -1, so the import has to count cases by reading records until
        // the data end.
        sav.replace(80, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
        const QString file = dir.filePath(QStringLiteral("unknown_count.sav"));
        ASSERT_TRUE(testutil::writeBytes(file, sav));
        ASSERT_TRUE(ImportSpssFile(file, base()));
        const DbfReading dbf = readWithDbfread(base() + QStringLiteral(".DBF"));
        ASSERT_EQ(dbf.rows.size(), 4);
        // The last record's first value is 4, so the fourth case was read and not dropped.
        EXPECT_EQ(dbf.rows.at(3).at(0).toInt(), 4);
    }
}

TEST_F(DataImport, ColumnTypesComeFromEveryValue)
{
    struct Case {
        const char *values; // one column, "|" between values
        const char *field;
    };
    const QString longText(150, QLatin1Char('x'));
    // Each one-column file checks the type rule. All integers give I,4. A decimal, an integer past
    // the 32-bit range or an exponent gives B,8. One non-number makes the column text as wide as
    // its longest value. Leading zeros keep the column text. Empty cells do not change the type.
    // ISO dates give D,8 unless one value is not a date, and a column with no values at all is
    // text.
    const Case cases[] = {
        {"1|2|3", "C,I,4"},
        {"1|1.5|3", "C,B,8"},
        {"1|12345678901|3", "C,B,8"},
        {"1|1e10", "C,B,8"},
        {"7|A12|9", "C,C,3"},
        {"01234|75011", "C,C,5"},
        {"1||3", "C,I,4"},
        {"2001-03-12||1999-12-31", "C,D,8"},
        {"2001-03-12|soon", "C,C,10"},
        {"|", "C,C,2"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets its own file and project, numbered from 1.
        const QString file = dir.filePath(QStringLiteral("col%1.csv").arg(++n));
        // The header is C and each "|" becomes a CRLF record break, so "1|2|3" writes
        // "C\r\n1\r\n2\r\n3\r\n".
        const QByteArray bytes = "C\r\n" + QByteArray(c.values).replace('|', "\r\n") + "\r\n";
        ASSERT_TRUE(testutil::writeBytes(file, bytes));
        ASSERT_TRUE(ImportTabFile(file, false, base(QStringLiteral("Col%1").arg(n))));
        const DbfReading dbf = readWithDbfread(base(QStringLiteral("Col%1").arg(n)) + QStringLiteral(".DBF"));
        EXPECT_EQ(dbf.fields.join(QLatin1Char(';')), QString::fromUtf8(c.field)) << c.values;
    }
    // 149 characters stay a text field, 150 make a document.
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("wide.csv")),
                                     "A,B\r\n" + QByteArray(149, 'y') + "," + longText.toLatin1() + "\r\n"));
    ASSERT_TRUE(ImportTabFile(dir.filePath(QStringLiteral("wide.csv")), false, base(QStringLiteral("Wide"))));
    const DbfReading dbf = readWithDbfread(base(QStringLiteral("Wide")) + QStringLiteral(".DBF"));
    EXPECT_EQ(dbf.fields.join(QLatin1Char(';')), QStringLiteral("A,C,149;B,M,4"));
}

TEST_F(DataImport, TextsTheCodePageCannotHoldAreAskedAboutFirst)
{
    const QString file = dir.filePath(QStringLiteral("greek.csv"));
    // Both values of the first record hold characters the table's code page cannot hold, including
    // one outside the basic plane; the second record is plain ASCII.
    ASSERT_TRUE(testutil::writeBytes(file, QString::fromUtf8("Word,Story\r\n\u03B1\u03B2\u03B3,\u03C9 "
                                                             "and \U0001F600 kept\r\nplain,text\r\n")
                                               .toUtf8()));
    // An old project under the target name is written and snapshotted, so the declined import can
    // be shown to leave it untouched.
    writeOldProject();
    const auto before = snapshot();
    // Answer 0 declines. The one question counts both values that cannot be written and quotes the
    // first of them.
    prompts->yesNoAnswers = {0};
    EXPECT_FALSE(ImportTabFile(file, false, base()));
    EXPECT_TRUE(ImportFailed);
    ASSERT_EQ(prompts->questions.size(), 1);
    EXPECT_TRUE(prompts->questions.first().startsWith(QStringLiteral("2 values")))
        << prompts->questions.first().toStdString();
    EXPECT_TRUE(prompts->questions.first().contains(QString::fromUtf8("\u03B1\u03B2\u03B3")));
    EXPECT_EQ(snapshot(), before) << "declining writes nothing";

    ImportFailed = false;
    // Answer 1 accepts, and the import goes ahead with "?" written for each character the code
    // page cannot hold.
    prompts->yesNoAnswers = {1};
    ASSERT_TRUE(ImportTabFile(file, false, base()));
    openProject(base() + QStringLiteral(".DBF"));
    DM.Table1.first();
    EXPECT_EQ(DM.Table1.text(0), QStringLiteral("???"));
    EXPECT_EQ(DM.Table1.text(1), QStringLiteral("? and ? kept"))
        << "one \"?\" for a character outside the basic plane";
    DM.Table1.next();
    EXPECT_EQ(DM.Table1.text(0), QStringLiteral("plain"));
}

TEST_F(DataImport, DocumentsKeepEveryCharacter)
{
    // The text runs past 149 characters, so its column becomes a memo document, and " /p/ " is
    // expected back as a paragraph break, giving "kept\nsecond".
    const QString story = QString::fromUtf8("\u03C9 and \U0001F600 kept /p/ second paragraph ") +
                          QString(150, QLatin1Char('z'));
    const QString file = dir.filePath(QStringLiteral("doc.csv"));
    ASSERT_TRUE(testutil::writeBytes(file, ("Story\r\n\"" + story + "\"\r\n").toUtf8()));
    ASSERT_TRUE(ImportTabFile(file, false, base()));
    EXPECT_TRUE(prompts->questions.isEmpty()) << "documents hold any character";
    openProject(base() + QStringLiteral(".DBF"));
    DM.Table1.first();
    // The first field's raw memo bytes are parsed as a document. Its plain text keeps the Greek
    // letter and the character outside the basic plane, which a text field turns into "?".
    const BookmarkDoc doc(DM.Table1.blob(0));
    EXPECT_EQ(normalizedLines(doc.plainText()),
              QString::fromUtf8("\u03C9 and \U0001F600 kept\nsecond paragraph ") +
                  QString(150, QLatin1Char('z')));
}

TEST_F(DataImport, TooManyColumnsAreRefusedBeforeAnythingIsWritten)
{
    QStringList header;
    // A header of 256 names, C1 to C256, with no records; the refusal message must quote the
    // column count.
    for (int i = 1; i <= 256; ++i)
        header << QStringLiteral("C%1").arg(i);
    const QString file = dir.filePath(QStringLiteral("wide.csv"));
    ASSERT_TRUE(
        testutil::writeBytes(file, (header.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8()));
    // Holds only an empty line and a comment line, so there are no records to import.
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("empty.csv")), "\r\n* only a comment\r\n"));
    writeOldProject();
    const auto before = snapshot();
    // This refusal is an AppError thrown out of ImportTabFile rather than a false return; a normal
    // return fails the test.
    try {
        ImportTabFile(file, false, base());
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("256 columns"))) << e.message().toStdString();
    }
    EXPECT_TRUE(ImportFailed);
    // The old project must still be exactly as it was written.
    EXPECT_EQ(snapshot(), before);

    // An empty file makes nothing either.
    ImportFailed = false;
    // An empty source returns false instead of throwing, and still sets ImportFailed.
    EXPECT_FALSE(ImportTabFile(dir.filePath(QStringLiteral("empty.csv")), false, base()));
    EXPECT_TRUE(ImportFailed);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DataImport, CancelledAndFailedImportsLeaveTheOldProjectByteForByte)
{
    writeOldProject();
    const auto before = snapshot();
    // Cancel pressed while the cases are written.
    ProgressDisplay display;
    // The hook sets AbortRequested when a task named "Second pass" or "Importing data" begins, so
    // the import stops partway through writing cases.
    display.setTask = [](const QString &task) {
        if (task.startsWith(QStringLiteral("Second pass")) ||
            task.startsWith(QStringLiteral("Importing data")))
            AbortRequested = true;
    };
    InstallProgressDisplay(display);
    for (const char *file : {"survey_utf8.csv", "survey_compressed.sav"}) {
        SCOPED_TRACE(file);
        ImportFailed = false;
        try {
            if (QString::fromUtf8(file).endsWith(QStringLiteral(".sav")))
                ImportSpssFile(fixture(QString::fromUtf8(file)), base());
            else
                ImportTabFile(fixture(QString::fromUtf8(file)), false, base());
            ADD_FAILURE() << "not cancelled";
        } catch (const ImportCancelled &e) {
            // The cancel message must read "after 1 of", so the abort takes effect after the first
            // case is written, not before it.
            EXPECT_TRUE(e.message().contains(QStringLiteral("after 1 of"))) << e.message().toStdString();
        }
        EXPECT_TRUE(ImportFailed);
        // ImportInProgress must be false again after the cancel.
        EXPECT_FALSE(ImportInProgress);
        EXPECT_EQ(snapshot(), before);
    }
    // Removing the hook keeps the damaged-file cases below from being cancelled.
    InstallProgressDisplay({});

    // A damaged SPSS file: its data end too early.
    QByteArray sav = testutil::readBytes(fixture(QStringLiteral("survey_compressed.sav")));
    // The copy is 100 bytes short, so its data end before the last case.
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("cut.sav")), sav.left(sav.size() - 100)));
    ASSERT_TRUE(
        testutil::writeBytes(dir.filePath(QStringLiteral("notspss.sav")), "This is not an SPSS file"));
    // The two damaged inputs now sit in the folder, so they are part of the new baseline.
    const auto withInputs = snapshot();
    for (const char *file : {"cut.sav", "notspss.sav"}) {
        ImportFailed = false;
        EXPECT_THROW(ImportSpssFile(dir.filePath(QString::fromUtf8(file)), base()), AppError) << file;
        EXPECT_TRUE(ImportFailed) << file;
        EXPECT_EQ(snapshot(), withInputs) << file;
    }

    // The last move fails (a folder stands where the new memo file goes).
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Study.FPT")));
    const auto blocked = snapshot();
    EXPECT_THROW(ImportTabFile(fixture(QStringLiteral("survey_utf8.csv")), false, base()), AppError);
    EXPECT_EQ(snapshot(), blocked);
}

// ---- SPSS files written by PSPP ----

TEST_F(DataImport, SpssFilesMatchWhatPsppConvertReads)
{
    // Each SPSS file is paired with the CSV that pspp-convert wrote from it.
    const char *files[][2] = {{"survey.sav", "survey_sav.pspp.csv"},
                              {"survey_compressed.sav", "survey_compressed_sav.pspp.csv"},
                              {"survey.zsav", "survey_zsav.pspp.csv"}};
    // pspp-convert writes dates as mm/dd/yyyy and times as hh:mm:ss; the import keeps a time as
    // its seconds.
    auto isoDate = [](const QString &mdy) {
        return QDate::fromString(mdy, QStringLiteral("MM/dd/yyyy")).toString(Qt::ISODate);
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f[0]);
        // Dots become underscores, so survey.sav and survey.zsav get separate projects, survey_sav
        // and survey_zsav.
        const QString name = QString::fromUtf8(f[0]).replace(QLatin1Char('.'), QLatin1Char('_'));
        ASSERT_TRUE(ImportSpssFile(fixture(QString::fromUtf8(f[0])), base(name)));
        const DbfReading dbf = readWithDbfread(base(name) + QStringLiteral(".DBF"));
        EXPECT_EQ(
            dbf.fields.join(QLatin1Char(';')),
            QStringLiteral("ID,I,4;NAME,C,12;SEX,I,4;SCORE,B,8;BORN,D,8;AT,I,4;DAY,I,4;BIG,B,8;STORY,M,4"));
        QList<QStringList> ref =
            readWithPythonCsv(fixture(QString::fromUtf8(f[1])), QStringLiteral("utf-8"), QStringLiteral(","));
        ASSERT_FALSE(ref.isEmpty());
        ref.removeFirst();
        ASSERT_EQ(dbf.rows.size(), ref.size());
        for (int r = 0; r < ref.size(); ++r)
            for (int j = 0; j < dbf.fields.size(); ++j) {
                QString value = ref.at(r).value(j);
                // The AT field holds a time of day as seconds since midnight, so the reference
                // "13:45:00" becomes 46800 + 2700 = 49500 before the comparison.
                if (dbf.fields.at(j).startsWith(QStringLiteral("AT,")) && !value.trimmed().isEmpty())
                    value = QString::number(
                        QTime(0, 0).secsTo(QTime::fromString(value, QStringLiteral("hh:mm:ss"))));
                // isoDate turns pspp-convert's "11/02/1983" into "1983-11-02" for the date field.
                expectSame(dbf.fields.at(j), dbf.rows.at(r).at(j), value, r + 1, isoDate);
            }
    }
}

TEST_F(DataImport, SpssLabelsBecomeTheDictionary)
{
    ASSERT_TRUE(ImportSpssFile(fixture(QStringLiteral("survey_compressed.sav")), base()));
    openProject(base() + QStringLiteral(".DBF"));
    const VariableRef sex = FindVariable(QStringLiteral("SEX"));
    ASSERT_TRUE(sex);
    EXPECT_EQ(sex->ShortDescription, QStringLiteral("Sex of respondent"));
    // Value labels sit in the dictionary as lines of the form 1 = 'Male'; ValueTextToLabel looks a
    // stored value up by the variable's index.
    EXPECT_EQ(sex->Labels, (QStringList{QStringLiteral("1 = 'Male'"), QStringLiteral("2 = 'Female'")}));
    EXPECT_EQ(ValueTextToLabel(QStringLiteral("2"), VariableIndex(QStringLiteral("SEX"))),
              QStringLiteral("Female"));
    EXPECT_EQ(FindVariable(QStringLiteral("SCORE"))->Decimals, 2);
    EXPECT_EQ(FindVariable(QStringLiteral("BORN"))->ShortDescription, QStringLiteral("Date of birth"));
    // Nothing of the staging is left beside the project.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Study.DBF"), QStringLiteral("Study.FPT"),
                                      QStringLiteral("Study.STR"), QStringLiteral("Study.VLB")}));
}

// ---- workbooks written by openpyxl and LibreOffice ----

namespace
{

// The used cells of a workbook's sheets as openpyxl read them (tools/refgen/workbook_fixtures.py):
// per sheet, the texts by row and column.
std::vector<std::map<std::pair<int, int>, QString>> workbookReference(const char *workbook)
{
    // All workbook references live in one JSON file keyed by workbook name. Each sheet's "cells"
    // is a list of [row, column, text] triples.
    const QByteArray json =
        testutil::readBytes(testutil::fixturePath(QStringLiteral("workbooks/book_ref.json")));
    std::vector<std::map<std::pair<int, int>, QString>> sheets;
    for (const QJsonValue &s :
         QJsonDocument::fromJson(json).object().value(QLatin1String(workbook)).toArray()) {
        // One map per sheet, in file order, keyed by zero-based (row, column), as the lookup at {r
        // + 1, j} below shows.
        sheets.emplace_back();
        for (const QJsonValue &c : s.toObject().value(QLatin1String("cells")).toArray())
            sheets.back()[{c.toArray().at(0).toInt(), c.toArray().at(1).toInt()}] =
                c.toArray().at(2).toString();
    }
    return sheets;
}

} // namespace

TEST_F(DataImport, WorkbookSheetsMatchWhatOpenpyxlReads)
{
    struct Case {
        const char *file;
        const char *reference;
        const char *active; // the field the Booleans make
    };
    // book.ods is checked against the reference of book_lo.xlsx. book1904.xlsx has a two-column
    // layout of its own and no Boolean field.
    const Case cases[] = {
        {"book_lo.xlsx", "book_lo.xlsx", "ACTIVE,C,5"},
        {"book.ods", "book_lo.xlsx", "ACTIVE,I,4"}, // LibreOffice writes Booleans as numbers
        {"book1904.xlsx", "book1904.xlsx", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromUtf8(c.file).replace(QLatin1Char('.'), QLatin1Char('_'));
        const Workbook book =
            Workbook::read(testutil::fixturePath(QStringLiteral("workbooks/") + QString::fromUtf8(c.file)));
        const WorkbookSheet &sheet = book.sheets.at(0);
        // The range covers the whole first sheet, rows 0 to rowCount() - 1 and columns 0 to
        // columnCount() - 1, with row 0 giving the names.
        ASSERT_TRUE(
            ImportWorkbookSheet(sheet, 0, 0, sheet.rowCount() - 1, sheet.columnCount() - 1, base(name)));
        EXPECT_FALSE(ImportFailed);
        const DbfReading dbf = readWithDbfread(base(name) + QStringLiteral(".DBF"));
        const auto ref = workbookReference(c.reference).at(0);
        if (c.active) {
            // The layout includes a column without a header name, which becomes VAR8 from its
            // position.
            EXPECT_EQ(
                dbf.fields.join(QLatin1Char(';')),
                QStringLiteral("ID,C,2;NAME,C,11;AGE,I,4;SCORE,B,8;BORN,D,8;%1;TOTAL,B,8;VAR8,C,2;NOTE,C,20;"
                               "SEEN,C,19")
                    .arg(QString::fromUtf8(c.active)));
        } else {
            EXPECT_EQ(dbf.fields.join(QLatin1Char(';')), QStringLiteral("WHEN,D,8;N,I,4"));
        }
        // Every row below the names is a case, the empty row too.
        ASSERT_EQ(dbf.rows.size(), sheet.rowCount() - 1);
        for (int r = 0; r < dbf.rows.size(); ++r)
            for (int j = 0; j < dbf.fields.size(); ++j) {
                // A cell openpyxl did not list counts as empty. Reference rows are r + 1 because
                // row 0 holds the names.
                QString expected = ref.count({r + 1, j}) ? ref.at({r + 1, j}) : QString();
                // Where the Booleans became an integer field, openpyxl's "True" and "False" are
                // mapped to 1 and 0.
                if (dbf.fields.at(j).startsWith(QLatin1String("ACTIVE,I")) && !expected.isEmpty())
                    expected = expected == QLatin1String("True") ? QStringLiteral("1") : QStringLiteral("0");
                expectSame(dbf.fields.at(j), dbf.rows.at(r).at(j), expected, r + 1);
            }
    }
}

TEST_F(DataImport, AWorkbookRangeTakesItsRowsAndColumnsOnly)
{
    const Workbook book = Workbook::read(testutil::fixturePath(QStringLiteral("workbooks/book.ods")));
    // B1:C3 of the second sheet: names from row 1, two cases, columns B and C.
    ASSERT_TRUE(ImportWorkbookSheet(book.sheets.at(1), 0, 1, 2, 2, base()));
    const DbfReading dbf = readWithDbfread(base() + QStringLiteral(".DBF"));
    EXPECT_EQ(dbf.fields.join(QLatin1Char(';')), QStringLiteral("B1,C,2;C1,C,2"));
    ASSERT_EQ(dbf.rows.size(), 2);
    // Each cell's text is its own address, so every value shows that it came from the right place.
    EXPECT_EQ(dbf.rows.at(0), (QJsonArray{QStringLiteral("B2"), QStringLiteral("C2")}));
    EXPECT_EQ(dbf.rows.at(1), (QJsonArray{QStringLiteral("B3"), QStringLiteral("C3")}));
    // No temporary file is left behind beside the project.
    EXPECT_EQ(entries().filter(QStringLiteral(".TAB"), Qt::CaseInsensitive), QStringList());
}

// ---- dBase tables written by python3-dbf ----

TEST_F(DataImport, DbaseTablesMatchWhatDbfreadReads)
{
    struct Case {
        const char *file;
        const char *fields; // the fields the import makes
    };
    const Case cases[] = {
        {"people.dbf", "NAME,C,5;AGE,I,4;SCORE,B,8;BORN,D,8;ACTIVE,C,5;NOTE,C,15"},
        {"plain.dbf", "CODE,C,2;AMOUNT,B,8;DAY,D,8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString source =
            testutil::fixturePath(QStringLiteral("workbooks/") + QString::fromUtf8(c.file));
        const QByteArray before = testutil::readBytes(source);
        const QString name = QFileInfo(source).completeBaseName();
        ASSERT_TRUE(ImportDbfFile(source, base(name)));
        EXPECT_EQ(testutil::readBytes(source), before) << "the source is left as it was";
        const DbfReading dbf = readWithDbfread(base(name) + QStringLiteral(".DBF"));
        // Compared as std::string, because c.fields is a C string.
        EXPECT_EQ(dbf.fields.join(QLatin1Char(';')).toStdString(), c.fields);
        // The source as dbfread reads it, deleted records left out, values as text.
        const QJsonValue ref = runPython(QStringLiteral(R"(
import dbfread, json, sys, datetime
t = dbfread.DBF(sys.argv[1], encoding='cp1252')
def text(x):
    if x is None: return ''
    if isinstance(x, bool): return 'True' if x else 'False'
    if isinstance(x, datetime.date): return x.isoformat()
    return str(x)
print(json.dumps({'v': [[text(r[f.name]) for f in t.fields] for r in t]}))
)"),
                                         {source});
        // Booleans come as "True" or "False"; "False" has 5 characters, the width of the ACTIVE
        // text field.
        const QJsonArray rows = ref.toArray();
        ASSERT_EQ(dbf.rows.size(), rows.size());
        // There is at least one record, so the value loop really checks something.
        ASSERT_GT(rows.size(), 0);
        for (int r = 0; r < rows.size(); ++r)
            for (int j = 0; j < dbf.fields.size(); ++j)
                expectSame(dbf.fields.at(j), dbf.rows.at(r).at(j), rows.at(r).toArray().at(j).toString(),
                           r + 1);
    }
}

// ---- every row kept, every value read or asked about, clear words ----

TEST_F(DataImport, WorkbookCellsImportAlikeFromEveryFormatWithEveryRow)
{
    // LibreOffice's cells.xlsx, .ods and .xls (tools/refgen/import_cell_fixtures.py): rows whose
    // first cell begins with "*", formula results (an error, a number, a text), times of day.
    std::vector<QJsonArray> first;
    for (const char *file : {"cells_lo.xlsx", "cells.ods", "cells.xls"}) {
        SCOPED_TRACE(file);
        const QString name = QString::fromUtf8(file).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = testutil::fixturePath(QStringLiteral("workbooks/") + QString::fromUtf8(file));
        const Workbook book = Workbook::read(path);
        const WorkbookSheet &sheet = book.sheets.at(0);
        ASSERT_TRUE(ImportWorkbookSheet(sheet, 0, 0, sheet.rowCount() - 1, sheet.columnCount() - 1,
                                        base(name), path));
        const DbfReading dbf = readWithDbfread(base(name) + QStringLiteral(".DBF"));
        // Only the first three fields are checked; any fields after them are not compared.
        ASSERT_EQ(dbf.fields.mid(0, 3).join(QLatin1Char(';')),
                  QStringLiteral("LABEL,C,11;RESULT,C,7;AT,C,8"));
        ASSERT_EQ(dbf.rows.size(), 4) << "every row is a case";
        // Starred rows stay cases in a workbook, unlike in a delimited file. Formula cells keep
        // their shown result, error text included, and times of day stay text in hh:mm:ss form.
        const char *labels[] = {"*starred", "plain", "* also kept", "last"};
        const char *results[] = {"#DIV/0!", "42", "abcd"};
        const char *times[] = {"13:45:00", "08:05:30", "23:59:59", "00:00:01"};
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(dbf.rows.at(r).at(0).toString(), QString::fromUtf8(labels[r]));
            // The fourth row's result is not compared.
            if (r < 3) {
                EXPECT_EQ(dbf.rows.at(r).at(1).toString(), QString::fromUtf8(results[r]));
            }
            EXPECT_EQ(dbf.rows.at(r).at(2).toString(), QString::fromUtf8(times[r]));
        }
    }
    // None of the three formats shows an error.
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(DataImport, DbaseThreeMemosComeAlongAndMessagesNameTheUsersFile)
{
    const QString source = testutil::fixturePath(QStringLiteral("workbooks/memo3.dbf"));
    // If the import fails, the recorded errors are printed with the assertion.
    ASSERT_TRUE(ImportDbfFile(source, base())) << prompts->errors.join(QLatin1Char('\n')).toStdString();
    const DbfReading dbf = readWithDbfread(base() + QStringLiteral(".DBF"));
    // The memo field NOTE arrives as a text field of width 19, not as a memo.
    EXPECT_EQ(dbf.fields.join(QLatin1Char(';')), QStringLiteral("NAME,C,6;AGE,I,4;NOTE,C,19"));
    const QJsonValue ref = runPython(QStringLiteral(R"(
import dbfread, json, sys
t = dbfread.DBF(sys.argv[1], encoding='cp1252')
print(json.dumps({'v': [[str(r[f.name]) for f in t.fields] for r in t]}))
)"),
                                     {source});
    const QJsonArray rows = ref.toArray();
    ASSERT_EQ(rows.size(), 3);
    ASSERT_EQ(dbf.rows.size(), rows.size()) << "the record beginning with \"*\" is a case too";
    for (int r = 0; r < rows.size(); ++r)
        for (int j = 0; j < dbf.fields.size(); ++j)
            expectSame(dbf.fields.at(j), dbf.rows.at(r).at(j), rows.at(r).toArray().at(j).toString(), r + 1);

    // Without its memo file the table is refused, naming the user's file, never a copy.
    QTemporaryDir alone;
    // A copy alone in a fresh folder has no memo file beside it.
    const QString lonely = alone.filePath(QStringLiteral("memo3.dbf"));
    ASSERT_TRUE(QFile::copy(source, lonely));
    prompts->errors.clear();
    ImportFailed = false;
    EXPECT_FALSE(ImportDbfFile(lonely, base(QStringLiteral("Lonely"))));
    EXPECT_TRUE(ImportFailed);
    ASSERT_EQ(prompts->errors.size(), 1);
    const QString message = prompts->errors.first();
    // The error must name the folder the user chose, in native separators. It must not name a
    // temporary copy: neither a SOURCE name nor the temporary folder.
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(alone.path()))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("SOURCE"))) << message.toStdString();
    // TempFolder is a global that may be empty, in which case there is nothing to look for.
    if (!TempFolder.isEmpty()) {
        EXPECT_FALSE(message.contains(TempFolder)) << message.toStdString();
    }
}

TEST_F(DataImport, AWideSheetIsRefusedBeforeAnythingIsWrittenNamingTheWorkbook)
{
    const QString path = testutil::fixturePath(QStringLiteral("workbooks/far.xlsx"));
    const Workbook book = Workbook::read(path);
    const WorkbookSheet &sheet = book.sheets.at(0);
    writeOldProject();
    const auto before = snapshot();
    // No temporary folder can be made: a refusal that comes first writes nothing.
    const QString savedTemp = TempFolder;
    // A path that does not exist inside the test folder, so any step needing the temporary folder
    // would fail. The width check has to come before any such step.
    TempFolder = dir.filePath(QStringLiteral("no/such/folder"));
    try {
        ImportWorkbookSheet(sheet, 0, 0, sheet.rowCount() - 1, sheet.columnCount() - 1, base(), path);
        ADD_FAILURE() << "imported";
    } catch (const AppError &e) {
        // The message must give the width, the sheet name and the workbook path, and must not name
        // an intermediate .TAB file.
        EXPECT_TRUE(e.message().contains(QStringLiteral("16384 columns"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Far"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("Excel.TAB"))) << e.message().toStdString();
    }
    // Restored before the state checks, so later tests use the usual temporary folder.
    TempFolder = savedTemp;
    EXPECT_TRUE(ImportFailed);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DataImport, EmptySourcesSayWhyNoProjectWasMade)
{
    const QString csv = dir.filePath(QStringLiteral("empty.csv"));
    ASSERT_TRUE(testutil::writeBytes(csv, ""));
    // A zero-byte file returns false with one error saying the file holds no data, naming it in
    // native form.
    EXPECT_FALSE(ImportTabFile(csv, false, base()));
    EXPECT_TRUE(ImportFailed);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains(QStringLiteral("holds no data")))
        << prompts->errors.at(0).toStdString();
    EXPECT_TRUE(prompts->errors.at(0).contains(QDir::toNativeSeparators(csv)));

    // A sheet without a used cell: the sheet and the workbook are named.
    const QString path = testutil::fixturePath(QStringLiteral("workbooks/cells.ods"));
    // A sheet built in code with only a name and no cells; the range passed to the import is built
    // from its counts, as for a real sheet.
    WorkbookSheet blank;
    blank.name = QStringLiteral("Blank");
    ImportFailed = false;
    EXPECT_FALSE(
        ImportWorkbookSheet(blank, 0, 0, blank.rowCount() - 1, blank.columnCount() - 1, base(), path));
    EXPECT_TRUE(ImportFailed);
    // The second error comes from the sheet import and names both the sheet and the workbook file.
    ASSERT_EQ(prompts->errors.size(), 2);
    EXPECT_TRUE(prompts->errors.at(1).contains(QStringLiteral("The sheet Blank of")))
        << prompts->errors.at(1).toStdString();
    EXPECT_TRUE(prompts->errors.at(1).contains(QStringLiteral("cells.ods")));
    // No table is left at the target.
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral(".DBF")));
}

TEST_F(DataImport, SpssLabelsTheCodePageCannotHoldAreAskedAbout)
{
    // A file written by PSPP with a Greek variable label and a Greek value label.
    prompts->yesNoAnswers = {0};
    EXPECT_FALSE(ImportSpssFile(fixture(QStringLiteral("greek.sav")), base()));
    EXPECT_TRUE(ImportFailed);
    ASSERT_EQ(prompts->questions.size(), 1);
    const QString question = prompts->questions.first();
    // The variable label and the value label are the two values counted, and both are quoted.
    EXPECT_TRUE(question.startsWith(QStringLiteral("2 values"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QString::fromUtf8("Ηλικία"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QString::fromUtf8("Τριάντα τέσσερα"))) << question.toStdString();
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral(".DBF")));
}

TEST_F(DataImport, ValuesAReaderCannotReadAreListedAndAskedAbout)
{
    // A workbook zipped by Python's zipfile whose cell B2 names a shared string it does not hold.
    const QString path = dir.filePath(QStringLiteral("dangling.xlsx"));
    // The script writes a minimal .xlsx: one sheet S, three shared strings, and cell B2 pointing
    // at index 7, past the end of that list.
    runPython(QStringLiteral(R"(
import sys, zipfile, json
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook xmlns="%s" xmlns:r="http://schemas.openxmlformats.org/'
               'officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
               '</sheets></workbook>' % ns)
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/'
               'package/2006/relationships"><Relationship Id="rId1" Type="worksheet" '
               'Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr('xl/sharedStrings.xml', '<sst xmlns="%s"><si><t>Name</t></si><si><t>Ann</t></si>'
               '<si><t>Town</t></si></sst>' % ns)
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet xmlns="%s"><sheetData>'
               '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>2</v></c></row>'
               '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="s"><v>7</v></c></row>'
               '</sheetData></worksheet>' % ns)
print(json.dumps({'v': 1}))
)"),
              {path});
    const Workbook book = Workbook::read(path);
    const WorkbookSheet &sheet = book.sheets.at(0);
    // The reader lists B2 as unreadable instead of failing the whole workbook.
    EXPECT_EQ(sheet.unreadable, QStringList{QStringLiteral("B2")});
    prompts->yesNoAnswers = {0};
    // Rows 0 to 1 and columns 0 to 1 cover A1:B2; answer 0 declines the question about the
    // unreadable cell.
    EXPECT_FALSE(ImportWorkbookSheet(sheet, 0, 0, 1, 1, base(), path));
    EXPECT_TRUE(ImportFailed);
    ASSERT_EQ(prompts->questions.size(), 1);
    // The question gives the count and then lists the cell addresses after a blank line.
    EXPECT_TRUE(prompts->questions.at(0).contains(QStringLiteral("1 values cannot be read:\n\nB2")))
        << prompts->questions.at(0).toStdString();
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral(".DBF")));

    ImportFailed = false;
    prompts->yesNoAnswers = {1};
    // Accepting imports the rest: one case, with Ann in the first field.
    ASSERT_TRUE(ImportWorkbookSheet(sheet, 0, 0, 1, 1, base(), path));
    const DbfReading dbf = readWithDbfread(base() + QStringLiteral(".DBF"));
    ASSERT_EQ(dbf.rows.size(), 1);
    EXPECT_EQ(dbf.rows.at(0).at(0).toString(), QStringLiteral("Ann"));
}

// A full temporary folder is named as the fault, not the user's table, which reads fine; the
// old project stays as it was.
TEST_F(DataImport, ADbaseImportWithAFullTemporaryFolderNamesThatFolder)
{
    testutil::SmallDisk disk(64);
    CORVANEL_NEED_SMALL_DISK(disk);
    // The disk is filled, so no temporary file fits on it.
    disk.fill();
    writeOldProject();
    const auto before = snapshot();
    const QString savedTemp = TempFolder;
    TempFolder = disk.path() + QLatin1Char('/');
    const QString source = testutil::fixturePath(QStringLiteral("workbooks/memo3.dbf"));
    EXPECT_FALSE(ImportDbfFile(source, base()));
    TempFolder = savedTemp;
    ASSERT_EQ(prompts->errors.size(), 1);
    const QString message = prompts->errors.first();
    // The message must say there is no room and name the disk's folder, and must not claim that
    // the source cannot be read.
    EXPECT_TRUE(message.contains(QStringLiteral("no room"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(disk.path()))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Cannot read"))) << message.toStdString();
    EXPECT_EQ(snapshot(), before);
    // Nothing is left on the full disk either.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(DataImport, ADbaseConversionOnAFullDiskFailsAndLeavesNothing)
{
    testutil::SmallDisk disk(64);
    CORVANEL_NEED_SMALL_DISK(disk);
    disk.fill();
    // The conversion's output file is placed on the full disk.
    const QString tabFile = disk.filePath(QStringLiteral("Table.TAB"));
    // The conversion returns false and shows one error, which names the source table.
    EXPECT_FALSE(
        ConvertWithDataFileEngine(testutil::fixturePath(QStringLiteral("workbooks/memo3.dbf")), tabFile));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains(QStringLiteral("memo3.dbf")))
        << prompts->errors.at(0).toStdString();
    // No partial output file remains, and the disk holds no other file.
    EXPECT_FALSE(QFileInfo::exists(tabFile));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList());
}
