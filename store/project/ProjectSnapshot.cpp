#include "store/project/ProjectSnapshot.h"

#include "platform/table/FileIo.h"
#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"
#include "store/base/FileHelpers.h"
#include "store/project/ProjectStaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanel
{

namespace
{

const QString JournalName = QStringLiteral("SNAPSHOT");
const QByteArray JournalHeader = "CORVANEL SNAPSHOT 1";
const QString FolderPrefix = QStringLiteral(".corvanel-snapshot-");

std::function<void()> &snapshotHook()
{
    static std::function<void()> hook;
    return hook;
}

void snapshotStep()
{
    if (snapshotHook())
        snapshotHook()();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("ProjectSnapshot", text);
}

// A file of the project's base name: the project's own files, and what its writers leave beside
// them ("P.DBF.swap", "P~rs.DBF", "P.lpj.XXXXXX").
bool ofBaseName(const QString &name, const QString &base)
{
    if (name.size() <= base.size() || !name.startsWith(base, Qt::CaseInsensitive))
        return false;
    const QChar next = name.at(base.size());
    return next == QLatin1Char('.') || next == QLatin1Char('~');
}

struct Journal {
    QString table;
    QStringList kept;
    QStringList others;
    std::vector<ProjectSnapshot::GrownFile> grown;
};

bool plainName(const QString &value)
{
    return !value.isEmpty() && !value.contains(u'/') && value != QLatin1String("..") &&
           value != QLatin1String(".");
}

// The first bytes of a grown file the journal keeps: a memo file's header block.
constexpr qint64 GrownHeadBytes = 512;

// A second name of the project's file from in the snapshot folder, with its length and first
// bytes; its bytes go to the disk first, as a copy's would. False when the file system gives no
// link (the caller copies it instead).
bool linkGrown(const QString &from, const QString &to, ProjectSnapshot::GrownFile &grown)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    struct stat info = {};
    if (::lstat(source.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::link(source.constData(), target.constData()) != 0)
        return false;
    const int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fstat(fd, &info) == 0;
    if (ok) {
        grown.length = info.st_size;
        grown.head.resize(qsizetype(qMin(GrownHeadBytes, grown.length)));
        ok = fileio::preadAll(fd, grown.head.data(), grown.head.size(), 0) && ::fsync(fd) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        ::unlink(target.constData());
        return false;
    }
    return true;
}

// Cuts a grown file back to its length and writes its first bytes back, then flushes it.
// False when that cannot be done (a file shorter than it was was not only grown).
bool restoreGrown(const QString &path, const ProjectSnapshot::GrownFile &grown)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    bool ok = ::fstat(fd, &info) == 0 && info.st_size >= grown.length;
    bool changed = false;
    if (ok && info.st_size > grown.length) {
        ok = ::ftruncate(fd, grown.length) == 0;
        changed = true;
    }
    if (ok) {
        QByteArray now(grown.head.size(), Qt::Uninitialized);
        if (!fileio::preadAll(fd, now.data(), now.size(), 0) || now != grown.head) {
            // Rewriting blocks the file holds needs no room.
            ok = fileio::pwriteAll(fd, grown.head.constData(), grown.head.size(), 0);
            changed = true;
        }
    }
    if (ok && changed)
        ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::optional<Journal> readJournal(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.value(0) != JournalHeader || !lines.contains("end"))
        return std::nullopt;
    Journal j;
    for (const QByteArray &line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        const QByteArray kind = line.left(tab);
        if (kind == "grown") {
            const QList<QByteArray> parts = line.split('\t');
            bool lengthOk = false;
            ProjectSnapshot::GrownFile g{QString::fromUtf8(parts.value(1)),
                                         parts.value(2).toLongLong(&lengthOk),
                                         QByteArray::fromHex(parts.value(3))};
            if (parts.size() == 4 && plainName(g.name) && lengthOk && g.length >= 0 &&
                g.head.size() == qMin(GrownHeadBytes, g.length))
                j.grown.push_back(std::move(g));
            continue;
        }
        const QString value = QString::fromUtf8(line.mid(tab + 1));
        // Names only: a journal naming a path elsewhere was not written here.
        if (!plainName(value))
            continue;
        if (kind == "table")
            j.table = value;
        else if (kind == "kept")
            j.kept << value;
        else if (kind == "other")
            j.others << value;
    }
    if (j.table.isEmpty())
        return std::nullopt;
    return j;
}

// Renames the kept files back and removes the files of the base name made since. Returns the
// names that could not be put back or removed.
QStringList putBackFiles(const QDir &dir, const QDir &snapshot, const Journal &j)
{
    QStringList failed;
    for (const QString &name : j.kept) {
        if (!snapshot.exists(name))
            continue; // put back before a stop
        const auto grown =
            std::find_if(j.grown.begin(), j.grown.end(),
                         [&name](const ProjectSnapshot::GrownFile &g) { return g.name == name; });
        if (grown != j.grown.end()) {
            if (!restoreGrown(snapshot.filePath(name), *grown)) {
                failed << name;
                continue;
            }
            snapshotStep();
        }
        // A link to the project's file itself (the file was only grown) stays where it is: the
        // rename does nothing, and the folder goes afterwards.
        if (std::rename(QFile::encodeName(snapshot.filePath(name)).constData(),
                        QFile::encodeName(dir.filePath(name)).constData()) != 0)
            failed << name;
        snapshotStep();
    }
    const QString base = QFileInfo(j.table).completeBaseName();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ofBaseName(name, base) || j.kept.contains(name) || j.others.contains(name))
            continue;
        if (!QFile::remove(dir.filePath(name)))
            failed << name;
    }
    fileio::syncFolder(dir.path());
    return failed;
}

} // namespace

