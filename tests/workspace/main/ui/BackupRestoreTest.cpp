// Backup and restore through the main window's Project menu, as a user runs them.

#include "platform/archive/ZipArchive.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/CurrentProject.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/ProgramOptions.h"
#include "workspace/program/UiLanguage.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <memory>

using namespace corvanel;

namespace
{

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Walks the folder recursively, hidden entries included, keyed by path relative to the folder;
    // a directory maps to "<dir>" instead of bytes. Two snapshots compare equal only if no entry
    // was added, removed or changed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path),
                     it.fileInfo().isFile() ? testutil::readBytes(path) : "<dir>");
    }
    return files;
}

QStringList zipNames(const QString &archive)
{
    QProcess p;
    // zipinfo -1 prints one entry name per line in the archive's order; if it writes nothing the
    // list is empty.
    p.start("zipinfo", {"-1", archive});
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Each test gets a fresh copy of the sample project in its own temporary folder, opened by the
// main window as from the command line. The tests queue dialog answers in prompts and read back
// the questions, errors and suggested folders it recorded.
class BackupRestore : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
    QString project; // the folder of the sample's copy
    // The project's settings file, passed to the window as its command-line argument.
    QString lpj;

    void SetUp() override
    {
        // The program's globals point at the temporary folder before the window exists, so nothing
        // outside it is read or written.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("Study"));
        project = dir.filePath("Study");
        // Only the plain files of the sample are copied, flat into Study.
        for (const QString &f : QDir(QStringLiteral(CORVANEL_SAMPLES "/Sample")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_SAMPLES "/Sample/") + f, project + "/" + f));
        lpj = project + "/SAMPLE.lpj";
        main = std::make_unique<TMain>();
        // The global case description form is created with the window as its parent; TearDown only
        // clears the pointer.
        CaseDescForm = new TCaseDescForm(main.get());
        main->SetCommandLineArgument(lpj);
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
        ProgramSettings.dateBackup = false; // read from the settings file as the window starts
        // The window opens the project's table, not the settings file it was given.
        ASSERT_EQ(ProjectFileName, project + "/SAMPLE.dbf");
    }
    void TearDown() override
    {
        if (main)
            main->close();
        main.reset();
        CaseDescForm = nullptr;
        ProjectFileName.clear();
        ProgramIniFile.clear();
        ProgramSettings.dateBackup = true;
        QCoreApplication::processEvents();
    }

    // Types text at the end of the shown document and moves to the next case, which posts it.
    void typeIntoDocument(const QString &text)
    {
        QTextCursor cursor(main->TheMemo->document());
        cursor.movePosition(QTextCursor::End);
        main->TheMemo->setTextCursor(cursor);
        QTest::keyClicks(main->TheMemo, text);
        main->PostDocument();
    }
    bool documentHolds(int record, const QString &text)
    {
        // Moves to the record and reloads the editor from it, so the check sees what was posted,
        // not what is still being typed.
        DM.Table1.go(record);
        main->ReadRecord(true);
        return main->TheMemo->toPlainText().contains(text);
    }
    QString backup(const QString &archive)
    {
        // The archive path is queued as the answer to the file dialog the command opens.
        prompts->fileAnswers.push_back(archive);
        main->Command("BackupCmd")->trigger();
        return archive;
    }
    void restore(const QString &archive, const QString &folder)
    {
        // The restore asks for two files in turn: the archive first, then the target folder; the
        // queue must follow that order.
        prompts->fileAnswers.push_back(archive);
        prompts->fileAnswers.push_back(folder);
        main->Command("RestoreCmd")->trigger();
    }
};

