/*
 * Replaces a project's files as one set. ProjectFileNames lists the files beside a data file that
 * share its base name and carry a known extension. The constructor refuses when the folder is
 * missing or an existing table of that name cannot be opened, then creates a hidden staging folder
 * beside the target. Callers write the new files at stagedDataFile and stagedPath, then call
 * commit. commit moves the old files into a second temporary folder, moves the staged ones in, and
 * undoes both moves when any step fails.
 */
#include "store/ProjectStaging.h"

#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace corvanel
{

// Base names compare case-sensitively and extensions do not: for Survey.dbf, Survey.str matches
// but survey.STR does not. The data file's own suffix is always in the list, and LPJ only when
// withProjectFile is set.
QStringList ProjectFileNames(const QString &dataFile, bool withProjectFile)
{
    const QFileInfo fi(dataFile);
    const QString base = fi.completeBaseName();
    QStringList extensions = {fi.suffix(),           QStringLiteral("STR"), QStringLiteral("VLB"),
                              QStringLiteral("NTX"), QStringLiteral("SET"), QStringLiteral("SMT"),
                              QStringLiteral("OPT"), QStringLiteral("FPT"), QStringLiteral("IDX")};
    if (withProjectFile)
        extensions << QStringLiteral("LPJ");
    QStringList found;
    const QDir folder = fi.absoluteDir();
    for (const QString &e : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Requires at least one character after the dot, so a bare "Survey." is skipped.
        if (e.size() <= base.size() + 1 || !e.startsWith(base + QLatin1Char('.')))
            continue;
        const QString ext = e.mid(base.size() + 1);
        for (const QString &wanted : extensions)
            if (ext.compare(wanted, Qt::CaseInsensitive) == 0) {
                found << e;
                break;
            }
    }
    found.removeDuplicates();
    return found;
}

ProjectStaging::ProjectStaging(const QString &dataFile) : target_(QFileInfo(dataFile).absoluteFilePath())
{
    const QFileInfo target(target_);
    const QDir dir = target.absoluteDir();
    if (!dir.exists())
        throw AppError(QCoreApplication::translate("NewProject", "The folder %1 does not exist.")
                           .arg(QDir::toNativeSeparators(dir.path())));

    // A table of that name that another window or program holds open is not replaced.
    for (const QString &name : ProjectFileNames(target_, true)) {
        // Only the table itself is probed, found under any case of its suffix.
        if (QFileInfo(name).suffix().compare(target.suffix(), Qt::CaseInsensitive) != 0)
            continue;
        DbfTable probe;
        probe.setFileName(dir.filePath(name));
        try {
            // A failure to open becomes an error that names the file and the cause.
            probe.open();
        } catch (const AppError &e) {
            throw AppError(QCoreApplication::translate("NewProject", "The project %1 cannot be replaced: %2")
                               .arg(QDir::toNativeSeparators(dir.filePath(name)), e.message()));
        }
        probe.close();
    }

    // The stage lives in the target folder, so commit only renames within that folder;
    // QTemporaryDir fills in the XXXXXX.
    stage_ = std::make_unique<QTemporaryDir>(dir.filePath(QStringLiteral(".corvanel-new-XXXXXX")));
    if (!stage_->isValid())
        throw AppError(QCoreApplication::translate("NewProject", "Cannot write in the folder %1.")
                           .arg(QDir::toNativeSeparators(dir.path())));
}

ProjectStaging::~ProjectStaging() = default;

QString ProjectStaging::folder() const
{
    return QFileInfo(target_).absolutePath();
}

QString ProjectStaging::stagedDataFile() const
{
    return stagedPath(QFileInfo(target_).fileName());
}

QString ProjectStaging::stagedPath(const QString &fileName) const
{
    return QDir(stage_->path()).filePath(fileName);
}

void ProjectStaging::commit()
{
    const QDir dir(folder());
    const QDir stage(stage_->path());
    // Everything written to the stage is moved in, not only the known extensions.
    const QStringList created = stage.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The old set is listed again at commit time, so files made after construction are moved aside
    // too.
    const QStringList old = ProjectFileNames(target_, true);

    // The old project's files step aside first, so that a failure can put them back.
    QTemporaryDir aside(dir.filePath(QStringLiteral(".corvanel-old-XXXXXX")));
    if (!aside.isValid())
        throw AppError(QCoreApplication::translate("NewProject", "Cannot write in the folder %1.")
                           .arg(QDir::toNativeSeparators(dir.path())));
    const QDir asideDir(aside.path());
    QStringList movedAside;
    QStringList movedIn;
    // New files are deleted first so their names are free when the old files are renamed back;
    // failures during the undo are not reported.
    auto rollback = [&]() {
        for (const QString &name : movedIn)
            QFile::remove(dir.filePath(name));
        for (const QString &name : movedAside)
            QFile::rename(asideDir.filePath(name), dir.filePath(name));
    };
    for (const QString &name : old) {
        if (!QFile::rename(dir.filePath(name), asideDir.filePath(name))) {
            rollback();
            throw AppError(QCoreApplication::translate("NewProject", "The file %1 cannot be replaced.")
                               .arg(QDir::toNativeSeparators(dir.filePath(name))));
        }
        movedAside << name;
    }
    for (const QString &name : created) {
        // A staged name still present in the folder, such as a file outside the old set, is not
        // overwritten and triggers the rollback.
        if (QFileInfo::exists(dir.filePath(name)) ||
            !QFile::rename(stage.filePath(name), dir.filePath(name))) {
            rollback();
            throw AppError(QCoreApplication::translate("NewProject", "The file %1 cannot be written.")
                               .arg(QDir::toNativeSeparators(dir.filePath(name))));
        }
        movedIn << name;
    }
    committed_ = true;
    // aside and the stage are removed with what is left in them.
}

} // namespace corvanel
