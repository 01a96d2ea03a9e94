#pragma once
// The files of a project kept beside it while an operation changes them in place (the merge of
// another project into the open one). The copies go into a folder of the project's own folder
// (".corvanel-snapshot-XXXXXX", the same file system), and a journal written after them says that
// the operation is under way. The operation then writes the project as it goes, and ends in one
// of two ways:
//   finish()   its files are on the disk: the journal goes, then the copies;
//   putBack()  the copies are renamed over the project's files (no free space needed) and the
//              files the operation made go; the journal goes last.
// A program stopped in between leaves the journal, and the next open of the folder
// (RecoverProjectSnapshots, run by RecoverProjectStaging) puts the project back as it was, byte
// for byte. A folder without a journal holds copies nothing needs any more: it goes.
//
// A file the operation only grows (a memo file: new blocks go after its end, and only its header
// block changes in place) or replaces whole (a new file renamed over it) need not be copied: the
// snapshot folder takes a second name of it (a hard link) and the journal its length and its
// first bytes. Putting it back cuts it to that length and writes those bytes back before the
// rename. A file system without hard links gets a copy, as for the other files.
//
// Journal layout ("SNAPSHOT" in the snapshot folder, UTF-8, one entry a line, file names only):
//   CORVANEL SNAPSHOT 1
//   table<TAB>the data file's name
//   kept<TAB>name           a file of the project, copied (or linked: see grown)
//   grown<TAB>name<TAB>length<TAB>first bytes in hex
//                           a kept file that is a second name of the project's file
//   other<TAB>name          a file of the base name that is not the project's (left alone)
//   end
// A program that does not know "grown" still renames the link back: the project is then its
// old records with unused blocks at the end of the grown file.
// The snapshot folder is locked while its operation runs, so that a second program settling
// the folder meanwhile leaves it alone.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace corvanel
{

// Puts back the projects of the folder whose operation was stopped, and removes snapshot folders
// that nothing needs any more. Folders of an operation still under way (locked) stay. Returns
// the data files of the projects put back.
QStringList RecoverProjectSnapshots(const QString &folderPath);
// Test hook: called after each copy, after the journal is written, before and after it is
// removed, and after each file put back.
void SetSnapshotStepHook(std::function<void()> hook);

class ProjectSnapshot
{
  public:
    // A file kept by a link: its length and first bytes when the snapshot was taken.
    struct GrownFile {
        QString name;
        qint64 length = 0;
        QByteArray head;
    };

    // Copies every file of the project whose data file is dataFile beside it and writes the
    // journal. Throws AppError (leaving nothing behind) when a copy cannot be made, as on a full
    // disk: the project is then untouched. grownFiles: names of the project's files (in any
    // letter case) that the operation only grows or replaces whole (see above); they are kept
    // by a link where the file system has links.
    explicit ProjectSnapshot(const QString &dataFile, const QStringList &grownFiles = {});
    // Neither finished nor put back (a failure while putting back): the journal stays, and the
    // next open of the folder puts the project back.
    ~ProjectSnapshot();
    ProjectSnapshot(const ProjectSnapshot &) = delete;
    ProjectSnapshot &operator=(const ProjectSnapshot &) = delete;

    QString dataFile() const { return m_dataFile; }
    // The files kept (names in the project's folder).
    const QStringList &files() const { return m_files; }
    // Those of them kept by a link rather than a copy.
    QStringList linkedFiles() const;

    // The operation's writes are complete: flushes the project's files to the disk, then removes
    // the journal and the copies. Throws AppError when a file cannot be flushed (the journal
    // stays: putBack() or the next open puts the project back). Every file of the project must
    // be closed or flushed by its writer first.
    void finish();
    // Renames the kept files back over the project's and removes the files of the project made
    // since; the journal goes last. Needs no free space. Throws AppError when a file cannot be
    // put back: the journal then stays, and the next open of the folder finishes the job. The
    // project's tables must be closed first.
    void putBack();
    bool settled() const { return m_settled; }

  private:
    QString m_dataFile;
    QString m_folder; // the snapshot folder
    QStringList m_files;
    QStringList m_others;
    std::vector<GrownFile> m_grown;
    struct Lock;
    std::unique_ptr<Lock> m_lock;
    bool m_settled = false;
};

} // namespace corvanel
