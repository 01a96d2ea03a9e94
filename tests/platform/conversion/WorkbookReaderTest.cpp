/*
 * Tests the workbook reader on .xlsx, .ods and .xls files by comparing every cell's text with
 * reference JSON and CSV fixtures. Per-format allowances cover Booleans stored as numbers and
 * formula results held to 15 digits. Further tests cover cell kinds, the messages for damaged,
 * oversized and unsupported files, column letters, writing a rectangle of cells to a tab file,
 * preview reads that stop after the first rows, memory limits, and failure on a full disk. Memory
 * is tested in a forked child whose address space is capped with setrlimit, so running out ends
 * the child and not the test run. Workbook::read returns a whole Workbook or throws WorkbookError.
 */
#include "platform/conversion/WorkbookReader.h"

#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

QString workbookFixture(const QString &name)
{
    return testutil::fixturePath(QStringLiteral("workbooks/") + name);
}

// The sheets of a workbook as openpyxl read them back (tools/refgen/workbook_fixtures.py).
QJsonArray reference(const char *workbook)
{
    // The JSON object is keyed by workbook name. An unknown name gives an empty array, which then
    // fails the sheet-count check.
    QFile f(workbookFixture(QStringLiteral("book_ref.json")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String(workbook)).toArray();
}

// The cells of book.xlsx that hold a formula or a Boolean, per sheet.
std::set<std::pair<int, int>> formulasAndBooleans(qsizetype sheet)
{
    QFile f(workbookFixture(QStringLiteral("book_ref.json")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::set<std::pair<int, int>> cells;
    // formulas_and_booleans holds one array per sheet of [row, column] pairs, zero-based as cell()
    // takes them.
    const QJsonArray sheets =
        QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("formulas_and_booleans")).toArray();
    for (const QJsonValue &c : sheets.at(sheet).toArray())
        cells.insert({c.toArray().at(0).toInt(), c.toArray().at(1).toInt()});
    return cells;
}

// Tells expectSheetsLikeReference which known difference between a format and the reference to
// allow; None compares the texts as they are.
enum Quirk {
    None,
    BooleansAsNumbers, // LibreOffice writes the Booleans of an .ods as the numbers 1 and 0
    FifteenDigits,     // an .xls holds a formula's result to the last bit; the .xlsx to 15 digits
};

// Every cell of the reference has our text, and no other cell holds anything.
void expectSheetsLikeReference(const Workbook &book, const QJsonArray &ref, Quirk quirk)
{
    // Sheets are matched by position, and their names are compared as well.
    ASSERT_EQ(book.sheets.size(), std::size_t(ref.size()));
    for (qsizetype s = 0; s < ref.size(); ++s) {
        const QJsonObject r = ref.at(s).toObject();
        const WorkbookSheet &sheet = book.sheets[std::size_t(s)];
        SCOPED_TRACE(sheet.name.toStdString());
        EXPECT_EQ(sheet.name, r.value(QLatin1String("name")).toString());
        int matched = 0;
        int rows = 0;
        int columns = 0;
        for (const QJsonValue &v : r.value(QLatin1String("cells")).toArray()) {
            const QJsonArray c = v.toArray();
            const int row = c.at(0).toInt();
            const int column = c.at(1).toInt();
            QString expected = c.at(2).toString();
            const WorkbookCell &cell = sheet.cell(row, column);
            if (quirk == BooleansAsNumbers &&
                (expected == QLatin1String("True") || expected == QLatin1String("False")))
                expected = expected == QLatin1String("True") ? QStringLiteral("1") : QStringLiteral("0");
            // Only numeric cells listed as formulas or Booleans are compared at 15 significant
            // digits. Every other cell is compared through WorkbookCellText.
            if (quirk == FifteenDigits && cell.kind == WorkbookCell::Number &&
                formulasAndBooleans(s).count({row, column}))
                EXPECT_EQ(QString::number(cell.number, 'g', 15), expected)
                    << WorkbookColumnName(column).toStdString() << row + 1;
            else
                EXPECT_EQ(WorkbookCellText(cell), expected)
                    << WorkbookColumnName(column).toStdString() << row + 1;
            ++matched;
            // The largest reference row and column fix the expected sheet size; for example, a
            // cell at row 9, column 3 means 10 rows and 4 columns.
            rows = std::max(rows, row + 1);
            columns = std::max(columns, column + 1);
        }
        EXPECT_EQ(sheet.rowCount(), rows);
        EXPECT_EQ(sheet.columnCount(), columns);
        // The loop above visits only reference cells. Counting non-empty cells over the whole
        // sheet catches any cell the reader filled that the reference does not have.
        int used = 0;
        for (int row = 0; row < sheet.rowCount(); ++row)
            for (int column = 0; column < sheet.columnCount(); ++column)
                used += sheet.cell(row, column).kind != WorkbookCell::Empty;
        EXPECT_EQ(used, matched) << "cells the reference does not hold";
    }
}

} // namespace

TEST(Workbook, ReadsWhatOpenpyxlReadsInEveryFormat)
{
    struct Case {
        const char *file;
        const char *reference;
        Quirk quirk;
    };
    // The .ods and .xls copies are checked against the reference made from the .xlsx copy, each
    // with its own quirk.
    const Case cases[] = {
        {"book_lo.xlsx", "book_lo.xlsx", None}, // written by LibreOffice: formulas cached
        {"book.ods", "book_lo.xlsx", BooleansAsNumbers},
        {"book.xls", "book_lo.xlsx", FifteenDigits}, // formulas and Booleans from the BIFF records
        {"book1904.xlsx", "book1904.xlsx", None},    // the 1904 date system
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const Workbook book = Workbook::read(workbookFixture(QString::fromUtf8(c.file)));
        expectSheetsLikeReference(book, reference(c.reference), c.quirk);
    }
    EXPECT_TRUE(Workbook::read(workbookFixture(QStringLiteral("book1904.xlsx"))).date1904);
    EXPECT_FALSE(Workbook::read(workbookFixture(QStringLiteral("book_lo.xlsx"))).date1904);
}

TEST(Workbook, KindsOfCells)
{
    const Workbook book = Workbook::read(workbookFixture(QStringLiteral("book.ods")));
    const WorkbookSheet &s = book.sheets.at(0);
    // Coordinates are zero-based (row, column), so cell(1, 2) is C2.
    EXPECT_EQ(s.cell(1, 2).kind, WorkbookCell::Number);
    EXPECT_EQ(s.cell(1, 4).kind, WorkbookCell::Date);
    EXPECT_EQ(s.cell(1, 6).kind, WorkbookCell::Number) << "a formula's cached value";
    EXPECT_EQ(s.cell(1, 1).kind, WorkbookCell::Text);
    EXPECT_EQ(s.cell(3, 0).kind, WorkbookCell::Empty) << "the empty row";
    EXPECT_EQ(s.cell(5, 9).kind, WorkbookCell::Empty) << "the merged cell's covered part";
    const Workbook xlsx = Workbook::read(workbookFixture(QStringLiteral("book_lo.xlsx")));
    // In the .xlsx, F2 has a Boolean kind of its own.
    EXPECT_EQ(xlsx.sheets.at(0).cell(1, 5).kind, WorkbookCell::Boolean);
    EXPECT_EQ(xlsx.sheets.at(0).cell(1, 9).kind, WorkbookCell::Date);
    EXPECT_EQ(xlsx.sheets.at(0).cell(1, 6).kind, WorkbookCell::Number);
}

TEST(Workbook, RefusesDamagedAndHostileFiles)
{
    struct Case {
        const char *file;
        const char *message;
    };
    // Each refusal message must contain both the reason and the file's name.
    const Case cases[] = {
        {"bomb.xlsx", "larger than 512 MB"},
        {"truncated.xlsx", "is damaged or is not a workbook"},
        {"missing.xlsx", "cannot be opened"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        try {
            Workbook::read(workbookFixture(QString::fromUtf8(c.file)));
            // Reaching this line means read returned instead of throwing.
            ADD_FAILURE() << "read";
        } catch (const WorkbookError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.file))) << e.message().toStdString();
        }
    }
    // A text file under a workbook's name.
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("fake.xlsx"));
    // Comma-separated text under .xlsx and .xls names must be refused from its content, whatever
    // the extension says.
    ASSERT_TRUE(testutil::writeBytes(fake, "ID,Name\r\n1,x\r\n"));
    EXPECT_THROW(Workbook::read(fake), WorkbookError);
    const QString fakeXls = dir.filePath(QStringLiteral("fake.xls"));
    ASSERT_TRUE(testutil::writeBytes(fakeXls, "ID,Name\r\n1,x\r\n"));
    EXPECT_THROW(Workbook::read(fakeXls), WorkbookError);
    const QString lotus = dir.filePath(QStringLiteral("old.wk1"));
    ASSERT_TRUE(testutil::writeBytes(lotus, QByteArray(64, '\0')));
    // A .wk1 file of zero bytes gets a message of its own, different from the damaged-file message
    // above.
    try {
        Workbook::read(lotus);
        ADD_FAILURE() << "read";
    } catch (const WorkbookError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be read on this system")));
    }
}

