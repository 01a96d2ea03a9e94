#pragma once
// Whole reads and writes at a file offset, retried after interruptions, and the flushes that make
// a file or a folder entry durable.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace corvanel::fileio
{

// False when the file ends or an error stops the transfer before n bytes.
bool preadAll(int fd, void *buf, qint64 n, qint64 offset);
bool pwriteAll(int fd, const void *buf, qint64 n, qint64 offset);

// Writes a whole file through a temporary file and a rename; on failure the old file stays and
// error (when given) receives the reason.
bool saveWholeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The text of the last system error (errno).
QString lastError();

// Flushes a file's contents to the disk; false (errno set) when it cannot be opened or flushed.
bool syncFile(const QString &path);
// Flushes a folder's entries (renames, new and removed files) to the disk; failures are ignored,
// as some file systems cannot flush folders.
void syncFolder(const QString &folder);

// An exclusive advisory lock (flock) on an existing file, held while the object lives. Tables
// are opened under this lock, so a table another handle or program holds is "in use".
class FileLock
{
  public:
    enum class Result { Locked, Missing, InUse, Failed };
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock without waiting. Failed leaves the reason in errno.
    Result lock(const QString &path);
    void release();
    bool held() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

} // namespace corvanel::fileio
