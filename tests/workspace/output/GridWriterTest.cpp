// The table writers: each format read back by an outside reader where there is one.

#include "workspace/output/GridWriter.h"
#include "OutputTestUtil.h"
#include "analysis/numeric/Missing.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/transfer/DataImport.h"
#include "support/TestUtil.h"
#include "workspace/output/ResultTable.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace corvanel;
using namespace outputtest;

// Text a segment can hold whatever the code page: the delimited files are UTF-8 with a byte-order
// mark, so that spreadsheets read them as such.
TEST(GridWriter, CsvAndTabAreReadBackByPythonsCsvModule)
{
    // fillAwkward builds five rows with one fixed row and one fixed column and hides the Key
    // column, so every format must leave out column 2 and give back exactly the rows of
    // awkwardShown.
    ResultTable t;
    fillAwkward(t);
    QTemporaryDir dir;
    // Each case pairs a format with its file name and the delimiter that Python's csv reader is
    // told to split on.
    struct Case {
        TableFormat format;
        const char *name;
        const char *delimiter;
    } cases[] = {{TableFormat::Csv, "t.csv", ","}, {TableFormat::Tab, "t.tab", "\t"}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(c.name);
        SaveGrid(t, path, c.format);
        // The first three bytes must be the UTF-8 byte-order mark; "utf-8-sig" strips exactly one
        // such mark on reading, so a missing or doubled mark shows up here or in the first cell.
        EXPECT_TRUE(testutil::readBytes(path).startsWith("\xEF\xBB\xBF")) << c.name;
        // The csv reader runs with strict=True and raises on bad quoting; run then returns a null
        // array and rowsFromJson an empty list, so a quoting fault fails this comparison instead
        // of passing unseen.
        EXPECT_EQ(readWithPythonCsv(path, "utf-8-sig", c.delimiter), awkwardShown()) << c.name;
    }
}

TEST(GridWriter, CsvQuotesOnlyWhatNeedsIt)
{
    // A quote is doubled and its cell quoted, a cell holding the delimiter is quoted, and the
    // empty last cell leaves nothing between the final delimiter and the CRLF row end.
    ResultTable t(1, 4);
    t.setRow(0, {"plain", "with \"quote\"", "a,b", ""});
    EXPECT_EQ(GridToDelimited(t, QLatin1Char(',')), "\xEF\xBB\xBFplain,\"with \"\"quote\"\"\",\"a,b\",\r\n");
    // With a tab delimiter "a,b" holds no delimiter and is written bare, while the cell with
    // quotes is still quoted.
    EXPECT_EQ(GridToDelimited(t, QLatin1Char('\t')), "\xEF\xBB\xBFplain\t\"with \"\"quote\"\"\"\ta,b\t\r\n");
}

TEST(GridWriter, TextPadsEveryShownColumnToItsWidestLine)
{
    ResultTable t(3, 4);
    t.setRow(0, {"Code", "hidden", "N", "Note"});
    t.setRow(1, {"anger", "x", "12", "two\nlines"});
    t.setRow(2, {"\u03bb\u03cc\u03b3\u03bf\u03c2", "y", "7", "caf\u00e9 \u7d50"});
    // Hiding column 1 means "hidden", "x" and "y" must not appear and take no width.
    t.setColumnHidden(1, true);
    // Widths count characters: column 0's widest text has 5, so "Code" gets two spaces (one pad,
    // one separator); "two\nlines" becomes two output lines, the second starting with 9 spaces
    // (5+1+2+1); the last column gets no trailing padding.
    const QString expected = QStringLiteral("Code  N  Note\r\n"
                                            "anger 12 two\r\n"
                                            "         lines\r\n"
                                            "\u03bb\u03cc\u03b3\u03bf\u03c2 7  caf\u00e9 \u7d50\r\n");
    // The plain-text writer also starts its bytes with the byte-order mark.
    EXPECT_EQ(GridToText(t), "\xEF\xBB\xBF" + expected.toUtf8());
}

