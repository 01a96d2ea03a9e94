/*
 * Carries out and replays the journaled replacement of a table's files. commit() builds the
 * journal text from drops, renames and removals, rejecting any name outside the table's folder,
 * and syncs each rename source. It writes the journal under a temporary name while holding an
 * exclusive flock and renames it into place, then does the drops, renames and removals and deletes
 * the journal. recover() opens a leftover journal and takes the same lock, so a commit still
 * running makes it fail. It parses the journal and redoes only the steps whose files show they are
 * still undone.
 */
#include "platform/table/SwapJournal.h"

#include "platform/table/FileIo.h"
#include "platform/table/TableError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanel
{

namespace
{

// The journal's first line must equal this exactly; parse() rejects any other header.
const QByteArray kMagic = QByteArrayLiteral("CORVANEL SWAP 1");

// A function-local static: one hook, made on first use, is shared by every commit in the process.
std::function<void(int)> &testHook()
{
    static std::function<void(int)> hook;
    return hook;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// A file name that stays inside the folder.
bool plainName(const QString &name)
{
    // Rejects empty, ".", "..", any slash and an embedded NUL, so folder + '/' + name cannot leave
    // the folder.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// The journal file, open and locked; closing it releases the lock.
class LockedFile
{
  public:
    // A flock goes with the open file, so closing the descriptor here releases the journal lock on
    // every exit, a throw included.
    ~LockedFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
};

struct Plan {
    QStringList drops;
    QList<SwapJournal::Rename> renames;
    QStringList removals;
};

bool parse(const QByteArray &data, const QString &folder, Plan &plan)
{
    // split() keeps the empty piece after the last newline; reading stops at "end", so that piece
    // is never parsed. "CORVANEL SWAP 1\nend\n" gives three pieces, and the second returns true.
    const QList<QByteArray> lines = data.split('\n');
    if (lines.size() < 2 || lines.first() != kMagic)
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines.at(i).split('\t');
        // split() always yields at least one piece, so first() is defined; an empty line has kind
        // "" and makes the journal invalid.
        const QByteArray kind = parts.first();
        if (kind == "end")
            return true;
        QStringList names;
        for (qsizetype j = 1; j < parts.size(); ++j) {
            const QString name = QString::fromUtf8(parts.at(j));
            if (!plainName(name))
                return false;
            names << folder + QLatin1Char('/') + name;
        }
        // Each kind needs its exact count of names; a rename with one name or a remove with two
        // rejects the whole journal.
        if (kind == "rename" && names.size() == 2)
            plan.renames.append({names.at(0), names.at(1)});
        else if (kind == "remove" && names.size() == 1)
            plan.removals.append(names.at(0));
        else if (kind == "drop" && names.size() == 1)
            plan.drops.append(names.at(0));
        else
            return false;
    }
    return false; // no "end": never committed
}

void renameFile(const QString &from, const QString &to, const QString &tablePath)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw TableError(QStringLiteral("Cannot replace the files of the table %1: %2 (%3)")
                             .arg(tablePath, fileio::lastError(), QFileInfo(to).fileName()));
}

void removeFile(const QString &path)
{
    ::unlink(native(path).constData()); // a file already gone is fine
}

} // namespace

QString SwapJournal::journalPath(const QString &tablePath)
{
    return tablePath + QStringLiteral(".swap");
}

void SwapJournal::setTestHook(std::function<void(int)> hook)
{
    testHook() = std::move(hook);
}

void SwapJournal::commit(const QString &tablePath, const QList<Rename> &renames, const QStringList &removals,
                         const QStringList &dropsFirst)
{
    // Both sides of the folder check in nameOf are cleaned absolute paths, so "./" or ".."
    // segments do not cause false mismatches.
    const QString folder = QDir::cleanPath(QFileInfo(tablePath).absolutePath());
    const auto nameOf = [&](const QString &path) {
        const QFileInfo fi(path);
        if (QDir::cleanPath(fi.absolutePath()) != folder || !plainName(fi.fileName()))
            throw TableError(
                QStringLiteral("Cannot replace the files of the table %1: %2 lies in another folder")
                    .arg(tablePath, path));
        return fi.fileName().toUtf8();
    };

    // 1. The new files reach the disk before the journal that names them.
    QByteArray text = kMagic + '\n';
    for (const QString &path : dropsFirst)
        text += "drop\t" + nameOf(path) + '\n';
    for (const Rename &r : renames) {
        // Syncing before the journal names the file keeps recovery from renaming a file whose data
        // never reached the disk.
        if (!fileio::syncFile(r.from))
            throw TableError(QStringLiteral("Cannot write %1: %2").arg(r.from, fileio::lastError()));
        text += "rename\t" + nameOf(r.from) + '\t' + nameOf(r.to) + '\n';
    }
    for (const QString &path : removals)
        text += "remove\t" + nameOf(path) + '\n';
    // "end" comes last, so a journal cut short by a crash parses as invalid and is discarded.
    text += "end\n";

    // 2. The journal, locked before it becomes visible under its own name.
    const QString journal = journalPath(tablePath);
    const QString pending = journal + QStringLiteral(".tmp");
    LockedFile lock;
    // O_TRUNC clears a .tmp left by an earlier commit that failed.
    lock.fd = ::open(native(pending).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // LOCK_NB fails at once on a held lock instead of waiting; the lock is taken before the
    // journal gets its real name, so recover() never finds it unlocked during a swap.
    if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0 ||
        !fileio::pwriteAll(lock.fd, text.constData(), text.size(), 0) || ::fsync(lock.fd) != 0) {
        const QString why = fileio::lastError();
        removeFile(pending);
        throw TableError(QStringLiteral("Cannot write %1: %2").arg(journal, why));
    }
    // A rename keeps the inode, so the lock held on lock.fd covers the journal under its final
    // name.
    if (::rename(native(pending).constData(), native(journal).constData()) != 0) {
        const QString why = fileio::lastError();
        removeFile(pending);
        throw TableError(QStringLiteral("Cannot write %1: %2").arg(journal, why));
    }
    // The journal's folder entry must be durable before any old file is touched.
    fileio::syncFolder(folder);

    // 3. The swap itself.
    const auto &hook = testHook();
    for (int j = 0; j < dropsFirst.size(); ++j) {
        if (hook)
            hook(-(j + 1));
        removeFile(dropsFirst.at(j));
    }
    for (int i = 0; i < renames.size(); ++i) {
        if (hook)
            hook(i);
        renameFile(renames.at(i).from, renames.at(i).to, tablePath);
    }
    if (hook)
        hook(int(renames.size()));
    for (const QString &path : removals)
        removeFile(path);
    // Renames and removals reach the disk before the journal goes, so the journal never disappears
    // ahead of the changes it lists.
    fileio::syncFolder(folder);

    // 4. Done.
    removeFile(journal);
    fileio::syncFolder(folder);
}

bool SwapJournal::recover(const QString &tablePath)
{
    const QString journal = journalPath(tablePath);
    LockedFile lock;
    lock.fd = ::open(native(journal).constData(), O_RDONLY | O_CLOEXEC);
    if (lock.fd < 0) {
        if (errno == ENOENT)
            return false;
        throw TableError(QStringLiteral("Cannot finish replacing the files of the table %1: %2")
                             .arg(tablePath, fileio::lastError()));
    }
    // Another program's commit holds the lock: report the table as in use rather than replay a
    // swap that is still running.
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0)
        throw TableError(QStringLiteral("The table %1 is in use").arg(tablePath));
    struct stat st {
    };
    if (::fstat(lock.fd, &st) != 0 || st.st_nlink == 0)
        return false; // the swap that held the lock has just finished
    QByteArray data;
    // An empty journal or one of 1 MiB or more leaves data empty, which parse() rejects, so the
    // journal is removed.
    if (st.st_size > 0 && st.st_size < (1 << 20)) {
        data.resize(qsizetype(st.st_size));
        if (!fileio::preadAll(lock.fd, data.data(), data.size(), 0))
            data.clear();
    }
    const QString folder = QFileInfo(tablePath).absolutePath();
    Plan plan;
    if (!parse(data, folder, plan)) {
        removeFile(journal);
        return false;
    }
    // The old files that go before the renames go only while the last rename is still to do,
    // and none that a done rename has made a new file's name already.
    if (!plan.renames.isEmpty() && QFileInfo::exists(plan.renames.constLast().from))
        for (const QString &path : plan.drops) {
            // A drop that is the target of a rename already done (its source gone) now holds the
            // new file and stays. With drop "t.fpt" and rename "t.fpt.new" -> "t.fpt", a missing
            // t.fpt.new means t.fpt is the new memo file.
            bool movedIn = false;
            for (const Rename &r : plan.renames)
                movedIn = movedIn || (r.to == path && !QFileInfo::exists(r.from));
            if (!movedIn)
                removeFile(path);
        }
    // Renames are redone in journal order, skipping those whose source no longer exists because
    // they finished before the crash.
    for (const Rename &r : plan.renames)
        if (QFileInfo::exists(r.from))
            renameFile(r.from, r.to, tablePath);
    for (const QString &path : plan.removals)
        removeFile(path);
    fileio::syncFolder(folder);
    removeFile(journal);
    fileio::syncFolder(folder);
    return true;
}

} // namespace corvanel
