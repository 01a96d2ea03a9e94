#include "store/base/FileHelpers.h"
#include "platform/ini/IniFile.h"
#include "platform/table/TableError.h"
#include "platform/text/AtomicFile.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/users/Users.h"

#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvanel;
using testutil::readBytes;
using testutil::writeBytes;

TEST(FileHelpers, CopyFileBlocksResults)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("a.bin"), dst = dir.filePath("b.bin");
    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data.append(char(i * 7));
    writeBytes(src, data);

    EXPECT_EQ(CopyFileBlocks(src, dst), 0);
    EXPECT_EQ(readBytes(dst), data);
    EXPECT_EQ(CopyFileBlocks(src, src), 1);
    EXPECT_EQ(CopyFileBlocks(src, dir.filePath("./a.bin")), 1); // the same file by another name
    EXPECT_EQ(readBytes(src), data);
    EXPECT_EQ(CopyFileBlocks(dir.filePath("missing"), dst), 2);
    EXPECT_EQ(CopyFileBlocks(src, dir.filePath("no/such/folder/x")), 3);
}

TEST(FileHelpers, CopyFileWholeCopiesEveryByteAndReportsFailures)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("a.bin"), dst = dir.filePath("b.bin");
    QByteArray data;
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        data.append(char(i * 31 + i / 4096));
    writeBytes(src, data);
    writeBytes(dst, QByteArray(5 * 1024 * 1024, 'x')); // a longer file is emptied first
    EXPECT_TRUE(CopyFileWhole(src, dst));
    EXPECT_EQ(readBytes(dst), data);
    writeBytes(src, QByteArray());
    EXPECT_TRUE(CopyFileWhole(src, dst));
    EXPECT_EQ(readBytes(dst), QByteArray());
    EXPECT_FALSE(CopyFileWhole(dir.filePath("missing"), dst));
    EXPECT_FALSE(CopyFileWhole(src, dir.filePath("no/such/folder/x")));
    EXPECT_FALSE(CopyFileWhole(dir.path(), dst)); // a folder is not copied
}

TEST(FileHelpers, CompanionFilesIgnoreExtensionCase)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("Proj.dbf"), "x");
    writeBytes(dir.filePath("Proj.fpt"), "x");
    EXPECT_EQ(CompanionFile(dir.filePath("Proj.dbf"), ".FPT"), dir.filePath("Proj.fpt"));
    EXPECT_EQ(CompanionFile(dir.filePath("Proj.dbf"), "STR"),
              dir.filePath("Proj.STR")); // new: given spelling
    EXPECT_TRUE(FileExistsNoCase(dir.filePath("PROJ.DBF")));
    EXPECT_FALSE(FileExistsNoCase(dir.filePath("Other.dbf")));
}

TEST(FileHelpers, ReadProjectStringLeavesValueOnFailure)
{
    QTemporaryDir dir;
    const QString saved = ProjectFileName;
    ProjectFileName = dir.filePath("P.dbf");
    IniFile(dir.filePath("P.lpj")).writeString("DATA", "Desc", "hello");
    QString v = "old";
    ReadProjectString("DATA", "Desc", v);
    EXPECT_EQ(v, "hello");
    ReadProjectString("DATA", "Missing", v);
    EXPECT_EQ(v, "");
    ProjectFileName.clear();
    v = "kept";
    ReadProjectString("DATA", "Desc", v);
    EXPECT_EQ(v, "kept");
    ProjectFileName = saved;
}

TEST(FileHelpers, RunAndWait)
{
    QTemporaryDir dir;
    EXPECT_TRUE(RunAndWait("/bin/sh", {"-c", "pwd > out.txt"}, dir.path()));
    EXPECT_EQ(readBytes(dir.filePath("out.txt")).trimmed(), QDir(dir.path()).canonicalPath().toUtf8());
    EXPECT_FALSE(RunAndWait(dir.filePath("no-such-program"), {}));
    // Arguments are never read by a shell.
    EXPECT_TRUE(RunAndWait("/bin/echo", {"$(touch " + dir.filePath("pwned") + ")"}));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

namespace
{

// Runs a block without the rights of root, so that permissions hold also when the tests run as
// root; the owner's rights come back at the end.
class Unprivileged
{
  public:
    Unprivileged()
    {
        if (::geteuid() == 0)
            m_dropped = ::seteuid(65534) == 0;
    }
    ~Unprivileged()
    {
        if (m_dropped)
            (void)::seteuid(0);
    }
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

  private:
    bool m_dropped = false;
};

} // namespace

TEST(FileHelpers, WriteFileAtomically)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("f.txt");
    ASSERT_TRUE(WriteFileAtomically(p, "one"));
    ASSERT_TRUE(WriteFileAtomically(p, "two"));
    EXPECT_EQ(readBytes(p), "two");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary left behind
    EXPECT_FALSE(WriteFileAtomically(dir.filePath("none/f.txt"), "x"));

    // A write that cannot finish (here: no new file may be made in the folder, although the
    // file itself is writable) fails and leaves the old content whole.
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    QFile::setPermissions(dir.path(), open);
    QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                 QFileDevice::WriteOther);
    QFile::setPermissions(dir.path(), open & ~QFileDevice::WriteOwner);
    {
        Unprivileged user; // root would write through the folder's permissions
        EXPECT_FALSE(WriteFileAtomically(p, QByteArray(100000, 'x')));
    }
    QFile::setPermissions(dir.path(), open);
    EXPECT_EQ(readBytes(p), "two");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(FileHelpers, VersionTextIsTheBuildVersion)
{
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+").match(GetFileVersionText()).hasMatch())
        << GetFileVersionText().toStdString();
}

