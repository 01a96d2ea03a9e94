#pragma once
// The file formats of a saved result table. Only the shown columns are written; hidden
// columns (the keys of the hits) never leave the program.
// - Text: every column padded with blanks to its widest line; a multi-line row takes as many
//   lines as its tallest cell. UTF-8 with a byte-order mark, CR LF.
// - Tab / comma delimited: one line per row; a field holding the delimiter, a double quote or a
//   line break is quoted, its quotes doubled, its line breaks kept (LF). UTF-8 with a byte-order
//   mark, CR LF (a result may hold any character; spreadsheets read the mark).
// - HTML: one table, fixed rows as header cells, every text escaped, line breaks as <br>.
//   UTF-8.
// - Excel: a real .xlsx workbook (libxlsxwriter). Cells that read as plain decimal numbers
//   ("12", "-3.50", "12.5%") are stored as numbers with a format that shows them as they were;
//   cells of a date column (ResultTable::setDateColumn) that read as dates of its format are
//   date cells; every other cell is a text, a literal "_xHHHH_" in it escaped as the format asks.
// Every file is replaced atomically; a failure raises GridWriteError and leaves the old file.

#include "platform/text/AppError.h"

#include <QByteArray>
#include <QChar>
#include <QString>

namespace corvanel
{

class ResultTable;

class GridWriteError : public AppError
{
  public:
    using AppError::AppError;
};

// The formats in the order of the table save dialog's filters (1..5); None writes nothing.
enum class TableFormat { None = 0, Text = 1, Tab = 2, Csv = 3, Html = 4, Excel = 5 };

QByteArray GridToText(const ResultTable &grid);
QByteArray GridToDelimited(const ResultTable &grid, QChar delimiter);
QByteArray GridToHtml(const ResultTable &grid);

// A cell's text as an Excel number: true with the value and its number format when the text
// is a plain decimal number (optionally ending in "%"); leading zeros ("007") stay text.
bool CellAsNumber(const QString &text, double &value, QString &numberFormat);

// Writes an .xlsx workbook with one sheet.
void SaveGridAsXlsx(const ResultTable &grid, const QString &fileName);
// Writes the grid in the given format.
void SaveGrid(const ResultTable &grid, const QString &fileName, TableFormat format);

} // namespace corvanel
