#pragma once
// Variable definitions of a new project (or of variables added to the open one), kept apart
// from the window that edits them: the rows of the definitions grid, the checks on a new
// name, the field definitions the rows give, the dictionary and labels they set, and the
// creation of a blank project's files without ever leaving a mix of old and new files.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace corvanel
{

// The types offered by the "Data type:" list, in its order.
enum class NewVariableType { NominalOrdinal, Numeric, Date, Boolean, ShortString, Document };

// One row of the definitions grid: 0 the name, 1 the type text, 2 the description, 3 the
// hidden extra column (decimals, length, the value texts joined by CR LF, or "@" and the name
// of the variable whose labels are used).
struct VariableDefinitionRow {
    QString name;
    QString typeText;
    QString description;
    QString extra;
};

// What the entry fields hold when "Add" is pressed.
struct VariableDefinitionEntry {
    QString name;
    QString description;
    NewVariableType type = NewVariableType::Numeric;
    bool isFloat = false; // Numeric: "Floating point" rather than "Integer"
    int decimals = 0;     // Numeric, Floating point
    int length = 10;      // Short string, 1 to 255
    QStringList values;   // Nominal/Ordinal: the value texts
    QString linkToVar;    // Nominal/Ordinal: the variable whose labels are used ('' for none)
};

// The grid row of an entry.
VariableDefinitionRow MakeDefinitionRow(const VariableDefinitionEntry &entry);

// The words a variable may not be called (compared without case).
const QStringList &ReservedVariableWords();

// Checks a new name against the rows already defined and, when variables are added to the open
// project, the fields of its case table (existingFields, compared without case since field
// names ignore case). Returns the message to show, '' when the name is accepted:
// "Variable name already exists", "Variable name contains illegal characters", or the name
// followed by " is a reserved word. Please use another name!".
QString CheckNewVariableName(const QString &name, const std::vector<VariableDefinitionRow> &rows,
                             const QStringList &existingFields);

// Whether the name field takes a typed character at a position: letters and "_" first, then
// also digits. (Backspace, Tab and Enter are the window's business.)
bool AcceptVariableNameChar(QChar c, int position);

// The value editor's lines on OK: trimmed of blanks, empty lines and exact repeats dropped (the
// first stays).
QStringList CleanValueLines(const QStringList &lines);

// The value editor's "Link to values in:" entries after "<none>": when variables are added to
// the open project, every variable of VarList with labels of its own; then every Nominal/Ordinal
// row that is not itself linked.
QStringList ValueLinkCandidates(const std::vector<VariableDefinitionRow> &rows, bool addingToProject);
// The value texts shown for a chosen link: from the grid row of that name when there is one
// (a new project, or a row not yet a variable), else from the variable's label lines (hidden
// labels left out).
QStringList LinkedValueTexts(const QString &name, const std::vector<VariableDefinitionRow> &rows,
                             bool addingToProject);

// Fills the field definition buffer of the data module from the rows, in order; progress(row)
// is called with the row number (from 1) before each row.
void BuildFieldDefinitions(const std::vector<VariableDefinitionRow> &rows,
                           const std::function<void(int)> &progress = {});

// Sets the descriptions, decimals and labels (own lines numbered from 1, or the link to another
// variable) of the rows' variables in VarList, then saves the dictionary and the label file of
// the open project.
void ApplyDefinitionsToDictionary(const std::vector<VariableDefinitionRow> &rows);

// The case table path of a project named by the save dialog: the path with the extension
// ".DBF".
QString NewProjectDataFile(const QString &chosenPath);

// Creates the case table of a blank project at dataFile from the rows. The new table and memo
// file are first written in a staging folder beside the target; only when that succeeded are
// the files of an existing project of that name removed (its dictionary, labels, index and
// project settings file with them) and the new files moved in. A failure at any step throws
// AppError and leaves the folder as it was (an existing project untouched, no new file left).
void CreateBlankProjectFiles(const QString &dataFile, const std::vector<VariableDefinitionRow> &rows,
                             const std::function<void(int)> &progress = {});

// ---- the other ways to a new project ----

// The readers an imported data file goes to, by its extension. Unreadable: a spreadsheet or
// database format no library on this system reads (Lotus, Quattro, Symphony, Paradox).
enum class ImportReader {
    Access,
    Spss,
    Delimited,
    Excel,
    ConversionEngine,
    Unreadable,
    NotYetAvailable,
    Unknown
};
ImportReader ImportReaderFor(const QString &dataFile);
// The base (path without extension) of an imported project: in the file name every character
// other than a letter, a digit or "_" becomes "_".
QString ImportProjectBase(const QString &projectPath);

// A sibling program's path: a program setting of section [Programs], by default the given file
// in the program folder.
QString SiblingProgramPath(const QString &key, const QString &defaultFile);

// The project settings file a document-wizard data file gets when it has none (seven lines).
QByteArray WizardProjectFileBytes();
// Writes it beside the data file unless a project file is there; returns its path.
QString EnsureWizardProjectFile(const QString &dataFile);

} // namespace corvanel
