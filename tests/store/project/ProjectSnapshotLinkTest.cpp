// The snapshot of a file the operation only grows or replaces whole (a memo file): kept by a
// second name and its length and first bytes, not by a copy.

#include "store/project/ProjectSnapshot.h"

#include "platform/table/DbfTable.h"
#include "platform/table/TableError.h"
#include "platform/text/AppError.h"
#include "support/ForkedRun.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

QStringList snapshotFoldersIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

bool writeAt(const QString &path, qint64 offset, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), offset) == bytes.size();
    ::close(fd);
    return ok;
}

// A document of about size bytes.
QByteArray memoText(int rec, int round, int size)
{
    return QByteArray("document ") + QByteArray::number(rec) + " of round " + QByteArray::number(round) +
           " " + QByteArray(size + 37 * rec, char('a' + rec % 26));
}

// A project of a table with a document memo field and n records of documents of about size bytes.
void makeProject(const QString &table, int n, int size = 300)
{
    DbfTable::createFromDefinitions(table, QStringLiteral("NAME,C,20,0;DOC,BINARY,10,0;"));
    DbfTable t;
    t.setFileName(table);
    t.open();
    for (int rec = 1; rec <= n; ++rec) {
        t.append();
        t.setText(0, QStringLiteral("case %1").arg(rec));
        t.setBlob(1, memoText(rec, 0, size));
        t.post();
    }
    t.close();
}

// Gives every record a new document, as a merge does: the memo file grows.
void editAll(DbfTable &t, int round, int size = 300)
{
    for (int rec = 1; rec <= t.recordCount(); ++rec) {
        t.go(rec);
        t.edit();
        t.setBlob(1, memoText(rec, round, size));
        t.post();
    }
}

} // namespace

// A memo file grown in place (blocks after its end, its header rewritten), replaced by a new file,
// or both, and an operation that ends in each of the ways it can: finished, put back, or stopped
// (the next open puts it back). The memo file is kept by a link, and the project comes back byte
// for byte.
TEST(ProjectSnapshotLink, AGrownOrReplacedFileComesBackByteForByteUnlessFinished)
{
    enum class End { Finish, PutBack, Stop };
    enum class Change { Grown, Replaced, GrownThenReplaced, Untouched };
    for (const End end : {End::Finish, End::PutBack, End::Stop})
        for (const Change change :
             {Change::Grown, Change::Replaced, Change::GrownThenReplaced, Change::Untouched}) {
            SCOPED_TRACE(std::to_string(int(end)) + " " + std::to_string(int(change)));
            QTemporaryDir dir;
            const auto path = [&dir](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
            QByteArray memo(512, '\0');
            memo[3] = 24; // the next free block
            memo += QByteArray(1024, 'm');
            ASSERT_TRUE(testutil::writeBytes(path("Study.DBF"), "old table"));
            ASSERT_TRUE(testutil::writeBytes(path("Study.FPT"), memo));
            const auto before = testutil::filesOf(dir.path());
            std::map<QString, QByteArray> changed;
            {
                ProjectSnapshot snapshot(path("Study.DBF"), {QStringLiteral("STUDY.fpt")});
                ASSERT_EQ(snapshot.linkedFiles(), QStringList{"Study.FPT"});
                ASSERT_EQ(snapshotFoldersIn(dir.path()).size(), 1);
                // No copy: the snapshot folder holds the project's own file.
                const QString kept =
                    QDir(dir.filePath(snapshotFoldersIn(dir.path()).at(0))).filePath("Study.FPT");
                EXPECT_EQ(inodeOf(kept), inodeOf(path("Study.FPT")));
                ASSERT_TRUE(testutil::writeBytes(path("Study.DBF"), "new table, longer than the old"));
                if (change == Change::Grown || change == Change::GrownThenReplaced) {
                    ASSERT_TRUE(writeAt(path("Study.FPT"), memo.size() + 64, QByteArray(3000, 'n')));
                    ASSERT_TRUE(writeAt(path("Study.FPT"), 2, QByteArray("\x01\x7f", 2)));
                }
                if (change == Change::Replaced || change == Change::GrownThenReplaced) {
                    ASSERT_TRUE(testutil::writeBytes(path("Study.new"), "a new memo file"));
                    ASSERT_TRUE(QFile::remove(path("Study.FPT")));
                    ASSERT_TRUE(QFile::rename(path("Study.new"), path("Study.FPT")));
                }
                changed = testutil::filesOf(dir.path());
                EXPECT_TRUE(RecoverProjectSnapshots(dir.path()).isEmpty()); // under way: left alone
                if (end == End::Finish)
                    snapshot.finish();
                else if (end == End::PutBack)
                    snapshot.putBack();
            }
            const QStringList settled = RecoverProjectSnapshots(dir.path());
            EXPECT_EQ(settled, end == End::Stop ? QStringList{path("Study.DBF")} : QStringList{});
            EXPECT_TRUE(snapshotFoldersIn(dir.path()).isEmpty())
                << snapshotFoldersIn(dir.path()).join(", ").toStdString();
            const auto expected = end == End::Finish ? changed : before;
            EXPECT_TRUE(testutil::filesOf(dir.path()) == expected);
            for (const auto &[name, bytes] : testutil::filesOf(dir.path()))
                EXPECT_TRUE(expected.count(name) && expected.at(name) == bytes) << name.toStdString();
        }
}

// A file that is shorter than when it was kept was not only grown: it cannot be put back, and the
// journal stays rather than a project being called whole that is not.
TEST(ProjectSnapshotLink, AFileCutShortIsNotCalledPutBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("Study.DBF"), "table"));
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("Study.FPT"), QByteArray(2048, 'm')));
    {
        ProjectSnapshot snapshot(dir.filePath("Study.DBF"), {QStringLiteral("Study.FPT")});
        ASSERT_EQ(snapshot.linkedFiles().size(), 1);
        ASSERT_TRUE(QFile::resize(dir.filePath("Study.FPT"), 100));
        EXPECT_THROW(snapshot.putBack(), AppError);
        EXPECT_FALSE(snapshot.settled());
    }
    EXPECT_TRUE(RecoverProjectSnapshots(dir.path()).isEmpty());
    EXPECT_EQ(snapshotFoldersIn(dir.path()).size(), 1);
}

