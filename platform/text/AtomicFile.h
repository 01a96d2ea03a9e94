#pragma once
// Replaces a whole file so that it is either the old file or the new one, never a mix and never
// empty: the bytes go to a temporary file in the same folder, every write, the flush to the disk
// and the close are checked, and only then does the temporary file take the file's name. On any
// failure (a full disk included) the temporary file is removed and the old file stays.

#include <QByteArray>
#include <QString>

namespace corvanel
{

// False on failure; error (when given) then receives the system's reason.
bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// True when name is a temporary file that ReplaceFileAtomically leaves behind when the process is
// killed before the rename: "<target>.XXXXXX" with six random letters or digits.
bool IsLeftoverTemporary(const QString &fileName, const QString &targetName);

} // namespace corvanel
