/*
 * Tests the coder list kept in a project settings file: the position-dependent scrambling of
 * stored entries, the twenty-character rights strings and the dependencies among their boxes, and
 * reading lists from the COLORS section or the older CODERS section. It also covers log-on checks
 * against plain or PBKDF2-hashed passwords, saving through ProjectProperties, and the checking of
 * typed names. Fixture tests run in a temporary folder whose program settings file sets a low hash
 * work factor. Tests that change ProjectFileName, CoderName or UserRights reset them, because
 * those globals outlive a test.
 */
#include "store/users/Users.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/project/ProjectProperties.h"
#include "store/users/Passwords.h"
#include "store/users/UsersFixture.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QPasswordDigestor>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace corvanel;

namespace
{

// Builds a string from cp1252 codes, so tests name characters by byte value; for codes 128 to 159
// this differs from the Unicode value.
QString ansi(std::initializer_list<int> codes)
{
    QString s;
    for (int c : codes)
        s += cp1252::ansiChar(c);
    return s;
}

// The plain entries the fixture generator scrambled, one per line.
QStringList fixtureEntries()
{
    // The file uses CRLF line ends; SkipEmptyParts drops the empty piece after the last one, so
    // the count equals the number of entries.
    return cp1252::decode(testutil::readBytes(testutil::fixturePath("users/colors-entries.txt")))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

class UsersTest : public corvanel::testing::UsersFixture
{
  protected:
    // Read after the fixture has written its work factor, so hashes made through these settings
    // use that low value.
    SecuritySettings settings;

    void SetUp() override
    {
        UsersFixture::SetUp();
        settings = ReadSecuritySettings();
    }

    // Writes raw bytes rather than going through IniFile, so tests can set up malformed or
    // older-form files exactly.
    QString writeProject(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testutil::writeBytes(path, content));
        return path;
    }
};

} // namespace

// ---- Scrambling ----

TEST(Scramble, EveryCodeComesBackAtEveryPositionAndKey)
{
    // All 256 codes in order, then reversed, then doubled, so each code is met at many positions;
    // the scramble depends on the position, as the next test shows.
    QString all;
    for (int c = 0; c < 256; ++c)
        all += cp1252::ansiChar(c);
    QString reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    // Keys at both ends of the 16-bit range as well as the default.
    for (std::uint16_t key : {std::uint16_t(0), std::uint16_t(1), DefaultScrambleKey, std::uint16_t(65535)}) {
        for (const QString &text : {all, reversed, all + all}) {
            const QString scrambled = EncryptString(text, key);
            // One character in gives one character out, so the length never changes.
            ASSERT_EQ(scrambled.size(), text.size());
            EXPECT_EQ(DecryptString(scrambled, key), text) << "key " << key;
        }
    }
}

TEST(Scramble, ControlCodesStayAndOthersShiftByPosition)
{
    // Codes 0 to 30 are never changed at any position; code 31 is tested separately below.
    for (int c = 0; c <= 30; ++c)
        EXPECT_EQ(EncryptString(ansi({c}), DefaultScrambleKey), ansi({c})) << c;
    for (int c = 32; c <= 255; ++c) {
        // The same code at two positions must give two different outputs, and every output stays
        // within 31..254.
        const QString twice = EncryptString(ansi({c, c}), DefaultScrambleKey);
        EXPECT_NE(twice[0], twice[1]) << c;
        for (QChar out : twice) {
            unsigned char b = 0;
            ASSERT_TRUE(cp1252::fromUnicode(out.unicode(), b));
            EXPECT_GE(b, 31) << c;
            EXPECT_LE(b, 254) << c;
        }
    }
    // Code 31 takes the one place the shift leaves free.
    EXPECT_EQ(EncryptString(ansi({31, 31}), DefaultScrambleKey), ansi({255, 255}));
    // A different key gives a different text.
    EXPECT_NE(EncryptString("Admin/X/1/255", 1), EncryptString("Admin/X/1/255", 2));
}

TEST(Scramble, WritesTheOlderFormForEveryOtherCharacter)
{
    // The fixture was scrambled by an independent script by the older rule; every entry (the
    // one holding the codes 254 and 255 too) must be stored exactly as that script stored it.
    const IniFile ini(testutil::fixturePath("users/colors.lpj"));
    // Raw lines, read without unscrambling, so the comparison is made against the stored text.
    const QStringList raw = ini.readRawSection("COLORS");
    const QStringList plain = fixtureEntries();
    ASSERT_EQ(plain.size(), 7);
    for (int k = 0; k < plain.size(); ++k) {
        // Finds the line by its key; value(0) gives an empty string if the line is missing, which
        // then fails the comparison.
        const QString line = raw.filter(QStringLiteral("Color #%1=").arg(k + 1)).value(0);
        EXPECT_EQ(QStringLiteral("Color #%1=").arg(k + 1) + EncryptString(plain[k], DefaultScrambleKey),
                  line);
    }
}

