#pragma once
// Whole reads and writes at a file offset, retried after interruptions, and the flushes that make
// a file or a folder entry durable.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace corvanel::fileio {

// False when the file ends or an error stops the transfer before n bytes.
bool preadAll(int fd, void *buf, qint64 n, qint64 offset);
bool pwriteAll(int fd, const void *buf, qint64 n, qint64 offset);

// Writes a whole file through a temporary file and a rename; on failure the old file stays and
// error (when given) receives the reason.
bool saveWholeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The text of the last system error (errno).
QString lastError();

// Flushes a file's contents to the disk; false (errno set) when it cannot be opened or flushed.
bool syncFile(const QString &path);
// Flushes a folder's entries (renames, new and removed files) to the disk; failures are ignored,
// as some file systems cannot flush folders.
void syncFolder(const QString &folder);

} // namespace corvanel::fileio
