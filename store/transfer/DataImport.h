#pragma once
// Imports of other programs' data files as new projects: delimited text (.TAB, .CSV, .DAT) and
// SPSS files (.sav, .zsav, .por). The reading is the conversion engine's; here the columns
// become variables (names, types, labels) and the records become cases.
//
// Every import builds the whole project (table, memo file, dictionary, labels) in a staging
// folder beside the target and moves it in only when complete: a refused file, an error or a
// Cancel leaves an existing project of that name exactly as it was.
//
// Each kind of source has its own file (DelimitedImport.cpp, SpssImport.cpp, WorkbookImport.cpp,
// DbaseImport.cpp, AccessImport.cpp); the steps they share are in ImportSteps.h.

#include "platform/text/AppError.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace corvanel
{

class DbfTable;
struct WorkbookSheet;

// Set when an import ended without a project, so that none is opened. The new-project window
// clears it before an import.
extern bool ImportFailed;

// A cancelled import ("N of M cases").
class ImportCancelled : public AppError
{
  public:
    using AppError::AppError;
};

// The number in an imported text, read with "." as the decimal separator whatever the user's
// locale: a text holding "/" (a date), an empty text or one that does not convert is
// MissingDouble.
double ParseImportNumber(const QString &text);
// Whether a value makes its column a number column: it begins with ",", "-", "." or a digit,
// reads as a number by ParseImportNumber's rule, and is not a digit string with a leading zero
// (a postcode or an identifier such as "01234").
bool IsImportNumber(const QString &text);
// A date in an imported text: year-month-day ("2001-03-12"), or three numbers joined by the
// user's date separator in the order of the user's short date format. Two-digit years below 50
// are in the 2000s.
bool ParseImportDate(const QString &text, QDate &date);

// Replaces the DOS (code page 437) letters of a text read as ANSI by their ANSI letters.
QString ConvertOemAccents(const QString &text);

// Stores a plain text into a document field of the table's current record (in edit): every
// " /p/ " ends a paragraph; the text becomes a rich-text document with every character kept.
void StoreDocumentText(DbfTable &table, int field, const QString &text);

// A name read from a file made a valid variable name: upper-cased; leading characters dropped
// while they are not letters A to Z and at least two remain; every later character other than
// a letter, a digit or "_" made "_"; cut to 10 characters.
QString FixVariableName(const QString &text);

// The variable name of an SPSS variable: upper-cased; a leading "$" goes to the end as "X"
// ("$CASE" gives CASEX), a leading "@" is dropped; characters before the first letter A to Z
// move to the end; every character other than a letter or a digit becomes "_"; cut to 10
// characters. '' when the name holds no letter A to Z.
QString SpssVariableName(const QString &name);

// Turns a delimited text file into the case table of the project projectBase + ".DBF" (with
// its dictionary). Returns true when the project was written; false, with ImportFailed set,
// when the file holds no record or the user declined the replacements of characters the
// project cannot store. Throws AppError on a file or table error, and ImportCancelled when the
// progress window's Cancel stopped it; ImportFailed is set then too.
bool ImportTabFile(const QString &dataFile, bool convertAccents, const QString &projectBase);

// Turns an SPSS file into the case table of the project projectBase + ".DBF", with variable
// labels as descriptions and value labels as label lines. Same results as ImportTabFile.
bool ImportSpssFile(const QString &dataFile, const QString &projectBase);

// Turns rows firstRow..lastRow and columns firstColumn..lastColumn (from 0, inclusive) of a
// workbook sheet into the case table of the project projectBase + ".DBF": the cells are
// written to a tab-delimited file in a private temporary folder (numbers with ".", dates as
// "yyyy-MM-dd", a line break in a cell kept) which ImportTabFile reads without accent
// conversion, every row kept (the "*" comment rule is for text files); the file is removed in
// every case. The range is checked first: more than 255 columns is refused before anything is
// written, an empty range says so. Messages name the sheet and workbookFile. Same results as
// ImportTabFile.
bool ImportWorkbookSheet(const WorkbookSheet &sheet, int firstRow, int firstColumn, int lastRow,
                         int lastColumn, const QString &projectBase, const QString &workbookFile = QString());

// Turns a dBase table (.dbf, with its .fpt memo file) into the case table of the project
// projectBase + ".DBF": a copy of the table in a private temporary folder is read by our table
// engine (the source is never opened for writing) and written as a tab-delimited file that
// ImportTabFile reads, its deleted records left out. Same results as ImportTabFile.
bool ImportDbfFile(const QString &dataFile, const QString &projectBase);

// The conversion engine's format code of a file name (the upper-cased name searched in a fixed
// order, the first match wins): ".DBF" 6, ".XLS" 7, ".WKS"/".WK1" 0, ".WK3"-".WK5" 1, ".DB" 10,
// ".WB"/".WQ" 11, ".WR1"/".WRK" 15, ".TAB"/".CSV" 18, else -1.
int ImportFormatCode(const QString &fileName);
// Converts a file of the engine's formats into a tab-delimited file (UTF-8 with a byte-order
// mark, names on the first line, deleted records left out). This system converts dBase tables
// (through a copy read by our table engine); other codes show "Could not open input_file "
// with the code. Failures go to the error box; false then.
bool ConvertWithDataFileEngine(const QString &dataFile, const QString &tabFile);

// ---- Access databases ----

// The field an Access column becomes: type letter ('C', 'I', 'B', 'D', 'L', 'T'; 0 when the
// column is left out), length and the dictionary's decimals. Yes/no "L"; byte, integer and long
// "I"; currency, single, double and decimal a double shown with 2 decimals; date "D"; text "C"
// with its size, or a document ("T") above 254 characters; memo a document; long binary,
// OLE and GUID left out, as is any unknown type (unknown then tells why).
struct AccessFieldPlan {
    char type = 0;
    int length = 0;
    int displayDecimals = 0;
    bool unknown = false;
};
AccessFieldPlan AccessFieldFor(int typeCode, int size);

// The variable name of an Access column: upper-cased, its leading characters moved to its end
// until it begins with a letter A to Z, every later character other than a letter or a digit
// made "_", cut to 10 characters. '' when the name holds no letter A to Z.
QString AccessVariableName(const QString &name);

// Copies a table of an Access database into the case table of the project projectBase +
// ".DBF" through the type map, memos into documents through StoreDocumentText. Rows the table
// refuses are counted and reported, memos longer than the reader holds too; columns of an
// unknown type are named in a message. Same results as ImportTabFile.
bool ImportAccessTable(const QString &databaseFile, const QString &tableName, const QString &projectBase);

} // namespace corvanel
