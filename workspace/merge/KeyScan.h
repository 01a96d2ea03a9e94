#pragma once
// What the case keys of a merge read of a document, without scanning all of it: the names of its
// bookmarks, found by a light pass over the bytes, and its opening text, scanned only as far as
// it reaches. Both give what a whole scan (RtfScanner::scan) gives; the name pass declines a
// document it cannot read as surely as the scanner, and the caller scans that one whole.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

#include <vector>

namespace corvanel
{

// The names of the bookmark starts of a document in document order, as RtfScanner::scan lists
// them in its marks. Returns false (names then undefined) for a document this pass does not read
// surely: a group that holds a bookmark and changes where its text goes (a destination, an
// ignorable group, a field), a name with anything but text and \'hh escapes, a code page other
// than cp1252, binary data, bytes after the document's last brace.
bool ScanStartBookmarkNames(QByteArrayView bytes, std::vector<QString> &names);
// The same names handed to `take` one at a time as they are read, each valid during its call
// (nothing kept). Returns false as ScanStartBookmarkNames does: the names handed so far then
// count for nothing.
bool ForEachStartBookmarkName(QByteArrayView bytes, const std::function<void(QStringView name)> &take);

// The first `count` units of the document's position text (RtfScanner's), or all of them when
// it has fewer. Reads a beginning of the bytes long enough that what lies after it cannot change
// these units.
QString OpeningPositionText(QByteArrayView bytes, int count);

} // namespace corvanel
