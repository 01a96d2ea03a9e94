/*
 * Checks that a project's files are replaced as a whole. ProjectStaging gives paths in a separate
 * staging folder where the new files are written. commit then moves them into the project folder
 * and drops the old companion files, those sharing the data file's base name in any letter case.
 * Until a successful commit, whether the staging object is destroyed unused or a move throws, the
 * old files stay byte for byte and no staging folder remains. The fixture makes the old project in
 * a temporary folder and lists that folder for the checks.
 */
#include "store/ProjectStaging.h"

#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class ProjectStagingFiles : public ::testing::Test
{
  protected:
    QStringList entries() const
    {
        // The listing includes hidden entries and is sorted by name, so a left-over staging folder
        // would show and comparisons do not depend on directory order.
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
        // Studyx.STR shares the prefix but not the base name, so it is not part of the project.
        ASSERT_TRUE(testutil::writeBytes(path(QStringLiteral("Studyx.STR")), "keep"));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ProjectStagingFiles, CompanionFilesAreFoundInAnyLetterCase)
{
    writeOldProject();
    // The four companion files are found although their extensions differ in case, and Studyx.STR
    // is left out.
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
        // The staged data file lies outside the project folder, so writing it cannot touch the old
        // files.
        EXPECT_NE(QFileInfo(staging.stagedDataFile()).absolutePath(),
                  QFileInfo(dir.path()).absoluteFilePath());
        DbfTable::createFromDefinitions(staging.stagedDataFile(), QStringLiteral("NEW,N,4,0;"));
        ASSERT_TRUE(testutil::writeBytes(staging.stagedPath(QStringLiteral("Study.LPJ")), "new lpj"));
        // Until the commit the old project is there as it was.
        EXPECT_EQ(testutil::readBytes(path(QStringLiteral("Study.lpj"))), QByteArray("old lpj"));
        staging.commit();
        EXPECT_TRUE(staging.committed());
    }
    // Study.str, Study.NTX and the old Study.lpj are gone. Only the two staged files and the
    // unrelated file remain, and the LPJ keeps the staged spelling.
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
    // A snapshot of every name and its bytes, compared after each failure.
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
        // The blocking folder is an entry that must remain, so it joins the snapshot.
        before[QStringLiteral("Study.FPT")] = {};
        ProjectStaging staging(path(QStringLiteral("Study.DBF")));
        DbfTable::createFromDefinitions(staging.stagedDataFile(), QStringLiteral("NEW,N,4,0;"));
        ASSERT_TRUE(testutil::writeBytes(staging.stagedPath(QStringLiteral("Study.FPT")), "memo"));
        // The failed move throws, and Study.DBF and the rest must come back as they were.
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
    // An open table on the data file makes the constructor throw. Once it is closed, construction
    // succeeds.
    EXPECT_THROW(ProjectStaging(path(QStringLiteral("Study.DBF"))), AppError);
    holder.close();
    EXPECT_NO_THROW(ProjectStaging(path(QStringLiteral("Study.DBF"))));
    // Five is the four project files plus Studyx.STR.
    EXPECT_EQ(entries().size(), 5) << "no staging folder is left behind";
}