namespace
{
// Gives TMPDIR back as it was before a test.
void restoreTemp(const QByteArray &saved)
{
    if (saved.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
}
} // namespace

TEST(Globals, StartUpFolders)
{
    QTemporaryDir home, programDir, systemTemp;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    // A system temporary folder of its own: the start clears what killed runs left in it.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
    writeBytes(programDir.filePath("corvanel.INI"), "[OPTIONS]\r\nLanguage=12\r\n");
    InitializeGlobals(programDir.filePath("corvanel"));
    EXPECT_EQ(ProgramFolder, programDir.path() + "/");
    EXPECT_EQ(AppDataFolder, home.path() + "/Hestermoor/");
    EXPECT_EQ(ProgramIniFile, home.path() + "/Hestermoor/corvanel.INI");
    EXPECT_EQ(IniFile(ProgramIniFile).readInteger("OPTIONS", "Language", 9), 12); // seeded copy
    EXPECT_TRUE(QFileInfo(ProjectFolder).isWritable());
    ASSERT_FALSE(TempFolder.isEmpty());
    const QString temp = TempFolder;
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    CleanupGlobals();
    EXPECT_FALSE(QFileInfo::exists(temp));
    restoreTemp(savedTemp);
    qunsetenv("XDG_CONFIG_HOME");
}

// The next start removes the private temporary folders that killed runs left (they hold case
// tables as text) and what the export each was writing left beside its target; a running
// program's folder, and names that are not ours, stay. The new folder is its owner's alone.
TEST(Globals, TheNextStartRemovesWhatKilledRunsLeftAndNothingElse)
{
    QTemporaryDir home, programDir, systemTemp, exports;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
    const QDir temp(systemTemp.path());
    for (const char *name : {"corvanel-dead01", "corvanel-live01", "corvanel-keep", "corvanel-keep123x"}) {
        ASSERT_TRUE(temp.mkpath(name));
        writeBytes(temp.filePath(QString(name) + "/Cases.TAB"), "the case table as text");
    }
    writeBytes(temp.filePath("corvanel-dead01/EXPORT"), exports.filePath("out.csv").toUtf8());
    writeBytes(exports.filePath("out.csv"), "the old export");
    writeBytes(exports.filePath("out.csv.a1B2c3"), "half of the new export");
    writeBytes(exports.filePath("out.csv.a1B2c"), "not a temporary file of ours");
    writeBytes(exports.filePath("Out.csv.a1B2c3"), "another file's");
    const FolderInUse running(temp.filePath("corvanel-live01"));

    InitializeGlobals(programDir.filePath("corvanel"));
    ASSERT_FALSE(TempFolder.isEmpty());
    const QString mine = QFileInfo(QDir::cleanPath(TempFolder)).fileName();
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    EXPECT_EQ(sorted(temp.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)),
              sorted({"corvanel-keep", "corvanel-keep123x", "corvanel-live01", mine}));
    EXPECT_EQ(sorted(QDir(exports.path()).entryList(QDir::Files)),
              sorted({"Out.csv.a1B2c3", "out.csv", "out.csv.a1B2c"}));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(TempFolder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Held while this run lasts: another run's start passes it by.
    EXPECT_TRUE(IsHeldByRunningProgram(QDir::cleanPath(TempFolder)));
    const QString folder = TempFolder;
    CleanupGlobals();
    EXPECT_FALSE(QFileInfo::exists(folder));
    restoreTemp(savedTemp);
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(Guard, FailureShowsWindowAndHandler)
{
    testutil::PromptsScript script;
    EXPECT_TRUE(RunGuarded("SearchDlg", "FormActivate", [] {}));
    EXPECT_TRUE(script->errors.isEmpty());
    EXPECT_FALSE(RunGuarded("SearchDlg", "FormActivate", [] { throw std::runtime_error("boom"); }));
    EXPECT_EQ(script->errors, QStringList({"Error in SearchDlg.FormActivate"}));
    RunQuietly([] { throw 1; });
    ShowErrorBox(""); // an empty message shows nothing
    EXPECT_EQ(script->errors.size(), 1);
    // Every layer's error is caught as one type and says what went wrong.
    EXPECT_FALSE(
        RunGuarded("Main", "FormActivate", [] { throw TableError(QStringLiteral("Table is in use")); }));
    EXPECT_FALSE(RunGuarded("Main", "FormActivate", [] { throw UsersError(QStringLiteral("Cannot read")); }));
    EXPECT_EQ(script->errors.mid(1), QStringList({"Error in Main.FormActivate\nTable is in use",
                                                  "Error in Main.FormActivate\nCannot read"}));
}
