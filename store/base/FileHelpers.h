#pragma once
// File helpers shared by every layer above the store.

#include <QString>
#include <QStringList>

namespace corvanel
{

// An existing file whose name equals path's file name without regard to case, in the same
// folder; the exact path when it exists or when there is no such file.
QString FindFileNoCase(const QString &path);
bool FileExistsNoCase(const QString &path);

// A folder path ending with "/" (an empty path stays empty).
QString WithTrailingSlash(const QString &folder);

// Copies a file in blocks of 2048 bytes. 0 success; 1 the two names are equal or resolve to
// one file (nothing copied); 2 the source cannot be opened; 3 the target cannot be created;
// 4 a block could not be written whole (also a failed read in the middle of the copy).
int CopyFileBlocks(const QString &source, const QString &target);

// Copies a file whole with its permissions, the kernel moving the bytes (without passing them
// through the program or waiting for the disk); where it cannot, in large blocks. The target is
// created or emptied first; it must not be the source. False when anything fails (the target
// may then hold part of the source); failure, when given, then tells whether the source could
// not be read or the target not be written (a full disk is the target's), and the system's
// error code.
struct CopyFailure {
    bool target = false;
    int code = 0;
};
bool CopyFileWhole(const QString &source, const QString &target, CopyFailure *failure = nullptr);
// What the user is told of a failed copy of source into folder: the folder when it is full or
// cannot be written, the source when it cannot be read.
QString CopyFailureMessage(const QString &source, const QString &folder, const CopyFailure &failure);

// Writes bytes to a file through a temporary file in the same folder and a rename, so the
// file is never left half-written. False on failure (the old file stays as it was).
bool WriteFileAtomically(const QString &path, const QByteArray &bytes);

// Clears what a killed program leaves beside a project whose case table is dataFile: temporary
// files of WriteFileAtomically next to the project's own files ("P.lpj.XXXXXX", "P.STR.XXXXXX",
// the journals' "P.WALK.XXXXXX" and "P.RPL.XXXXXX" ...) and the staging folders of a new project
// that never moved in (".corvanel-new-XXXXXX"). Called once the table is open, that is locked;
// a file that a running program is writing all the same (locked while written) stays.
void RemoveLeftoverProjectFiles(const QString &dataFile);

// The running program's version "major.minor.release.build"; '' when none was compiled in.
QString GetFileVersionText();

// Starts a program with its arguments (never through a shell) and waits for it to end.
// workFolder, when not empty, is the started program's current folder. False when the
// program cannot be started.
bool RunAndWait(const QString &program, const QStringList &arguments, const QString &workFolder = {});

// Reads one value from the open project's settings file (ProjectFileName with ".lpj");
// '' when the key is missing; any failure leaves value as it was.
void ReadProjectString(const QString &section, const QString &key, QString &value);

} // namespace corvanel