TEST(GridWriter, HtmlIsEscapedAndReadBackByPythonsHtmlParser)
{
    ResultTable t;
    fillAwkward(t);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.htm");
    SaveGrid(t, path, TableFormat::Html);
    const QByteArray html = testutil::readBytes(path);
    // "K1" occurs only in the hidden Key column, so its absence shows hidden columns are left out
    // of the HTML.
    EXPECT_FALSE(html.contains("K1")); // hidden column
    EXPECT_TRUE(html.contains("<th>Code</th>"));
    // The heading "Text <b>&amp;" must come out escaped, its own ampersand escaped again, so a
    // browser shows the literal text rather than bold markup.
    EXPECT_TRUE(html.contains("Text &lt;b&gt;&amp;amp;"));

    // The parser starts a row at each tr, turns br into "\n", decodes character references, and
    // drops non-breaking spaces from cells, so any the writer puts into a cell do not count
    // against awkwardShown.
    const QString script = QStringLiteral(
        "import html.parser, json, sys\n"
        "class P(html.parser.HTMLParser):\n"
        "    def __init__(self):\n"
        "        super().__init__(convert_charrefs=True); self.rows = []; self.cell = None\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        if tag == 'tr': self.rows.append([])\n"
        "        elif tag in ('td', 'th'): self.cell = ''\n"
        "        elif tag == 'br': self.cell += '\\n'\n"
        "    def handle_endtag(self, tag):\n"
        "        if tag in ('td', 'th'): self.rows[-1].append(self.cell.replace('\\xa0', '')); self.cell = "
        "None\n"
        "    def handle_data(self, data):\n"
        "        if self.cell is not None: self.cell += data\n"
        "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); print(json.dumps(p.rows))\n");
    // If python3 is missing or the script fails, run returns a null array, the rows come back
    // empty and the comparison fails.
    EXPECT_EQ(rowsFromJson(run("python3", {"-c", script, path})), awkwardShown());
}

TEST(GridWriter, CellsThatReadAsNumbersBecomeNumbersShownAsTyped)
{
    struct Case {
        const char *text;
        bool number;
        double value;
        const char *format;
    } cases[] = {
        {"12", true, 12, "0"},        {"-3.50", true, -3.5, "0.00"}, {"12.5%", true, 0.125, "0.0%"},
        {"0.25", true, 0.25, "0.00"}, {"007", false, 0, ""},         {"-0", false, 0, ""},
        {"1e5", false, 0, ""},        {"1,5", false, 0, ""},         {" 12", false, 0, ""},
        {"", false, 0, ""},           {"12.", false, 0, ""},         {"1234567890123456", false, 0, ""}};
    // Accepted cells keep their shown decimals in the format: "-3.50" gives "0.00" and "12.5%"
    // gives 0.125 with "0.0%"; leading zeros, "-0", exponents, comma decimals, a leading space, a
    // trailing point, empty text and sixteen digits all stay text.
    for (const Case &c : cases) {
        double value = 0;
        QString format;
        EXPECT_EQ(CellAsNumber(QString::fromUtf8(c.text), value, format), c.number) << c.text;
        // Value and format are only checked when the text was accepted as a number.
        if (c.number) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
            EXPECT_EQ(format, QString::fromUtf8(c.format)) << c.text;
        }
    }
}

