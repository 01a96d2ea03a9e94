#pragma once
// Zip archives on libzip. Writing stores bare file names at a chosen deflate level; reading
// trusts nothing: every entry's name, kind, size and checksum is checked, and the entries are
// unpacked into a temporary folder beside the target before any file of the target is touched.

#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace corvanel
{

class ArchiveError : public AppError
{
  public:
    using AppError::AppError;
};

struct ArchiveEntry {
    QString name;    // a bare file name
    qint64 size = 0; // uncompressed bytes
    quint32 crc = 0; // CRC-32 of the uncompressed bytes
    int method = 0;  // compression method (8: deflate)
};

// The largest total of uncompressed bytes an archive may unpack to.
inline constexpr qint64 DefaultArchiveSizeCap = qint64(16) * 1024 * 1024 * 1024;

// Writes files into archive under their bare names, deflated at level (1..9), in the order
// given; large files are deflated in blocks on every usable CPU, into one deflate stream per
// entry. When archive exists, entries of the same names are replaced and the others kept. The
// archive is written to a temporary file and renamed over the old one at the end, so a failure
// leaves the old archive as it was. Throws ArchiveError.
void WriteArchive(const QString &archive, const QStringList &files, int level = 9);

// The entries of an archive, in archive order, after checking the directory: every name is a
// bare file name (no folder part, no "..", no drive), no entry is a folder or a link, no name
// comes twice (letter case ignored) and the declared sizes stay under sizeCap. Throws
// ArchiveError naming the first offending entry.
std::vector<ArchiveEntry> ReadArchiveDirectory(const QString &archive,
                                               qint64 sizeCap = DefaultArchiveSizeCap);

// An archive checked and unpacked into a private temporary folder inside targetFolder
// (".restore-XXXXXX": the same file system, so that moving into place is a rename). Each entry's
// bytes are counted and its CRC checked while unpacking; any failure throws ArchiveError with the
// target untouched and the temporary folder removed. The folder is held (FolderInUse) while the
// object lives. An entry whose name differs from a file of the folder only in letter case takes
// that file's name, so that it replaces the file: a folder never gets a second project whose
// names differ from the first's only in case.
class UnpackedArchive
{
  public:
    UnpackedArchive(const QString &archive, const QString &targetFolder,
                    qint64 sizeCap = DefaultArchiveSizeCap);
    ~UnpackedArchive();
    UnpackedArchive(const UnpackedArchive &) = delete;
    UnpackedArchive &operator=(const UnpackedArchive &) = delete;

    const std::vector<ArchiveEntry> &entries() const { return m_entries; }
    // targetFolder/<name> for each entry.
    QStringList targetPaths() const;
    // The targets that exist already.
    QStringList existingTargets() const;
    // Renames every unpacked file over its target, the folder's old files set aside first. A
    // target that is a folder refuses the whole move before anything is renamed. The names to
    // move are written down first: a program stopped during the moves leaves the journal, and
    // RecoverArchiveRestores finishes the restore. A failed rename puts the old files back and
    // throws ArchiveError.
    void moveIntoPlace();

  private:
    // Renames the unpacked files whose names differ only in case from the folder's files.
    void adoptFolderCase();

    QString m_target;
    std::unique_ptr<QTemporaryDir> m_temp;
    FolderInUse m_hold;
    std::vector<ArchiveEntry> m_entries;
};

// Settles the restores a stopped program left in folder: a restore whose journal was written
// is finished (every unpacked file takes its name), so the folder holds the archive's files
// whole; the unpacking folders of restores that had not started moving go. Folders a running
// program holds are left alone. Returns how many restores were finished.
int RecoverArchiveRestores(const QString &folder);

// Test hook: called after the journal of a restore is written and after each rename.
void SetRestoreStepHook(std::function<void()> hook);

// Test hook: called each time the archive writer takes the next block of deflated data.
void SetArchiveWriteStepHook(std::function<void()> hook);

} // namespace corvanel