TEST(Workbook, ColumnNames)
{
    // Columns count from 0 in bijective base 26: 25 is Z, 26 wraps to AA, 701 (26 + 26 * 26 - 1)
    // is ZZ, and 702 starts AAA.
    const std::pair<int, const char *> cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},
                                                  {27, "AB"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto &[column, name] : cases)
        EXPECT_EQ(WorkbookColumnName(column), QString::fromLatin1(name));
}

TEST(Workbook, TabFileOfARangeKeepsLineBreaksAndTabs)
{
    const Workbook book = Workbook::read(workbookFixture(QStringLiteral("book_lo.xlsx")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.TAB"));
    // B2:C3 of the second sheet: two lines of two cells, from column B.
    WriteWorkbookTabFile(book.sheets.at(1), 1, 1, 2, 2, path);
    // The file starts with a byte-order mark and ends every line with CR LF.
    EXPECT_EQ(testutil::readBytes(path), QByteArray("\xEF\xBB\xBF"
                                                    "B2\tC2\r\nB3\tC3\r\n"));
    // Texts holding a tab, a quote or a line break are quoted; the empty row stays a line.
    WriteWorkbookTabFile(book.sheets.at(0), 2, 0, 4, 1, path);
    EXPECT_EQ(testutil::readBytes(path), QByteArray("\xEF\xBB\xBF"
                                                    "B7\tDupré, Anne\r\n\t\r\nC3\t\"Tab\there\"\r\n"));
    // A single cell, I5, holds quotes and a line break. Its quotes are doubled, the value is
    // enclosed in quotes, and the line break inside stays a bare LF.
    WriteWorkbookTabFile(book.sheets.at(0), 4, 8, 4, 8, path);
    EXPECT_EQ(testutil::readBytes(path), QByteArray("\xEF\xBB\xBF"
                                                    "\"said \"\"yes\"\"\nthen left\"\r\n"));
}

TEST(Workbook, APreviewReadsTheFirstRowsOnly)
{
    for (const char *file : {"book_lo.xlsx", "book.ods", "book.xls"}) {
        SCOPED_TRACE(file);
        const QString path = workbookFixture(QString::fromUtf8(file));
        const Workbook whole = Workbook::read(path);
        EXPECT_FALSE(whole.limited);
        // The second argument caps the rows read, and limited reports that the cap took effect.
        const Workbook preview = Workbook::read(path, 3);
        EXPECT_TRUE(preview.limited);
        ASSERT_EQ(preview.sheets.size(), whole.sheets.size());
        for (std::size_t s = 0; s < whole.sheets.size(); ++s) {
            // Each sheet of the preview has exactly 3 rows, and those rows match the full read
            // cell for cell.
            EXPECT_EQ(preview.sheets[s].rowCount(), 3);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < whole.sheets[s].columnCount(); ++c)
                    EXPECT_EQ(WorkbookCellText(preview.sheets[s].cell(r, c)),
                              WorkbookCellText(whole.sheets[s].cell(r, c)));
        }
    }
}

namespace
{

// LibreOffice's text of every cell of cells.xlsx (tools/refgen/import_cell_fixtures.py), in the
// forms this program writes: Booleans "True"/"False", times of day in 24 hours ("13:45:00").
std::vector<QStringList> libreOfficeCells()
{
    const QString csv =
        QString::fromUtf8(testutil::readBytes(workbookFixture(QStringLiteral("cells_lo.csv"))));
    std::vector<QStringList> rows;
    // Lines are split on every comma with no handling of quotes, so the fixture's cells must not
    // contain commas.
    for (const QString &line : csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList cells = line.trimmed().split(QLatin1Char(','));
        for (QString &c : cells) {
            // Booleans and 12-hour times are rewritten to the forms WorkbookCellText produces; for
            // example, 01:45:00 PM becomes 13:45:00.
            if (c == QLatin1String("TRUE") || c == QLatin1String("FALSE"))
                c = c == QLatin1String("TRUE") ? QStringLiteral("True") : QStringLiteral("False");
            // Cells that are not times give an invalid QTime and are left unchanged.
            const QTime t = QTime::fromString(c, QStringLiteral("hh:mm:ss AP"));
            if (t.isValid())
                c = t.toString(QStringLiteral("hh:mm:ss"));
        }
        rows.push_back(cells);
    }
    return rows;
}

} // namespace

TEST(Workbook, FormulaResultsBooleansErrorsAndTimesReadAlikeFromEveryFormat)
{
    const std::vector<QStringList> ref = libreOfficeCells();
    // The sheet has five rows. Row 1 holds an error text and a time, which pins down the
    // conversions done by libreOfficeCells.
    ASSERT_EQ(ref.size(), 5u);
    EXPECT_EQ(ref[1].at(1), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(ref[1].at(2), QStringLiteral("13:45:00"));
    for (const char *file : {"cells_lo.xlsx", "cells.ods", "cells.xls"}) {
        SCOPED_TRACE(file);
        // LibreOffice writes the Booleans of an .ods as the numbers 1 and 0.
        const bool booleansAsNumbers = QString::fromUtf8(file).endsWith(QLatin1String(".ods"));
        const Workbook book = Workbook::read(workbookFixture(QString::fromUtf8(file)));
        const WorkbookSheet &sheet = book.sheets.at(0);
        // unreadable lists what the reader could not read on the sheet, and it must stay empty for
        // these files.
        EXPECT_TRUE(sheet.unreadable.isEmpty()) << sheet.unreadable.join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(sheet.rowCount(), int(ref.size()));
        ASSERT_EQ(sheet.columnCount(), int(ref[0].size()));
        for (int r = 0; r < sheet.rowCount(); ++r)
            for (int c = 0; c < sheet.columnCount(); ++c) {
                QString expected = ref[std::size_t(r)].at(c);
                if (booleansAsNumbers &&
                    (expected == QLatin1String("True") || expected == QLatin1String("False")))
                    expected = expected == QLatin1String("True") ? QStringLiteral("1") : QStringLiteral("0");
                EXPECT_EQ(WorkbookCellText(sheet.cell(r, c)), expected)
                    << WorkbookColumnName(c).toStdString() << r + 1;
            }
    }
}

namespace
{

// Reads a workbook in a child process whose address space is capped at what it uses now plus
// allowance: 0 when the workbook was read or refused with a message, 2 when memory ran out,
// 3 on another failure, or the signal that ended it.
int readUnderMemoryCap(const QString &path, qint64 allowance)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The first field of /proc/self/statm is the program's total size in pages; multiplying by the
    // page size gives bytes.
    const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
    const qint64 now = pages * ::sysconf(_SC_PAGESIZE);
    // The child is a copy of this process, so its cap starts from the footprint just measured.
    const pid_t child = ::fork();
    if (child == 0) {
        // Both the soft and the hard limit are set, so the child cannot raise its own cap.
        rlimit cap{rlim_t(now + allowance), rlim_t(now + allowance)};
        ::setrlimit(RLIMIT_AS, &cap);
        int code = 0;
        try {
            Workbook::read(path);
        } catch (const WorkbookError &) {
            // A refusal through WorkbookError counts as success, the same as a completed read.
            // What matters is that memory did not run out.
            code = 0;
        } catch (const std::bad_alloc &) {
            code = 2;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal comes back as 100 plus its number, so a child killed by signal 9 gives 109 and
    // cannot be mistaken for exit code 0, 2 or 3.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// What hostile workbooks may take: a floor for the reader's own needs, then 200 MB per MB.
qint64 allowanceFor(const QString &path)
{
    // For example, a 2 MB file may use 128 + 2 * 200 = 528 MB above the current footprint.
    return qint64(128) * 1024 * 1024 + QFileInfo(path).size() * 200;
}

} // namespace

TEST(Workbook, HostileWorkbooksAreRefusedWithinTheirMemory)
{
    QTemporaryDir dir;
    // 3 million shared strings of which the sheet uses two, zipped by Python's zipfile.
    const QString strings = dir.filePath(QStringLiteral("strings.xlsx"));
    // The script streams 30 * 100000 = 3,000,000 entries of "ab" into the shared strings part. It
    // takes the output path as its first argument.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, zipfile
ct = ('<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="xml" ContentType="application/xml"/></Types>')
wb = ('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
      '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
sheet = ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
         '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row></sheetData></worksheet>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', ct)
    z.writestr('xl/workbook.xml', wb)
    z.writestr('xl/_rels/workbook.xml.rels', rels)
    z.writestr('xl/worksheets/sheet1.xml', sheet)
    with z.open('xl/sharedStrings.xml', 'w') as f:
        f.write(b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">')
        for _ in range(30):
            f.write(b'<si><t>ab</t></si>' * 100000)
        f.write(b'</sst>')
)"),
                                                  strings});
    // Generation may take up to two minutes; if it fails, the script's stderr is shown.
    ASSERT_TRUE(py.waitForFinished(120000) && py.exitCode() == 0) << py.readAllStandardError().toStdString();
    {
        // Reading first without a cap shows that this file is read, not refused. B1 refers to
        // string 1.
        const Workbook book = Workbook::read(strings);
        EXPECT_EQ(WorkbookCellText(book.sheets.at(0).cell(0, 1)), QStringLiteral("ab"));
    }
    for (const QString &path :
         {strings, workbookFixture(QStringLiteral("repeat.ods")),
          workbookFixture(QStringLiteral("spaces.ods")), workbookFixture(QStringLiteral("far.xlsx"))}) {
        SCOPED_TRACE(path.toStdString());
        // Each file must end with exit code 0 under its cap, meaning it was either read or refused
        // with a WorkbookError.
        EXPECT_EQ(readUnderMemoryCap(path, allowanceFor(path)), 0);
    }
    // The refusals name what they refuse.
    const std::pair<const char *, const char *> refusals[] = {
        {"spaces.ods", "The cell A1 of the sheet Hostile holds more than 64000 characters"},
        {"repeat.ods", "The sheet Hostile holds too many cells"},
    };
    // These refusals come from a read in this process, outside the cap, so only the message is
    // checked.
    for (const auto &[file, message] : refusals) {
        try {
            Workbook::read(workbookFixture(QString::fromUtf8(file)));
            ADD_FAILURE() << file << " read";
        } catch (const WorkbookError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(message))) << e.message().toStdString();
        }
    }
    // One cell far out is read (the import refuses its width before writing anything).
    const Workbook far = Workbook::read(workbookFixture(QStringLiteral("far.xlsx")));
    // Zero-based row 1048575 and column 16383 put the cell at XFD1048576, and the column count
    // covers all 16384 columns up to it.
    EXPECT_EQ(far.sheets.at(0).columnCount(), 16384);
    EXPECT_EQ(WorkbookCellText(far.sheets.at(0).cell(1048575, 16383)), QStringLiteral("far"));
}

