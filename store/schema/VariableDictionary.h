#pragma once
// The variable dictionary: one VariableInfo per field of the case table, in field order, kept in
// VarList and on disk in the ".STR" file beside the table (cp1252 text, CR LF lines: the header
// line, then one line of 18 tab-separated columns per variable).

#include "platform/text/AppError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvanel
{

struct VariableInfo {
    QString Name;
    int FieldType = 0;     // type number of the field (FieldType of platform/table)
    int NumericFlag = 1;   // column 2, carried
    int Width = 0;         // column 4, carried
    int Decimals = 2;      // decimals shown for the variable's numbers
    bool ReadOnly = false; // column 3
    QString Column6Text;   // columns 6, 8, 10, 13: carried, at most 20 characters
    QString Column8Text;
    QString Column10Text;
    QString Column13Text;
    int Column7Byte = 1; // columns 7, 9: carried
    int Column9Byte = 1;
    QString ShortDescription;
    QString LongDescription;  // several lines
    QString Formula;          // expression of a computed variable
    QStringList Labels;       // value label lines "1 = 'Female'"
    qint32 LinkedLabels = -1; // index in VarList of the variable whose labels this one uses
    int Column12Byte = 0;     // column 12, carried
    // Numeric columns of the variable's dictionary line that could not be read: the column
    // number, its text as read and the value the field held then. The text is written back
    // unchanged while the field still holds that value, so a save never puts defaults over
    // what the line said.
    struct UnreadColumn {
        int column = 0;
        QString text;
        int value = 0;
    };
    QList<UnreadColumn> UnreadColumns;
};

// A number of the dictionary file that is not a whole number in its column's range (the
// conversion error of the open sequence).
class DictionaryError : public AppError
{
  public:
    using AppError::AppError;
};

// Records are shared so that a reference kept by a window stays valid after a rebuild of VarList.
using VariableRef = std::shared_ptr<VariableInfo>;

extern QList<VariableRef> VarList;
extern VariableRef CurrentVariable;

// A record with the defaults of a table field (width 8 for a plain-memo field), appended to
// VarList; it becomes CurrentVariable.
VariableRef AddVariable(const QString &name, int fieldType, int width, int decimals);
// A record for an import: all zero or empty except NumericFlag, Column7Byte and Column9Byte 1 and
// LinkedLabels -1. It becomes CurrentVariable but is not appended.
VariableRef NewVariableInfo();
// Empties VarList (the close sequence).
void ClearVarList();

// Rebuilds VarList from DM.Table1's fields and the dictionary file of ProjectFileName. A line whose
// name is not a field (exact case) is skipped. A numeric column that is not a whole number (or
// is out of its column's range) leaves its field at the default and is kept as read (see
// UnreadColumns); the line's other columns are applied, and once the whole file is read (and
// the table's controls are enabled again) a DictionaryError names every such column. A missing
// or unreadable file leaves the defaults and DictionaryHeader as they were.
void LoadStructure();
// Writes the dictionary file of the open project from VarList (DictionaryHeader first);
// failures are not reported. Every line written reads back: tabs and line breaks inside a column
// become blanks (line breaks of the long description are encoded, whatever their form), and the
// byte columns are kept within 0..255.
bool SaveStructure();
// The dictionary text SaveStructure writes (without the file).
QByteArray DictionaryBytes();

VariableRef FindVariable(const QString &name); // exact name; nullptr when none
int VariableIndex(const QString &name);        // exact name; -1 when none
QString VariableLabel(const QString &name);    // ShortDescription; '' when none

// Display text of a field value of DM.Table1: labels or numbers for number fields (types 2, 3
// and 6), '' for missing values (MissingInteger, MissingDouble, -9999) or when the field has no
// variable; other fields unchanged. Throws TableError for a field name the table does not have.
QString FormatFieldValue(const QString &fieldName, const QString &valueText);
// The same for VarList[index], with "(missing)" for missing values.
QString FormatVariableValue(int index, const QString &valueText);

// The lines of a cp1252 text file of the project (lines end in CR LF, LF or CR; the end of the
// last line makes no further line); nothing when the file is missing or cannot be read.
std::optional<QStringList> ReadProjectTextLines(const QString &path);

// The number in fixed notation with the given decimals and at most 10 significant digits
// (scientific notation beyond).
QString FormatFixed10(double value, int decimals);

} // namespace corvanel
