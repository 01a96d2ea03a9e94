/*
 * Checks how program options come out of the settings file: defaults when keys or the whole file
 * are missing, section and key names matched without regard to case, numbers that do not parse
 * falling back to their defaults, and project and output folders falling back when the program
 * folder has no writable Data folder. Writing stores only the window keys and leaves other keys in
 * [OPTIONS] alone. The recent-files list is checked too: newest first, the same path in other
 * letters kept once, at most ten entries, vanished projects dropped on read, and later keys left
 * in place on write.
 */
#include "workspace/program/ProgramOptions.h"
#include "platform/ini/IniFile.h"
#include "support/TestUtil.h"
#include "workspace/main/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvanel;

TEST(ProgramOptions, MissingOptionsGiveDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CORVANEL.INI");
    // Language=12 sits in [OTHER], not [OPTIONS], so it must not be read.
    ASSERT_TRUE(testutil::writeBytes(path, "[MRU]\r\n1=x\r\n[OTHER]\r\nLanguage=12\r\n"));
    const IniFile ini(path);
    ASSERT_TRUE(QDir(dir.path()).mkpath("program/Data"));
    const QString program = dir.filePath("program/");
    // program has a Data folder under it, so that folder is the default for both the project and
    // output folders.
    const ProgramOptions o = ReadProgramOptions(ini, 616, program);
    EXPECT_EQ(o.language, 9);
    EXPECT_EQ(o.codePanel, 100);
    EXPECT_EQ(o.leftPanel, 200);
    for (int pane : o.pane)
        EXPECT_EQ(pane, 205); // 616 div 3
    EXPECT_EQ(o.projectFolder, program + "Data");
    EXPECT_EQ(o.outputFolder, program + "Data");
    EXPECT_EQ(o.precision, 1);
    EXPECT_TRUE(o.dateBackup);
    EXPECT_FALSE(o.cycleColor);
    EXPECT_TRUE(o.displayStartup);

    const IniFile missing(dir.filePath("none.ini"));
    // With no settings file at all the defaults still apply: 100 / 3 = 33.
    EXPECT_EQ(ReadProgramOptions(missing, 100, "/p").pane[2], 33);
    EXPECT_EQ(ReadLanguageOption(missing), 9);
}

