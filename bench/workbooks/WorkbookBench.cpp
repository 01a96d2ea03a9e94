// Times the workbook import on a large .xlsx (100,000 rows x 20 columns: texts, numbers and
// dates, written by libxlsxwriter) and, in the same run, LibreOffice's conversion of the same
// workbook to CSV (soffice --headless --convert-to csv); then the preview of its first rows;
// then hostile workbooks (the test fixtures, and an .xlsx of 30 million shared strings zipped by
// Python), each read in a child process: its time, its peak memory and what became of it.
// Usage: bench_workbooks [rows]   (needs soffice and /usr/bin/python3)

#include "platform/conversion/WorkbookReader.h"
#include "store/DataImport.h"
#include "store/Globals.h"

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

const char *const Words[] = {"interview", "family", "work", "school", "health", "money", "river", "village"};

void writeWorkbook(const QString &path, int rows)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Data");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    QRandomGenerator rng(42);
    for (int c = 0; c < 20; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c),
                               QStringLiteral("COL%1").arg(c + 1).toUtf8().constData(), nullptr);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < 20; ++c) {
            if (c < 8) {
                const QByteArray t =
                    QByteArray(Words[rng.bounded(8)]) + ' ' + QByteArray::number(rng.bounded(1000));
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), t.constData(), nullptr);
            } else if (c < 17) {
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), rng.generateDouble() * 1000,
                                       nullptr);
            } else {
                lxw_datetime d{
                    1950 + int(rng.bounded(70)), 1 + int(rng.bounded(12)), 1 + int(rng.bounded(28)), 0, 0, 0};
                worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &d, date);
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("cannot write %s", qPrintable(path));
}

// Reads a workbook in a child process: prints the wall time, the child's peak resident memory
// and whether the workbook was read (with its cells) or refused (with the message).
void readHostile(const QString &path)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    QElapsedTimer t;
    t.start();
    const pid_t child = ::fork();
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
        [[maybe_unused]] const auto n = ::write(pipeFds[1], outcome.constData(), size_t(outcome.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray outcome;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        outcome.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    std::printf("  %-14s %8.1f KB  %.2f s  peak %6.1f MB  %s\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size() / 1024.0, t.elapsed() / 1000.0, usage.ru_maxrss / 1024.0,
                outcome.isEmpty() ? "(killed)" : outcome.left(110).constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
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
    py.waitForFinished(-1);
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

    QElapsedTimer t;
    t.start();
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                   QStringLiteral("--outdir"), dir.filePath(QStringLiteral("csv")), xlsx});
    const bool sofficeOk = soffice.waitForFinished(-1) && soffice.exitCode() == 0;
    const double lo = t.elapsed() / 1000.0;

    t.restart();
    const Workbook preview = Workbook::read(xlsx, 100);
    QStringList shown;
    for (int r = 0; r < preview.sheets.at(0).rowCount(); ++r)
        for (int c = 0; c < preview.sheets.at(0).columnCount(); ++c)
            shown << WorkbookCellText(preview.sheets.at(0).cell(r, c));
    const double previewTime = t.elapsed() / 1000.0;

    t.restart();
    const Workbook book = Workbook::read(xlsx);
    const double readTime = t.elapsed() / 1000.0;
    const WorkbookSheet &sheet = book.sheets.at(0);
    ImportWorkbookSheet(sheet, 0, 0, sheet.rowCount() - 1, sheet.columnCount() - 1,
                        dir.filePath(QStringLiteral("Big")));
    const double ours = t.elapsed() / 1000.0;

    std::printf("  preview of the first 100 rows:          %.3f s (asked: below 0.5 s; %lld cells)\n",
                previewTime, static_cast<long long>(shown.size()));
    std::printf("  import (read %.2f s, table written):    %.2f s\n", readTime, ours);
    if (sofficeOk) {
        std::printf("  soffice --headless --convert-to csv:    %.2f s\n", lo);
        std::printf("  ratio import / soffice: %.2f (asked: at most 2)\n", ours / lo);
    } else {
        std::printf("  soffice failed: %s\n", soffice.readAllStandardError().constData());
    }

    return 0;
}
