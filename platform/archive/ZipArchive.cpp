#include "platform/archive/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace corvanel
{

namespace
{

// The messages' translation context.
struct ZipText {
    Q_DECLARE_TR_FUNCTIONS(ZipArchive)
};

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString archiveErrorText(zip_t *za)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(za)));
}

// Closes a read-only archive when the reader leaves.
struct ReadHandle {
    zip_t *za = nullptr;
    ~ReadHandle()
    {
        if (za)
            zip_discard(za);
    }
};

zip_t *openForReading(const QString &archive)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za && code == ZIP_ER_EXISTS)
        throw ArchiveError(
            ZipText::tr("The archive %1 holds a file name twice; it is not restored.").arg(archive));
    if (!za)
        throw ArchiveError(
            ZipText::tr("%1 cannot be read as a zip archive: %2").arg(archive, zipErrorText(code)));
    return za;
}

bool isBareName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    }
    return true;
}

void checkEntryKind(zip_t *za, zip_uint64_t index, const QString &name)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return;
    const bool dosFolder = (attributes & 0x10u) != 0 && opsys != ZIP_OPSYS_UNIX;
    if (opsys == ZIP_OPSYS_UNIX) {
        const unsigned mode = attributes >> 16;
        const unsigned type = mode & S_IFMT;
        if (type == S_IFLNK)
            throw ArchiveError(
                ZipText::tr("The archive entry \"%1\" is a link; the archive is not restored.").arg(name));
        if (type != 0 && type != S_IFREG)
            throw ArchiveError(
                ZipText::tr("The archive entry \"%1\" is not a plain file; the archive is not restored.")
                    .arg(name));
    }
    if (dosFolder)
        throw ArchiveError(
            ZipText::tr("The archive entry \"%1\" is a folder; the archive is not restored.").arg(name));
}

const QString NewFolder = QStringLiteral("new");
const QString OldFolder = QStringLiteral("old");
const QString JournalName = QStringLiteral("RESTORE");
const QByteArray JournalHeader = "CORVANEL RESTORE 1";

std::function<void()> &restoreHook()
{
    static std::function<void()> hook;
    return hook;
}

void restoreStep()
{
    if (restoreHook())
        restoreHook()();
}

bool renameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The entry names of a restore journal written whole; none when it is cut short or names
// anything but a bare file name.
std::optional<QStringList> readRestoreJournal(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.value(0) != JournalHeader || !lines.contains("end"))
        return std::nullopt;
    QStringList names;
    for (const QByteArray &line : lines) {
        if (!line.startsWith("entry\t"))
            continue;
        const QString name = QString::fromUtf8(line.mid(6));
        if (!isBareName(name))
            return std::nullopt;
        names << name;
    }
    return names;
}

} // namespace

void SetRestoreStepHook(std::function<void()> hook)
{
    restoreHook() = std::move(hook);
}

int RecoverArchiveRestores(const QString &folder)
{
    const QDir dir(folder);
    int finished = 0;
    const QStringList restores =
        dir.entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : restores) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isSymLink() || IsHeldByRunningProgram(path))
            continue;
        const QDir restore(path);
        if (const std::optional<QStringList> entries = readRestoreJournal(restore.filePath(JournalName))) {
            // The journal was written once every file was unpacked whole: the restore is finished
            // (a file still unpacked takes its name; one moved in already stays).
            const QDir unpacked(restore.filePath(NewFolder));
            bool whole = true;
            for (const QString &entry : *entries)
                if (unpacked.exists(entry) && !renameFile(unpacked.filePath(entry), dir.filePath(entry)))
                    whole = false;
            SyncFolder(folder);
            if (!whole)
                continue; // kept for a later try; nothing is lost meanwhile
            ++finished;
        }
        RemoveStaleFolder(path);
    }
    return finished;
}