// ---- Rights ----

TEST(Rights, PaddingAndPositions)
{
    struct Case {
        QString in, padded;
    };
    // Shorter strings are filled to twenty characters with '1'; a string of twenty or more is left
    // as it is, even at 22 characters.
    const Case cases[] = {
        {"", "11111111111111111111"},
        {"0000", "00001111111111111111"},
        {"01010101010101010101", "01010101010101010101"},
        {"0101010101010101010100", "0101010101010101010100"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PadRights(c.in), c.padded) << c.in.toStdString();
    // Positions count from 1: in "01", position 2 holds the '1'.
    EXPECT_TRUE(HasRight("01", 2));
    EXPECT_FALSE(HasRight("01", 1));
    EXPECT_FALSE(HasRight("01", 3)); // beyond the string
    // Setting position 3 on a one-character string first pads it to twenty with '1', then writes
    // '0' there: "0", "1", "0" and seventeen '1's.
    EXPECT_EQ(SetRight("0", 3, false), "01011111111111111111");
}

TEST(Rights, OptionDependencies)
{
    // Boxes 5..8 need position 5; boxes 1, 2, 9, 10, 14 need position 14; the others are free.
    const QString none(20, '0');
    const QString coding = SetRight(none, RightCoding, true);
    const QString view = SetRight(none, RightViewVariables, true);
    // Each option is checked with neither of the two rights, with only coding, and with only
    // viewing.
    for (int k = 1; k <= RightsOptionCount; ++k) {
        const bool needsCoding = k >= 5 && k <= 8;
        const bool needsView = k == 1 || k == 2 || k == 9 || k == 10 || k == 14;
        EXPECT_EQ(RightsOptionEnabled(k, none), !needsCoding && !needsView) << k;
        EXPECT_EQ(RightsOptionEnabled(k, coding), !needsView) << k;
        EXPECT_EQ(RightsOptionEnabled(k, view), !needsCoding) << k;
    }
}

// ---- Reading lists ----

TEST_F(UsersTest, ReadsScrambledListOfOlderProjects)
{
    // Older projects keep the list scrambled in COLORS; fromColors and fromList tell which section
    // it came from.
    const CoderList list = ReadCoderList(testutil::fixturePath("users/colors.lpj"), DefaultScrambleKey);
    EXPECT_TRUE(list.found);
    EXPECT_TRUE(list.fromColors);
    EXPECT_TRUE(list.logonRequired);
    EXPECT_FALSE(list.fromList);
    const QStringList plain = fixtureEntries();
    ASSERT_EQ(int(list.entries.size()), plain.size());
    for (int k = 0; k < plain.size(); ++k) {
        // ParseCoderEntry on the plain fixture line gives the expected fields, so the test does
        // not repeat the fixture's values.
        const CoderEntry expected = ParseCoderEntry(plain[k]);
        EXPECT_EQ(list.entries[k].name, expected.name) << k;
        EXPECT_EQ(list.entries[k].password, expected.password) << k;
        EXPECT_EQ(list.entries[k].rights, expected.rights) << k;
        EXPECT_EQ(list.entries[k].colour, expected.colour) << k;
        EXPECT_EQ(list.entries[k].rights.size(), 20) << k;
    }
    EXPECT_EQ(list.entries[1].rights, "00001111111011111111"); // padded with '1'
    // A name with cp1252 letters above 127 must come back as the same Unicode text.
    EXPECT_EQ(list.entries[3].name, QString::fromUtf8("Ýrþa-Haÿ"));
    EXPECT_EQ(CoderColourValue(list.entries[3]), 0); // empty colour
    EXPECT_EQ(list.entries[5].name, QString::fromUtf8("°Celsius"));
}

TEST_F(UsersTest, ReadsPlainListWhenColorsHasNone)
{
    // This fixture has no entries in COLORS, so the list comes from the plain CODERS section.
    const CoderList list = ReadCoderList(testutil::fixturePath("users/coders.lpj"), DefaultScrambleKey);
    EXPECT_TRUE(list.found);
    EXPECT_FALSE(list.fromColors);
    EXPECT_TRUE(list.logonRequired);
    EXPECT_TRUE(list.fromList);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].name, "Boss");
    EXPECT_EQ(list.entries[1].rights, "00001111111111111111");

    // The older flags count even when the section holds no entries: the properties window
    // must not show (and then save) "no log-on" for a project that asks for it.
    const QString flagsOnly =
        writeProject("flags.lpj", "[COLORS]\r\nCustom=\r\n[CODERS]\r\nUser Logon=1\r\nFrom list=1\r\n");
    // An empty Custom value leaves User Logon=1 in CODERS in force, whereas Custom=0 overrides it,
    // as LogonRequirement shows.
    ASSERT_TRUE(IsLogonRequired(flagsOnly));
    const CoderList flags = ReadCoderList(flagsOnly, DefaultScrambleKey);
    EXPECT_TRUE(flags.logonRequired);
    EXPECT_TRUE(flags.fromList);
    EXPECT_TRUE(flags.entries.empty());
    ProjectProperties props(settings);
    props.load(flagsOnly);
    EXPECT_TRUE(props.userLogon);
    EXPECT_TRUE(props.logFromList);
    EXPECT_EQ(props.rowCount(), 2); // the default rows stay
}

