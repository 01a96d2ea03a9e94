// Every write of the project store on a full disk: the write fails, the user is told, and the
// file keeps its old content (never an empty or cut file).

#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/project/CurrentProject.h"
#include "store/project/NewProject.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "support/PromptsScript.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include "ProjectFixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace corvanel;
using corvanel::testing::RecordingView;

namespace
{

// Each test works on a small disk that disk.fill() fills up, with the program's and the project's
// settings files placed on it.
class FullDisk : public ::testing::Test
{
  protected:
    testutil::SmallDisk disk;
    RecordingView view;
    testutil::PromptsScript prompts;

    void SetUp() override
    {
        CORVANEL_NEED_SMALL_DISK(disk);
        // Placing the program settings file on the small disk makes its writes fail too once the
        // disk is full.
        ProgramIniFile = disk.filePath(QStringLiteral("Corvanel.INI"));
        CurrentProject::instance().setView(&view);
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
    }
    void TearDown() override
    {
        // Close can throw AppError on a full disk, so it is swallowed here and the resets after it
        // always run.
        try {
            CurrentProject::instance().Close();
        } catch (...) {
        }
        CurrentProject::instance().setView(nullptr);
        DM.Table1.close();
        ClearVarList();
        ProjectFileName.clear();
        ProgramIniFile.clear();
    }

    // A project of two cases with a dictionary, labels and a settings file.
    QString makeProject()
    {
        const QString table = disk.filePath(QStringLiteral("P.DBF"));
        DbfTable::createFromDefinitions(table,
                                        QStringLiteral("AGE,I,4,0;NAME,C,40,0;INTERVIEW,BINARY,10,0;"));
        DbfTable t;
        t.setFileName(table);
        t.open();
        for (int age : {25, 40}) {
            t.append();
            t.setValue(QStringLiteral("AGE"), age);
            t.setText(t.fieldIndex(QStringLiteral("INTERVIEW")), QStringLiteral("{\\rtf1 text}"));
            t.post();
        }
        t.close();
        EXPECT_TRUE(
            testutil::writeBytes(disk.filePath(QStringLiteral("P.lpj")),
                                 "[DATA]\r\nSingle=0\r\n\r\n[OPTIONS]\r\nDescription=Case #{CASENUM}\r\n"
                                 "\r\n[CODES]\r\nALPHA\r\nBETA\r\n"));
        EXPECT_TRUE(
            testutil::writeBytes(disk.filePath(QStringLiteral("P.VLB")), "AGE\t1\r\n1 = 'young'\r\n\r\n"));
        return table;
    }

