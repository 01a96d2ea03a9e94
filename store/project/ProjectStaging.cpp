#include "store/project/ProjectStaging.h"

#include "platform/archive/ZipArchive.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FileIo.h"
#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"
#include "store/project/ProjectSnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace corvanel
{

QStringList ProjectFileNames(const QString &dataFile, bool withProjectFile)
{
    const QFileInfo fi(dataFile);
    const QString base = fi.completeBaseName();
    // The notes and the journal of an interrupted operation belong to the project too: a new
    // project never inherits the old one's.
    QStringList extensions = {
        fi.suffix(),           QStringLiteral("STR"),  QStringLiteral("VLB"), QStringLiteral("NTX"),
        QStringLiteral("SET"), QStringLiteral("SMT"),  QStringLiteral("OPT"), QStringLiteral("FPT"),
        QStringLiteral("IDX"), QStringLiteral("NOTE"), QStringLiteral("WALK")};
    if (withProjectFile)
        extensions << QStringLiteral("LPJ");
    QStringList found;
    const QDir folder = fi.absoluteDir();
    for (const QString &e : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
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
        if (QFileInfo(name).suffix().compare(target.suffix(), Qt::CaseInsensitive) != 0)
            continue;
        DbfTable probe;
        probe.setFileName(dir.filePath(name));
        try {
            probe.open();
        } catch (const AppError &e) {
            throw AppError(QCoreApplication::translate("NewProject", "The project %1 cannot be replaced: %2")
                               .arg(QDir::toNativeSeparators(dir.filePath(name)), e.message()));
        }
        probe.close();
    }

    // What a stopped program left in the folder is settled first, so that the old project read
    // and replaced here is whole.
    RecoverProjectStaging(dir.path());

    stage_ = std::make_unique<QTemporaryDir>(dir.filePath(QStringLiteral(".corvanel-new-XXXXXX")));
    if (!stage_->isValid())
        throw AppError(QCoreApplication::translate("NewProject", "Cannot write in the folder %1.")
                           .arg(QDir::toNativeSeparators(dir.path())));
    hold_.hold(stage_->path());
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

namespace
{

const QString StagingJournalName = QStringLiteral("STAGING");
const QByteArray StagingJournalHeader = "CORVANEL STAGING 1";

std::function<void()> &stagingHook()
{
    static std::function<void()> hook;
    return hook;
}

void stagingStep()
{
    if (stagingHook())
        stagingHook()();
}

struct StagingJournal {
    QString stage;       // the staging folder's name
    QStringList old;     // the old project's files, moved aside
    QStringList created; // the new project's files, moved in
};

std::optional<StagingJournal> readStagingJournal(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.value(0) != StagingJournalHeader || !lines.contains("end"))
        return std::nullopt;
    StagingJournal j;
    for (const QByteArray &line : lines) {
        const QString value = QString::fromUtf8(line.mid(line.indexOf('\t') + 1));
        // Names only: a journal naming a path elsewhere was not written here.
        if (line.indexOf('\t') < 0 || value.isEmpty() || value.contains(u'/') ||
            value == QLatin1String("..") || value == QLatin1String("."))
            continue;
        if (line.startsWith("stage\t"))
            j.stage = value;
        else if (line.startsWith("old\t"))
            j.old << value;
        else if (line.startsWith("new\t"))
            j.created << value;
    }
    return j;
}

} // namespace

void SetStagingStepHook(std::function<void()> hook)
{
    stagingHook() = std::move(hook);
}

QStringList RecoverProjectStaging(const QString &folderPath)
{
    QStringList done;
    QDir dir(folderPath);
    const QStringList asides =
        dir.entryList({QStringLiteral(".corvanel-old-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : asides) {
        const QDir aside(dir.filePath(name));
        // A commit that a running program is carrying out is its own business.
        if (QFileInfo(aside.path()).isSymLink() || IsHeldByRunningProgram(aside.path()))
            continue;
        const std::optional<StagingJournal> j = readStagingJournal(aside.filePath(StagingJournalName));
        if (!j) {
            // Stopped before the journal was complete: nothing was moved yet, so nothing here
            // is a project's file (at most the journal's temporary file).
            const QStringList inside =
                aside.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            bool onlyJournal = true;
            for (const QString &entry : inside)
                if (entry != StagingJournalName && !IsLeftoverTemporary(entry, StagingJournalName))
                    onlyJournal = false;
            if (onlyJournal)
                RemoveStaleFolder(aside.path());
            continue;
        }
        const QDir stage(dir.filePath(j->stage));
        const bool stageThere = !j->stage.isEmpty() && stage.exists();
        // Every new file moved in: the new project is whole; else the old one comes back.
        bool allIn = !j->created.isEmpty() && stageThere;
        for (const QString &file : j->created)
            if (!dir.exists(file) || (stageThere && stage.exists(file)))
                allIn = false;
        if (!allIn) {
            // A new file that left the staging folder was moved in before the stop. Without
            // the staging folder nothing can be told apart: only what is missing comes back.
            if (stageThere)
                for (const QString &file : j->created)
                    if (!stage.exists(file))
                        dir.remove(file);
            for (const QString &file : j->old)
                if (aside.exists(file) && !dir.exists(file))
                    QFile::rename(aside.filePath(file), dir.filePath(file));
        }
        done << (allIn ? j->created.value(0) : j->old.value(0));
        if (!j->stage.isEmpty() && j->stage.startsWith(QLatin1String(".corvanel-new-")))
            QDir(stage.path()).removeRecursively();
        QDir(aside.path()).removeRecursively();
        fileio::syncFolder(folderPath);
    }
    // A project an operation was changing in place goes back as it was (after the moves above:
    // a table swapped in by that operation is replaced by the copy kept before it).
    done << RecoverProjectSnapshots(folderPath);
    // A restore from an archive that was stopped is finished.
    RecoverArchiveRestores(folderPath);
    // The working folders of a new project, an import or an export that never moved in: their
    // files were never any project's.
    for (const QString &name :
         dir.entryList({QStringLiteral(".corvanel-new-*"), QStringLiteral(".corvanel-export-*")},
                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        RemoveStaleFolder(dir.filePath(name));
    return done;
}

QStringList RecoverProjectStagings(const QStringList &projectFiles)
{
    QStringList folders;
    for (const QString &file : projectFiles) {
        if (file.isEmpty())
            continue;
        const QString folder = QFileInfo(file).absolutePath();
        if (!folders.contains(folder) && QFileInfo(folder).isDir())
            folders << folder;
    }
    QStringList done;
    for (const QString &folder : std::as_const(folders))
        done << RecoverProjectStaging(folder);
    return done;
}

void ProjectStaging::commit()
{
    const QDir dir(folder());
    const QDir stage(stage_->path());
    const QStringList created = stage.entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QStringList old = ProjectFileNames(target_, true);

    // The old project's files step aside first, so that a failure can put them back.
    QTemporaryDir aside(dir.filePath(QStringLiteral(".corvanel-old-XXXXXX")));
    if (!aside.isValid())
        throw AppError(QCoreApplication::translate("NewProject", "Cannot write in the folder %1.")
                           .arg(QDir::toNativeSeparators(dir.path())));
    const FolderInUse holdAside(aside.path());
    const QDir asideDir(aside.path());
    // What is about to move is written down first: a program stopped during the moves leaves
    // the journal, and the next open of the folder (RecoverProjectStaging) finishes the moves
    // or puts the old project back.
    {
        QByteArray text =
            StagingJournalHeader + "\nstage\t" + QFileInfo(stage.path()).fileName().toUtf8() + "\n";
        for (const QString &name : old)
            text += "old\t" + name.toUtf8() + "\n";
        for (const QString &name : created)
            text += "new\t" + name.toUtf8() + "\n";
        text += "end\n";
        QString why;
        if (!ReplaceFileAtomically(asideDir.filePath(StagingJournalName), text, &why))
            throw AppError(QCoreApplication::translate("NewProject", "Cannot write in the folder %1.")
                               .arg(QDir::toNativeSeparators(dir.path())));
        stagingStep();
    }
    QStringList movedAside;
    QStringList movedIn;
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
        stagingStep();
    }
    for (const QString &name : created) {
        if (QFileInfo::exists(dir.filePath(name)) ||
            !QFile::rename(stage.filePath(name), dir.filePath(name))) {
            rollback();
            throw AppError(QCoreApplication::translate("NewProject", "The file %1 cannot be written.")
                               .arg(QDir::toNativeSeparators(dir.filePath(name))));
        }
        movedIn << name;
        stagingStep();
    }
    committed_ = true;
    // aside and the stage are removed with what is left in them.
}

} // namespace corvanel