TEST_F(UsersTest, BrokenListsGiveWhatCanBeRead)
{
    // An absurd count, a missing entry and an entry without a name: no hang, no nameless row.
    const QString good =
        cp1252::decode(QByteArray("Color #1=")) + EncryptString("Ann/A/0/1", DefaultScrambleKey);
    // Entry 2 is missing and entry 3 has an empty name, so only Ann is kept.
    const QString empty = "Color #3=" + EncryptString("/B/1/1", DefaultScrambleKey);
    // Foreground holds the entry count; two billion must not make the reader loop over every
    // number, so reading stops at the entries present.
    const QString path = writeProject("broken.lpj", cp1252::encode("[COLORS]\r\nForeground=2000000000\r\n" +
                                                                   good + "\r\n" + empty + "\r\n"));
    const CoderList list = ReadCoderList(path, DefaultScrambleKey);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].name, "Ann");
    EXPECT_TRUE(ReadCoderList(dir.filePath("missing.lpj"), DefaultScrambleKey).entries.empty());
    // A folder in place of the file throws UsersError, while a missing file only gives an empty
    // list.
    EXPECT_THROW(ReadCoderList(dir.path(), DefaultScrambleKey), UsersError); // not readable as a file
}

TEST_F(UsersTest, AbsurdEntryCountsReadTheEntriesPresent)
{
    const QString ann = "Color #1=" + EncryptString("Ann/A/1/1", DefaultScrambleKey);
    const QString bob = "Color #2=" + EncryptString("Bob/B/0/1", DefaultScrambleKey);
    // Counts just past the signed 32-bit range, just past the unsigned range and at the 64-bit
    // maximum; each must still yield the two entries present.
    for (const char *count : {"2147483648", "4294967298", "9223372036854775807"}) {
        SCOPED_TRACE(count);
        const QString path =
            writeProject("huge.lpj", cp1252::encode("[COLORS]\r\nCustom=1\r\nForeground=" + QString(count) +
                                                    "\r\n" + ann + "\r\n" + bob + "\r\n"));
        const CoderList list = ReadCoderList(path, DefaultScrambleKey);
        ASSERT_EQ(list.entries.size(), 2u);
        EXPECT_EQ(list.entries[1].name, "Bob");
    }
    // A count that is no number at all refuses the file with a clear error.
    const QString path = writeProject(
        "bad.lpj", cp1252::encode("[COLORS]\r\nForeground=99999999999999999999\r\n" + ann + "\r\n"));
    try {
        ReadCoderList(path, DefaultScrambleKey);
        // Reached only if no exception was thrown.
        ADD_FAILURE() << "no error";
    } catch (const UsersError &e) {
        // Twenty nines do not fit in 64 bits, unlike the counts above; the file is refused with a
        // message naming the value.
        EXPECT_TRUE(e.message().contains("99999999999999999999")) << e.message().toStdString();
    }
}

