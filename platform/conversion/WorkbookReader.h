#pragma once
// Workbooks as grids of values: .xlsx and .ods read by our own reader over libzip and
// QXmlStreamReader, .xls through freexl. Every sheet is read with its used cells as values
// (numbers, dates, texts, Booleans; formulas give their cached values); merged cells keep their
// value in the top-left cell only. Dates follow the workbook's date system (1900 or 1904) and
// are held as serials (days since 30 December 1899).
//
// A damaged, truncated or hostile file is refused with a clear message (WorkbookError): the
// entries of a zip archive are capped in size, both as announced and as inflated; the cells a
// workbook may hold are capped by the size of its file (repeated cells and rows included); a
// cell's text is capped at 64,000 characters (the message names the cell); only the shared
// strings that cells use are kept. Of an .xls, the cached results of formulas and the Boolean
// and error cells, which freexl does not give, are read from its BIFF records.

#include "platform/text/AppError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace corvanel
{

class WorkbookError : public AppError
{
  public:
    using AppError::AppError;
};

struct WorkbookCell {
    enum Kind : std::uint8_t { Empty, Number, Date, Text, Boolean, Error };
    Kind kind = Empty;
    double number = 0; // Number; Date: the serial; Boolean: 0 or 1
    QString text;      // Text; Error: the error text ("#DIV/0!")
};

struct WorkbookSheet {
    QString name;
    // rows[r][c], both from 0; a row holds cells up to its last used one.
    std::vector<std::vector<WorkbookCell>> rows;
    // Cells whose value the reader could not read ("B7"), or what it could not read of the
    // sheet; the import lists them and asks before going on without them.
    QStringList unreadable;
    int columnCount() const;
    int rowCount() const { return int(rows.size()); }
    const WorkbookCell &cell(int row, int column) const;
};

class Workbook
{
  public:
    // Reads the workbook at path, the format chosen by the extension (.xlsx, .xlsm, .ods,
    // .xls). With a row limit (a preview), each sheet holds only its first rowLimit rows and
    // the reading of a sheet stops there. Throws WorkbookError.
    static Workbook read(const QString &path, int rowLimit = -1);
    // The largest inflated size of one entry of a zip workbook.
    static constexpr qint64 MaxEntrySize = qint64(512) * 1024 * 1024;

    std::vector<WorkbookSheet> sheets;
    bool date1904 = false;
    bool limited = false; // some sheet had rows beyond the row limit
};

// The text a grid shows for a cell, and the intermediate tab file holds: numbers with "." and
// their shortest exact digits, dates as "yyyy-MM-dd" (with " hh:mm:ss" when they carry a time),
// a time of day alone (a serial below 1) as "hh:mm:ss", Booleans as "True" and "False", errors
// as their text ("#DIV/0!"), texts as they are.
QString WorkbookCellText(const WorkbookCell &cell);

// "A".."Z", "AA", "AB"... for columns from 0.
QString WorkbookColumnName(int column);

// Writes rows firstRow..lastRow and columns firstColumn..lastColumn (from 0, inclusive) of a
// sheet as a tab-delimited file: UTF-8 with a byte-order mark, CR LF line ends, a field holding
// a tab, a quote or a line break written in double quotes (a doubled quote inside), so a line
// break in a cell stays a line break. Written to a temporary file and renamed. Throws AppError.
void WriteWorkbookTabFile(const WorkbookSheet &sheet, int firstRow, int firstColumn, int lastRow,
                          int lastColumn, const QString &path);

} // namespace corvanel