struct ProjectSnapshot::Lock {
    fileio::FileLock file;
};

void SetSnapshotStepHook(std::function<void()> hook)
{
    snapshotHook() = std::move(hook);
}

QStringList RecoverProjectSnapshots(const QString &folderPath)
{
    QStringList done;
    const QDir dir(folderPath);
    const QStringList snapshots =
        dir.entryList({FolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : snapshots) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isSymLink())
            continue;
        fileio::FileLock lock;
        if (lock.lock(path) == fileio::FileLock::Result::InUse)
            continue; // its operation is still under way
        const QDir snapshot(path);
        const std::optional<Journal> j = readJournal(snapshot.filePath(JournalName));
        if (j) {
            if (!putBackFiles(dir, snapshot, *j).isEmpty())
                continue; // tried again at the next open
            QFile::remove(snapshot.filePath(JournalName));
            fileio::syncFolder(path);
            done << dir.filePath(j->table);
        }
        // Without a journal the copies were made before the operation began or after it
        // ended: the project's own files are whole either way.
        QDir(path).removeRecursively();
        fileio::syncFolder(folderPath);
    }
    return done;
}

ProjectSnapshot::ProjectSnapshot(const QString &dataFile, const QStringList &grownFiles)
    : m_dataFile(QFileInfo(dataFile).absoluteFilePath()), m_lock(std::make_unique<Lock>())
{
    const QFileInfo table(m_dataFile);
    const QDir dir = table.absoluteDir();
    {
        QTemporaryDir made(dir.filePath(FolderPrefix + QStringLiteral("XXXXXX")));
        if (!made.isValid())
            throw AppError(
                tr("Cannot write in the folder %1.").arg(QDir::toNativeSeparators(dir.absolutePath())));
        made.setAutoRemove(false);
        m_folder = made.path();
    }
    m_lock->file.lock(m_folder);
    try {
        const QDir snapshot(m_folder);
        // The project's files, their base name in any letter case (a companion is found so).
        const QString base = table.completeBaseName();
        const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        QStringList bases{base};
        for (const QString &name : entries)
            if (ofBaseName(name, base) && !bases.contains(name.left(base.size())))
                bases << name.left(base.size());
        for (const QString &b : std::as_const(bases))
            for (const QString &name :
                 ProjectFileNames(dir.filePath(b + QLatin1Char('.') + table.suffix()), true))
                if (!m_files.contains(name))
                    m_files << name;
        for (const QString &name : entries)
            if (ofBaseName(name, base) && !m_files.contains(name))
                m_others << name;
        for (const QString &name : std::as_const(m_files)) {
            if (grownFiles.contains(name, Qt::CaseInsensitive)) {
                GrownFile grown{name, 0, {}};
                if (linkGrown(dir.filePath(name), snapshot.filePath(name), grown)) {
                    m_grown.push_back(std::move(grown));
                    snapshotStep();
                    continue;
                }
            }
            if (!CopyFileWhole(dir.filePath(name), snapshot.filePath(name)) ||
                !fileio::syncFile(snapshot.filePath(name)))
                throw AppError(tr("Cannot keep a copy of %1 beside it: %2")
                                   .arg(QDir::toNativeSeparators(dir.filePath(name)), fileio::lastError()));
            snapshotStep();
        }
        QByteArray text = JournalHeader + "\ntable\t" + table.fileName().toUtf8() + "\n";
        for (const QString &name : std::as_const(m_files))
            text += "kept\t" + name.toUtf8() + "\n";
        for (const GrownFile &g : m_grown)
            text += "grown\t" + g.name.toUtf8() + "\t" + QByteArray::number(g.length) + "\t" +
                    g.head.toHex() + "\n";
        for (const QString &name : std::as_const(m_others))
            text += "other\t" + name.toUtf8() + "\n";
        text += "end\n";
        QString why;
        if (!ReplaceFileAtomically(snapshot.filePath(JournalName), text, &why))
            throw AppError(tr("Cannot write in the folder %1: %2")
                               .arg(QDir::toNativeSeparators(dir.absolutePath()), why));
        fileio::syncFolder(dir.absolutePath());
        snapshotStep();
    } catch (...) {
        QDir(m_folder).removeRecursively();
        m_lock.reset();
        throw;
    }
}