void WriteArchive(const QString &archive, const QStringList &files, int level)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &code);
    if (!za)
        throw ArchiveError(
            ZipText::tr("The archive %1 cannot be written: %2").arg(archive, zipErrorText(code)));
    const auto fail = [za](const QString &message) {
        zip_discard(za);
        throw ArchiveError(message);
    };
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            fail(ZipText::tr("The file %1 cannot be read.").arg(file));
        zip_source_t *source = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
        if (!source)
            fail(ZipText::tr("The file %1 cannot be read: %2").arg(file, archiveErrorText(za)));
        const QByteArray name = info.fileName().toUtf8();
        const zip_int64_t index =
            zip_file_add(za, name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail(ZipText::tr("The file %1 cannot be added to the archive: %2")
                     .arg(file, archiveErrorText(za)));
        }
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                     zip_uint32_t(qBound(1, level, 9))) != 0)
            fail(archiveErrorText(za));
        // A plain file readable by everyone, as unzip recreates it.
        zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
    }
    // libzip writes a temporary file beside the archive and renames it at the end.
    if (zip_close(za) != 0) {
        const QString message = archiveErrorText(za);
        zip_discard(za);
        throw ArchiveError(ZipText::tr("The archive %1 cannot be written: %2").arg(archive, message));
    }
}

std::vector<ArchiveEntry> ReadArchiveDirectory(const QString &archive, qint64 sizeCap)
{
    ReadHandle handle;
    handle.za = openForReading(archive);
    zip_t *za = handle.za;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::vector<ArchiveEntry> entries;
    QSet<QString> seen;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw ArchiveError(
                ZipText::tr("The archive %1 is damaged: %2").arg(archive, archiveErrorText(za)));
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
            throw ArchiveError(
                ZipText::tr("The archive entry \"%1\" is a folder; the archive is not restored.").arg(name));
        if (!isBareName(name))
            throw ArchiveError(
                ZipText::tr("The archive entry \"%1\" is not a bare file name; the archive is not restored.")
                    .arg(name));
        checkEntryKind(za, zip_uint64_t(i), name);
        const QString key = name.toUpper();
        if (seen.contains(key))
            throw ArchiveError(
                ZipText::tr("The archive holds \"%1\" twice; the archive is not restored.").arg(name));
        seen.insert(key);
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_CRC))
            throw ArchiveError(ZipText::tr("The archive %1 is damaged: %2").arg(archive, name));
        total += qint64(st.size);
        if (qint64(st.size) > sizeCap || total > sizeCap)
            throw ArchiveError(
                ZipText::tr("The archive %1 unpacks to more than %2 bytes; it is not restored.")
                    .arg(archive)
                    .arg(sizeCap));
        entries.push_back({name, qint64(st.size), quint32(st.crc), int(st.comp_method)});
    }
    return entries;
}