TEST_F(UsersTest, LogonRequirement)
{
    struct Case {
        const char *content;
        bool required;
        bool fails;
    };
    // Custom=1 alone asks for log-on, Custom=0 overrides CODERS, Foreground=2 with User Logon=1
    // asks for it, and an empty Custom with User Logon=0 does not. A file with neither section
    // needs no log-on, and flags that are not numbers throw.
    const Case cases[] = {
        {"[COLORS]\r\nCustom=1\r\n", true, false},
        {"[COLORS]\r\nCustom=0\r\n[CODERS]\r\nUser Logon=1\r\n", false, false},
        {"[COLORS]\r\nForeground=2\r\n[CODERS]\r\nUser Logon=1\r\n", true, false},
        {"[COLORS]\r\nCustom=\r\n[CODERS]\r\nUser Logon=0\r\n", false, false},
        {"[OPTIONS]\r\nFile desc=x\r\n", false, false},
        {"[COLORS]\r\nCustom=yes\r\n", false, true},
        {"[CODERS]\r\nUser Logon=#\r\n", false, true},
    };
    for (const Case &c : cases) {
        const QString path = writeProject("req.lpj", c.content);
        if (c.fails) {
            EXPECT_THROW(IsLogonRequired(path), UsersError) << c.content;
        } else {
            EXPECT_EQ(IsLogonRequired(path), c.required) << c.content;
        }
    }
    // A missing file needs no log-on; a folder throws.
    EXPECT_FALSE(IsLogonRequired(dir.filePath("none.lpj")));
    EXPECT_THROW(IsLogonRequired(dir.path()), UsersError);
}

TEST_F(UsersTest, DefaultAndAdministratorCoder)
{
    // The chosen administrator is given AllRights, whatever its stored rights string.
    QString name = "None", rights = AllRights;
    EXPECT_TRUE(SelectDefaultCoder(testutil::fixturePath("users/colors.lpj"), name, rights));
    EXPECT_EQ(name, "Admin");
    EXPECT_EQ(rights, AllRights);

    // The open project's file and the program-wide coder.
    copyFixture("colors.lpj");
    ProjectFileName = dir.filePath("COLORS.dbf");
    CoderName = "None";
    UserRights = QString(20, '0');
    EXPECT_TRUE(IsLogonRequired());
    EXPECT_TRUE(SelectDefaultCoder());
    EXPECT_EQ(CoderName, "Admin");
    EXPECT_EQ(UserRights, AllRights);

    // A settings file that cannot be read: the open sequence goes on with the coder it had,
    // after a message.
    ASSERT_TRUE(QDir(dir.path()).mkdir("LOCKED.lpj"));
    ProjectFileName = dir.filePath("LOCKED.dbf");
    CoderName = "Kept";
    {
        // Collects the messages shown while it is alive, so they can be compared.
        testutil::PromptsScript prompts;
        EXPECT_FALSE(SelectDefaultCoder());
        EXPECT_EQ(prompts->messages, QStringList{"Last error 0  >"});
    }
    EXPECT_EQ(CoderName, "Kept");
    // UserRights keeps the value set by the earlier successful selection.
    EXPECT_EQ(UserRights, AllRights);
    ProjectFileName.clear();
    CoderName = "None";

    // No entry with the administrator right: both keep their values.
    const QString path = writeProject(
        "noadmin.lpj",
        cp1252::encode("[COLORS]\r\nForeground=1\r\nColor #1=" +
                       EncryptString("Solo//01111111111111111111/0", DefaultScrambleKey) + "\r\n"));
    // The only entry's rights start with '0', so no administrator is found and neither output is
    // touched.
    name = "Before";
    rights = "0011";
    EXPECT_FALSE(SelectDefaultCoder(path, name, rights));
    EXPECT_EQ(name, "Before");
    EXPECT_EQ(rights, "0011");

    // After the properties window the last administrator row wins.
    const std::vector<CoderEntry> rows = {{"A", "", "1000", ""}, {"B", "", "0111", ""}, {"C", "", "1", ""}};
    // A and C both have '1' at position 1; the later row, C, is chosen.
    EXPECT_TRUE(SelectAdministrator(rows, name, rights));
    EXPECT_EQ(name, "C");
    EXPECT_EQ(rights, AllRights);
}

// ---- Log-on ----

