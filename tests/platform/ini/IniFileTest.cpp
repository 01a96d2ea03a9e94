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
    QString path() const { return dir.filePath(QStringLiteral("test.lpj")); }
};

TEST_F(IniFileTest, MissingFileGivesDefaults)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString("DATA", "Key", "def"), "def");
    EXPECT_EQ(ini.readInteger("DATA", "Key", 7), 7);
    EXPECT_TRUE(ini.readBool("DATA", "Key", true));
    EXPECT_FALSE(ini.sectionExists("DATA"));
    EXPECT_TRUE(ini.readRawSection("CODES").isEmpty());
}

TEST_F(IniFileTest, NamesCompareWithoutCaseAndValuesAreTrimmed)
{
    writeBytes(path(), "[Options]\r\n  Language = 12 \r\nTitle=\"quoted\"\r\nEmpty=\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("OPTIONS", "language", 9), 12);
    EXPECT_EQ(ini.readString("options", "TITLE", ""), "quoted");
    EXPECT_EQ(ini.readString("Options", "Empty", "def"), ""); // present but empty
    EXPECT_EQ(ini.readInteger("Options", "Empty", 5), 5);      // not a number
}

TEST_F(IniFileTest, BooleansAndNumbers)
{
    writeBytes(path(), "[A]\r\nB1=1\r\nB0=0\r\nB5=5\r\nBx=yes\r\nHex=$1F\r\nNeg=-3\r\n");
    IniFile ini(path());
    struct Case { const char *key; bool def; bool expected; } cases[] = {
        {"B1", false, true}, {"B0", true, false}, {"B5", false, true}, {"Bx", true, true}, {"Bx", false, false},
        {"None", true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.readBool("A", c.key, c.def), c.expected) << c.key;
    EXPECT_EQ(ini.readInteger("A", "Hex", 0), 31);
    EXPECT_EQ(ini.readInteger("A", "Neg", 0), -3);
    ASSERT_TRUE(ini.writeBool("A", "W", true));
    EXPECT_EQ(IniFile(path()).readString("A", "W", ""), "1");
}

TEST_F(IniFileTest, WritesReachTheFileInCrLfCp1252)
{
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("DATA", "Name", QStringLiteral("caf\u00E9 x\u2020y")));
    ASSERT_TRUE(ini.writeInteger("DATA", "Count", 3));
    ASSERT_TRUE(ini.writeString("data", "name", "new"));
    EXPECT_EQ(readBytes(path()), QByteArray("[DATA]\r\nname=new\r\nCount=3\r\n"));
    ASSERT_TRUE(ini.writeString("DATA", "Name", QStringLiteral("\u00E9\u2020")));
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
    ASSERT_EQ(before.size(), 4);
    EXPECT_EQ(before[1], "\\Work\tjob talk\t45000\t\t255\tF");

    ASSERT_TRUE(ini.writeString("OPTIONS", "B", "2"));
    ASSERT_TRUE(ini.writeString("DATA", "File", "y.dbf"));
    ASSERT_TRUE(ini.deleteKey("OPTIONS", "A"));
    EXPECT_EQ(ini.readRawSection("CODES"), before);
    EXPECT_EQ(readBytes(path()),
              QByteArray("[DATA]\r\nFile=y.dbf\r\n[CODES]\r\nInterview\r\n\\Work\tjob talk\t45000\t\t255\tF\r\n"
                         "\\Family\tkids = home\t45001\t\t65280\tT\r\nPlain line\r\n[OPTIONS]\r\nB=2\r\n"));

    ASSERT_TRUE(ini.writeRawSection("CODES", {"Cat", "\\Code\t\t1\t\t0\tF"}));
    EXPECT_EQ(ini.readRawSection("CODES"), QStringList({"Cat", "\\Code\t\t1\t\t0\tF"}));
    EXPECT_EQ(ini.readString("OPTIONS", "B", ""), "2");
}

TEST_F(IniFileTest, SectionsKeysAndErase)
{
    writeBytes(path(), "; comment before sections\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readSections(), QStringList({"A", "B"}));
    EXPECT_EQ(ini.readSection("a"), QStringList({"x", "y"}));
    EXPECT_EQ(ini.readSectionValues("A"), QStringList({"x=1", "y=2"}));
    ASSERT_TRUE(ini.writeString("A", "w", "4")); // goes before the blank separator
    ASSERT_TRUE(ini.eraseSection("b"));
    EXPECT_FALSE(ini.sectionExists("B"));
    EXPECT_EQ(readBytes(path()), QByteArray("; comment before sections\r\n[A]\r\nx=1\r\ny=2\r\nw=4\r\n\r\n"));
}

TEST_F(IniFileTest, GarbageLinesStillRead)
{
    QByteArray garbage("\x00\xFF[[broken\r\n=novalue\r\n[OPTIONS]\r\n\x01\x02 junk\r\nLanguage=12\r\n]]]\r\nX", 60);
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
    QFile::setPermissions(dir.filePath("sub"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) { // root writes through folder permissions
        EXPECT_FALSE(ini.writeString("A", "k", "w"));
        EXPECT_EQ(ini.readString("A", "k", ""), "v");
    }
    QFile::setPermissions(dir.filePath("sub"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