UnpackedArchive::UnpackedArchive(const QString &archive, const QString &targetFolder, qint64 sizeCap)
    : m_target(QDir(targetFolder).absolutePath())
{
    m_entries = ReadArchiveDirectory(archive, sizeCap);
    if (!QFileInfo(m_target).isDir())
        throw ArchiveError(ZipText::tr("The folder %1 does not exist.").arg(m_target));
    m_temp = std::make_unique<QTemporaryDir>(m_target + QStringLiteral("/.restore-XXXXXX"));
    if (!m_temp->isValid() || !QDir(m_temp->path()).mkdir(NewFolder) ||
        !QDir(m_temp->path()).mkdir(OldFolder))
        throw ArchiveError(ZipText::tr("No file can be written in the folder %1.").arg(m_target));
    m_hold.hold(m_temp->path());
    const QDir unpacked(QDir(m_temp->path()).filePath(NewFolder));

    ReadHandle handle;
    handle.za = openForReading(archive);
    qint64 total = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const ArchiveEntry &entry = m_entries[i];
        zip_file_t *zf = zip_fopen_index(handle.za, zip_uint64_t(i), 0);
        if (!zf)
            throw ArchiveError(ZipText::tr("The archive entry \"%1\" cannot be read: %2")
                                   .arg(entry.name, archiveErrorText(handle.za)));
        QFile out(unpacked.filePath(entry.name));
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(zf);
            throw ArchiveError(ZipText::tr("No file can be written in the folder %1.").arg(m_target));
        }
        qint64 written = 0;
        QString failure;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                failure = QString::fromUtf8(zip_error_strerror(zip_file_get_error(zf)));
                break;
            }
            if (n == 0)
                break;
            written += n;
            total += n;
            // Counted, not taken from the headers, which may lie.
            if (written > entry.size || total > sizeCap) {
                failure = ZipText::tr("more bytes than the archive declares");
                break;
            }
            if (out.write(buffer.constData(), n) != n) {
                failure = out.errorString();
                break;
            }
        }
        zip_fclose(zf);
        if (failure.isEmpty() && written != entry.size)
            failure = ZipText::tr("fewer bytes than the archive declares");
        if (failure.isEmpty() && !out.flush())
            failure = out.errorString();
        // On the disk before the journal that names it.
        if (failure.isEmpty() && ::fsync(out.handle()) != 0)
            failure = QString::fromLocal8Bit(std::strerror(errno));
        out.close();
        if (!failure.isEmpty())
            throw ArchiveError(
                ZipText::tr("The archive entry \"%1\" is damaged (%2); the archive is not restored.")
                    .arg(entry.name, failure));
    }
}

UnpackedArchive::~UnpackedArchive() = default;

QStringList UnpackedArchive::targetPaths() const
{
    QStringList paths;
    for (const ArchiveEntry &entry : m_entries)
        paths.append(m_target + QLatin1Char('/') + entry.name);
    return paths;
}

QStringList UnpackedArchive::existingTargets() const
{
    QStringList existing;
    for (const QString &path : targetPaths()) {
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            existing.append(path);
    }
    return existing;
}

void UnpackedArchive::moveIntoPlace()
{
    const QStringList targets = targetPaths();
    for (const QString &path : targets) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            throw ArchiveError(ZipText::tr("%1 is a folder; the archive is not restored.").arg(path));
    }
    const QDir work(m_temp->path());
    const QDir unpacked(work.filePath(NewFolder));
    const QDir aside(work.filePath(OldFolder));
    {
        QByteArray text = JournalHeader + "\n";
        for (const ArchiveEntry &entry : m_entries)
            text += "entry\t" + entry.name.toUtf8() + "\n";
        text += "end\n";
        QString why;
        if (!ReplaceFileAtomically(work.filePath(JournalName), text, &why))
            throw ArchiveError(ZipText::tr("No file can be written in the folder %1: %2").arg(m_target, why));
        restoreStep();
    }
    // The old files step aside, then the new ones move in; a failure puts the old ones back.
    QStringList setAside, movedIn;
    const auto fail = [&](const QString &target) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        for (const QString &name : std::as_const(movedIn))
            renameFile(QDir(m_target).filePath(name), unpacked.filePath(name));
        for (const QString &name : std::as_const(setAside))
            renameFile(aside.filePath(name), QDir(m_target).filePath(name));
        QFile::remove(work.filePath(JournalName));
        SyncFolder(m_target);
        throw ArchiveError(ZipText::tr("%1 cannot be replaced: %2").arg(target, why));
    };
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QString &name = m_entries[i].name;
        const QFileInfo target(targets[int(i)]);
        if (!target.exists() && !target.isSymLink())
            continue;
        if (!renameFile(targets[int(i)], aside.filePath(name)))
            fail(targets[int(i)]);
        setAside << name;
        restoreStep();
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QString &name = m_entries[i].name;
        if (!renameFile(unpacked.filePath(name), targets[int(i)]))
            fail(targets[int(i)]);
        movedIn << name;
        restoreStep();
    }
    SyncFolder(m_target);
    QFile::remove(work.filePath(JournalName));
}

} // namespace corvanel