TEST_F(UsersTest, LogonChecksNamesAndPasswords)
{
    const CoderList list = ReadCoderList(testutil::fixturePath("users/colors.lpj"), settings.scrambleKey);
    struct Case {
        const char *name, *password;
        LogonResult result;
        const char *stored;
    };
    // Names match regardless of case and surrounding blanks, and the stored spelling is returned;
    // an unknown name returns an empty one.
    const Case cases[] = {
        {"admin", "GRUVO", LogonResult::Accepted, "Admin"},  // older plain slot in small letters
        {"MARIE", "secret", LogonResult::Accepted, "Marie"}, // typed capitals do not matter
        {"  Marie ", " SECRET  ", LogonResult::Accepted, "Marie"},
        {"Marie", "SECRE", LogonResult::InvalidPassword, "Marie"},
        {"Marie", "", LogonResult::InvalidPassword, "Marie"},
        {"Marie", "ZUQ", LogonResult::Accepted, "Marie"}, // the master password
        {"Nobody", "ZUQ", LogonResult::UnknownUser, ""},
        {"", "", LogonResult::UnknownUser, ""},
        {"jean-luc", "", LogonResult::Accepted, "Jean-Luc"},
        {"Jean-Luc", "X", LogonResult::InvalidPassword, "Jean-Luc"},
        {"Paul", "hashed1", LogonResult::Accepted, "Paul"}, // slot made by another PBKDF2
        {"Paul", "HASHED2", LogonResult::InvalidPassword, "Paul"},
    };
    for (const Case &c : cases) {
        // With the settings read in SetUp, ZUQ opens Marie's entry as the master password.
        const LogonOutcome out = CheckLogon(list.entries, c.name, c.password, settings.masterPassword);
        EXPECT_EQ(out.result, c.result) << c.name << "/" << c.password;
        EXPECT_EQ(out.name, c.stored) << c.name;
    }
    // The rights are filled in for a known name even when the password is refused.
    EXPECT_EQ(CheckLogon(list.entries, "Marie", "x", {}).rights, "00001111111011111111");
    // Without a master password it opens nothing.
    EXPECT_EQ(CheckLogon(list.entries, "Marie", "ZUQ", {}).result, LogonResult::InvalidPassword);
}

TEST_F(UsersTest, MasterAndDefaultPasswordsAreSettings)
{
    IniFile ini(ProgramIniFile);
    // The master password is stored as a hash, and the typed one is compared in capitals: open
    // matches OPEN.
    ini.writeString("SECURITY", "Master password", HashPassword("OPEN", 1000));
    ini.writeString("SECURITY", "Default password", "start");
    // A custom scramble key within the 16-bit range is accepted.
    ini.writeInteger("SECURITY", "Coder list key", 77);
    const SecuritySettings s = ReadSecuritySettings();
    EXPECT_EQ(s.scrambleKey, 77);
    const std::vector<CoderEntry> one = {{"Ann", HashPassword("PW", 1000), AllRights, ""}};
    EXPECT_EQ(CheckLogon(one, "Ann", "open", s.masterPassword).result, LogonResult::Accepted);
    EXPECT_EQ(CheckLogon(one, "Ann", "ZUQ", s.masterPassword).result, LogonResult::InvalidPassword);
    // The default password fills the first default row, in capitals.
    EXPECT_EQ(ProjectProperties(s).row(0).password, "START");

    ini.writeString("SECURITY", "Master password", "");
    EXPECT_TRUE(ReadSecuritySettings().masterPassword.isEmpty());
    // 70000 is above 65535, so the key falls back to the default.
    ini.writeString("SECURITY", "Coder list key", "70000"); // out of range: the default
    EXPECT_EQ(ReadSecuritySettings().scrambleKey, DefaultScrambleKey);
}

TEST_F(UsersTest, WorkFactorIsCapped)
{
    // A hash asking for more work than the cap opens nothing, even with the right password.
    const QByteArray salt("0123456789abcdef");
    // One above the cap; the slot is well formed and the key correct, so only the cap can refuse
    // it.
    const int tooMany = MaxHashIterations + 1;
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "SECRET", salt, tooMany, 32);
    // Builds the slot as pbkdf2-sha256:iterations:salt:key with unpadded URL-safe Base64, the same
    // layout HashPassword's slots are split into below.
    constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    const QString slot =
        "pbkdf2-sha256:" + QString::number(tooMany) + ":" + salt.toBase64(b64) + ":" + key.toBase64(b64);
    EXPECT_FALSE(VerifyPassword("SECRET", slot));
    // Nor may the program setting ask for more.
    IniFile(ProgramIniFile, IniEncoding::Utf8).writeInteger("SECURITY", "Hash iterations", 10000000);
    EXPECT_EQ(ReadSecuritySettings().hashIterations, DefaultHashIterations);
    IniFile(ProgramIniFile, IniEncoding::Utf8).writeInteger("SECURITY", "Hash iterations", 200000);
    EXPECT_EQ(ReadSecuritySettings().hashIterations, 200000);
}

