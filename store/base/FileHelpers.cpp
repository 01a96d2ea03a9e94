/*
 * Gathers the store's file chores: finding a file whose name differs only in letter case, copying
 * a file block by block through Qt or whole through the kernel with a buffered fallback, and
 * turning a copy failure into a message for the user. It also clears temporary files and staging
 * folders that a killed run left beside a project, starts external programs and waits for them,
 * and reads single values from the project's settings file. Only ReadProjectString depends on
 * shared state: ProjectFileName must be set.
 */
#include "store/base/FileHelpers.h"

#include "platform/ini/IniFile.h"
#include "platform/text/AtomicFile.h"
#include "store/base/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanel
{

QString FindFileNoCase(const QString &path)
{
    // An empty path, or one that exists as spelled, is returned at once without listing the
    // folder.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QFileInfo fi(path);
    const QDir dir = fi.dir();
    if (!dir.exists())
        return path;
    const QString name = fi.fileName();
    // Only files are listed, hidden and system ones included, so a folder whose name matches is
    // never returned; the first match in listing order wins.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return path;
}

bool FileExistsNoCase(const QString &path)
{
    return QFileInfo::exists(FindFileNoCase(path));
}

QString WithTrailingSlash(const QString &folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

int CopyFileBlocks(const QString &source, const QString &target)
{
    if (source == target)
        return 1;
    const QFileInfo s(source), t(target);
    // Different spellings of one file, such as a link or "a/../b", are caught through their
    // canonical paths; copying a file onto itself would truncate it before it is read.
    if (s.exists() && t.exists() && s.canonicalFilePath() == t.canonicalFilePath())
        return 1;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return 2;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 3;
    char buffer[2048];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return 4;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return 4;
    }
    // Buffered bytes reach the file only on flush, so a failed flush counts as a failed write.
    return out.flush() ? 0 : 4;
}

bool CopyFileWhole(const QString &source, const QString &target, CopyFailure *failure)
{
    CopyFailure local;
    CopyFailure &why = failure ? *failure : local;
    // Cleared first so a caller's struct never keeps an earlier failure; a null failure writes
    // into a local.
    why = {};
    // Notes the first failure and on which side of the copy it lies.
    const auto fail = [&why](bool onTarget) {
        if (why.code == 0) {
            // Only the first failure is kept, so closing the files after an error cannot overwrite
            // its cause; an errno of 0 is reported as EIO.
            why.code = errno != 0 ? errno : EIO;
            why.target = onTarget;
        }
        return false;
    };
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(false);
    struct stat info = {};
    int out = -1;
    bool ok = true;
    if (::fstat(in, &info) != 0) {
        ok = fail(false);
    } else if (!S_ISREG(info.st_mode)) {
        errno = EISDIR;
        ok = fail(false);
    }
    if (ok) {
        out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The target keeps the source's permissions, as a copy by the file manager does.
        if (out < 0 || ::fchmod(out, info.st_mode & 07777) != 0)
            ok = fail(true);
    }
    // The size read at the start bounds the copy: bytes the source gains later are not copied, and
    // after a failure zero is left so the loop never starts.
    off_t left = ok ? info.st_size : 0;
    bool inKernel = true;
    std::vector<char> buffer;
    while (ok && left > 0) {
        if (inKernel) {
            // Null offsets make the kernel use and advance both files' own positions, so the
            // buffered path below continues where this one stopped.
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(left), 0);
            if (n > 0) {
                left -= n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Not offered between these files (another file system, an old kernel), or the
            // source shrank: the rest goes through a buffer.
            if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) {
                // A full disk or a quota is the target's; anything else is read from the source.
                ok = fail(errno == ENOSPC || errno == EDQUOT || errno == EFBIG);
                break;
            }
            // The kernel copy is not tried again for this file; a return of 0 (a shrunken source)
            // also lands here, and the read below then reports it as EIO.
            inKernel = false;
            buffer.resize(1 << 20);
        }
        const ssize_t n = ::read(in, buffer.data(), std::min<std::size_t>(buffer.size(), std::size_t(left)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // the source shrank while it was copied
            ok = fail(false);
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                if (w == 0)
                    errno = ENOSPC;
                ok = fail(true);
                break;
            }
            done += w;
        }
        left -= n;
    }
    // A write error may surface only at close, so its result is checked and counted as the
    // target's failure.
    if (out >= 0 && ::close(out) != 0)
        ok = fail(true);
    ::close(in);
    return ok;
}

