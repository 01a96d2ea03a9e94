#include "platform/text/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The temporary files a killed settings write left go; one that a running program is writing
// (locked) stays, and so do files that only look alike.
TEST(AtomicFile, StaleTemporariesGoAndThoseBeingWrittenStay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("CORVANEL.INI"));
    ASSERT_TRUE(ReplaceFileAtomically(target, "[OPTIONS]\n"));
    for (const char *name : {"CORVANEL.INI.a1B2c3", "CORVANEL.INI.Zz9y8X", "CORVANEL.INI.being1",
                             "CORVANEL.INI.backup.txt", "CORVANEL.INI.toolong", "OTHER.INI.a1B2c3"})
        ASSERT_TRUE(writeFile(dir.filePath(QLatin1String(name)), "x"));
    // Another program's write in progress holds its temporary file.
    const int fd = ::open(QFile::encodeName(dir.filePath(QStringLiteral("CORVANEL.INI.being1"))).constData(),
                          O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(RemoveStaleTemporaries(target), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left,
              (QStringList{QStringLiteral("CORVANEL.INI"), QStringLiteral("CORVANEL.INI.backup.txt"),
                           QStringLiteral("CORVANEL.INI.being1"), QStringLiteral("CORVANEL.INI.toolong"),
                           QStringLiteral("OTHER.INI.a1B2c3")}));
    ::close(fd);
    EXPECT_EQ(RemoveStaleTemporaries(target), 1);
}

// A working folder held by this or another running program is not a leftover.
TEST(AtomicFile, AHeldFolderIsNotRemoved)
{
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral(".restore-abcdef"));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/new")));
    ASSERT_TRUE(writeFile(work + QStringLiteral("/new/P.DBF"), "x"));
    {
        const FolderInUse hold(work);
        EXPECT_TRUE(IsHeldByRunningProgram(work));
        EXPECT_FALSE(RemoveStaleFolder(work));
        EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/new/P.DBF")));
    }
    EXPECT_FALSE(IsHeldByRunningProgram(work));
    EXPECT_TRUE(RemoveStaleFolder(work));
    EXPECT_FALSE(QFileInfo::exists(work));
}