TEST(Passwords, HashesAreSaltedAndChecked)
{
    // Both hashes use the same work factor; each verifies whatever the case of the typed password,
    // as the checks below show.
    const QString a = HashPassword("Secret", 1000), b = HashPassword("SECRET", 1000);
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_NE(a, b); // fresh salt each time
    // No slash, so a hash cannot break the slash-separated entry format.
    EXPECT_FALSE(a.contains('/'));
    EXPECT_TRUE(VerifyPassword("secret", a));
    EXPECT_TRUE(VerifyPassword("SECRET", b));
    EXPECT_FALSE(VerifyPassword("SECRET2", a));
    // An empty password stays empty and matches only an empty input.
    EXPECT_TRUE(HashPassword("", 1000).isEmpty());
    EXPECT_TRUE(VerifyPassword("", ""));
    EXPECT_FALSE(VerifyPassword("X", ""));
    // Damaged slots open nothing (and a huge work factor is not computed).
    const QStringList parts = a.split(':');
    // A work factor over the cap, a shortened key, a salt that is not Base64, and a slot with too
    // few parts.
    for (const QString &bad : {parts[0] + ":99999999999:" + parts[2] + ":" + parts[3],
                               parts[0] + ":1000:" + parts[2] + ":" + parts[3].left(10),
                               parts[0] + ":1000:!!:" + parts[3], parts[0] + ":x"})
        EXPECT_FALSE(VerifyPassword("SECRET", bad)) << bad.toStdString();
    // Strings of unequal length compare false as well.
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
}

// ---- Saving ----

TEST_F(UsersTest, SavingStoresHashesAndKeepsEverythingElse)
{
    // A writable copy, so saving does not touch the shared fixture.
    const QString path = copyFixture("colors.lpj");
    const CoderList before = ReadCoderList(path, settings.scrambleKey);
    ProjectProperties props(settings);
    props.load(path);
    EXPECT_EQ(props.description, "First line\r\nSecond line");
    EXPECT_TRUE(props.showDescription);
    props.save(path);

    const QByteArray bytes = testutil::readBytes(path);
    const CoderList after = ReadCoderList(path, settings.scrambleKey);
    ASSERT_EQ(after.entries.size(), before.entries.size());
    for (size_t k = 0; k < after.entries.size(); ++k) {
        const CoderEntry &o = before.entries[k], &n = after.entries[k];
        EXPECT_EQ(n.name, o.name);
        EXPECT_EQ(n.rights, o.rights);
        EXPECT_EQ(n.colour, o.colour);
        EXPECT_EQ(n.password.isEmpty(), o.password.isEmpty());
        // Plain passwords become hashes that verify against the old plain text; empty ones stay
        // empty.
        if (!o.password.isEmpty() && !IsPasswordHash(o.password)) {
            EXPECT_TRUE(IsPasswordHash(n.password)) << k;
            EXPECT_TRUE(VerifyPassword(o.password, n.password)) << k;
        }
    }
    EXPECT_EQ(after.entries[6].password, before.entries[6].password); // a hash stays as it was
    // The text SECRET, which opens Marie's plain slot, no longer appears in the saved bytes.
    EXPECT_FALSE(bytes.contains("SECRET"));
    // Other sections are written back unchanged, byte for byte.
    EXPECT_TRUE(bytes.contains("[CODES]\r\nFeelings\r\n\\Joy\tglad\t1\t\t255\tF"));
    // The description's CRLF is stored as the single byte 0x86, keeping the value on one line.
    EXPECT_TRUE(bytes.contains("File desc=First line\x86Second line"));
    EXPECT_TRUE(after.logonRequired);
    // The administrator's password still opens the entry after hashing, in any case.
    EXPECT_EQ(CheckLogon(after.entries, "admin", "gruvo", {}).result, LogonResult::Accepted);
}

TEST_F(UsersTest, SavingAnOlderProjectLeavesOnlyTheNewList)
{
    const QString path = copyFixture("coders.lpj");
    ProjectProperties props(settings);
    props.load(path);
    EXPECT_TRUE(props.userLogon);
    EXPECT_TRUE(props.logFromList);
    ASSERT_EQ(props.rowCount(), 2);
    props.save(path);
    const IniFile ini(path);
    // Saving moves the older CODERS list into COLORS and removes the CODERS section; Foreground
    // then holds the count of two rows.
    EXPECT_FALSE(ini.sectionExists("CODERS"));
    EXPECT_EQ(ini.readString("COLORS", "Foreground", ""), "2");
    EXPECT_EQ(ini.readString("COLORS", "Custom", ""), "1");
    EXPECT_EQ(ini.readString("COLORS", "Background", ""), "1");
    const CoderList list = ReadCoderList(path, settings.scrambleKey);
    EXPECT_EQ(CheckLogon(list.entries, "helper", "help", {}).result, LogonResult::Accepted);
}