// A program killed at every step: of the snapshot, of finishing it, of putting the project back
// after the table's memo file grew in place, and of the next open putting it back after a stop.
// The next open finds the project byte for byte as before, or as finished.
TEST(ProjectSnapshotLink, AKillAtAnyStepLeavesTheProjectAsBeforeOrFinished)
{
    enum Mode { Finish, PutBack, Recover };
    QTemporaryDir dir;
    int round = 0;
    for (const Mode mode : {Finish, PutBack, Recover}) {
        SCOPED_TRACE(mode);
        const QString reference = dir.filePath(QStringLiteral("ref%1").arg(round));
        QDir().mkpath(reference);
        makeProject(reference + "/Study.DBF", 12);
        const auto before = testutil::filesOf(reference);
        {
            DbfTable t;
            t.setFileName(reference + "/Study.DBF");
            t.open();
            editAll(t, 1);
            t.close();
        }
        const auto after = testutil::filesOf(reference);
        ASSERT_GT(after.at("Study.FPT").size(), before.at("Study.FPT").size());

        int kills = 0;
        bool finished = false, sawBefore = false, sawAfter = false;
        for (int k = 1; k < 60 && !finished; ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(k));
            const QString folder = dir.filePath(QStringLiteral("k%1-%2").arg(round).arg(k));
            QDir().mkpath(folder);
            makeProject(folder + "/Study.DBF", 12);
            ASSERT_TRUE(testutil::filesOf(folder) == before);
            const QString table = folder + "/Study.DBF";
            const auto counting = [k] {
                return [k, steps = 0]() mutable {
                    if (++steps == k)
                        testutil::killNow();
                };
            };
            if (mode == Recover) {
                // Stopped after the memo file grew; the next open is killed while it puts back.
                ASSERT_EQ(testutil::runInChild([&] {
                              DbfTable t;
                              t.setFileName(table);
                              t.open();
                              ProjectSnapshot snapshot(table, {QStringLiteral("Study.FPT")});
                              if (snapshot.linkedFiles().size() != 1)
                                  throw std::runtime_error("copied");
                              editAll(t, 1);
                              t.close();
                              testutil::killNow();
                          }),
                          testutil::ChildEnd::Killed);
            }
            const testutil::ChildEnd end = testutil::runInChild([&] {
                SetSnapshotStepHook(counting());
                if (mode == Recover) {
                    RecoverProjectSnapshots(folder);
                    return;
                }
                DbfTable t;
                t.setFileName(table);
                t.open();
                ProjectSnapshot snapshot(table, {QStringLiteral("Study.FPT")});
                editAll(t, 1);
                t.close();
                if (mode == Finish)
                    snapshot.finish();
                else
                    snapshot.putBack();
            });
            ASSERT_NE(end, testutil::ChildEnd::Failed);
            if (end == testutil::ChildEnd::Killed)
                ++kills;
            else
                finished = true;
            RecoverProjectSnapshots(folder);
            EXPECT_TRUE(snapshotFoldersIn(folder).isEmpty())
                << snapshotFoldersIn(folder).join(", ").toStdString();
            const auto now = testutil::filesOf(folder);
            if (now == before) {
                sawBefore = true;
                continue;
            }
            EXPECT_EQ(mode, Finish) << "put back, yet not as before";
            EXPECT_TRUE(now == after) << "neither as before nor finished";
            sawAfter = true;
        }
        EXPECT_TRUE(finished);
        EXPECT_GE(kills, 3);
        EXPECT_TRUE(sawBefore);
        EXPECT_EQ(sawAfter, mode == Finish);
        ++round;
    }
}

// The memo file needs no room for its snapshot; with the disk full the table's writes fail and
// the project goes back byte for byte without any room either.
TEST(ProjectSnapshotLink, AFullDiskNeedsNoRoomForTheMemoFileAndPutsTheProjectBack)
{
    testutil::SmallDisk disk(1024);
    CORVANEL_NEED_SMALL_DISK(disk);
    const QString table = disk.filePath(QStringLiteral("Study.DBF"));
    makeProject(table, 40, 14000);
    // The memo file takes more than half of the disk: a copy of it would not fit.
    ASSERT_GT(QFileInfo(disk.filePath(QStringLiteral("Study.FPT"))).size(), 512 * 1024);
    const auto before = testutil::filesOf(disk.path());
    {
        DbfTable t;
        t.setFileName(table);
        t.open();
        ProjectSnapshot snapshot(table, {QStringLiteral("Study.FPT")});
        EXPECT_EQ(snapshot.linkedFiles(), QStringList{"Study.FPT"});
        disk.fill();
        EXPECT_THROW(editAll(t, 1, 14000), TableError);
        try {
            t.cancel();
            t.close();
        } catch (const TableError &) {
        }
        snapshot.putBack();
        EXPECT_TRUE(snapshot.settled());
    }
    disk.release();
    EXPECT_TRUE(snapshotFoldersIn(disk.path()).isEmpty());
    EXPECT_TRUE(testutil::filesOf(disk.path()) == before);
}
