#include "store/project/ProjectStaging.h"

#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "support/ForkedRun.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

class ProjectStagingFiles : public ::testing::Test
{
  protected:
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // An old project of four files and an unrelated file that must survive everything.
    void writeOldProject()
    {
        DbfTable::createFromDefinitions(path(QStringLiteral("Study.DBF")), QStringLiteral("OLD,C,5,0;"));
        ASSERT_TRUE(testutil::writeBytes(path(QStringLiteral("Study.str")), "old str"));
        ASSERT_TRUE(testutil::writeBytes(path(QStringLiteral("Study.lpj")), "old lpj"));
        ASSERT_TRUE(testutil::writeBytes(path(QStringLiteral("Study.NTX")), "old ntx"));
        ASSERT_TRUE(testutil::writeBytes(path(QStringLiteral("Studyx.STR")), "keep"));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ProjectStagingFiles, CompanionFilesAreFoundInAnyLetterCase)
{
    writeOldProject();
    QStringList all = ProjectFileNames(path(QStringLiteral("Study.DBF")));
    all.sort();
    EXPECT_EQ(all, (QStringList{QStringLiteral("Study.DBF"), QStringLiteral("Study.NTX"),
                                QStringLiteral("Study.lpj"), QStringLiteral("Study.str")}));
    EXPECT_FALSE(
        ProjectFileNames(path(QStringLiteral("Study.DBF")), false).contains(QStringLiteral("Study.lpj")));
}

TEST_F(ProjectStagingFiles, CommitReplacesTheOldProjectWhole)
{
    writeOldProject();
    {
        ProjectStaging staging(path(QStringLiteral("Study.DBF")));
        EXPECT_NE(QFileInfo(staging.stagedDataFile()).absolutePath(),
                  QFileInfo(dir.path()).absoluteFilePath());
        DbfTable::createFromDefinitions(staging.stagedDataFile(), QStringLiteral("NEW,N,4,0;"));
        ASSERT_TRUE(testutil::writeBytes(staging.stagedPath(QStringLiteral("Study.LPJ")), "new lpj"));
        // Until the commit the old project is there as it was.
        EXPECT_EQ(testutil::readBytes(path(QStringLiteral("Study.lpj"))), QByteArray("old lpj"));
        staging.commit();
        EXPECT_TRUE(staging.committed());
    }
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Study.DBF"), QStringLiteral("Study.LPJ"),
                                      QStringLiteral("Studyx.STR")}));
    EXPECT_EQ(testutil::readBytes(path(QStringLiteral("Study.LPJ"))), QByteArray("new lpj"));
    EXPECT_EQ(testutil::readBytes(path(QStringLiteral("Studyx.STR"))), QByteArray("keep"));
    DbfTable t;
    t.setFileName(path(QStringLiteral("Study.DBF")));
    t.open();
    EXPECT_EQ(t.fieldNames(), QStringList{QStringLiteral("NEW")});
}

TEST_F(ProjectStagingFiles, WithoutCommitOrOnAFailedMoveTheOldProjectStaysByteForByte)
{
    writeOldProject();
    QMap<QString, QByteArray> before;
    for (const QString &name : entries())
        before[name] = testutil::readBytes(path(name));
    auto expectUnchanged = [&](const char *when) {
        EXPECT_EQ(entries(), QStringList(before.keys())) << when;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(testutil::readBytes(path(it.key())), it.value())
                << when << ' ' << it.key().toStdString();
    };

    { // abandoned half-way (an error or a Cancel while the files are written)
        ProjectStaging staging(path(QStringLiteral("Study.DBF")));
        DbfTable::createFromDefinitions(staging.stagedDataFile(), QStringLiteral("NEW,N,4,0;"));
    }
    expectUnchanged("abandoned");

    { // the last move fails: a folder of the new memo file's name stands in the way
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Study.FPT")));
        before[QStringLiteral("Study.FPT")] = {};
        ProjectStaging staging(path(QStringLiteral("Study.DBF")));
        DbfTable::createFromDefinitions(staging.stagedDataFile(), QStringLiteral("NEW,N,4,0;"));
        ASSERT_TRUE(testutil::writeBytes(staging.stagedPath(QStringLiteral("Study.FPT")), "memo"));
        EXPECT_THROW(staging.commit(), AppError);
        EXPECT_FALSE(staging.committed());
    }
    expectUnchanged("failed move");
}

TEST_F(ProjectStagingFiles, RefusesAMissingFolderAndATableInUse)
{
    EXPECT_THROW(ProjectStaging(path(QStringLiteral("missing/Study.DBF"))), AppError);
    writeOldProject();
    DbfTable holder;
    holder.setFileName(path(QStringLiteral("Study.DBF")));
    holder.open();
    EXPECT_THROW(ProjectStaging(path(QStringLiteral("Study.DBF"))), AppError);
    holder.close();
    EXPECT_NO_THROW(ProjectStaging(path(QStringLiteral("Study.DBF"))));
    EXPECT_EQ(entries().size(), 5) << "no staging folder is left behind";
}