QString CopyFailureMessage(const QString &source, const QString &folder, const CopyFailure &failure)
{
    const QString from = QDir::toNativeSeparators(source);
    const QString into = QDir::toNativeSeparators(QDir::cleanPath(folder));
    const QString why = QString::fromLocal8Bit(std::strerror(failure.code != 0 ? failure.code : EIO));
    if (!failure.target)
        return QCoreApplication::translate("FileHelpers", "Cannot read %1: %2.").arg(from, why);
    // A full disk or quota names the folder without system text; any other target failure, EFBIG
    // included, names both and adds the system text.
    if (failure.code == ENOSPC || failure.code == EDQUOT)
        return QCoreApplication::translate("FileHelpers",
                                           "There is no room left in the folder %1 for a copy of %2.")
            .arg(into, from);
    return QCoreApplication::translate("FileHelpers", "No copy of %1 can be written in the folder %2: %3.")
        .arg(from, into, why);
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    return ReplaceFileAtomically(path, bytes);
}

void RemoveLeftoverProjectFiles(const QString &dataFile)
{
    const QFileInfo table(dataFile);
    QDir folder = table.absoluteDir();
    const QString base = table.completeBaseName();
    // The journals of a walk over the documents and of a Replace All too ("P.WALK", "P.RPL").
    static const QStringList companions = {
        QStringLiteral("lpj"),  QStringLiteral("STR"), QStringLiteral("VLB"), QStringLiteral("NOTE"),
        QStringLiteral("IDX"),  QStringLiteral("DBF"), QStringLiteral("FPT"), QStringLiteral("ppj"),
        QStringLiteral("WALK"), QStringLiteral("RPL")};
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : entries) {
        // "<base>.<companion>.XXXXXX", the base and the extension in any letter case.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        const QString target = name.left(dot);
        const QFileInfo t(target);
        if (t.completeBaseName().compare(base, Qt::CaseInsensitive) != 0 ||
            !companions.contains(t.suffix(), Qt::CaseInsensitive) || !IsLeftoverTemporary(name, target))
            continue;
        // One that a running program is writing now (locked while it is written) stays.
        if (QFileInfo(folder.filePath(name)).isSymLink() || IsHeldByRunningProgram(folder.filePath(name)))
            continue;
        folder.remove(name);
    }
    const QStringList stages = folder.entryList({QStringLiteral(".corvanel-new-*")},
                                                QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : stages)
        RemoveStaleFolder(folder.filePath(name)); // another program's import into this folder stays
}

QString GetFileVersionText()
{
#ifdef CORVANEL_VERSION_TEXT
    return QStringLiteral(CORVANEL_VERSION_TEXT);
#else
    return QString();
#endif
}

bool RunAndWait(const QString &program, const QStringList &arguments, const QString &workFolder)
{
    QProcess process;
    if (!workFolder.isEmpty())
        process.setWorkingDirectory(workFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // -1 waits without a time limit; once the program has started the result is true whatever its
    // exit code.
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}

void ReadProjectString(const QString &section, const QString &key, QString &value)
{
    // With no open project value stays untouched; otherwise a missing key replaces it with an
    // empty string.
    if (ProjectFileName.isEmpty())
        return;
    const IniFile ini(ProjectCompanion(QStringLiteral("lpj")));
    value = ini.readString(section, key, QString());
}

} // namespace corvanel
