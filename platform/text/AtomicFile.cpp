/*
 * Replaces files through POSIX calls. open() makes a unique temporary beside the resolved target
 * with mkostemp, locks it and gives it the old file's mode. write() sends each piece through
 * WriteWhole, and commit() flushes, closes, renames over the target and flushes the folder. fail()
 * keeps the first error and removes the temporary, so after a failure each later call returns
 * false. The flock locks on temporaries and working folders are what IsHeldByRunningProgram
 * probes, so the clean-up functions pass by anything a live process holds.
 */
#include "platform/text/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanel
{

namespace
{

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

void syncFolderOf(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // some file systems cannot flush folders; the rename itself already happened
    ::close(fd);
}

} // namespace

// A partial write advances data and shrinks size until all is written; a write that returns 0 is
// reported as ENOSPC, so the caller always finds errno set.
bool WriteWhole(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temporary.constData());
    }
}

// Only the first failure's reason is kept; m_fd becomes -1 so that the destructor neither closes
// nor unlinks a second time.
void AtomicFileWriter::fail(int code)
{
    if (!m_failed)
        m_error = systemError(code);
    m_failed = true;
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temporary.constData());
        m_fd = -1;
    }
}

bool AtomicFileWriter::open(const QString &path)
{
    // A link is followed, so the file it names is replaced and the link stays.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.symLinkTarget();
        if (!resolved.isEmpty())
            target = resolved;
    }
    const QFileInfo targetInfo(target);
    // The paths come from the resolved target, so m_folder is the folder synced after the rename.
    m_target = QFile::encodeName(targetInfo.absoluteFilePath());
    m_folder = QFile::encodeName(targetInfo.absolutePath());
    // mkostemp replaces the six X in place, so m_temporary becomes the real temporary path, seven
    // characters longer than the target, the form IsLeftoverTemporary checks.
    m_temporary = m_target + ".XXXXXX";
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_failed = true;
        m_error = systemError(errno);
        return false;
    }
    // Locked while it is written, so that a clean-up of leftovers leaves it alone.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    // The new file keeps the old one's permissions; a new file gets the usual ones (umask applied).
    struct stat old {
    };
    mode_t mode;
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    if (::stat(m_target.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored at once; with a
        // umask of 022 a new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(m_fd, mode) != 0) {
        fail(errno);
        return false;
    }
    return true;
}

bool AtomicFileWriter::write(const char *data, qint64 size)
{
    if (m_failed || m_fd < 0)
        return false;
    if (!WriteWhole(m_fd, data, size)) {
        fail(errno);
        return false;
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    if (m_failed || m_fd < 0)
        return false;
    if (::fsync(m_fd) != 0) {
        fail(errno);
        return false;
    }
    // m_fd is cleared before close, so a failed close is not followed by a second close in fail()
    // or the destructor; the temporary is then removed here directly.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(m_temporary.constData());
        m_failed = true;
        m_error = systemError(code);
        return false;
    }
    if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
        const int code = errno;
        ::unlink(m_temporary.constData());
        m_failed = true;
        m_error = systemError(code);
        return false;
    }
    // The folder is flushed so that the new name lasts after a crash; a failure there does not
    // fail the commit, as the rename already happened.
    syncFolderOf(m_folder);
    return true;
}

bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    AtomicFileWriter writer;
    const bool ok = writer.open(path) && writer.write(bytes) && writer.commit();
    if (error)
        *error = ok ? QString() : writer.errorString();
    return ok;
}

void SyncFolder(const QString &folder)
{
    syncFolderOf(QFile::encodeName(folder));
}

bool IsLeftoverTemporary(const QString &fileName, const QString &targetName)
{
    // With target "data.dbf" (8 characters), "data.dbf.a1B2c3" (15 characters) matches, and
    // "data.dbf.bak" does not.
    if (fileName.size() != targetName.size() + 7 || !fileName.startsWith(targetName) ||
        fileName.at(targetName.size()) != QLatin1Char('.'))
        return false;
    for (int i = targetName.size() + 1; i < fileName.size(); ++i) {
        const QChar c = fileName.at(i);
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

int RemoveStaleTemporaries(const QString &target)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QString name = info.fileName();
    if (name.isEmpty())
        return 0;
    int removed = 0;
    for (const QString &entry :
         folder.entryList({name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!IsLeftoverTemporary(entry, name))
            continue;
        const QString path = folder.filePath(entry);
        // Links are never removed, and a locked temporary belongs to a writer still running.
        if (QFileInfo(path).isSymLink() || IsHeldByRunningProgram(path))
            continue;
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

FolderInUse::FolderInUse(const QString &path)
{
    hold(path);
}

FolderInUse::~FolderInUse()
{
    release();
}

void FolderInUse::hold(const QString &path)
{
    release();
    // The lock lasts as long as this descriptor stays open; release() closes it, and hold() first
    // drops any earlier folder.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX | LOCK_NB);
}

void FolderInUse::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool IsHeldByRunningProgram(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK counts as held; a failed open (a missing file, or a link because of
    // O_NOFOLLOW) or any other flock error gives false.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // drops the lock taken here, if any
    return held;
}

bool RemoveStaleFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || IsHeldByRunningProgram(path))
        return false;
    // A table open in it (an export being written) is held too.
    QDir folder(path);
    // Only files directly in the folder are probed; files inside its subfolders are not.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (IsHeldByRunningProgram(folder.filePath(name)))
            return false;
    return folder.removeRecursively();
}

} // namespace corvanel
