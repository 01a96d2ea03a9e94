#pragma once
// The sibling programs the project is handed to: the content-analysis program (Lexorn) and the
// statistics program (Numbrix). They are not part of this program; where they live is a program
// setting ([OPTIONS] of the program settings file), by default their file in the program folder.
// A program is started from its path and an argument list, never through a shell.

#include <QString>

namespace corvanel
{

enum class SiblingProgram { ContentAnalysis, Statistics };

// "Lexorn" / "Numbrix".
QString SiblingProgramName(SiblingProgram program);
// The key of [OPTIONS] that holds its path: "Lexorn program" / "Numbrix program".
QString SiblingProgramKey(SiblingProgram program);
// The path from the program settings file; without the key, the program folder's "Lexorn.exe"
// or "Numbrixw.exe".
QString SiblingProgramPath(SiblingProgram program);
// The path used when the setting is empty: the program folder's "Lexorn.exe" or "Numbrixw.exe".
QString DefaultSiblingProgramPath(SiblingProgram program);
// Writes the path into the program settings file (and into ProgramSettings, which the settings
// window shows); false when it cannot be written.
bool SetSiblingProgramPath(SiblingProgram program, const QString &path);
// True when the path names a file that may be run.
bool SiblingProgramExists(SiblingProgram program);
// The message for a program that is not there: its name, the path looked at, and where its
// path is set (the settings window, or the key of the program settings file).
QString MissingSiblingMessage(SiblingProgram program);

} // namespace corvanel