TEST_F(UsersTest, OneEntryListLogsOn)
{
    const QString path = dir.filePath("one.lpj");
    CoderList list;
    list.logonRequired = true;
    // The short rights 0101 come back padded with '1'.
    list.entries = {{"Solo", "PASS", "0101", "255"}};
    WriteCoderList(path, list, settings);
    EXPECT_TRUE(IsLogonRequired(path));
    const CoderList back = ReadCoderList(path, settings.scrambleKey);
    ASSERT_EQ(back.entries.size(), 1u);
    const LogonOutcome out = CheckLogon(back.entries, "SOLO", "pass", {});
    EXPECT_EQ(out.result, LogonResult::Accepted);
    EXPECT_EQ(out.rights, "01011111111111111111");
}

TEST_F(UsersTest, EntriesWithAnyCharactersSurviveSaving)
{
    // Scrambled values may begin or end with blanks or quotes, names hold any ANSI letter.
    std::vector<CoderEntry> entries;
    // Steps of 7 from 32 give 32 names; each holds the codes 255 and 254 and ends in a quote.
    for (int first = 32; first < 256; first += 7) {
        // 31 + first % 5 puts a code from 31 to 35 inside, so code 31, which scrambles to 255,
        // appears too.
        QString name = ansi({first}) + "x" + ansi({255, 254, 31 + first % 5}) + "\"";
        name = StripRefusedUserChars(name);
        if (!name.isEmpty())
            entries.push_back({name, "", "0000", QString::number(first)});
    }
    CoderList list;
    list.entries = entries;
    const QString path = dir.filePath("chars.lpj");
    WriteCoderList(path, list, settings);
    const CoderList back = ReadCoderList(path, settings.scrambleKey);
    ASSERT_EQ(back.entries.size(), entries.size());
    for (size_t k = 0; k < entries.size(); ++k)
        EXPECT_EQ(back.entries[k].name, entries[k].name) << k;
}

TEST_F(UsersTest, FailedWriteThrowsAndKeepsNothingHalfDone)
{
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("plainfile"), "x"));
    CoderList list;
    list.entries = {{"A", "", AllRights, ""}};
    // A path below a plain file cannot be created, so writing throws.
    EXPECT_THROW(WriteCoderList(dir.filePath("plainfile/p.lpj"), list, settings), UsersError);
    ProjectProperties props(settings);
    EXPECT_THROW(props.save(dir.filePath("plainfile/p.lpj")), UsersError);
    // Loading a folder throws as well.
    EXPECT_THROW(props.load(dir.path()), UsersError);
}

TEST_F(UsersTest, NamesTheProjectFileCannotHoldAreRefused)
{
    const QByteArray before("[OPTIONS]\r\nFile desc=old\r\n");
    const QString path = writeProject("p.lpj", before);
    CoderList list;
    list.entries = {{"Admin", "", AllRights, ""},
                    {QStringLiteral("\u0418\u0432\u0430\u043D"), "", AllRights, ""}};
    try {
        WriteCoderList(path, list, settings);
        ADD_FAILURE() << "no error";
    } catch (const UsersError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\u0418\u0432\u0430\u043D")))
            << e.message().toStdString();
    }
    ProjectProperties props(settings);
    props.load(path);
    // A password that cp1252 cannot hold also blocks the save.
    props.addUser("Ann", QStringLiteral("\u043F\u0430\u0440\u043E\u043B\u044C"), "255"); // a password alike
    props.description = "new";
    EXPECT_THROW(props.save(path), UsersError);
    EXPECT_EQ(testutil::readBytes(path), before); // nothing written, the description neither
    // A description cp1252 cannot hold is refused by the settings file itself.
    ProjectProperties plain(settings);
    plain.description = QStringLiteral("\u4E2D\u6587");
    EXPECT_THROW(plain.save(path), UsersError);
    EXPECT_EQ(testutil::readBytes(path), before);
}

// ---- The properties model ----