    // The bytes of every file of the disk but the filler.
    std::map<QString, QByteArray> snapshot() const
    {
        std::map<QString, QByteArray> files;
        // The filler is left out, so comparisons see only the project's files.
        for (const QString &name : QDir(disk.path()).entryList(QDir::Files | QDir::Hidden))
            if (name != QLatin1String(".filler"))
                files[name] = testutil::readBytes(disk.filePath(name));
        return files;
    }
};

TEST_F(FullDisk, SettingsFilesKeepTheirContent)
{
    struct Case {
        const char *file;
        IniEncoding encoding;
    };
    // Both settings files and both encodings are tried. The disk is released after each round, so
    // the next file's setup write succeeds.
    for (const Case c : {Case{"Corvanel.INI", IniEncoding::Utf8}, Case{"P.lpj", IniEncoding::Cp1252}}) {
        const QString path = disk.filePath(QLatin1String(c.file));
        const QByteArray before = "[OPTIONS]\r\nMaster=secret word\r\n";
        ASSERT_TRUE(testutil::writeBytes(path, before));
        disk.fill();
        IniFile ini(path, c.encoding);
        EXPECT_FALSE(ini.writeString(QStringLiteral("OPTIONS"), QStringLiteral("Other"), QStringLiteral("x")))
            << c.file;
        EXPECT_FALSE(ini.errorString().isEmpty()) << c.file;
        EXPECT_EQ(testutil::readBytes(path), before) << c.file;
        disk.release();
    }
}

TEST_F(FullDisk, SmallProjectFilesKeepTheirContent)
{
    const QString path = disk.filePath(QStringLiteral("P.STR"));
    ASSERT_TRUE(testutil::writeBytes(path, "old content"));
    disk.fill();
    // Both a write larger than the old content and a shorter one must fail and keep the old bytes.
    EXPECT_FALSE(WriteFileAtomically(path, QByteArray(3000, 'x')));
    EXPECT_FALSE(WriteFileAtomically(path, "short"));
    EXPECT_EQ(testutil::readBytes(path), QByteArray("old content"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(FullDisk, DictionaryAndLabelsOfAnOpenProjectAreKeptAndTheFailureShown)
{
    const QString table = makeProject();
    ASSERT_TRUE(CurrentProject::instance().Open(table));
    // Saved once while there is room, so the snapshot already holds what these saves write.
    SaveStructure();
    SaveValueLabels();
    const auto before = snapshot();
    prompts->errors.clear();
    disk.fill();
    FindVariable(QStringLiteral("AGE"))->ShortDescription = QStringLiteral("Age in years");
    EXPECT_FALSE(SaveStructure());
    FindVariable(QStringLiteral("AGE"))->Labels.append(QStringLiteral("2 = 'old'"));
    EXPECT_FALSE(SaveValueLabels());
    // One error message per failed save, each naming the file that could not be written.
    EXPECT_EQ(prompts->errors.size(), 2) << prompts->errors.join(u'\n').toStdString();
    for (const QString &e : std::as_const(prompts->errors))
        EXPECT_TRUE(e.contains(QStringLiteral("P.STR")) || e.contains(QStringLiteral("P.VLB")))
            << e.toStdString();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FullDisk, OpeningAndClosingAProjectWhoseLabelsAreRewrittenLosesNothing)
{
    const QString table = makeProject();
    // Old label lines without apostrophes are rewritten at open.
    const QByteArray oldLabels = "AGE\t2\r\n1 = young\r\n2 = old\r\n\r\n";
    ASSERT_TRUE(testutil::writeBytes(disk.filePath(QStringLiteral("P.VLB")), oldLabels));
    // The first open and close rewrite the labels while there is room, and the old lines are then
    // put back so that the second open must rewrite them again on a full disk.
    ASSERT_TRUE(CurrentProject::instance().Open(table));
    CurrentProject::instance().Close();
    ASSERT_TRUE(testutil::writeBytes(disk.filePath(QStringLiteral("P.VLB")), oldLabels));
    const auto before = snapshot();
    disk.fill();
    ASSERT_TRUE(CurrentProject::instance().Open(table));
    // In memory the labels have the new form even though the rewrite of P.VLB fails.
    EXPECT_EQ(FindVariable(QStringLiteral("AGE"))->Labels,
              (QStringList{QStringLiteral("1 = 'young'"), QStringLiteral("2 = 'old'")}));
    // The settings written at close fail with a message naming the file, or are not needed.
    try {
        CurrentProject::instance().Close();
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("P.lpj"))) << e.message().toStdString();
    }
    const auto after = snapshot();
    for (const auto &[name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name.toStdString();
        EXPECT_FALSE(after.at(name).isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(after.at(QStringLiteral("P.VLB")), oldLabels);
    EXPECT_EQ(after.at(QStringLiteral("P.lpj")), before.at(QStringLiteral("P.lpj")));
}

TEST_F(FullDisk, APostThatCannotBeWrittenFailsAndTheStoredRecordsStay)
{
    const QString table = makeProject();
    DbfTable t;
    t.setFileName(table);
    t.open();
    disk.fill();
    EXPECT_THROW(
        {
            for (int i = 0; i < 64; ++i) { // more than the last page of the table can take
                t.append();
                t.setValue(QStringLiteral("AGE"), 70 + i);
                t.setText(t.fieldIndex(QStringLiteral("INTERVIEW")), QString(2000, u'x'));
                t.post();
            }
        },
        AppError);
    // Cancel drops the pending record that failed, quietly so it causes no further error.
    RunQuietly([&t] { t.cancel(); });
    t.close();
    disk.release();
    DbfTable reread;
    reread.setFileName(table);
    reread.open();
    ASSERT_GE(reread.recordCount(), 2);
    reread.go(1);
    EXPECT_EQ(reread.value(QStringLiteral("AGE")).toInt(), 25);
    EXPECT_EQ(reread.text(reread.fieldIndex(QStringLiteral("INTERVIEW"))), QStringLiteral("{\\rtf1 text}"));
}

TEST_F(FullDisk, ANewProjectThatCannotBeWrittenLeavesTheOldOne)
{
    makeProject();
    const auto before = snapshot();
    disk.fill();
    VariableDefinitionEntry e;
    e.name = QStringLiteral("SCORE");
    e.type = NewVariableType::Numeric;
    // Creating blank files over an existing P.DBF fails on a full disk, leaves every old file's
    // bytes as they were, and leaves no staging folder behind.
    EXPECT_THROW(CreateBlankProjectFiles(disk.filePath(QStringLiteral("P.DBF")), {MakeDefinitionRow(e)}),
                 AppError);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
