#pragma once
// Export of the open project's cases to a delimited text file: a header line of the variable
// names, then one line per case that the filter shows, in the table's order (cp1252, CR LF).

#include <QString>

#include <functional>

namespace corvanel
{

class DbfTable;

enum class DelimitedKind : int {
    Comma = 0,     // "," with short and long texts in double quotes
    Tab = 1,       // tab, no quotes
    TabQuoted = 2, // tab with short texts in double quotes (read by the conversion engine)
};

struct DelimitedExportOptions {
    DelimitedKind kind = DelimitedKind::Comma;
    bool fullPrecision = false;     // numbers with all their digits, else with the variable's decimals
    QString decimalSeparator = "."; // of the numbers written with the variable's decimals
    std::function<void(int cases)> progress; // every 100 cases
    std::function<bool()> stop;              // true ends the export; nothing is written then
    // Asked, before the file is put in place, when values hold characters cp1252 cannot hold
    // (they would be written as "?"): the number of such values; false keeps the target as it was.
    std::function<bool(int values)> acceptLossy;
    // UTF-8 with a byte-order mark instead of cp1252 (the conversion's file of a workbook, which
    // holds any character): nothing is lossy, nothing is asked.
    bool unicode = false;
};

struct DelimitedExportResult {
    int cases = 0;        // lines of cases written
    int lossyValues = 0;  // values with characters cp1252 cannot hold
    bool written = false; // the file was put in place (false after a stop or a refusal)
};

// Writes the file through the atomic writer (a temporary name beside path, every write and the
// flush checked, renamed over path only then); a stop, a refusal or a failure (a full disk, thrown
// as AppError) leaves path as it was. A text value holding a line end is quoted in a tab file
// (its rows stay whole, the import reads it back), and in the conversion's file every text value
// is quoted. Variables are VarList's,
// in order; the table is read through a read-only cursor (its record pointer does not move).
DelimitedExportResult WriteDelimitedText(const DbfTable &table, const QString &path,
                                         const DelimitedExportOptions &options);

// The store's command form: DM.Table1 and VarList with the progress window ("Exporting file",
// the case count every 100 cases, Cancel through AbortRequested) and the question about
// characters cp1252 cannot hold. Full precision or the variables' decimals with the user's
// decimal separator.
DelimitedExportResult ExportDelimitedText(const QString &path, int kind, bool fullPrecision,
                                          bool unicode = false);

// A document's rich text on one line that reads as the same document: line ends go where RTF
// reads them as nothing; after a control word one becomes a blank (its delimiter), after a lone
// backslash "par " (the paragraph mark it stands for).
QString RtfOnOneLine(const QString &rtf);

} // namespace corvanel