TEST(GridWriter, XlsxConvertedByLibreOfficeEqualsOurCsv)
{
    if (!haveProgram("soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    ResultTable t;
    fillAwkward(t);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("t.xlsx");
    const QString csv = dir.filePath("ours.csv");
    // The same table is saved as xlsx and as our CSV, so LibreOffice's CSV of the workbook can be
    // compared with ours.
    SaveGrid(t, xlsx, TableFormat::Excel);
    SaveGrid(t, csv, TableFormat::Csv);

    // Numbers are stored as numbers, texts as shared strings.
    const QString cellTypes =
        QStringLiteral("import json, re, sys, zipfile\n"
                       "xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
                       "cells = {m.group(1): ('s' if ' t=\"s\"' in m.group(2) else 'n') for m in "
                       "re.finditer(r'<c r=\"([A-Z]+[0-9]+)\"([^>]*)>', xml)}\n"
                       "print(json.dumps([[k, v] for k, v in sorted(cells.items())]))\n");
    // The script maps each cell reference to "s" when its tag carries t="s" and to "n" otherwise;
    // typeOf returns an empty string for a reference the sheet never wrote.
    const Rows types = rowsFromJson(run("python3", {"-c", cellTypes, xlsx}));
    const auto typeOf = [&types](const QString &ref) {
        for (const QStringList &r : types)
            if (r.value(0) == ref)
                return r.value(1);
        return QString();
    };
    // Row 1 is the fixed heading row, so C2 is the Value cell of the first data row; B5 is the
    // empty Text cell of the last row.
    EXPECT_EQ(typeOf("C2"), "n"); // 12
    EXPECT_EQ(typeOf("D2"), "n"); // 12.5%
    EXPECT_EQ(typeOf("C3"), "n"); // -3.50
    EXPECT_EQ(typeOf("C4"), "s"); // 007
    EXPECT_EQ(typeOf("C1"), "s"); // fixed row: a heading
    EXPECT_EQ(typeOf("B5"), "");  // empty cell: not written

    // A private LibreOffice profile, so that parallel runs do not share one.
    const QString profile = QUrl::fromLocalFile(dir.filePath("profile")).toString();
    // The timeout of 300000 ms gives a cold LibreOffice start up to five minutes.
    const QByteArray out =
        run("soffice",
            {"-env:UserInstallation=" + profile, "--headless", "--convert-to",
             "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir.filePath("lo"), xlsx},
            300000);
    // A null result means soffice failed, exited non-zero or timed out.
    ASSERT_FALSE(out.isNull());
    const Rows converted = readWithPythonCsv(dir.filePath("lo/t.csv"), "utf-8", ",");
    // Our CSV is read with "utf-8-sig" because it starts with a byte-order mark; LibreOffice's
    // output is read as plain "utf-8".
    EXPECT_EQ(converted, readWithPythonCsv(csv, "utf-8-sig", ","));
    EXPECT_EQ(converted, awkwardShown());
}

// openpyxl reads the workbook back: a text that looks like the format's own escape of a character
// stays that text, and a column of dates holds date cells showing the same day.
TEST(GridWriter, XlsxKeepsLiteralEscapesAndStoresDatesAsDates)
{
    const QString python = pythonWith("openpyxl");
    if (python.isEmpty())
        GTEST_SKIP() << "openpyxl (python3-openpyxl) is not installed";
    ResultTable t(4, 3);
    t.setFixedRows(1);
    t.setRow(0, {"Text", "Date", "Other date"});
    // Texts shaped like "_x000D_" must be stored so that openpyxl returns them literally, not as
    // the character they would escape.
    t.setRow(1, {"a_x000D_b", "7/15/2024", "15.07.2024"});
    t.setRow(2, {"tab_x0009_ and _xABCD_", "1/2/1999", "02.01.1999"});
    t.setRow(3, {"_x00e9_x", "not a date", ""});
    // Each date column gets its own input pattern, so "7/15/2024" and "15.07.2024" both become the
    // same day; "not a date" stays text and the empty cell stays empty.
    t.setDateColumn(1, QStringLiteral("M/d/yyyy"));
    t.setDateColumn(2, QStringLiteral("dd.MM.yyyy"));
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("t.xlsx");
    SaveGrid(t, xlsx, TableFormat::Excel);
    const QString script =
        QStringLiteral("import datetime, json, sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "def show(v):\n"
                       "    if isinstance(v, datetime.datetime): return 'date:' + v.date().isoformat()\n"
                       "    return '' if v is None else str(v)\n"
                       "print(json.dumps([[show(c.value) for c in row] for row in ws.iter_rows()]))\n");
    // show turns datetime values into "date:" and an ISO day, so a text cell that merely looks
    // like a date would not match.
    const Rows expected{{"Text", "Date", "Other date"},
                        {"a_x000D_b", "date:2024-07-15", "date:2024-07-15"},
                        {"tab_x0009_ and _xABCD_", "date:1999-01-02", "date:1999-01-02"},
                        {"_x00e9_x", "not a date", ""}};
    EXPECT_EQ(rowsFromJson(run(python, {"-c", script, xlsx})), expected);
}

TEST(GridWriter, TextTooLongForExcelIsRefusedWithoutTouchingTheOldFile)
{
    ResultTable t(1, 1);
    t.setCell(0, 0, QString(40000, QLatin1Char('x'))); // Excel holds at most 32767 characters a cell
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xlsx");
    // The old file holds "old", so any write that started before the length check would change it.
    ASSERT_TRUE(testutil::writeBytes(path, "old"));
    try {
        SaveGrid(t, path, TableFormat::Excel);
        FAIL() << "no error";
    } catch (const GridWriteError &e) {
        EXPECT_TRUE(e.message().contains("Excel"));
    }
    // The bytes are unchanged, so the length check runs before the existing file is replaced.
    EXPECT_EQ(testutil::readBytes(path), "old");
}

TEST(GridWriter, FailedWriteKeepsTheOldFile)
{
    ResultTable t;
    fillAwkward(t);
    QTemporaryDir dir;
    // Writing into a folder that does not exist must throw GridWriteError for each of the four
    // formats.
    for (TableFormat f : {TableFormat::Text, TableFormat::Csv, TableFormat::Html, TableFormat::Excel})
        EXPECT_THROW(SaveGrid(t, dir.filePath("no/such/folder/t.out"), f), GridWriteError);
    const QString path = dir.filePath("t.csv");
    ASSERT_TRUE(testutil::writeBytes(path, "old"));
    SaveGrid(t, path, TableFormat::Csv);
    EXPECT_NE(testutil::readBytes(path), "old");
    // Only t.csv is left: the successful save left no temporary file, and the failed saves above
    // created nothing in this folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left behind
}

// The case table of an imported project, written by our own delimited writers and imported
// again, comes back with the same fields and values.
TEST(GridWriter, ACaseTableWrittenAsCsvOrTabImportsBackTheSame)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("First"));
    ASSERT_TRUE(corvanel::ImportTabFile(testutil::fixturePath(QStringLiteral("imports/survey_bom.csv")),
                                        false, first));
    // Reads a DBF into strings: a header of each field's name, type number and length, then one
    // row per record, with blob text having paragraph separators turned into newlines, dates in
    // ISO form, missing doubles and integers empty, and doubles to 17 significant digits so they
    // compare exactly.
    auto tableTexts = [](const QString &dataFile) {
        corvanel::DbfTable t;
        t.setFileName(dataFile);
        t.open();
        QList<QStringList> rows;
        QStringList header;
        for (const corvanel::FieldDef &f : t.fields())
            header << QStringLiteral("%1 %2 %3").arg(f.name).arg(int(f.type)).arg(f.length);
        rows << header;
        for (t.first(); !t.eof(); t.next()) {
            QStringList row;
            for (int j = 0; j < t.fieldCount(); ++j) {
                const QVariant v = t.value(j);
                if (t.field(j).type == corvanel::FieldType::Blob)
                    row << corvanel::BookmarkDoc(t.blob(j)).plainText().replace(QChar(0x2029),
                                                                                QLatin1Char('\n'));
                else if (v.typeId() == QMetaType::QDate)
                    row << v.toDate().toString(Qt::ISODate);
                else if (v.typeId() == QMetaType::Double)
                    row << (v.toDouble() == corvanel::MissingDouble ? QString()
                                                                    : QString::number(v.toDouble(), 'g', 17));
                else if (v.typeId() == QMetaType::Int)
                    row << (v.toInt() == corvanel::MissingInteger ? QString() : QString::number(v.toInt()));
                else
                    row << v.toString();
            }
            rows << row;
        }
        return rows;
    };
    const QList<QStringList> original = tableTexts(first + QStringLiteral(".DBF"));
    // The imported fixture gives the header row plus four records.
    ASSERT_EQ(original.size(), 5);

    corvanel::ResultTable grid(original.size(), original.first().size());
    grid.setFixedRows(1);
    // The header row is cut back to bare field names by removing everything from the first space,
    // so "X 2 10" becomes "X"; data rows are copied as they are.
    for (int r = 0; r < original.size(); ++r)
        grid.setRow(r, r == 0 ? QStringList(original.first())
                                    .replaceInStrings(QRegularExpression(QStringLiteral(" .*")), QString())
                              : original.at(r));
    for (const auto &[ext, delimiter] : {std::pair{"csv", ','}, std::pair{"tab", '\t'}}) {
        SCOPED_TRACE(ext);
        const QString file = dir.filePath(QStringLiteral("export.") + QLatin1String(ext));
        // The bytes of GridToDelimited are written directly, without SaveGrid, and then imported
        // as a new project.
        ASSERT_TRUE(testutil::writeBytes(file, corvanel::GridToDelimited(grid, QLatin1Char(delimiter))));
        const QString again = dir.filePath(QStringLiteral("Again_") + QLatin1String(ext));
        ASSERT_TRUE(corvanel::ImportTabFile(file, false, again));
        const QList<QStringList> back = tableTexts(again + QStringLiteral(".DBF"));
        ASSERT_EQ(back.size(), original.size());
        // Comparing row 0 as well checks that the second import gives every field the same name,
        // type and length.
        for (int r = 0; r < original.size(); ++r)
            EXPECT_EQ(back.at(r), original.at(r)) << "row " << r;
    }
}
