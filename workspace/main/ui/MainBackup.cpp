// The main window's backup and restore commands over the archive layer.

#include "platform/archive/ZipArchive.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/project/ProjectStaging.h"
#include "store/schema/DataModule.h"
#include "workspace/main/Backup.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/ProgramOptions.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace corvanel
{

namespace
{

// The wait cursor while the archive is written or read.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString archiveFilter()
{
    return QCoreApplication::translate("corvanel::TMain", "Archive file") + QStringLiteral(" (*.ZIP *.zip)");
}

// The open project's files are among targets (same folder, same base name, letter case ignored).
bool touchesOpenProject(const QStringList &targets)
{
    if (ProjectFileName.isEmpty())
        return false;
    const QFileInfo open(ProjectFileName);
    const QString folder = open.absoluteDir().canonicalPath();
    for (const QString &target : targets) {
        const QFileInfo t(target);
        if (t.absoluteDir().canonicalPath() == folder &&
            t.completeBaseName().compare(open.completeBaseName(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void TMain::BackupCmdClick()
{
    BackupMade = false;
    if (ProjectFileName.isEmpty())
        return;
    if (PostPendingDocument)
        PostPendingDocument();
    const QString dataFile = ProjectFileName;
    const QString folder = QFileInfo(dataFile).absolutePath();
    const QString suggested = folder + QLatin1Char('/') +
                              SuggestedBackupName(dataFile, ProgramSettings.dateBackup, QDate::currentDate());
    QString archive = Prompts::instance().saveFileName(tr("Backup"), suggested, archiveFilter());
    if (archive.isEmpty())
        return;
    if (QFileInfo(archive).suffix().isEmpty())
        archive += QStringLiteral(".ZIP");

    try {
        WaitCursor wait;
        DM.Table1.closeIndexes();
        DM.Table1.close();
        WriteBackup(dataFile, archive);
        BackupMade = true;
    } catch (...) {
        ReopenDataFile();
        throw;
    }
    ReopenDataFile();
}

void TMain::RestoreCmdClick()
{
    const QString start =
        ProjectFileName.isEmpty() ? ProjectFolder : QFileInfo(ProjectFileName).absolutePath();
    const QString archive = Prompts::instance().openFileName(tr("Restore"), start, archiveFilter());
    if (archive.isEmpty() || !QFileInfo(archive).isFile())
        return;
    const QString folder = Prompts::instance().folderName(tr("Extract ZIP file into wich folder"),
                                                          QFileInfo(archive).absolutePath());
    if (folder.isEmpty())
        return;
    // A restore or a replacement that a stopped program left there is finished first.
    RecoverProjectStaging(folder);

    // Every entry is checked and unpacked beside the target first: a bad archive stops here
    // with nothing of the folder changed.
    std::unique_ptr<UnpackedArchive> unpacked;
    try {
        WaitCursor wait;
        unpacked = std::make_unique<UnpackedArchive>(archive, folder);
    } catch (const ArchiveError &e) {
        ShowErrorBox(e.message());
        return;
    }

    const QString projectName = RestoredProjectName(unpacked->entries());
    const QString projectPath = QDir(folder).absoluteFilePath(projectName);
    const QStringList existing = unpacked->existingTargets();
    if (QFileInfo::exists(projectPath)) {
        if (!ConfirmYesNo(tr("Do you want to overwrite the ") + QFileInfo(projectName).completeBaseName() +
                          tr(" project?")))
            return;
    } else if (!existing.isEmpty()) {
        QStringList names;
        for (const QString &path : existing)
            names.append(QFileInfo(path).fileName());
        if (!ConfirmYesNo(
                tr("The folder already holds these files of the archive: %1. Do you want to overwrite them?")
                    .arg(names.join(QStringLiteral(", ")))))
            return;
    }

    if (!touchesOpenProject(unpacked->targetPaths())) {
        unpacked->moveIntoPlace();
        return;
    }
    // The open project's files are replaced: it is closed first and opened again from what
    // the archive restored (or as it was, when the move failed).
    const QString wasOpen = ProjectFileName;
    CloseThefile();
    try {
        unpacked->moveIntoPlace();
    } catch (...) {
        if (QFileInfo::exists(wasOpen))
            OpenTheFile(wasOpen);
        throw;
    }
    OpenTheFile(QFileInfo::exists(projectPath) ? projectPath : wasOpen);
}

} // namespace corvanel