TEST_F(BackupRestore, BackUpChangeRestoreFindsTheOldStateAndTheProjectReopened)
{
    // Kept so documentHolds looks at the same case before and after each restore.
    const int record = DM.Table1.recNo();
    ASSERT_TRUE(main->Command("BackupCmd")->isEnabled());
    const QString archive = backup(dir.filePath("SAMPLE.ZIP"));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    EXPECT_TRUE(main->BackupMade);
    // The dialog suggested the project's name in the project's folder; the project stayed open.
    EXPECT_EQ(prompts->folders.value(0).toStdString(), (project + "/SAMPLE.ZIP").toStdString());
    EXPECT_EQ(ProjectFileName, project + "/SAMPLE.dbf");
    EXPECT_TRUE(DM.Table1.isOpen());
    // The table first, then the companions present in the folder, in their fixed order.
    QStringList expected{"SAMPLE.dbf"};
    const QStringList present = QDir(project).entryList(QDir::Files);
    for (const char *ext : {"STR", "SET", "VLB", "OPT", "LPJ", "NOTE", "IDX", "FPT"})
        for (const QString &f : present)
            if (f.compare(QString("SAMPLE.") + ext, Qt::CaseInsensitive) == 0)
                expected.append(f);
    // The sample has a memo file and a settings file, so the order check covers more than the
    // table.
    EXPECT_TRUE(expected.contains("SAMPLE.FPT") && expected.contains("SAMPLE.lpj"));
    EXPECT_EQ(zipNames(archive), expected);

    // An edit made after the backup, so a restore can be told apart from doing nothing.
    typeIntoDocument(" LATER EDIT");
    ASSERT_TRUE(documentHolds(record, "LATER EDIT"));

    // No: nothing is restored.
    restore(archive, project);
    ASSERT_EQ(prompts->questions.last(), "Do you want to overwrite the SAMPLE project?");
    EXPECT_TRUE(documentHolds(record, "LATER EDIT"));

    // 1 answers Yes to the overwrite question.
    prompts->yesNoAnswers.push_back(1);
    restore(archive, project);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    EXPECT_EQ(ProjectFileName, project + "/SAMPLE.dbf");
    EXPECT_GT(DM.Table1.recordCount(), 0);
    // The edit is gone: the restored table holds the backed-up text.
    EXPECT_FALSE(documentHolds(record, "LATER EDIT"));
    // No temporary folder is left beside the project.
    EXPECT_EQ(
        QDir(project).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(".restore"),
        QStringList());
    testutil::grabIfAsked(*main, "restored-project");
}

// An archive whose names differ from the open project's only in letter case ("sample.dbf" for
// "SAMPLE.dbf") is the same project: asked about, replaced and reopened, never a second project
// beside it.
TEST_F(BackupRestore, ANameDifferingOnlyInCaseReplacesTheOpenProject)
{
    const int record = DM.Table1.recNo();
    const QStringList names = QDir(project).entryList(QDir::Files);
    ASSERT_TRUE(QDir(dir.path()).mkpath("lower"));
    QStringList lower;
    // The table is closed while its files are copied under lowercase names, then reopened.
    DM.Table1.close();
    for (const QString &name : names) {
        lower << dir.filePath("lower/" + name.toLower());
        ASSERT_TRUE(QFile::copy(project + "/" + name, lower.last()));
    }
    main->ReopenDataFile();
    const QString archive = dir.filePath("lower.zip");
    // An archive built from the lowercase copies, not through the Backup command.
    WriteArchive(archive, lower);
    typeIntoDocument(" LATER EDIT");
    ASSERT_TRUE(documentHolds(record, "LATER EDIT"));

    prompts->yesNoAnswers.push_back(1);
    restore(archive, project);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    ASSERT_FALSE(prompts->questions.isEmpty());
    EXPECT_EQ(prompts->questions.last(), "Do you want to overwrite the SAMPLE project?");
    // The folder lists exactly the original names: no lowercase duplicate was written beside them.
    EXPECT_EQ(QDir(project).entryList(QDir::Files), names);
    EXPECT_EQ(ProjectFileName, project + "/SAMPLE.dbf");
    EXPECT_FALSE(documentHolds(record, "LATER EDIT"));
}

