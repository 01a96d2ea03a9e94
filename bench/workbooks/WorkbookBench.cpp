// Times the workbook import on a large .xlsx (100,000 rows x 20 columns: texts, numbers and
// dates, written by libxlsxwriter) and, in the same run, openpyxl's read-only reader going over
// every cell of the same workbook (tools/refgen/workbook_timing.py, timed inside Python, so the
// interpreter's start is left out); then the preview of its first rows. Both readers must find
// every row and cell, and the imported table every case. Hostile workbooks come first (the test
// fixtures, and an .xlsx of 30 million shared strings zipped by Python), each read in a child
// process: its time, its peak memory and what became of it.
// Usage: bench_workbooks [rows]   (needs /usr/bin/python3 with openpyxl)

#include "bench/common/Check.h"
#include "platform/conversion/WorkbookReader.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/transfer/DataImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

// Eight words; writeWorkbook picks them with rng.bounded(8), so any index 0 to 7 is valid.
const char *const Words[] = {"interview", "family", "work", "school", "health", "money", "river", "village"};

void writeWorkbook(const QString &path, int rows)
{
    // In constant-memory mode libxlsxwriter writes each row as it goes, so rows must be written in
    // ascending order, which the nested loops below keep.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Data");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    // A fixed seed gives the same workbook on every run, so timings compare across runs.
    QRandomGenerator rng(42);
    for (int c = 0; c < 20; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c),
                               QStringLiteral("COL%1").arg(c + 1).toUtf8().constData(), nullptr);
    // Row 0 is the header; data rows are 1 to rows, so a sheet read back holds rows + 1 rows.
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < 20; ++c) {
            // Columns 0 to 7 are texts such as "river 417", 8 to 16 are numbers below 1000, and 17
            // to 19 are dates: 8 + 9 + 3 = 20 columns.
            if (c < 8) {
                const QByteArray t =
                    QByteArray(Words[rng.bounded(8)]) + ' ' + QByteArray::number(rng.bounded(1000));
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), t.constData(), nullptr);
            } else if (c < 17) {
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), rng.generateDouble() * 1000,
                                       nullptr);
            } else {
                // Years run from 1950 to 2019 and days stop at 28, so every month gets a valid
                // date.
                lxw_datetime d{
                    1950 + int(rng.bounded(70)), 1 + int(rng.bounded(12)), 1 + int(rng.bounded(28)), 0, 0, 0};
                worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &d, date);
            }
        }
    }
    // The file is only complete once closed; if that fails qFatal ends the run.
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("cannot write %s", qPrintable(path));
}