ProjectSnapshot::~ProjectSnapshot() = default;

QStringList ProjectSnapshot::linkedFiles() const
{
    QStringList names;
    for (const GrownFile &g : m_grown)
        names << g.name;
    return names;
}

void ProjectSnapshot::finish()
{
    if (m_settled)
        return;
    const QDir dir = QFileInfo(m_dataFile).absoluteDir();
    // Everything the journal protects is on the disk before it goes.
    const QString base = QFileInfo(m_dataFile).completeBaseName();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (ofBaseName(name, base) && !fileio::syncFile(dir.filePath(name)))
            throw AppError(tr("Cannot write %1 to the disk: %2")
                               .arg(QDir::toNativeSeparators(dir.filePath(name)), fileio::lastError()));
    fileio::syncFolder(dir.absolutePath());
    snapshotStep();
    const QString journal = QDir(m_folder).filePath(JournalName);
    if (!QFile::remove(journal) && QFileInfo::exists(journal))
        throw AppError(tr("Cannot remove %1").arg(QDir::toNativeSeparators(journal)));
    fileio::syncFolder(m_folder);
    m_settled = true;
    snapshotStep();
    QDir(m_folder).removeRecursively();
    fileio::syncFolder(dir.absolutePath());
    m_lock.reset();
}

void ProjectSnapshot::putBack()
{
    if (m_settled)
        return;
    const QDir dir = QFileInfo(m_dataFile).absoluteDir();
    const Journal j{QFileInfo(m_dataFile).fileName(), m_files, m_others, m_grown};
    const QStringList failed = putBackFiles(dir, QDir(m_folder), j);
    if (!failed.isEmpty())
        throw AppError(tr("Cannot put back %1; the project is put back when it is next opened.")
                           .arg(failed.join(QStringLiteral(", "))));
    snapshotStep();
    QFile::remove(QDir(m_folder).filePath(JournalName));
    fileio::syncFolder(m_folder);
    m_settled = true;
    snapshotStep();
    QDir(m_folder).removeRecursively();
    fileio::syncFolder(dir.absolutePath());
    m_lock.reset();
}

} // namespace corvanel