TEST_F(UsersTest, PropertiesRowsAndChangeList)
{
    // A new model holds two default rows: Admin with password GRUVO, and a second row with no
    // rights.
    ProjectProperties p(settings);
    ASSERT_EQ(p.rowCount(), 2);
    EXPECT_EQ(p.row(0).name, "Admin");
    EXPECT_EQ(p.row(0).password, "GRUVO");
    EXPECT_EQ(p.row(1).rights, QString(20, '0'));
    // Row 0 holds the only administrator right, so it can be neither deleted nor made
    // administrator again.
    EXPECT_FALSE(p.canDelete(0));
    EXPECT_FALSE(p.canSetAdmin(0));
    EXPECT_TRUE(p.canDelete(1));

    // A new user takes the selected row's rights without the administrator right.
    p.setCurrentRow(0);
    // Admin's all-ones rights lose position 1 for Zoe; the name is trimmed and the current row
    // stays where it was.
    p.addUser(" Zoe ", "PW", "255");
    EXPECT_EQ(p.row(2).name, "Zoe");
    EXPECT_EQ(p.row(2).rights, "01111111111111111111");
    EXPECT_EQ(p.currentRow(), 0);

    p.editUser(2, "Zoé", std::nullopt, "65280");
    EXPECT_EQ(p.row(2).password, "PW");
    // Only a rename records a change line; deleting records the old name with an empty new name.
    p.editUser(2, "Zoé", QString("NEW"), "65280"); // same name: no change line
    EXPECT_EQ(p.row(2).password, "NEW");
    EXPECT_TRUE(p.deleteUser(2));
    EXPECT_EQ(p.coderChangeList(), QStringList({"Zoe\tZoé", "Zoé\t"}));

    // The administrator moves; then the former one can go.
    EXPECT_FALSE(p.deleteUser(0));
    // setAdmin moves position 1 from row 0 to row 1.
    EXPECT_TRUE(p.setAdmin(1));
    EXPECT_EQ(p.row(0).rights[0], '0');
    EXPECT_EQ(p.row(1).rights[0], '1');
    EXPECT_TRUE(p.deleteUser(0));
    EXPECT_FALSE(p.deleteUser(0)); // the last row stays
    EXPECT_EQ(p.coderChangeList().last(), "Admin\t");
}

TEST_F(UsersTest, PropertiesRightsBoxes)
{
    ProjectProperties p(settings);
    p.setCurrentRow(1);
    // Row 1 has every right at '0', so every box starts unchecked.
    auto boxes = p.options();
    for (bool b : boxes)
        EXPECT_FALSE(b);
    EXPECT_FALSE(p.optionEnabled(5));
    boxes[3] = true;  // coding features (position 5)
    boxes[12] = true; // view the content of variables (position 14)
    p.setOptions(boxes);
    // Box index 3 sets position 5 and index 12 sets position 14; every other position is written
    // from its unchecked box.
    EXPECT_EQ(p.row(1).rights, "00001000000001000000");
    EXPECT_TRUE(p.optionEnabled(5));
    EXPECT_TRUE(p.optionEnabled(1));

    // A short rights string is padded before the boxes go in; 16..20 keep their values.
    ProjectProperties q(settings);
    q.addUser("Short", "", "");
    q.setOptions(q.options());
    EXPECT_EQ(q.row(2).rights, "01111111111111111111");
}

TEST(UserInput, RefusedCharactersAndChecks)
{
    // Each of % & / : = | ¦, tab and newline is removed.
    EXPECT_EQ(StripRefusedUserChars(QString::fromUtf8("a%b&c/d:e=f|g¦h\ti\nj")), "abcdefghij");
    EXPECT_EQ(StripRefusedUserChars(QString::fromUtf8("Zoë Ÿ €")), QString::fromUtf8("Zoë Ÿ €"));
    EXPECT_EQ(StripRefusedUserChars(QString::fromUtf8("漢x")), "x"); // no ANSI code

    struct Case {
        const char *name, *p1, *p2;
        UserCheck check;
    };
    // Differing passwords are reported first, a blank name counts as empty, and names are compared
    // trimmed and regardless of case.
    const Case cases[] = {
        {"Ann", "A", "B", UserCheck::PasswordsDiffer},
        {"   ", "A", "A", UserCheck::NameEmpty},
        {" BOB ", "", "", UserCheck::NameExists},
        {"Bobby", "", "", UserCheck::Passed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ValidateUser(c.name, c.p1, c.p2, {"Admin", "bob"}), c.check) << c.name;
}

TEST(Colours, NumbersHoldRedInTheLowByte)
{
    // 255 is red and 0xFF0000 is blue: red is in the low byte and blue in the third byte.
    EXPECT_EQ(ColorFromNumber(255), QColor(Qt::red));
    EXPECT_EQ(ColorFromNumber(0xFF0000), QColor(Qt::blue));
    for (int n : {0, 255, 65280, 8421376, 16777215})
        EXPECT_EQ(NumberFromColor(ColorFromNumber(n)), n);
    // A colour that is not a number gives 0.
    EXPECT_EQ(CoderColourValue({"a", "", "", "x"}), 0);
    EXPECT_EQ(CoderColourValue({"a", "", "", "65280"}), 65280);
}
