#include "workspace/main/Backup.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

TEST(Backup, FileListTakesTheTableThenTheCompanionsThatExistInTheFixedOrder)
{
    QTemporaryDir dir;
    // Companions in mixed letter cases, one missing (.SET), and a stranger that is not a companion.
    for (const char *name : {"Study.dbf", "Study.fpt", "STUDY.LPJ", "Study.STR", "Study.NOTE", "Study.idx",
                             "Study.VLB", "Study.OPT", "Study.bak", "Other.STR"})
        ASSERT_TRUE(testutil::writeBytes(dir.filePath(name), "x"));
    const QString table = dir.filePath("Study.dbf");
    // Names are matched without case, as projects made on other systems spell them.
    const QStringList expected{table,
                               dir.filePath("Study.STR"),
                               dir.filePath("Study.VLB"),
                               dir.filePath("Study.OPT"),
                               dir.filePath("STUDY.LPJ"),
                               dir.filePath("Study.NOTE"),
                               dir.filePath("Study.idx"),
                               dir.filePath("Study.fpt")};
    EXPECT_EQ(BackupFileList(table), expected);

    // With the .SET file and an exact spelling of the settings file, those are taken.
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("Study.SET"), "x"));
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("Study.lpj"), "x"));
    QStringList more = expected;
    more[4] = dir.filePath("Study.lpj");
    more.insert(2, dir.filePath("Study.SET"));
    EXPECT_EQ(BackupFileList(table), more);
}

TEST(Backup, SuggestedNameCarriesTheDateWhenAsked)
{
    const QDate day(2026, 3, 7);
    EXPECT_EQ(SuggestedBackupName("/p/My Study.dbf", false, day), "My Study.ZIP");
    EXPECT_EQ(SuggestedBackupName("/p/My Study.dbf", true, day),
              "My Study (" + QLocale().monthName(3) + " 07, 2026).ZIP");
}

TEST(Backup, RestoredProjectIsTheLastSettingsEntry)
{
    const auto entries = [](const QStringList &names) {
        std::vector<ArchiveEntry> list;
        for (const QString &n : names)
            list.push_back({n, 1, 0, 8});
        return list;
    };
    struct Case {
        QStringList names;
        QString project;
    };
    const Case cases[] = {
        {{"S.dbf", "S.FPT"}, NoProjectName},
        {{"S.dbf", "S.lpj", "S.FPT"}, "S.lpj"},
        {{"A.LPJ", "S.dbf", "B.lpj"}, "B.lpj"},
        {{"x.lpj.bak"}, "x.lpj.bak"}, // "contains", as archives made elsewhere may name it
        {{"S.dbf", "C.Lpj\tcomment"}, "C.Lpj"},
        {{}, NoProjectName},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RestoredProjectName(entries(c.names)), c.project) << c.names.join(',').toStdString();
}

} // namespace
