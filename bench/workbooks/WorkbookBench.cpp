// Times the workbook import on a large .xlsx (100,000 rows x 20 columns: texts, numbers and
// dates, written by libxlsxwriter) and, in the same run, LibreOffice's conversion of the same
// workbook to CSV (soffice --headless --convert-to csv); then the preview of its first rows.
// Usage: bench_workbooks [rows]   (needs soffice)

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    TempFolder = dir.path() + QLatin1Char('/');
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