// Reads a workbook in a child process: prints the wall time, the child's peak resident memory
// and whether the workbook was read (with its cells) or refused (with the message).
void readHostile(const QString &path)
{
    // The child's memory is its own, so the pipe is how the outcome text comes back to the parent.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    QElapsedTimer t;
    // Started before the fork, so the printed time covers the fork, the read and the wait.
    t.start();
    const pid_t child = ::fork();
    // Child branch: it keeps only the write end, so the parent sees end of file once the child
    // exits or is killed.
    if (child == 0) {
        ::close(pipeFds[0]);
        QByteArray outcome;
        try {
            const Workbook book = Workbook::read(path);
            qint64 cells = 0;
            for (const WorkbookSheet &s : book.sheets)
                for (const auto &r : s.rows)
                    cells += qint64(r.size());
            outcome = "read, " + QByteArray::number(cells) + " cells held";
        } catch (const WorkbookError &e) {
            outcome = "refused: " + e.message().toUtf8();
        } catch (const std::exception &e) {
            outcome = QByteArray("FAILED: ") + e.what();
        }
        // One write of the whole outcome, then _exit, which skips atexit handlers and the flushing
        // of the copied stdio buffers.
        [[maybe_unused]] const auto n = ::write(pipeFds[1], outcome.constData(), size_t(outcome.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray outcome;
    char buffer[512];
    ssize_t n;
    // Reads until end of file, which only arrives once every write end is closed; that is why the
    // parent closed its own copy just before.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        outcome.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    // wait4 reports resources for this child alone; ru_maxrss is in kilobytes on Linux, hence the
    // division by 1024 for megabytes.
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // An empty outcome means the child died before writing, so it is printed as killed; a long
    // message is cut to 110 characters.
    std::printf("  %-14s %8.1f KB  %.2f s  peak %6.1f MB  %s\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size() / 1024.0, t.elapsed() / 1000.0, usage.ru_maxrss / 1024.0,
                outcome.isEmpty() ? "(killed)" : outcome.left(110).constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The optional first argument sets the data row count; otherwise 100,000 rows are used.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    // The global temporary folder points into this run's directory and ends in a slash.
    TempFolder = dir.path() + QLatin1Char('/');
    // ---- hostile workbooks (first, while this process is small) ----
    const QString strings = dir.filePath(QStringLiteral("strings.xlsx"));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, zipfile
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook xmlns="%s" xmlns:r="http://schemas.openxmlformats.org/'
               'officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
               '</sheets></workbook>' % ns)
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/'
               'package/2006/relationships"><Relationship Id="rId1" Type="worksheet" '
               'Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" t="s">'
               '<v>0</v></c><c r="B1" t="s"><v>1</v></c></row></sheetData></worksheet>' % ns)
    with z.open('xl/sharedStrings.xml', 'w', force_zip64=True) as f:
        f.write(b'<sst xmlns="%s">' % ns.encode())
        for _ in range(300):
            f.write(b'<si><t>ab</t></si>' * 100000)
        f.write(b'</sst>')
)"),
                                                  strings});
    // Waits without a time limit, so the generated workbook is complete before the first child
    // reads it.
    py.waitForFinished(-1);
    // The limits in the heading are only printed for the reader; readHostile checks none of them.
    std::printf("hostile workbooks, each read in a child process (asked: within 1 s and 200 MB per MB):\n");
    for (const QString &path :
         QStringList{strings, QLatin1String(CORVANEL_FIXTURES) + QLatin1String("/workbooks/repeat.ods"),
                     QLatin1String(CORVANEL_FIXTURES) + QLatin1String("/workbooks/spaces.ods"),
                     QLatin1String(CORVANEL_FIXTURES) + QLatin1String("/workbooks/far.xlsx"),
                     QLatin1String(CORVANEL_FIXTURES) + QLatin1String("/workbooks/bomb.xlsx")})
        readHostile(path);

    const QString xlsx = dir.filePath(QStringLiteral("big.xlsx"));
    writeWorkbook(xlsx, rows);
    std::printf("workbook: %d rows x 20 columns, %.1f MB\n", rows, QFileInfo(xlsx).size() / 1e6);

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CORVANEL_SOURCE_DIR "/tools/refgen/workbook_timing.py"), xlsx});
    const bool pythonRan = python.waitForFinished(-1) && python.exitCode() == 0;
    // The script's output is read as four space-separated fields: the word openpyxl, its seconds,
    // its rows and its cells.
    const QList<QByteArray> judged = python.readAllStandardOutput().trimmed().split(' ');
    const bool pythonOk = pythonRan && judged.size() == 4 && judged.at(0) == "openpyxl";
    // With no usable output the time stays 0; the Require further down reports the failure.
    const double theirs = pythonOk ? judged.at(1).toDouble() : 0;

    QElapsedTimer t;
    t.start();
    // The second argument limits the read to 100 rows, the preview, and the timer also covers
    // turning every preview cell into text.
    const Workbook preview = Workbook::read(xlsx, 100);
    QStringList shown;
    const WorkbookSheet &first = preview.sheets.at(0);
    const int previewColumns = first.columnCount(); // scans every row: asked once
    for (int r = 0; r < first.rowCount(); ++r)
        for (int c = 0; c < previewColumns; ++c)
            shown << WorkbookCellText(first.cell(r, c));
    const double previewTime = t.elapsed() / 1000.0;

    t.restart();
    // The full read is timed on its own, then the timer runs on through the import, so ours is the
    // read plus the table written.
    const Workbook book = Workbook::read(xlsx);
    const double readTime = t.elapsed() / 1000.0;
    const WorkbookSheet &sheet = book.sheets.at(0);
    // The range runs from row 0, column 0, to the last row and column: with 100,000 data rows that
    // is rows 0 to 100,000 and columns 0 to 19, written as the table Big.
    const bool imported = ImportWorkbookSheet(sheet, 0, 0, sheet.rowCount() - 1, sheet.columnCount() - 1,
                                              dir.filePath(QStringLiteral("Big")));
    const double ours = t.elapsed() / 1000.0;
    bench::Require(imported, QStringLiteral("ImportWorkbookSheet refused the workbook"));
    {
        // The header row gave the names; every other row is a case.
        DbfTable table;
        table.setFileName(dir.filePath(QStringLiteral("Big.DBF")));
        // Opened read-only only to count records and fields; the scope closes the table before the
        // counts below.
        table.openReadOnly();
        bench::Require(table.recordCount() == rows && table.fieldCount() == 20,
                       QStringLiteral("the imported table holds %1 cases of %2 variables, not %3 of 20")
                           .arg(table.recordCount())
                           .arg(table.fieldCount())
                           .arg(rows));
    }

    std::printf("  preview of the first 100 rows:          %.3f s (asked: below 0.5 s; %lld cells)\n",
                previewTime, static_cast<long long>(shown.size()));
    // Both readers went over the whole sheet: a header row and the data rows, and the same cells.
    qint64 ourCells = 0;
    const int columns = sheet.columnCount(); // scans every row: asked once
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            ourCells += WorkbookCellText(sheet.cell(r, c)).isEmpty() ? 0 : 1;
    std::printf("  import (read %.2f s, table written):    %.2f s (%d rows, %lld cells)\n", readTime, ours,
                sheet.rowCount(), static_cast<long long>(ourCells));
    // rows + 1 because the header row is part of the sheet; with 100,000 data rows it must hold
    // 100,001.
    bench::Require(sheet.rowCount() == rows + 1 && columns == 20,
                   QStringLiteral("the import read %1 rows of %2 columns, not %3 of 20")
                       .arg(sheet.rowCount())
                       .arg(columns)
                       .arg(rows + 1));
    bench::Require(
        pythonOk,
        QStringLiteral("openpyxl failed: %1").arg(QString::fromLocal8Bit(python.readAllStandardError())));
    std::printf("  openpyxl read-only, every cell:         %.2f s (%s rows, %s cells)\n", theirs,
                judged.at(2).constData(), judged.at(3).constData());
    std::printf("  ratio import / openpyxl: %.2f\n", ours / theirs);
    // Both readers must agree on the row count, header included, and on the number of non-empty
    // cells.
    bench::Require(
        judged.at(2).toLongLong() == sheet.rowCount() && judged.at(3).toLongLong() == ourCells,
        QStringLiteral("the two readers found different rows or cells: %1 and %2 here, %3 and %4 in "
                       "openpyxl")
            .arg(sheet.rowCount())
            .arg(ourCells)
            .arg(QString::fromLatin1(judged.at(2)), QString::fromLatin1(judged.at(3))));

    return 0;
}
