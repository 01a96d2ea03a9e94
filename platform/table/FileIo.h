#pragma once
// Whole reads and writes at a file offset, retried after interruptions.

#include <QtGlobal>

namespace corvanel::fileio {

// False when the file ends or an error stops the transfer before n bytes.
bool preadAll(int fd, void *buf, qint64 n, qint64 offset);
bool pwriteAll(int fd, const void *buf, qint64 n, qint64 offset);

} // namespace corvanel::fileio