TEST_F(BackupRestore, RestoreIntoAnotherFolderAsksOnlyWhenFilesExistAndLeavesTheOpenProject)
{
    const QString archive = backup(dir.filePath("B.ZIP"));
    ASSERT_TRUE(main->BackupMade);
    ASSERT_TRUE(QDir(dir.path()).mkpath("Copy"));
    const QString copy = dir.filePath("Copy");
    // The target folder is empty, so no overwrite question is expected.
    restore(archive, copy);
    EXPECT_TRUE(prompts->questions.filter("overwrite").isEmpty());
    EXPECT_EQ(testutil::readBytes(copy + "/SAMPLE.dbf"), testutil::readBytes(project + "/SAMPLE.dbf"));
    EXPECT_EQ(ProjectFileName, project + "/SAMPLE.dbf");

    // Again: the copy exists now, so the question names it; Yes overwrites without opening it.
    ASSERT_TRUE(testutil::writeBytes(copy + "/SAMPLE.STR", "changed"));
    prompts->yesNoAnswers.push_back(1);
    restore(archive, copy);
    EXPECT_EQ(prompts->questions.last(), "Do you want to overwrite the SAMPLE project?");
    EXPECT_EQ(testutil::readBytes(copy + "/SAMPLE.STR"), testutil::readBytes(project + "/SAMPLE.STR"));
    EXPECT_EQ(ProjectFileName, project + "/SAMPLE.dbf");

    // Files of the archive without its settings file: still asked, No keeps them.
    ASSERT_TRUE(QFile::remove(copy + "/SAMPLE.lpj"));
    ASSERT_TRUE(testutil::writeBytes(copy + "/SAMPLE.STR", "changed"));
    restore(archive, copy);
    EXPECT_TRUE(prompts->questions.last().contains("SAMPLE.STR")) << prompts->questions.last().toStdString();
    EXPECT_EQ(testutil::readBytes(copy + "/SAMPLE.STR"), "changed");
}

TEST_F(BackupRestore, AHostileArchiveIsRefusedWithTheOpenProjectAndItsFolderUntouched)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("zips"));
    QProcess p;
    // A Python script writes the four malformed archives into zips.
    p.start("/usr/bin/python3", {testutil::fixturePath("archive/make_hostile.py"), dir.filePath("zips")});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0);
    for (const char *name : {"dotdot.zip", "symlink.zip", "truncated.zip", "badcrc.zip"}) {
        SCOPED_TRACE(name);
        prompts->errors.clear();
        // The snapshot covers the whole temporary folder: the project, the archives and anything a
        // restore could leave behind.
        const auto before = snapshot(dir.path());
        // Yes is queued so a refusal cannot come from a No answer; it is cleared at the end so an
        // unused answer does not reach the next archive.
        prompts->yesNoAnswers.push_back(1);
        restore(dir.filePath(QString("zips/") + name), project);
        ASSERT_EQ(prompts->errors.size(), 1);
        EXPECT_TRUE(prompts->errors.first().contains("not restored") ||
                    prompts->errors.first().contains("zip"))
            << prompts->errors.first().toStdString();
        EXPECT_EQ(snapshot(dir.path()), before);
        EXPECT_EQ(ProjectFileName, project + "/SAMPLE.dbf");
        EXPECT_TRUE(DM.Table1.isOpen());
        prompts->yesNoAnswers.clear();
    }
}

TEST_F(BackupRestore, AFailedBackupReportsItAndKeepsTheProjectOpen)
{
    // The folder does not exist, so writing the archive fails.
    backup(dir.filePath("missing-folder/X.ZIP"));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().startsWith("Error in Main.BackupCmdClick"))
        << prompts->errors.first().toStdString();
    EXPECT_FALSE(main->BackupMade);
    EXPECT_EQ(ProjectFileName, project + "/SAMPLE.dbf");
    EXPECT_TRUE(DM.Table1.isOpen());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing-folder")));

    // A cancelled dialog: nothing is written, BackupMade stays cleared. With "Date Backup" on
    // the suggestion carries today's date.
    ProgramSettings.dateBackup = true;
    // No file answer is queued, so the dialog is cancelled.
    main->Command("BackupCmd")->trigger();
    EXPECT_FALSE(main->BackupMade);
    // The suggestion is the project's name with the date in parentheses, in the current locale's
    // long month format.
    EXPECT_EQ(prompts->folders.last().toStdString(),
              (project + "/SAMPLE (" + QLocale().toString(QDate::currentDate(), "MMMM dd, yyyy") + ").ZIP")
                  .toStdString());
}

} // namespace
