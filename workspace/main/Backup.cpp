/*
 * Builds the file lists and names used by a project backup and restore, writing the archive
 * through WriteArchive.
 */
#include "workspace/main/Backup.h"

#include "store/base/Globals.h"

#include <QFileInfo>
#include <QLocale>

namespace corvanel
{

QStringList BackupFileList(const QString &dataFile)
{
    QStringList files{dataFile};
    // A companion already in the list is not added again, so a companion that resolves to the data
    // file itself is listed once.
    for (const char *ext : {"STR", "SET", "VLB", "OPT", "LPJ", "NOTE", "IDX", "FPT"}) {
        const QString companion = CompanionFile(dataFile, QLatin1String(ext));
        if (QFileInfo(companion).isFile() && !files.contains(companion))
            files.append(companion);
    }
    return files;
}

QString SuggestedBackupName(const QString &dataFile, bool addDate, const QDate &today)
{
    QString name = QFileInfo(dataFile).completeBaseName();
    // QLocale() is the default locale, so the month name is in its language.
    if (addDate)
        name += QStringLiteral(" (") + QLocale().toString(today, QStringLiteral("MMMM dd, yyyy")) +
                QLatin1Char(')');
    return name + QStringLiteral(".ZIP");
}

QString RestoredProjectName(const std::vector<ArchiveEntry> &entries)
{
    QString project = QLatin1String(NoProjectName);
    for (const ArchiveEntry &entry : entries) {
        // Later matches replace earlier ones, so the last ".LPJ" entry wins, and the name is cut
        // at its first tab.
        if (entry.name.toUpper().contains(QLatin1String(".LPJ")))
            project = entry.name.section(QLatin1Char('\t'), 0, 0);
    }
    return project;
}

void WriteBackup(const QString &dataFile, const QString &archive)
{
    // 9 is the compression level.
    WriteArchive(archive, BackupFileList(dataFile), 9);
}

} // namespace corvanel
