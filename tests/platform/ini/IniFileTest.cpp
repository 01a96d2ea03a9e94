/*
 * Tests IniFile, a reader and writer of keyed INI files that also keeps the raw lines of a
 * section. Each test works on one file in a fresh temporary folder and checks writes by reading
 * the raw bytes back. Each write reaches the file at once, so a second IniFile on the same path
 * sees it. Project files are written in CP1252 with CR LF, while IniEncoding::Utf8 files take
 * UTF-8 and still read older CP1252 text. Several tests check that a refused or failed write
 * returns false and leaves the file byte for byte as it was.
 */
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1252.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace corvanel;
using testutil::readBytes;
using testutil::writeBytes;

class IniFileTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    // Gives the same name on every call, so each test has one file inside its own temporary
    // folder, which goes away with the fixture.
    QString path() const { return dir.filePath(QStringLiteral("test.lpj")); }
};

TEST_F(IniFileTest, MissingFileGivesDefaults)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString("DATA", "Key", "def"), "def");
    EXPECT_EQ(ini.readInteger("DATA", "Key", 7), 7);
    EXPECT_TRUE(ini.readBool("DATA", "Key", true));
    EXPECT_FALSE(ini.sectionExists("DATA"));
    // A missing file gives an empty raw section, not an error.
    EXPECT_TRUE(ini.readRawSection("CODES").isEmpty());
}

TEST_F(IniFileTest, NamesCompareWithoutCaseAndValuesAreTrimmed)
{
    // Blanks around keys and values are dropped when read, and so are the quotes around Title.
    writeBytes(path(), "[Options]\r\n  Language = 12 \r\nTitle=\"quoted\"\r\nEmpty=\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("OPTIONS", "language", 9), 12);
    EXPECT_EQ(ini.readString("options", "TITLE", ""), "quoted");
    EXPECT_EQ(ini.readString("Options", "Empty", "def"), ""); // present but empty
    EXPECT_EQ(ini.readInteger("Options", "Empty", 5), 5);     // not a number
}

TEST_F(IniFileTest, BooleansAndNumbers)
{
    writeBytes(path(), "[A]\r\nB1=1\r\nB0=0\r\nB5=5\r\nBx=yes\r\nHex=$1F\r\nNeg=-3\r\n");
    IniFile ini(path());
    struct Case {
        const char *key;
        bool def;
        bool expected;
    } cases[] = {
        {"B1", false, true}, {"B0", true, false},  {"B5", false, true},
        {"Bx", true, true},  {"Bx", false, false}, {"None", true, true},
    };
    // Any nonzero number reads as true, and a value that is not a number gives back the default,
    // whichever it is.
    for (const auto &c : cases)
        EXPECT_EQ(ini.readBool("A", c.key, c.def), c.expected) << c.key;
    // A leading $ marks hexadecimal, so $1F reads as 31.
    EXPECT_EQ(ini.readInteger("A", "Hex", 0), 31);
    EXPECT_EQ(ini.readInteger("A", "Neg", 0), -3);
    ASSERT_TRUE(ini.writeBool("A", "W", true));
    // writeBool stores true as the text 1.
    EXPECT_EQ(IniFile(path()).readString("A", "W", ""), "1");
}

TEST_F(IniFileTest, WritesReachTheFileInCrLfCp1252)
{
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("DATA", "Name", QStringLiteral("caf\u00E9 x\u2020y")));
    ASSERT_TRUE(ini.writeInteger("DATA", "Count", 3));
    // Writing the same key in other case replaces the entry in place and takes the new spelling of
    // the key, while the section header keeps its first spelling.
    ASSERT_TRUE(ini.writeString("data", "name", "new"));
    EXPECT_EQ(readBytes(path()), QByteArray("[DATA]\r\nname=new\r\nCount=3\r\n"));
    ASSERT_TRUE(ini.writeString("DATA", "Name", QStringLiteral("\u00E9\u2020")));
    // Each character becomes its single CP1252 byte, since project files are written in CP1252.
    EXPECT_EQ(readBytes(path()), QByteArray("[DATA]\r\nName=\xE9\x86\r\nCount=3\r\n"));
    // A second object on the same file sees the writes.
    EXPECT_EQ(IniFile(path()).readString("DATA", "Name", ""), QStringLiteral("\u00E9\u2020"));
}

