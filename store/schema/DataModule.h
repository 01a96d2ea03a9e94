#pragma once
// The data module: the open project's case table (Table1), the other project's table during a
// merge (Table2), the routing of Table1's record moves to the main window, the field definition
// buffer that new case tables are created from, and the project-file helpers around them.
//
// The main window plugs itself in through DM.Hooks (the store knows no window):
//   ReadRecord      TMain.ReadRecord(showAll) - shows the current case
//   CaseListBusy    points at the main window unit's CaseListBusy flag (nullptr: never busy)
//   SetGridLoading  sets or clears the main window's grid-loading flag
//   ReopenDataFile  TMain.ReopenDataFile - reopens the case table after a restructure
//   SetBusyCursor   shows (true) or removes (false) the hourglass cursor

#include "platform/table/DbfTable.h"

#include <QString>

#include <functional>

namespace corvanel
{

struct DataModuleHooks {
    std::function<void(bool)> ReadRecord;
    const bool *CaseListBusy = nullptr;
    std::function<void(bool)> SetGridLoading;
    std::function<void()> ReopenDataFile;
    std::function<void(bool)> SetBusyCursor;
};

class TDM
{
  public:
    TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    DbfTable Table1; // the case table of the open project
    DbfTable Table2; // the other project's case table while two projects are merged
    DataModuleHooks Hooks;

    // After every move of Table1's record pointer: shows the new current case, unless the case
    // list is being built, an import fills the table or a walk moves the pointer.
    void Table1AfterScroll();
};

extern TDM DM;

// ---- the field definition buffer ----
// Empties the buffer; returns true.
bool ClearFieldDefinitions();
// Appends "name,type,length,decimals;" with "B" written "DOUBLE" and "T" written "BINARY".
void AddFieldDefinition(const QString &name, const QString &typeLetter, int length, int decimals);
// The buffer as it stands.
QString FieldDefinitions();
// Creates a new table file from the buffer, then empties the buffer; returns true. The table
// component is only named for the caller's sake: the file is created at fileName, the component
// is left as it is. A failure throws TableError and keeps the buffer.
bool CreateTableFromDefinitions(DbfTable &table, const QString &fileName);

// ---- fields of Table1 ----
// The restructure text of a field of DM.Table1 ("CHAR,40", "DOUBLE,10,0", ...); '' for a kind
// without one or an unknown field.
QString FieldTypeDefinition(const QString &fieldName);
// Restructures the closed DM.Table1 with one change entry "old,new,definition" (the table file
// argument is not used). Throws TableError.
void ChangeFieldDefinition(const QString &tableFile, const QString &oldName, const QString &newName,
                           const QString &definition);
// Adds the fields of the definition buffer to the open project's table: grid-loading flag on,
// controls disabled, Table1 closed, restructured, reopened by the main window, flag and controls
// restored (also when a step fails; the table is reopened then as well). New integer and number
// fields of the cases already there hold MissingInteger and MissingDouble; fill (optional) then
// sets values of each record as the restructure writes it (DbfTable::restructure). The buffer is
// emptied after a successful restructure. companions (the dictionary, say) are replaced in the
// same step as the table. Throws TableError.
void AddFieldsToProject(const DbfTable::RecordFill &fill = {},
                        const QList<DbfTable::CompanionWrite> &companions = {});

// A new variable name: not empty, at most 10 characters, an upper-case letter A to Z first, then
// ASCII letters A to Z (any case), digits or "_", and no variable of VarList of that name
// (without regard to case, as field names ignore case).
bool IsValidVariableName(const QString &name);

// Deletes a data file and its companions with the extensions "STR", "VLB", "NTX", "SET", "SMT",
// "OPT", "FPT", "IDX" and, unless keepProjectFile, "LPJ": the same base name, the extension
// (the data file's own too) in any letter case. Each file is locked before it goes: when the data
// table is in use (another handle or program holds it) nothing is deleted and TableError says so;
// another file that is locked or cannot be deleted is skipped without a message.
void DeleteProjectFiles(const QString &dataFile, bool keepProjectFile);

// Closes DM.Table1, points it at path and opens it. Throws TableError.
void OpenCaseTableFile(const QString &path);

} // namespace corvanel
