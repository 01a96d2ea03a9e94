/*
 * Prints a ResultTable. PrintGrid measures every shown column and every row in a 9-point cell
 * font, and PlanGridPages cuts them into pages through bands. Each page is drawn with the title,
 * the fixed rows and columns, and one band of body rows and columns. All sizes are printer device
 * pixels, converted from points by the printer resolution. Column numbers on a page are places in
 * the shown list and map to grid columns through it.
 */
#include "workspace/output/ui/GridPrinter.h"

#include "workspace/output/ResultTable.h"

#include <QFont>
#include <QFontMetrics>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <numeric>

namespace corvanel
{

namespace
{

// Cuts the body items [first, count) into bands whose size fits beside the fixed ones.
std::vector<std::vector<int>> bands(const std::vector<int> &sizes, int fixed, int room)
{
    // The first `fixed` entries of sizes are the fixed items that repeat on every page. Packing is
    // greedy: an item starts a new band when it would push the band past room, but a band always
    // holds at least one item. Example: sizes {30, 40, 50, 60}, fixed 1 and room 120 give the
    // bands {1, 2} (30+40+50 = 120) and {3}.
    const int fixedSize = std::accumulate(sizes.begin(), sizes.begin() + fixed, 0);
    std::vector<std::vector<int>> result;
    std::vector<int> band;
    int used = fixedSize;
    for (int i = fixed; i < int(sizes.size()); ++i) {
        if (!band.empty() && used + sizes[size_t(i)] > room) {
            result.push_back(band);
            band.clear();
            used = fixedSize;
        }
        band.push_back(i);
        used += sizes[size_t(i)];
    }
    // With no body items, one empty band is still returned, so a table made only of fixed rows or
    // columns still gets a page.
    if (!band.empty() || result.empty())
        result.push_back(band);
    return result;
}

constexpr double MarginMm = 5.0;      // left, right, header and footer margins
constexpr double TitleSpacingPt = 10; // between the title and the table
constexpr double CellPaddingPt = 2;

QString cellText(const ResultTable &grid, int row, int column)
{
    QString text = grid.cell(row, column);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

std::vector<GridPage> PlanGridPages(const std::vector<int> &columnWidths, const std::vector<int> &rowHeights,
                                    int fixedRows, int fixedColumns, int pageWidth, int pageHeight)
{
    // The fixed counts are clamped to the number of sizes, so the sums in bands stay in range.
    fixedRows = qBound(0, fixedRows, int(rowHeights.size()));
    fixedColumns = qBound(0, fixedColumns, int(columnWidths.size()));
    const auto rowBands = bands(rowHeights, fixedRows, pageHeight);
    const auto columnBands = bands(columnWidths, fixedColumns, pageWidth);
    std::vector<GridPage> pages;
    // Column bands form the outer loop, so pages go down all row bands of one column band before
    // moving right.
    for (const auto &columns : columnBands) {
        for (const auto &rows : rowBands) {
            GridPage page;
            for (int r = 0; r < fixedRows; ++r)
                page.rows.push_back(r);
            page.rows.insert(page.rows.end(), rows.begin(), rows.end());
            for (int c = 0; c < fixedColumns; ++c)
                page.columns.push_back(c);
            page.columns.insert(page.columns.end(), columns.begin(), columns.end());
            pages.push_back(std::move(page));
        }
    }
    return pages;
}

int PrintGrid(QPrinter &printer, const ResultTable &grid, const QString &title)
{
    // The margins are set before the painter begins, so the device size read below is that of the
    // printable area inside them.
    printer.setPageMargins(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
    QPainter painter;
    // A printer that cannot start painting yields zero pages.
    if (!painter.begin(&printer))
        return 0;
    const double dpi = printer.resolution();
    // Rounds points to device pixels: at 600 dpi, 10 points give 10 × 600 / 72 = 83.3, rounded to
    // 83.
    const auto points = [dpi](double pt) { return int(pt * dpi / 72.0 + 0.5); };
    const QRect area(0, 0, painter.device()->width(), painter.device()->height());

    QFont titleFont(QStringLiteral("Arial"), 14, QFont::Bold);
    QFont cellFont(QStringLiteral("Arial"), 9);
    titleFont.setPointSizeF(14);
    cellFont.setPointSizeF(9);
    painter.setFont(titleFont);
    const QFontMetrics titleMetrics(titleFont, painter.device());
    const QString titleText = title.trimmed();
    // The title height is its line count times the line spacing, plus the spacing above the table;
    // an empty title takes no room.
    const int titleHeight =
        titleText.isEmpty() ? 0
                            : int(titleText.split(QLatin1Char('\n')).size()) * titleMetrics.lineSpacing() +
                                  points(TitleSpacingPt);

    painter.setFont(cellFont);
    const QFontMetrics metrics(cellFont, painter.device());
    const int pad = points(CellPaddingPt);
    const std::vector<int> shown = grid.visibleColumns();
    int fixedColumns = 0;
    // Counts only the shown fixed columns. Because visibleColumns is ascending, these are the
    // first entries of shown, as PlanGridPages expects.
    for (int c : shown)
        if (c < grid.fixedColumns())
            ++fixedColumns;

    std::vector<int> widths(shown.size(), 0);
    std::vector<int> heights(size_t(grid.rows()), 0);
    for (int r = 0; r < grid.rows(); ++r) {
        int lines = 1;
        for (size_t i = 0; i < shown.size(); ++i) {
            const QStringList parts = cellText(grid, r, shown[i]).split(QLatin1Char('\n'));
            lines = qMax(lines, int(parts.size()));
            for (const QString &part : parts)
                widths[i] = qMax(widths[i], metrics.horizontalAdvance(part) + 2 * pad);
        }
        heights[size_t(r)] = lines * metrics.lineSpacing() + 2 * pad;
    }
    for (int &w : widths)
        w = qMin(qMax(w, 2 * pad + metrics.averageCharWidth()), area.width());
    // At least 1, so the planner gets a positive room even when the title fills the page.
    const int tableRoom = qMax(1, area.height() - titleHeight);
    // Rows are capped to the room below the title in the same way.
    for (int &h : heights)
        h = qMin(h, tableRoom);

    const std::vector<GridPage> pages =
        PlanGridPages(widths, heights, grid.fixedRows(), fixedColumns, area.width(), tableRoom);
    // Decided once for the whole table, so every page uses the same border style.
    const bool allLines = grid.hasMultiLineCells();
    int printed = 0;
    for (const GridPage &page : pages) {
        // newPage runs only between pages, since the first page exists once painting has begun.
        if (printed > 0)
            printer.newPage();
        ++printed;
        if (!titleText.isEmpty()) {
            painter.setFont(titleFont);
            painter.drawText(QRect(area.left(), area.top(), area.width(), titleHeight),
                             Qt::AlignHCenter | Qt::AlignTop, titleText);
            painter.setFont(cellFont);
        }
        int tableWidth = 0, tableHeight = 0;
        for (int c : page.columns)
            tableWidth += widths[size_t(c)];
        for (int r : page.rows)
            tableHeight += heights[size_t(r)];
        // Centres the table when it is narrower than the area; otherwise it starts at the left
        // edge.
        const int left = area.left() + qMax(0, (area.width() - tableWidth) / 2);
        const int top = area.top() + titleHeight;
        int y = top;
        for (int r : page.rows) {
            int x = left;
            for (int c : page.columns) {
                const QRect cellRect(x, y, widths[size_t(c)], heights[size_t(r)]);
                const int column = shown[size_t(c)];
                // The fixed test uses the grid column, not the place in the shown list.
                if (r < grid.fixedRows() || column < grid.fixedColumns())
                    painter.fillRect(cellRect, QColor(0xE8, 0xE8, 0xE8));
                if (allLines)
                    painter.drawRect(cellRect);
                painter.save();
                // Clipping keeps overflowing text out of neighbouring cells; save and restore drop
                // the clip before the next cell.
                painter.setClipRect(cellRect);
                painter.drawText(cellRect.adjusted(pad, pad, -pad, -pad), Qt::AlignLeft | Qt::AlignTop,
                                 cellText(grid, r, column));
                painter.restore();
                x += widths[size_t(c)];
            }
            y += heights[size_t(r)];
        }
        if (!allLines)
            painter.drawRect(QRect(left, top, tableWidth, tableHeight));
    }
    painter.end();
    // Returns the number of pages begun, which equals pages.size() once painting has started.
    return printed;
}

} // namespace corvanel