TEST_F(IniFileTest, RawLinesSurviveKeyWrites)
{
    const QByteArray original =
        "[DATA]\r\nFile=x.dbf\r\n[CODES]\r\nInterview\r\n\\Work\tjob talk\t45000\t\t255\tF\r\n"
        "\\Family\tkids = home\t45001\t\t65280\tT\r\nPlain line\r\n[OPTIONS]\r\nA=1\r\n";
    writeBytes(path(), original);
    IniFile ini(path());
    const QStringList before = ini.readRawSection("codes");
    // There are four raw lines: the category, two tab-separated code lines and the plain line; a
    // line with = in it still counts as a raw line.
    ASSERT_EQ(before.size(), 4);
    EXPECT_EQ(before[1], "\\Work\tjob talk\t45000\t\t255\tF");

    ASSERT_TRUE(ini.writeString("OPTIONS", "B", "2"));
    ASSERT_TRUE(ini.writeString("DATA", "File", "y.dbf"));
    // B is appended at the end of OPTIONS and A is then removed, so B is left alone under its
    // header; the CODES lines pass untouched through all three writes.
    ASSERT_TRUE(ini.deleteKey("OPTIONS", "A"));
    EXPECT_EQ(ini.readRawSection("CODES"), before);
    EXPECT_EQ(
        readBytes(path()),
        QByteArray("[DATA]\r\nFile=y.dbf\r\n[CODES]\r\nInterview\r\n\\Work\tjob talk\t45000\t\t255\tF\r\n"
                   "\\Family\tkids = home\t45001\t\t65280\tT\r\nPlain line\r\n[OPTIONS]\r\nB=2\r\n"));

    // writeRawSection replaces every line of the section, while the keyed sections around it stay
    // readable.
    ASSERT_TRUE(ini.writeRawSection("CODES", {"Cat", "\\Code\t\t1\t\t0\tF"}));
    EXPECT_EQ(ini.readRawSection("CODES"), QStringList({"Cat", "\\Code\t\t1\t\t0\tF"}));
    EXPECT_EQ(ini.readString("OPTIONS", "B", ""), "2");
}

TEST_F(IniFileTest, SectionsKeysAndErase)
{
    writeBytes(path(), "; comment before sections\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    IniFile ini(path());
    // The comment line before the first header belongs to no section and is not listed.
    EXPECT_EQ(ini.readSections(), QStringList({"A", "B"}));
    EXPECT_EQ(ini.readSection("a"), QStringList({"x", "y"}));
    EXPECT_EQ(ini.readSectionValues("A"), QStringList({"x=1", "y=2"}));
    ASSERT_TRUE(ini.writeString("A", "w", "4")); // goes before the blank separator
    // Erasing B removes its header and key; the blank line that ended A stays.
    ASSERT_TRUE(ini.eraseSection("b"));
    EXPECT_FALSE(ini.sectionExists("B"));
    EXPECT_EQ(readBytes(path()), QByteArray("; comment before sections\r\n[A]\r\nx=1\r\ny=2\r\nw=4\r\n\r\n"));
}

TEST_F(IniFileTest, GarbageLinesStillRead)
{
    // Because the length is given, the array takes the first 60 bytes of the literal, zero bytes
    // included, instead of stopping at the leading zero.
    QByteArray garbage(
        "\x00\xFF[[broken\r\n=novalue\r\n[OPTIONS]\r\n\x01\x02 junk\r\nLanguage=12\r\n]]]\r\nX", 60);
    writeBytes(path(), garbage);
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("OPTIONS", "Language", 9), 12);
    EXPECT_EQ(ini.readString("OPTIONS", "Missing", "d"), "d");
    EXPECT_EQ(ini.readInteger("NOPE", "Language", 9), 9);
}

