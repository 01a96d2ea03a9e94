// Printing a result table: the page plan, and a real print to PDF read back by pdftotext.

#include "workspace/output/ui/GridPrinter.h"
#include "workspace/output/OutputTestUtil.h"

#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;
using namespace outputtest;

namespace
{

std::vector<std::vector<int>> rowsOf(const std::vector<GridPage> &pages)
{
    std::vector<std::vector<int>> r;
    for (const GridPage &p : pages)
        r.push_back(p.rows);
    return r;
}

std::vector<std::vector<int>> columnsOf(const std::vector<GridPage> &pages)
{
    std::vector<std::vector<int>> r;
    for (const GridPage &p : pages)
        r.push_back(p.columns);
    return r;
}

} // namespace

TEST(GridPrinter, PagesRepeatFixedRowsAndColumnsAndRunDownThenAcross)
{
    // Room for the fixed column and two body columns, the fixed row and two body rows.
    const auto pages = PlanGridPages({50, 100, 100, 100}, {10, 20, 20, 20, 20}, 1, 1, 260, 55);
    using V = std::vector<std::vector<int>>;
    EXPECT_EQ(rowsOf(pages), (V{{0, 1, 2}, {0, 3, 4}, {0, 1, 2}, {0, 3, 4}}));
    EXPECT_EQ(columnsOf(pages), (V{{0, 1, 2}, {0, 1, 2}, {0, 3}, {0, 3}}));
}

TEST(GridPrinter, OversizedRowsStillGetAPageEach)
{
    using V = std::vector<std::vector<int>>;
    EXPECT_EQ(rowsOf(PlanGridPages({10}, {10, 100, 100}, 1, 0, 50, 50)), (V{{0, 1}, {0, 2}}));
    // Only fixed rows: one page with them.
    EXPECT_EQ(rowsOf(PlanGridPages({10}, {10, 10}, 2, 0, 50, 50)), (V{{0, 1}}));
    // No fixed rows at all.
    EXPECT_EQ(rowsOf(PlanGridPages({10}, {30, 30, 30}, 0, 0, 50, 65)), (V{{0, 1}, {2}}));
}

TEST(GridPrinter, AThreePagePdfRepeatsTheHeaderRowsAndTheTitle)
{
    if (!haveProgram("pdftotext"))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Nine body rows of twenty lines each: three fit on an A4 page below the two header rows.
    ResultTable t(11, 4);
    t.setFixedRows(2);
    t.setFixedColumns(1);
    t.setRow(0, {"No", "First heading", "KEYCOLUMN", "Second heading"});
    t.setRow(1, {"#", "units", "KEYCOLUMN", "notes"});
    t.setColumnHidden(2, true);
    for (int r = 1; r <= 9; ++r) {
        QStringList lines;
        for (int l = 1; l <= 20; ++l)
            lines.append(QStringLiteral("text %1.%2").arg(r).arg(l));
        t.setRow(r + 1, {QStringLiteral("Row%1").arg(r), lines.join('\n'), "KEYCOLUMN",
                         QStringLiteral("n%1").arg(r)});
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("grid.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // How many rows fit a page depends on the fonts the machine has; the grid needs several.
    const int count = PrintGrid(printer, t, "Grid title");
    ASSERT_GE(count, 2);

    const QString text = QString::fromUtf8(run("pdftotext", {pdf, "-"}));
    QStringList pages = text.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_EQ(pages.size(), count);
    int lastPage = 0;
    for (int p = 0; p < count; ++p) {
        const QString &page = pages[p];
        for (const char *header : {"Grid title", "First heading", "Second heading", "units", "notes", "No"})
            EXPECT_TRUE(page.contains(QLatin1String(header))) << "page " << p + 1 << " lacks " << header;
        EXPECT_FALSE(page.contains(QLatin1String("KEYCOLUMN")));
    }
    // Every row starts on one page, in order.
    for (int r = 1; r <= 9; ++r) {
        int found = -1;
        for (int p = 0; p < count; ++p)
            if (pages[p].contains(QStringLiteral("Row%1").arg(r)))
                found = found < 0 ? p : found;
        ASSERT_GE(found, lastPage) << "row " << r;
        lastPage = found;
    }
    EXPECT_EQ(lastPage, count - 1);
}