// A program folder without a Data folder the user may write (built from source, installed
// system-wide) gives the user's documents folder, else the home folder, for both folders.
TEST(ProgramOptions, FoldersFallBackToTheDocumentsFolderWithoutAWritableDataFolder)
{
    QTemporaryDir dir;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The expected fallback is worked out the same way: the documents folder if it is a writable
    // folder, else the home folder.
    const QString fallback =
        QFileInfo(docs).isDir() && QFileInfo(docs).isWritable() ? docs : QDir::homePath();
    ASSERT_TRUE(QDir(dir.path()).mkpath("readonly/Data"));
    ASSERT_TRUE(
        QFile::setPermissions(dir.filePath("readonly/Data"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // If the folder is still writable after write permission was dropped, the test runs as
    // superuser and the readonly case is skipped.
    const bool root = QFileInfo(dir.filePath("readonly/Data")).isWritable();
    const IniFile ini(dir.filePath("none.ini"));
    // build/app/ has no Data folder at all; readonly/ has one that cannot be written.
    for (const QString &program : {dir.filePath("build/app/"), dir.filePath("readonly/")}) {
        if (root && program.endsWith("readonly/"))
            continue; // permissions do not bind the superuser
        const ProgramOptions o = ReadProgramOptions(ini, 300, program);
        EXPECT_EQ(o.projectFolder, fallback) << program.toStdString();
        EXPECT_EQ(o.outputFolder, fallback) << program.toStdString();
        EXPECT_EQ(DefaultDataFolder(program), fallback);
    }
    // Write permission is given back so the temporary folder can be removed.
    QFile::setPermissions(dir.filePath("readonly/Data"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(ProgramOptions, ReadsKeysWithoutCaseAndFallsBackOnBadNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CORVANEL.INI");
    // Section and key names are lower or mixed case here, and Pane 2 is not a number.
    ASSERT_TRUE(testutil::writeBytes(path, "[options]\r\n"
                                           "language=12\r\nCode Panel=150\r\nLeft Panel=260\r\n"
                                           "Pane 1=90\r\nPane 2=abc\r\nPane 3=300\r\n"
                                           "Project folder=/data/p\r\nOutput folder=/data/o\r\n"
                                           "Precision=3\r\nDate Backup=0\r\nCycle color=1\r\n"
                                           "Display startup=0\r\n"));
    const IniFile ini(path);
    const ProgramOptions o = ReadProgramOptions(ini, 600, "/prog/");
    EXPECT_EQ(o.language, 12);
    EXPECT_EQ(o.codePanel, 150);
    EXPECT_EQ(o.leftPanel, 260);
    EXPECT_EQ(o.pane[0], 90);
    EXPECT_EQ(o.pane[1], 200); // not a number: the default third
    EXPECT_EQ(o.pane[2], 300);
    EXPECT_EQ(o.projectFolder, "/data/p");
    EXPECT_EQ(o.outputFolder, "/data/o");
    EXPECT_EQ(o.precision, 3);
    // 0 and 1 are read as false and true.
    EXPECT_FALSE(o.dateBackup);
    EXPECT_TRUE(o.cycleColor);
    EXPECT_FALSE(o.displayStartup);
}

TEST(ProgramOptions, WritesTheWindowKeysOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CORVANEL.INI");
    ASSERT_TRUE(testutil::writeBytes(path, "[OPTIONS]\r\nPrecision=4\r\n"));
    IniFile ini(path);
    ProgramOptions o;
    o.codePanel = 120;
    o.leftPanel = 240;
    o.pane[0] = 10;
    o.pane[1] = 20;
    o.pane[2] = 30;
    o.language = 12;
    o.precision = 5; // belongs to the settings window: not written here
    ASSERT_TRUE(WriteWindowOptions(ini, o));

    const IniFile back(path);
    // With 0 the default pane value is 0, so the pane values seen must come from the file.
    const ProgramOptions r = ReadProgramOptions(back, 0, "/p");
    EXPECT_EQ(r.codePanel, 120);
    EXPECT_EQ(r.leftPanel, 240);
    EXPECT_EQ(r.pane[0], 10);
    EXPECT_EQ(r.pane[1], 20);
    EXPECT_EQ(r.pane[2], 30);
    EXPECT_EQ(r.language, 12);
    // Precision keeps the 4 already in the file.
    EXPECT_EQ(r.precision, 4);

    IniFile unwritable(path + "/x.ini"); // below a file: cannot be written
    EXPECT_FALSE(WriteWindowOptions(unwritable, o));
}

TEST(RecentFiles, MostRecentFirstNoDuplicatesAtMostTen)
{
    RecentFiles r;
    r.add("/p/A.lpj");
    r.add("/p/B.lpj");
    r.add("/P/a.LPJ"); // the same path in other letters: moves up, in its new spelling
    // An empty path adds nothing.
    r.add("");
    EXPECT_EQ(r.paths(), (QStringList{"/P/a.LPJ", "/p/B.lpj"}));

    RecentFiles full;
    for (int i = 1; i <= 12; ++i)
        full.add(QStringLiteral("/p/%1.lpj").arg(i));
    // Twelve adds keep the ten newest, /p/12 down to /p/3.
    ASSERT_EQ(full.count(), RecentFiles::MaxCount);
    EXPECT_EQ(full.paths().first(), "/p/12.lpj");
    EXPECT_EQ(full.paths().last(), "/p/3.lpj");
}

TEST(RecentFiles, ReadKeepsOrderAndDropsVanishedProjectsWriteKeepsLaterKeys)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("A.lpj"), c = dir.filePath("C.lpj"), gone = dir.filePath("gone.lpj");
    ASSERT_TRUE(testutil::writeBytes(a, "x"));
    ASSERT_TRUE(testutil::writeBytes(c, "x"));
    const QString path = dir.filePath("CORVANEL.INI");
    ASSERT_TRUE(testutil::writeBytes(
        path, QStringLiteral("[MRU]\r\n1=%1\r\n2=%2\r\n3=%3\r\n4=%1\r\n12=%3\r\n").arg(a, gone, c).toUtf8()));
    IniFile ini(path);
    RecentFiles r;
    r.read(ini);
    // gone.lpj does not exist and is dropped, and the repeats of a and c add nothing, leaving a
    // then c.
    EXPECT_EQ(r.paths(), (QStringList{a, c}));

    ASSERT_TRUE(r.write(ini));
    const IniFile back(path);
    // write puts the two paths under keys 1 and 2 and clears no higher key, so keys 3 and 4 keep
    // their old entries.
    EXPECT_EQ(back.readString("MRU", "1", ""), a);
    EXPECT_EQ(back.readString("MRU", "2", ""), c);
    EXPECT_EQ(back.readString("MRU", "3", ""), c); // beyond the list: left as it was
    EXPECT_EQ(back.readString("MRU", "4", ""), a);
}
