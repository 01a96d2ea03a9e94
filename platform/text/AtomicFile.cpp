#include "platform/text/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

bool writeAll(int fd, const char *data, qint64 size)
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

void syncFolderOf(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // some file systems cannot flush folders; the rename itself already happened
    ::close(fd);
}

} // namespace

bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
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
    const QByteArray targetName = QFile::encodeName(targetInfo.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());

    QByteArray pattern = targetName + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(pattern.constData());
        if (error)
            *error = systemError(code);
        return false;
    };

    // The new file keeps the old one's permissions; a new file gets the usual ones (umask applied).
    struct stat old {
    };
    mode_t mode;
    if (::stat(targetName.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        return fail(errno);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(pattern.constData());
        if (error)
            *error = systemError(code);
        return false;
    }
    if (::rename(pattern.constData(), targetName.constData()) != 0) {
        const int code = errno;
        ::unlink(pattern.constData());
        if (error)
            *error = systemError(code);
        return false;
    }
    syncFolderOf(folder);
    if (error)
        error->clear();
    return true;
}

bool IsLeftoverTemporary(const QString &fileName, const QString &targetName)
{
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

} // namespace corvanel
