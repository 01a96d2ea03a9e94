#pragma once
// Export of the open project's case table to another file: delimited text, a copy as a new
// project, or a workbook (.xlsx) or xBase table (.DBF) converted from a temporary tab file.
// The target is chosen by the file name's extension; formats with no writer on this system are
// left out of the dialog's filter and refused by name.

#include "platform/conversion/DataFileReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvanel
{

// What a file name's extension asks for.
enum class ExportTarget {
    Tab,         // tab-delimited text
    Csv,         // comma-delimited text
    Project,     // a copy as a new project
    Conversion,  // a workbook or a table converted from a tab file
    NotWritable, // a spreadsheet or database format no library of this system writes
    Unknown,     // "File extension unknown!"
};

// A filter of the export dialog (only the formats this system writes, in the dialog's order).
struct ExportFilter {
    QString description;
    QStringList masks;
    QString extension; // appended to a name typed without one
};
QList<ExportFilter> ExportDataFilters();

// The extension that chooses the target: upper-cased, at most the point and three letters;
// '' when the name has none.
QString ExportExtension(const QString &fileName);
// The name with the filter's extension appended when it has none.
QString ExportFileName(const QString &chosenName, const QString &filterExtension);
ExportTarget ExportTargetOf(const QString &fileName);
// The conversion engine's format code of a path (the upper-cased path searched in a fixed
// order): ".DBF" 6, ".XLS" 7, ".WKS"/".WK1" 0, ".WK3"-".WK5" 1, ".DB" 10, ".WB"/".WQ" 11,
// ".WR1"/".WRK" 15, ".TAB"/".CSV" 18, else -1.
int ExportFormatCode(const QString &fileName);

// A column of the tab file as the case table holds it, so that the target keeps the type.
struct ExportColumn {
    enum Kind { Text, LongText, Integer, Number, Boolean, Date, DateTime };
    QString name;
    Kind kind = Text;
    int width = 0;    // Text: the field's length
    int decimals = 0; // Number
};
// The columns of VarList over the open case table, in the order the tab file writes them.
std::vector<ExportColumn> ExportColumnsOfTable();

struct ConvertResult {
    bool written = false;
    qint64 records = 0;
    int cutTexts = 0; // texts longer than a cell holds, cut
};
// Converts the tab file (names on the first line, texts in double quotes, numbers with ".",
// dates as MM/DD/YYYY) into outFile by its format code: .xlsx by the workbook writer, .DBF by
// the case-table engine. Messages as the conversion engine gives them ("Could not open file ",
// "Could not open output file ", "Error transferring records ", each with the code) go to the
// error box; a failure or a stop (AbortRequested) leaves outFile as it was.
ConvertResult ConvertForExport(const QString &tabFile, const QString &outFile,
                               const std::vector<ExportColumn> &columns);

// Copies the records of DM.Table1 that pass the case filter, with their memos, and the
// project's ".STR", ".VLB", ".SET", ".OPT" and ".LPJ" companions into a new project named
// after lpjFile, built aside and moved in whole (an old project of that name goes entirely:
// its memo, index and note files never linger). Throws AppError; returns the records copied.
int CopyProjectForExport(const QString &lpjFile);

// The export command's work on a chosen name (the extension already settled): writes the
// target by its kind, shows failures in the error box. True when the target was written.
bool ExportCaseTable(const QString &fileName);

} // namespace corvanel
