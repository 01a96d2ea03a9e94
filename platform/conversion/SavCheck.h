#pragma once
// A check of an SPSS system file's dictionary before the file is handed to readstat: every
// length and count the records declare is checked against the file and against the others, so
// that a damaged or crafted file is refused here instead of leading the library past a buffer.

#include <QString>

namespace corvanel
{

// '' when the dictionary of the system file (.sav, .zsav) at path is sound; otherwise why not,
// naming the first fault and its place. A file that cannot be read or is no system file at all
// is left to the reader ('' as well).
QString CheckSystemFileDictionary(const QString &path);

} // namespace corvanel
