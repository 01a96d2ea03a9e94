#pragma once
// What a project backup holds and what a restore takes from an archive (no windows; the main
// window's backup and restore commands run these).

#include "platform/archive/ZipArchive.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvanel
{

// The files of a backup: the case table, then those of its companion files that exist, in the
// order .STR, .SET, .VLB, .OPT, .LPJ, .NOTE, .IDX, .FPT (extensions matched without case).
QStringList BackupFileList(const QString &dataFile);

// The suggested archive name (no folder): the project's file name without extension, with
// " (<month name> dd, yyyy)" of today when addDate is set, then ".ZIP".
QString SuggestedBackupName(const QString &dataFile, bool addDate, const QDate &today);

// The placeholder project name of an archive without a project settings entry.
inline constexpr const char *NoProjectName = "xox123zlj.lpj";

// The project settings entry of an archive: the last entry whose name (up to its first tab)
// contains ".LPJ" in any letter case; NoProjectName when none does.
QString RestoredProjectName(const std::vector<ArchiveEntry> &entries);

// Writes the backup of the project whose case table is dataFile into archive (level 9).
void WriteBackup(const QString &dataFile, const QString &archive);

} // namespace corvanel