TEST_F(IniFileTest, FailedWriteKeepsOldFile)
{
    IniFile ini(dir.filePath("sub/file.ini")); // folder created on write
    ASSERT_TRUE(ini.writeString("A", "k", "v"));
    // A read-only folder stops files being created or renamed in it, so the next write must fail
    // and the value already in the file is still read.
    QFile::setPermissions(dir.filePath("sub"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) { // root writes through folder permissions
        EXPECT_FALSE(ini.writeString("A", "k", "w"));
        EXPECT_EQ(ini.readString("A", "k", ""), "v");
    }
    // Write permission is given back so that QTemporaryDir can remove the folder.
    QFile::setPermissions(dir.filePath("sub"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace
{

// Runs a block without the rights of root (which reads any file), so that a file without read
// permission is unreadable also when the tests run as root.
class Unprivileged
{
  public:
    // Rights are dropped only by a process running as root; for any other user the constructor
    // does nothing and the destructor has nothing to restore.
    Unprivileged()
    {
        if (::geteuid() == 0)
            m_dropped = ::seteuid(65534) == 0;
    }
    ~Unprivileged()
    {
        // The effective user is restored only when the drop succeeded.
        if (m_dropped)
            (void)::seteuid(0);
    }
    // Copying is removed so that only one object restores the effective user.
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

  private:
    bool m_dropped = false;
};

} // namespace

TEST_F(IniFileTest, FileThatCannotBeReadIsNeverWrittenOver)
{
    const QByteArray project("[DATA]\r\nDesc=x\r\n[CODES]\r\n1\tA\r\n[COLORS]\r\nCustom=1\r\n");
    ASSERT_TRUE(writeBytes(path(), project));
    // The folder stays writable, so only the file's own permission stands in the way.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther);
    // An empty permission set makes the file unreadable to its owner as well.
    QFile::setPermissions(path(), QFileDevice::Permissions());
    {
        Unprivileged user;
        IniFile ini(path());
        EXPECT_EQ(ini.readString("DATA", "Desc", "def"), "def");
        // The file exists but cannot be read, so a write would replace its content unseen; every
        // kind of write is refused instead, and errorString says why.
        EXPECT_FALSE(ini.writeString("DATA", "Key", "v"));
        EXPECT_TRUE(ini.errorString().contains("cannot be read")) << ini.errorString().toStdString();
        EXPECT_FALSE(ini.writeRawSection("CODES", {"2\tB"}));
        EXPECT_FALSE(ini.eraseSection("COLORS"));
        EXPECT_FALSE(ini.deleteKey("DATA", "Desc"));
    }
    // Permissions are given back outside the block, after the effective user has been restored.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readBytes(path()), project);
    // Once it can be read again, writes go through and keep the rest.
    IniFile again(path());
    EXPECT_TRUE(again.writeString("DATA", "Key", "v"));
    EXPECT_TRUE(again.errorString().isEmpty());
    EXPECT_EQ(again.readRawSection("CODES"), QStringList{"1\tA"});
}

TEST_F(IniFileTest, ProgramSettingsKeepEveryCharacterInUtf8)
{
    const QString recent = QStringLiteral("/home/\u0438\u0432\u0430\u043D/\u00E9tude \u2020.lpj");
    IniFile ini(path(), IniEncoding::Utf8);
    ASSERT_TRUE(ini.writeString("MRU", "1", recent));
    // Non-Latin text goes into a UTF-8 file unchanged, with a CR LF line end.
    EXPECT_EQ(readBytes(path()), "[MRU]\r\n1=" + recent.toUtf8() + "\r\n");
    EXPECT_EQ(IniFile(path(), IniEncoding::Utf8).readString("MRU", "1", ""), recent);
}

TEST_F(IniFileTest, OlderCp1252ProgramSettingsReadWithoutLoss)
{
    // The literal is split so that the hex escape does not take the following letters e as more
    // hex digits.
    ASSERT_TRUE(writeBytes(path(), QByteArray("[OPTIONS]\r\nProject folder=C:\\Donn\xE9"
                                              "es\\\x86\r\n")));
    IniFile ini(path(), IniEncoding::Utf8);
    const QString folder = QStringLiteral("C:\\Donn\u00E9es\\\u2020");
    EXPECT_EQ(ini.readString("OPTIONS", "Project folder", ""), folder);
    // The next write turns the file into UTF-8 with nothing lost.
    ASSERT_TRUE(ini.writeInteger("OPTIONS", "Language", 12));
    EXPECT_EQ(readBytes(path()), "[OPTIONS]\r\nProject folder=" + folder.toUtf8() + "\r\nLanguage=12\r\n");
    EXPECT_EQ(IniFile(path(), IniEncoding::Utf8).readString("OPTIONS", "Project folder", ""), folder);
}

TEST_F(IniFileTest, ProjectFileRefusesTextCp1252CannotHold)
{
    const QByteArray before("[DATA]\r\nName=old\r\n");
    ASSERT_TRUE(writeBytes(path(), before));
    IniFile ini(path());
    // Cyrillic has no CP1252 codes, so the write is refused and the error text contains the
    // refused value.
    EXPECT_FALSE(ini.writeString("DATA", "Name", QStringLiteral("\u0438\u0432\u0430\u043D")));
    EXPECT_TRUE(ini.errorString().contains(QStringLiteral("\u0438\u0432\u0430\u043D")))
        << ini.errorString().toStdString();
    // A raw section line with a character outside CP1252 is refused in the same way.
    EXPECT_FALSE(ini.writeRawSection("CODES", {QStringLiteral("1\t\u4E2D")}));
    EXPECT_EQ(readBytes(path()), before);
    EXPECT_EQ(ini.readString("DATA", "Name", ""), "old");
}

TEST_F(IniFileTest, EveryLineEndReads)
{
    // The file is written with each kind of line end alone; after any write, the whole file comes
    // out in CR LF.
    for (const QByteArray &eol : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
        SCOPED_TRACE(eol.toHex().toStdString());
        ASSERT_TRUE(
            writeBytes(path(), "[DATA]" + eol + "A=1" + eol + "B=2" + eol + "[CODES]" + eol + "1\tX" + eol));
        IniFile ini(path());
        EXPECT_EQ(ini.readInteger("DATA", "A", 0), 1);
        EXPECT_EQ(ini.readInteger("DATA", "B", 0), 2);
        EXPECT_EQ(ini.readRawSection("CODES"), QStringList{"1\tX"});
        ASSERT_TRUE(ini.writeString("DATA", "C", "3"));
        EXPECT_EQ(readBytes(path()), QByteArray("[DATA]\r\nA=1\r\nB=2\r\nC=3\r\n[CODES]\r\n1\tX\r\n"));
    }
}
