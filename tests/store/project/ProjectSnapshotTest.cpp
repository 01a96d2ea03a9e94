#include "store/project/ProjectSnapshot.h"

#include "platform/text/AppError.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace corvanel;

namespace
{

QStringList foldersOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// An operation that changes a project in place (files rewritten, made and removed, a companion
// spelled in another letter case, a file of the base name that is not the project's) and ends in
// each of the ways it can: finished, put back, or stopped (the next open puts it back).
TEST(ProjectSnapshot, PutsTheProjectBackByteForByteUnlessFinished)
{
    enum class End { Finish, PutBack, Stop };
    for (const End end : {End::Finish, End::PutBack, End::Stop}) {
        SCOPED_TRACE(int(end));
        QTemporaryDir dir;
        const auto path = [&dir](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
        ASSERT_TRUE(testutil::writeBytes(path("Study.DBF"), "old table"));
        ASSERT_TRUE(testutil::writeBytes(path("Study.FPT"), "old memo"));
        ASSERT_TRUE(testutil::writeBytes(path("Study.lpj"), "old lpj"));
        ASSERT_TRUE(testutil::writeBytes(path("study.VLB"), "old labels")); // found in any letter case
        ASSERT_TRUE(testutil::writeBytes(path("Study.str"), "old str"));
        ASSERT_TRUE(testutil::writeBytes(path("Study.txt"), "not the project's"));
        ASSERT_TRUE(testutil::writeBytes(path("Studyx.STR"), "another project"));
        const auto before = testutil::filesOf(dir.path());
        std::map<QString, QByteArray> changed;
        {
            ProjectSnapshot snapshot(path("Study.DBF"));
            EXPECT_EQ(foldersOf(dir.path()).size(), 1);
            ASSERT_TRUE(testutil::writeBytes(path("Study.DBF"), "new table, longer than the old"));
            ASSERT_TRUE(testutil::writeBytes(path("Study.FPT"), "new memo"));
            ASSERT_TRUE(testutil::writeBytes(path("study.VLB"), "new labels"));
            ASSERT_TRUE(QFile::remove(path("Study.str")));
            ASSERT_TRUE(testutil::writeBytes(path("Study.NTX"), "a new index"));
            ASSERT_TRUE(testutil::writeBytes(path("Study.DBF.swap"), "what a stopped writer left"));
            ASSERT_TRUE(testutil::writeBytes(path("Study.txt"), "changed by someone else"));
            changed = testutil::filesOf(dir.path());
            // While the operation runs, settling the folder leaves it alone.
            EXPECT_TRUE(RecoverProjectSnapshots(dir.path()).isEmpty());
            EXPECT_TRUE(testutil::filesOf(dir.path()) == changed);
            if (end == End::Finish)
                snapshot.finish();
            else if (end == End::PutBack)
                snapshot.putBack();
            EXPECT_EQ(snapshot.settled(), end != End::Stop);
        }
        const QStringList settled = RecoverProjectSnapshots(dir.path());
        EXPECT_EQ(settled, end == End::Stop ? QStringList{path("Study.DBF")} : QStringList{});
        EXPECT_TRUE(foldersOf(dir.path()).isEmpty()) << foldersOf(dir.path()).join(", ").toStdString();
        auto expected = end == End::Finish ? changed : before;
        expected[QStringLiteral("Study.txt")] = "changed by someone else";
        EXPECT_TRUE(testutil::filesOf(dir.path()) == expected);
        for (const auto &[name, bytes] : testutil::filesOf(dir.path()))
            EXPECT_TRUE(expected.count(name) && expected.at(name) == bytes) << name.toStdString();
    }
}

// A folder of copies without a journal (made before the operation began, or left after it ended)
// goes at the next open; the project stays as it is.
TEST(ProjectSnapshot, CopiesWithoutAJournalGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("Study.DBF"), "table"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(".corvanel-snapshot-abcdef"));
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(".corvanel-snapshot-abcdef/Study.DBF"), "older table"));
    EXPECT_TRUE(RecoverProjectSnapshots(dir.path()).isEmpty());
    EXPECT_TRUE(foldersOf(dir.path()).isEmpty());
    EXPECT_EQ(testutil::readBytes(dir.filePath("Study.DBF")), "table");
}
