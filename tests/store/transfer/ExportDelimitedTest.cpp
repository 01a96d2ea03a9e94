/*
 * Tests the export of a filtered table to delimited text by WriteDelimitedText, and the flattening
 * of RTF by RtfOnOneLine. The fixture builds a four-record table with one field of each kind and
 * filters out the fourth record. It also registers matching variables in the global list that the
 * exporter takes its columns from. Tests check exact bytes for each DelimitedKind and read files
 * back through Python's csv module against dbfread's reading of the same table. Others check that
 * a stop or a refused lossy conversion leaves an existing target unchanged.
 */
#include "store/transfer/ExportDelimited.h"
#include "analysis/numeric/Missing.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/VariableDictionary.h"
#include "support/TestUtil.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// The rows of a delimited file as Python's csv module reads them (cp1252), and the records of
// the table as dbfread reads them, as JSON.
QJsonObject readBack(const QString &csvPath, const QString &delimiter, const QString &dbfPath)
{
    // Dates become mm/dd/yyyy, the form the export writes, and byte strings are decoded as cp1252,
    // so both readings compare as plain JSON strings. strict=True makes csv raise on malformed
    // quoting, which ends the script with a nonzero exit code.
    const QString script = QStringLiteral(
        "import csv, json, sys, datetime\n"
        "from dbfread import DBF\n"
        "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
        "    rows = list(csv.reader(f, delimiter=sys.argv[2], strict=True))\n"
        "def plain(v):\n"
        "    if isinstance(v, (datetime.date, datetime.datetime)): return v.strftime('%m/%d/%Y')\n"
        "    if isinstance(v, bytes): return v.decode('cp1252')\n"
        "    return v\n"
        "recs = [{k: plain(v) for k, v in r.items()} for r in DBF(sys.argv[3], encoding='cp1252')]\n"
        "print(json.dumps({'rows': rows, 'dbf': recs}))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, csvPath, delimiter, dbfPath});
    // Waits at most 60 seconds. A failed run leaves stdout empty or not JSON, and the object
    // returned is then empty, so the caller's size checks fail instead of reading garbage.
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

class ExportDelimited : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    DbfTable table;
    QString dbf;

    void SetUp() override
    {
        dbf = dir.filePath("CASES.dbf");
        // Seven fields, one per type the export handles, including a memo and a binary field. The
        // variables registered below repeat this order.
        DbfTable::createFromDefinitions(dbf, "ID,I,4,0;NAME,C,30,0;SCORE,DOUBLE,8,1;BORN,D,8,0;ALIVE,L,1,0;"
                                             "NOTES,MEMO,10,0;INTERVIEW,BINARY,10,0;");
        table.setFileName(dbf);
        table.open();
        struct Row {
            QVariant id, name, score, born, alive, notes;
            QByteArray rtf;
        };
        // Each row exercises its own rules. The first has a CR LF in the memo and a comma inside
        // the RTF. The second holds the missing-value markers, an embedded quote, an absent date
        // and an empty memo and blob. The third has a tab inside the name, and the fourth exists
        // only to be filtered out.
        const Row rows[] = {
            {7, "Smith", 3.26, QDate(2020, 3, 4), true, "a\r\nb", "{\\rtf1 x, y\r\n\\par}"},
            {MissingInteger, "He said \"hi\", then left", MissingDouble, QVariant(), false, "", ""},
            {12, QString::fromUtf8("Zo\xc3\xab\tTab"), 1234.56, QDate(1999, 12, 31), true, "one line",
             "{\\rtf1 z}"},
            {40, "Filtered out", 1.0, QDate(2001, 1, 1), false, "x", ""},
        };
        for (const Row &r : rows) {
            table.append();
            table.setValue("ID", r.id);
            table.setValue("NAME", r.name);
            table.setValue("SCORE", r.score);
            table.setValue("BORN", r.born);
            table.setValue("ALIVE", r.alive);
            table.setValue("NOTES", r.notes);
            // The binary field is written by index through setBlob, not by name through setValue.
            table.setBlob(table.fieldIndex("INTERVIEW"), r.rtf);
            table.post();
        }
        // Hides the record with ID 40, so exports see three cases while the file still holds four
        // records.
        table.setFilter("ID <> 40");
        table.setFiltered(true);
        ClearVarList();
        // The export's header and columns follow these variables in this order. With none
        // registered the output is empty, as the last fixture test shows.
        AddVariable("ID", int(FieldType::Integer), 4, 0);
        AddVariable("NAME", int(FieldType::String), 30, 0);
        AddVariable("SCORE", int(FieldType::Float), 8, 1);
        AddVariable("BORN", int(FieldType::Date), 8, 0);
        AddVariable("ALIVE", int(FieldType::Boolean), 1, 0);
        AddVariable("NOTES", int(FieldType::Memo), 10, 0);
        AddVariable("INTERVIEW", int(FieldType::Blob), 10, 0);
    }
    void TearDown() override
    {
        table.close();
        // The variable list is global, so it is cleared here to keep it from reaching the next
        // test.
        ClearVarList();
    }
};

TEST_F(ExportDelimited, LinesOfEveryKindFollowTheRules)
{
    struct Case {
        DelimitedKind kind;
        bool full;
        QByteArray expected;
    };
    // Expected bytes are matched as substrings, so some cases check only one line or its start. In
    // Comma mode, text is quoted with inner quotes doubled, and the blob is quoted when it holds a
    // comma and left bare otherwise. Missing numbers and absent dates are empty, and memo line
    // ends become blanks with a trailing blank added. SCORE is rounded to its one decimal (3.26 to
    // 3.3) unless fullPrecision is set. Tab mode quotes nothing and writes a tab inside a value as
    // a blank.
    const Case cases[] = {
        {DelimitedKind::Comma, false,
         "ID,NAME,SCORE,BORN,ALIVE,NOTES,INTERVIEW\r\n"
         "7,\"Smith\",3.3,03/04/2020,True,\"a b \",\"{\\rtf1 x, y\\par}\"\r\n"
         ",\"He said \"\"hi\"\", then left\",,,False,\"\",\r\n"
         "12,\"Zo\xeb Tab\",1234.6,12/31/1999,True,\"one line \",{\\rtf1 z}\r\n"},
        {DelimitedKind::Comma, true, "7,\"Smith\",3.26,"},
        {DelimitedKind::Tab, false,
         "ID\tNAME\tSCORE\tBORN\tALIVE\tNOTES\tINTERVIEW\r\n"
         "7\tSmith\t3.3\t03/04/2020\tTrue\ta b \t{\\rtf1 x, y\\par}\r\n"},
        {DelimitedKind::TabQuoted, false,
         "7\t\"Smith\"\t3.3\t03/04/2020\tTrue\t\"a b \"\t\"{\\rtf1 x, y\\par}\"\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Every case writes the same path, so later cases also replace an existing file.
        const QString out = dir.filePath("out.txt");
        DelimitedExportOptions o;
        o.kind = c.kind;
        o.fullPrecision = c.full;
        const DelimitedExportResult r = WriteDelimitedText(table, out, o);
        EXPECT_TRUE(r.written);
        // Three cases, since the filter hides the fourth record.
        EXPECT_EQ(r.cases, 3);
        EXPECT_EQ(r.lossyValues, 0);
        const QByteArray bytes = testutil::readBytes(out);
        EXPECT_TRUE(bytes.contains(c.expected)) << bytes.toStdString();
        EXPECT_FALSE(bytes.contains("Filtered out"));
    }
}

// Python's csv module reads the comma and tab files back with the same column count on every
// row and the values dbfread reads from the table.
TEST_F(ExportDelimited, PythonsCsvReadsWhatDbfreadReads)
{
    // Both delimiters with both decimal separators. A comma decimal in a comma-delimited file must
    // be quoted, or the column count check below fails.
    for (const QString &sep : {QStringLiteral(","), QStringLiteral("\t")}) {
        for (const QString &decimal : {QStringLiteral("."), QStringLiteral(",")}) {
            SCOPED_TRACE((sep + decimal).toStdString());
            const QString out = dir.filePath("read.csv");
            DelimitedExportOptions o;
            o.kind = sep == "," ? DelimitedKind::Comma : DelimitedKind::Tab;
            o.decimalSeparator = decimal;
            ASSERT_TRUE(WriteDelimitedText(table, out, o).written);
            const QJsonObject back = readBack(out, sep, dbf);
            const QJsonArray rows = back["rows"].toArray();
            const QJsonArray recs = back["dbf"].toArray();
            // A header line plus the three visible records.
            ASSERT_EQ(rows.size(), 4);
            for (const auto &row : rows)
                EXPECT_EQ(row.toArray().size(), 7);
            // dbfread has every record (the filter is ours); the rows are records 1..3.
            for (int i = 0; i < 3; ++i) {
                // Row 0 is the header, so record i is compared with row i + 1.
                const QJsonArray row = rows[i + 1].toArray();
                const QJsonObject rec = recs[i].toObject();
                if (rec["ID"].toInt() == MissingInteger)
                    EXPECT_EQ(row[0].toString(), "");
                else
                    EXPECT_EQ(row[0].toString().toInt(), rec["ID"].toInt());
                // dbfread keeps the padding of the character field, which the export drops, and
                // the export writes the third name's tab as a blank.
                EXPECT_EQ(row[1].toString(), rec["NAME"].toString().trimmed().replace('\t', ' '));
                const double score = rec["SCORE"].toDouble();
                if (score == MissingDouble)
                    EXPECT_EQ(row[2].toString(), "");
                else
                    EXPECT_NEAR(QString(row[2].toString()).replace(decimal, ".").toDouble(), score, 0.05);
                EXPECT_EQ(row[3].toString(), rec["BORN"].isNull() ? QString() : rec["BORN"].toString());
                EXPECT_EQ(row[4].toString(), rec["ALIVE"].toBool() ? "True" : "False");
                QString notes = rec["NOTES"].toString();
                // Memo line ends become blanks and a trailing blank is added, so both sides are
                // compared with their white space collapsed.
                EXPECT_EQ(row[5].toString().simplified(), notes.replace("\r\n", " ").simplified());
                // RTF is written on one line, so the stored document is compared with its CR and
                // LF characters removed. The fixture's RTF has no line end where RtfOnOneLine
                // would put a blank.
                EXPECT_EQ(row[6].toString(), rec["INTERVIEW"].toString().remove('\r').remove('\n'));
            }
        }
    }
}

TEST_F(ExportDelimited, AStopOrARefusalLeavesTheTargetAsItWas)
{
    const QString out = dir.filePath("keep.csv");
    ASSERT_TRUE(testutil::writeBytes(out, "old contents\r\n"));
    DelimitedExportOptions stopped;
    // A stop callback that answers true at once must end the export without touching the file
    // already there.
    stopped.stop = [] { return true; };
    EXPECT_FALSE(WriteDelimitedText(table, out, stopped).written);
    EXPECT_EQ(testutil::readBytes(out), "old contents\r\n");

    // A table kept in another code page (cp1251) holds a name cp1252 cannot hold: counted,
    // asked, and refused.
    table.close();
    {
        QFile f(dbf);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The table is closed while one byte of the file's header is rewritten, so reopening reads
        // the table under the other code page.
        f.seek(29);
        f.write("\xC9", 1);
    }
    table.open();
    // Filtering is switched on again after the reopen, and the first record's name is then
    // replaced.
    table.setFiltered(true);
    table.first();
    table.edit();
    table.setValue("NAME", QString::fromUtf8("\xd0\x9c\xd0\xbe"));
    table.post();
    int asked = -1;
    DelimitedExportOptions lossy;
    // Records the count it is given and refuses, which must cancel the write.
    lossy.acceptLossy = [&asked](int values) {
        asked = values;
        return false;
    };
    const DelimitedExportResult r = WriteDelimitedText(table, out, lossy);
    // The new name, and "Zo\xeb", whose byte 0xEB reads as a Cyrillic letter in cp1251.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(testutil::readBytes(out), "old contents\r\n");
    // No temporary or partial file named after the target is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("keep"), QStringList({"keep.csv"}));

    // Accepted: written, with the characters as "?".
    lossy.acceptLossy = [](int) { return true; };
    EXPECT_TRUE(WriteDelimitedText(table, out, lossy).written);
    // Each character that cannot be written becomes one question mark, so the two-character name
    // shows as two.
    EXPECT_TRUE(testutil::readBytes(out).contains("\"??\""));
}

TEST_F(ExportDelimited, AProjectWithoutVariablesGivesAnEmptyFile)
{
    ClearVarList();
    const QString out = dir.filePath("empty.csv");
    // With default options the export still counts as written and creates the file, with neither a
    // header nor rows.
    EXPECT_TRUE(WriteDelimitedText(table, out, {}).written);
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(testutil::readBytes(out), QByteArray());
}

// Line ends of a document's RTF go only where RTF reads them as nothing.
TEST(RtfOnOneLine, LineEndsGoWhereRtfIgnoresThem)
{
    // A line end between text, after a hex escape or after an escaped backslash is dropped. After
    // a control word, a line end becomes the single blank that ends the word, unless a blank is
    // already there, and a run of line ends gives one blank. A backslash before a line end becomes
    // \par and a blank. A lone line end gives an empty string.
    const struct {
        const char *rtf, *line;
    } cases[] = {
        {"{\\rtf1 one\r\ntwo}", "{\\rtf1 onetwo}"},
        {"\\par\r\nAnswer", "\\par Answer"},
        {"\\par\nAnswer", "\\par Answer"},
        {"\\par \r\nAnswer", "\\par Answer"},
        {"\\fs24\r\nBig", "\\fs24 Big"},
        {"\\li-360\r\nIn", "\\li-360 In"},
        {"\\par\r\n\r\nTwice", "\\par Twice"},
        {"end\\\r\nnext", "end\\par next"},
        {"caf\\'e9\r\ns", "caf\\'e9s"},
        {"a\\\\\r\nb", "a\\\\b"},
        {"\\b Third \\b0\r\nline", "\\b Third \\b0 line"},
        {"{\\b\r\n}x", "{\\b }x"},
        {"\\par\\pard\r\n\\ql", "\\par\\pard \\ql"},
        {"\r\n", ""},
    };
    // The literals are read as Latin-1, so each byte maps to one character.
    for (const auto &c : cases)
        EXPECT_EQ(RtfOnOneLine(QString::fromLatin1(c.rtf)), QString::fromLatin1(c.line)) << c.rtf;
}

} // namespace
