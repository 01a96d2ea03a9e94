#pragma once
// Program-wide values of the project store. They live for the whole run and are read and
// written directly by every layer above, on the user-interface thread only.

#include "analysis/numeric/Missing.h"
#include "platform/ini/IniFile.h"

#include <QString>

#include <cstdint>

namespace corvanel
{

// Missing numbers of integer and floating-point fields (MissingDouble: analysis/numeric/Missing.h).
inline constexpr std::int32_t MissingInteger = -214748364;

inline const QString AllRights = QStringLiteral("11111111111111111111");

extern QString ProjectFileName;  // full path of the open case table (".dbf"); '' when none is open
extern QString UserRights;       // 20 characters '0'/'1' of the current coder
extern QString IndexFileName;    // the case-list index file of the open project
extern QString DictionaryHeader; // first line of the last dictionary file read, written back unchanged
extern QString PrintTitle;       // last title typed for a printed result grid
extern bool AbortRequested;      // set by a progress window's Cancel
extern bool RecordWalkBusy;      // a retrieval or analysis is moving the case table's record pointer
extern bool ImportInProgress;    // an import is filling the case table
extern bool IndexRebuildNeeded;  // the case-list index must be recreated at the next rebuild

extern QString ProgramFolder;  // folder of the program file, ending with "/"
extern QString AppDataFolder;  // folder of the program settings file, ending with "/"
extern QString ProgramIniFile; // full path of the program settings file
extern QString ProjectFolder;  // initial folder of the file dialogs
extern QString TempFolder;     // private temporary folder of this run (mode 0700), ending with "/"

// The program settings file (ProgramIniFile), always read and written in UTF-8: the one way
// every window opens it.
IniFile ProgramSettingsIni();

// Sets up the folders and the program settings file once at start-up, before any window exists.
// programPath is the running program file. The application-data folder is
// $XDG_CONFIG_HOME/Hestermoor/ (the settings file is seeded from the program folder on first
// use); the temporary folder is private to this run and removed by CleanupGlobals.
void InitializeGlobals(const QString &programPath);
// Removes the private temporary folder.
void CleanupGlobals();
// Makes this run's private temporary folder (TempFolder), readable by its owner only and held
// while the run lasts, after removing those that killed runs left (RemoveLeftoversOfKilledRuns).
// Called by InitializeGlobals.
void OpenPrivateTempFolder();

// The location of a special folder by its shell number (0 desktop, 5 documents, 26 the user's
// application data, 28 local application data, 39 pictures, 40 home); no trailing "/", '' when
// there is no such folder.
QString GetSpecialFolderPath(int folder);
// The user's application-data folder: GetSpecialFolderPath(26).
QString GetAppDataPath();
// The system temporary folder, ending with "/".
QString GetTempFolder();

// A companion file of the project: ProjectFileName with its extension changed. An existing file
// whose extension differs only in case is found; otherwise the given spelling is returned.
QString ProjectCompanion(const QString &extension);
// Any path with its extension changed the same way.
QString CompanionFile(const QString &path, const QString &extension);

} // namespace corvanel
