#pragma once
// Building a project's files aside and moving them in whole. Every routine that writes a
// project (a new blank project, an import, a copy, an export to a project) writes its files
// in a staging folder beside the target (the same file system, so they move in by renaming);
// commit() then steps the old project's files aside, moves the new ones in, and on any failure
// puts the old files back. An object destroyed without commit() leaves the folder as it was.

#include "platform/text/AtomicFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;

namespace corvanel
{

// The files of a project in its folder: the data file and every companion of its base name
// (structure, labels, indexes, settings, memo file; the project settings file when asked),
// extensions compared without case. File names only.
QStringList ProjectFileNames(const QString &dataFile, bool withProjectFile = true);

// Finishes or undoes the moves of a commit that was stopped (a kill, a power cut) in the folder:
// when every new file had moved in, the new project stays; otherwise the new files that moved
// in go and the old project's files come back. The staging and set-aside folders go either way.
// A project that an operation was changing in place is then put back as it was
// (RecoverProjectSnapshots), a restore from an archive that was stopped is finished, and the
// working folders of writes that never moved in (".corvanel-new-*", ".corvanel-export-*") go.
// Whatever a running program holds is left alone. Returns the data files of the projects it
// settled. Called before a project of the folder is opened, before a project is written into it,
// and when the user names a file there as the target of a new project, an import or a restore.
QStringList RecoverProjectStaging(const QString &folderPath);
// The same for the folders of several projects' files (each folder once): at program start, for
// the recent projects and the project named on the command line, before their files are looked
// for. Returns the data files of the projects it settled.
QStringList RecoverProjectStagings(const QStringList &projectFiles);
// Test hook: called after the journal of a commit is written and after each move.
void SetStagingStepHook(std::function<void()> hook);

class ProjectStaging
{
  public:
    // Prepares the staging folder beside dataFile. Throws AppError when the folder does not
    // exist or takes no files, or when a table of that name is held open (it could not be
    // replaced).
    explicit ProjectStaging(const QString &dataFile);
    ~ProjectStaging();
    ProjectStaging(const ProjectStaging &) = delete;
    ProjectStaging &operator=(const ProjectStaging &) = delete;

    // The target data file and its folder.
    QString dataFile() const { return target_; }
    QString folder() const;
    // Where the new data file is written, and any other file of the project (by file name).
    QString stagedDataFile() const;
    QString stagedPath(const QString &fileName) const;

    // Moves the staged files in, replacing every file of an old project of that name (the
    // project settings file too). Throws AppError after putting the old files back when a
    // step fails. Called once.
    void commit();
    bool committed() const { return committed_; }

  private:
    QString target_;
    std::unique_ptr<QTemporaryDir> stage_;
    FolderInUse hold_;
    bool committed_ = false;
};

} // namespace corvanel