// A program killed after each step of a commit (journal written, each file set aside, each new
// file moved in): the next open of the folder finds the old project or the new one whole, never
// a folder without a usable table, and never the old notes beside the new project.
TEST_F(ProjectStagingFiles, AKillAtEveryStepOfACommitLeavesOneWholeProject)
{
    writeOldProject();
    ASSERT_TRUE(testutil::writeBytes(path(QStringLiteral("Study.NOTE")), "{\\rtf1 old notes}"));
    const auto oldProject = testutil::filesOf(dir.path());
    std::map<QString, QByteArray> newProject;
    const QString pristine = dir.filePath(QStringLiteral("pristine"));
    ASSERT_TRUE(QDir().mkpath(pristine));
    for (const auto &[name, bytes] : oldProject)
        ASSERT_TRUE(testutil::writeBytes(QDir(pristine).filePath(name), bytes));
    const QString work = dir.filePath(QStringLiteral("work"));

    int kills = 0;
    bool sawOld = false, sawNew = false;
    for (int k = 1; k < 50; ++k) {
        QDir(work).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work));
        for (const auto &[name, bytes] : oldProject)
            ASSERT_TRUE(testutil::writeBytes(QDir(work).filePath(name), bytes));
        const testutil::ChildEnd end = testutil::runInChild([&] {
            int steps = 0;
            SetStagingStepHook([&] {
                if (++steps == k)
                    testutil::killNow();
            });
            ProjectStaging staging(QDir(work).filePath(QStringLiteral("Study.DBF")));
            DbfTable::createFromDefinitions(staging.stagedDataFile(),
                                            QStringLiteral("NEW,N,4,0;STORY,BINARY,10,0;"));
            testutil::writeBytes(staging.stagedPath(QStringLiteral("Study.LPJ")), "new lpj");
            staging.commit();
        });
        ASSERT_NE(end, testutil::ChildEnd::Failed) << "step " << k;
        if (end == testutil::ChildEnd::Finished) {
            newProject = testutil::filesOf(work);
            break;
        }
        ++kills;
        RecoverProjectStaging(work);
        const auto now = testutil::filesOf(work);
        EXPECT_TRUE(QDir(work).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << "killed at step " << k;
        if (now == oldProject) {
            sawOld = true;
            continue;
        }
        sawNew = true;
        // The new project whole: its table opens with its memo file, and nothing old is left.
        EXPECT_EQ(now.count(QStringLiteral("Study.NOTE")), 0u) << "killed at step " << k;
        EXPECT_EQ(now.count(QStringLiteral("Study.str")), 0u) << "killed at step " << k;
        EXPECT_EQ(now.at(QStringLiteral("Study.LPJ")), QByteArray("new lpj")) << "killed at step " << k;
        DbfTable t;
        t.setFileName(QDir(work).filePath(QStringLiteral("Study.DBF")));
        EXPECT_NO_THROW(t.open()) << "killed at step " << k;
        EXPECT_EQ(t.fieldNames(), (QStringList{QStringLiteral("NEW"), QStringLiteral("STORY")}));
    }
    EXPECT_GE(kills, 7); // the journal, five files aside, and the new files
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
    ASSERT_FALSE(newProject.empty());
    EXPECT_EQ(newProject.count(QStringLiteral("Study.NOTE")), 0u);
}

// What killed programs leave in a folder goes when the folder is next settled; what a running
// program is using stays, and so does every file of the user.
TEST_F(ProjectStagingFiles, SettlingAFolderRemovesLeftoversButNotWhatIsInUse)
{
    writeOldProject();
    const QMap<QString, QByteArray> stale = {
        {QStringLiteral(".corvanel-old-aaaaaa/STAGING.Xy12Ab"), "CORVANEL STAGING 1\nstage\t.corv"},
        {QStringLiteral(".corvanel-new-bbbbbb/Other.DBF"), "half an import"},
        {QStringLiteral(".corvanel-export-cccccc/OUT.DBF"), "half an export"},
        {QStringLiteral(".restore-dddddd/new/Study.DBF"), "half unpacked"}};
    for (auto it = stale.cbegin(); it != stale.cend(); ++it) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(it.key())).absolutePath()));
        ASSERT_TRUE(testutil::writeBytes(path(it.key()), it.value()));
    }
    // Another program's import and export into this folder, still running.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral(".corvanel-new-running"))));
    const FolderInUse running(path(QStringLiteral(".corvanel-new-running")));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral(".corvanel-export-running"))));
    DbfTable exporting;
    exporting.setFileName(path(QStringLiteral(".corvanel-export-running/OUT.DBF")));
    DbfTable::createFromDefinitions(exporting.fileName(), QStringLiteral("A,C,5,0;"));
    exporting.open();

    RecoverProjectStaging(dir.path());
    EXPECT_EQ(entries(), (QStringList{QStringLiteral(".corvanel-export-running"),
                                      QStringLiteral(".corvanel-new-running"), QStringLiteral("Study.DBF"),
                                      QStringLiteral("Study.NTX"), QStringLiteral("Study.lpj"),
                                      QStringLiteral("Study.str"), QStringLiteral("Studyx.STR")}));
    exporting.close();
}

// A replacement stopped in a folder the program knows nothing of is settled as soon as a project
// is written there again, before the old files are looked at.
TEST_F(ProjectStagingFiles, AStoppedReplacementIsSettledWhenTheFolderIsNamedAgain)
{
    writeOldProject();
    std::map<QString, QByteArray> before;
    for (const QString &name : entries())
        before[name] = testutil::readBytes(path(name));
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int steps = 0;
        SetStagingStepHook([&] {
            if (++steps == 3) // the journal and one old file set aside
                ::kill(::getpid(), SIGKILL);
        });
        ProjectStaging staging(path(QStringLiteral("Study.DBF")));
        DbfTable::createFromDefinitions(staging.stagedDataFile(), QStringLiteral("NEW,N,4,0;"));
        staging.commit();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    {
        ProjectStaging other(path(QStringLiteral("Other.DBF")));
        std::map<QString, QByteArray> now;
        for (const QString &name : entries())
            if (!name.startsWith(u'.'))
                now[name] = testutil::readBytes(path(name));
        EXPECT_EQ(now, before);
    }
    EXPECT_EQ(entries().size(), qsizetype(before.size())) << entries().join(u' ').toStdString();
}
