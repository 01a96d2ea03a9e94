#pragma once
// Replaces a whole file so that it is either the old file or the new one, never a mix and never
// empty: the bytes go to a temporary file in the same folder, every write, the flush to the disk
// and the close are checked, and only then does the temporary file take the file's name. On any
// failure (a full disk included) the temporary file is removed and the old file stays.

#include <QByteArray>
#include <QString>

namespace corvanel
{

// False on failure; error (when given) then receives the system's reason.
bool ReplaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same replacement for a file written piece by piece: open() makes the temporary file,
// write() writes each piece at once (no buffer that could fail later unseen) and checks it,
// commit() flushes, closes and renames. A writer destroyed without a successful commit removes
// its temporary file; after a failed write every later call fails too.
class AtomicFileWriter
{
  public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    bool open(const QString &path);
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    bool commit();
    // The system's reason of the first failure ('' when none).
    QString errorString() const { return m_error; }

  private:
    void fail(int code);
    int m_fd = -1;
    QByteArray m_temporary;
    QByteArray m_target;
    QByteArray m_folder;
    QString m_error;
    bool m_failed = false;
};

// Writes all bytes to an open file, again after an interrupting signal. False with errno set when
// the system refuses some (ENOSPC when it takes none without saying why).
bool WriteWhole(int fd, const char *data, qint64 size);

// True when name is a temporary file that ReplaceFileAtomically leaves behind when the process is
// killed before the rename: "<target>.XXXXXX" with six random letters or digits.
bool IsLeftoverTemporary(const QString &fileName, const QString &targetName);

// Flushes a folder's entries (renames, new and removed files) to the disk; failures are ignored,
// as some file systems cannot flush folders.
void SyncFolder(const QString &folder);

// Removes the temporary files that ReplaceFileAtomically left beside target when a program was
// killed, except those a running program is writing now (each is locked while it is written).
// Returns how many went.
int RemoveStaleTemporaries(const QString &target);

// Marks a working folder (files being unpacked or staged beside the user's files) as used by
// this process until destroyed: a lock on the folder, which the system drops however the
// process ends, so that another instance's clean-up of leftovers passes the folder by.
class FolderInUse
{
  public:
    FolderInUse() = default;
    explicit FolderInUse(const QString &path);
    ~FolderInUse();
    FolderInUse(const FolderInUse &) = delete;
    FolderInUse &operator=(const FolderInUse &) = delete;
    void hold(const QString &path);
    void release();

  private:
    int m_fd = -1;
};

// True when a running program holds the folder (FolderInUse) or is writing the temporary file
// (ReplaceFileAtomically).
bool IsHeldByRunningProgram(const QString &path);

// Removes a working folder that a killed program left (with everything in it), unless a running
// program holds it or it is a link. True when it went.
bool RemoveStaleFolder(const QString &path);

} // namespace corvanel