TEST(Workbook, TabFileOnAFullDiskFailsAndLeavesNothing)
{
    // 21,200 lines of 50 bytes: the first megabyte fits on the disk, the last 11 KB do not (a
    // tail small enough to wait in a buffer and fail only when the file is closed).
    testutil::SmallDisk disk(1028);
    CORVANEL_NEED_SMALL_DISK(disk);
    WorkbookSheet sheet;
    sheet.name = QStringLiteral("Big");
    // Each row is one 48-character text cell, for example "row 00007 " padded with x. With CR LF
    // that makes 50 bytes a line, so 21,200 lines come to 1,060,000 bytes.
    for (int r = 0; r < 21200; ++r) {
        sheet.rows.emplace_back(1);
        sheet.rows.back()[0].kind = WorkbookCell::Text;
        sheet.rows.back()[0].text =
            QStringLiteral("row %1 ").arg(r, 5, 10, QLatin1Char('0')).leftJustified(48, 'x');
    }
    const QString path = disk.filePath(QStringLiteral("Excel.TAB"));
    // Rows 0 to 21199 of column 0 cover the whole sheet; the write must fail with AppError.
    EXPECT_THROW(WriteWorkbookTabFile(sheet, 0, 0, 21199, 0, path), AppError);
    EXPECT_FALSE(QFileInfo::exists(path)) << "no cut file is left, " << QFileInfo(path).size() << " bytes";
    // The directory must be empty afterwards, so any temporary file used while writing must have
    // been removed as well.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList()) << "nor a temporary one";
}
