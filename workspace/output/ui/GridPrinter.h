#pragma once
// Printing a result table: the title box on top of every page (Arial 14 bold, 10 points
// above the table), the table centred, margins of 5 mm, the fixed rows and the fixed columns
// repeated on every page. Borders: every cell line when a cell holds several lines, else a
// frame around the table only. Hidden columns are not printed.

#include <QString>

#include <vector>

class QPrinter;

namespace corvanel
{

class ResultTable;

// One printed page: the grid rows (fixed rows first) and the shown columns (fixed columns
// first) it holds, as indexes into the grid's rows and into its list of shown columns.
struct GridPage {
    std::vector<int> rows;
    std::vector<int> columns;
};

// Splits a table into pages: body rows and body columns are cut into bands that fit beside
// the fixed ones (at least one body row and column a page); pages run down a column band,
// then across. columnWidths are those of the shown columns, rowHeights those of all rows.
std::vector<GridPage> PlanGridPages(const std::vector<int> &columnWidths, const std::vector<int> &rowHeights,
                                    int fixedRows, int fixedColumns, int pageWidth, int pageHeight);

// Prints the table with its title on the printer; returns the number of pages printed.
int PrintGrid(QPrinter &printer, const ResultTable &grid, const QString &title);

} // namespace corvanel
