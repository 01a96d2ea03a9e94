/*
 * Thin POSIX wrappers for the table engine. They provide positional reads and writes that loop
 * until every byte has moved, a file flush that reopens the file by path, and a non-blocking
 * exclusive flock held on an open descriptor. Whole-file saves and folder flushes are passed on to
 * the AtomicFile functions.
 */
#include "platform/table/FileIo.h"

#include "platform/text/AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvanel::fileio
{

bool saveWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return ReplaceFileAtomically(path, bytes, error);
}

namespace
{

// One whole transfer: read or write until n bytes have moved.
template <typename Buffer, typename Call> bool transferAll(Buffer *buf, qint64 n, qint64 offset, Call call)
{
    while (n > 0) {
        const ssize_t r = call(buf, size_t(n), offset);
        // An interrupted call is retried at the same place. A result of 0 (end of file on a read)
        // stops with false, so the loop cannot spin.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        // A short transfer moves the buffer, the count and the offset together: with n = 100 and r
        // = 60, the next call asks for 40 bytes at offset + 60.
        buf += r;
        n -= r;
        offset += r;
    }
    return true;
}

} // namespace

bool preadAll(int fd, void *buf, qint64 n, qint64 offset)
{
    return transferAll(static_cast<char *>(buf), n, offset,
                       [fd](char *p, size_t len, qint64 at) { return ::pread(fd, p, len, at); });
}

bool pwriteAll(int fd, const void *buf, qint64 n, qint64 offset)
{
    return transferAll(static_cast<const char *>(buf), n, offset,
                       [fd](const char *p, size_t len, qint64 at) { return ::pwrite(fd, p, len, at); });
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    // errno is kept across close so that lastError() reports the flush's failure, not the close's.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

FileLock::Result FileLock::lock(const QString &path)
{
    // Any earlier lock is dropped first, even if taking the new one then fails.
    release();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Result::Missing : Result::Failed;
    // The lock lasts as long as the descriptor stays open. EWOULDBLOCK means another holder has it
    // (InUse); any other error is Failed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return saved == EWOULDBLOCK ? Result::InUse : Result::Failed;
    }
    m_fd = fd;
    return Result::Locked;
}

void FileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void syncFolder(const QString &folder)
{
    SyncFolder(folder);
}

} // namespace corvanel::fileio
