// Tables written by other xBase programs (made by tests/fixtures/table/make_fixtures.py with
// python3-dbf): dBASE III with a DBT memo file, FoxPro 2 and Visual FoxPro with FPT memo files;
// and (tests/fixtures/table/make_foreign_fixtures.py) tables in other code pages from
// python3-dbf, Visual FoxPro null flags and varchar/varbinary fields, dBASE 7 and 50-character
// numeric fields laid out byte by byte.

#include "platform/table/DbfTable.h"
#include "platform/table/TableError.h"

#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// One parameter set for ForeignTables: the fixture's base name, the extension of the memo file
// copied with it, the version byte its header must show, and the types AGE and SCORE must map to.
// AGE is SmallInt in two cases and Integer in the third; SCORE is Float in all three.
struct Foreign {
    const char *file;
    const char *memoExt;
    unsigned char version;
    FieldType ageType;
    FieldType scoreType;
};

// TEST_P needs a named fixture type bound to the Foreign parameter; this one adds nothing, and
// INSTANTIATE_TEST_SUITE_P below supplies the three values.
class ForeignTables : public ::testing::TestWithParam<Foreign>
{
};

TEST_P(ForeignTables, OpenWithMappedKindsAndValues)
{
    const Foreign f = GetParam();
    // Work on a copy: the engine opens tables for writing.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = QString::fromLatin1(f.file);
    // Copies the .dbf and its memo file under the same base name, so the opened table finds its
    // memo beside it; a failed copy stops the test.
    for (const QString &ext : {QStringLiteral("dbf"), QString::fromLatin1(f.memoExt)})
        ASSERT_TRUE(
            QFile::copy(testutil::fixturePath(QStringLiteral("table/") + base + QLatin1Char('.') + ext),
                        dir.filePath(base + QLatin1Char('.') + ext)));
    DbfTable t;
    t.setFileName(dir.filePath(base + QStringLiteral(".dbf")));
    t.open();
    // The version byte comes from the file header; the engine reports it as read, not its own
    // value.
    EXPECT_EQ(t.versionByte(), f.version);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("NAME"))).type, FieldType::String);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("AGE"))).type, f.ageType);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("BORN"))).type, FieldType::Date);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("ALIVE"))).type, FieldType::Boolean);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("NOTES"))).type, FieldType::Memo);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("SCORE"))).type, f.scoreType);
    // Records count from 1, so go(2) below selects the second of the three.
    ASSERT_EQ(t.recordCount(), 3);
    t.go(2);
    EXPECT_EQ(t.text(QStringLiteral("NAME")), QString::fromUtf8("Bj\xc3\xb6rn"));
    EXPECT_EQ(t.value(QStringLiteral("AGE")).toInt(), 71);
    // Dates come back as text in the same month/day/year form that the STAMP check in the next
    // test pins down.
    EXPECT_EQ(t.text(QStringLiteral("BORN")), QStringLiteral("12/01/1953"));
    // A logical field's text is the word "False", not a stored letter.
    EXPECT_EQ(t.text(QStringLiteral("ALIVE")), QStringLiteral("False"));
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"));
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("SCORE")).toDouble(), -2.25);
    t.go(1);
    // The memo's CR LF pair comes back as stored, not normalised.
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QStringLiteral("First line\r\nsecond line"));
    // Evaluated on record 1, the current one: $ tests that the text occurs inside NOTES, and .AND.
    // joins it to a numeric test on AGE.
    EXPECT_TRUE(t.evalLogical(QStringLiteral("'second' $ NOTES .AND. AGE = 34")));
    t.go(3);
    // Record 3's BORN is empty in the file and reads as null.
    EXPECT_TRUE(t.isNull(t.fieldIndex(QStringLiteral("BORN"))));

    // Edits and memo writes go to the table's own memo file; the data reads back.
    t.edit();
    t.setText(t.fieldIndex(QStringLiteral("NOTES")), QStringLiteral("rewritten"));
    t.setValue(QStringLiteral("AGE"), 6);
    t.post();
    // Closing and reopening makes the checks below read what the files hold.
    t.close();
    t.open();
    t.go(3);
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QStringLiteral("rewritten"));
    EXPECT_EQ(t.value(QStringLiteral("AGE")).toInt(), 6);
    // Record 1's memo is checked again: writing record 3's memo must leave other memos intact.
    t.go(1);
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QStringLiteral("First line\r\nsecond line"));
    t.close();

    // A restructure turns the table into one of ours and keeps the data.
    t.restructure({}, {}, QStringLiteral("NOTES,NOTES,BINARY,10"));
    t.open();
    // Every fixture comes out with 0x30, the byte the vfppeople case expects on open.
    EXPECT_EQ(t.versionByte(), 0x30);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("NOTES"))).type, FieldType::Blob);
    t.go(2);
    // The blob holds the memo's stored bytes, not the UTF-8 of its text, so the conversion copies
    // bytes without re-encoding them.
    EXPECT_EQ(t.blob(t.fieldIndex(QStringLiteral("NOTES"))), QByteArray("Caf\xe9 \x80"));
    EXPECT_EQ(t.text(QStringLiteral("NAME")), QString::fromUtf8("Bj\xc3\xb6rn"));
}

// The name generator uses each fixture's file name, so a failure shows which table it came from.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ForeignTables,
    ::testing::Values(Foreign{"db3people", "dbt", 0x83, FieldType::SmallInt, FieldType::Float},
                      Foreign{"fp2people", "fpt", 0xF5, FieldType::SmallInt, FieldType::Float},
                      Foreign{"vfppeople", "fpt", 0x30, FieldType::Integer, FieldType::Float}),
    [](const auto &info) { return std::string(info.param.file); });

// vfppeople has two more fields, PRICE and STAMP, that the parameterised test does not check.
TEST(ForeignTables, VisualFoxProCurrencyAndDateTime)
{
    QTemporaryDir dir;
    for (const char *ext : {".dbf", ".fpt"})
        ASSERT_TRUE(QFile::copy(testutil::fixturePath(QStringLiteral("table/vfppeople") + QLatin1String(ext)),
                                dir.filePath(QStringLiteral("vfppeople") + QLatin1String(ext))));
    DbfTable t;
    t.setFileName(dir.filePath(QStringLiteral("vfppeople.dbf")));
    t.open();
    // PRICE maps to Float and reads back as a plain double.
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("PRICE"))).type, FieldType::Float);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("STAMP"))).type, FieldType::DateTime);
    t.go(1);
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("PRICE")).toDouble(), 1.5);
    EXPECT_EQ(t.text(QStringLiteral("STAMP")), QStringLiteral("01/02/2020 03:04:05"));
    // DTOS gives 20200102 for a stamp shown as 01/02/2020, so the text form puts the month first.
    EXPECT_TRUE(t.evalLogical(QStringLiteral("DTOS(STAMP) = '20200102'")));
}

// ADD_FAILURE is used instead of ASSERT, which only works in functions returning void. The loop
// goes on after a failed copy, and the function returns the .dbf path in the directory.
QString copyFixture(const QTemporaryDir &dir, const QString &base, const QStringList &extensions)
{
    for (const QString &ext : extensions) {
        const QString from = testutil::fixturePath(QStringLiteral("table/") + base + QLatin1Char('.') + ext);
        const QString to = dir.filePath(base + QLatin1Char('.') + ext);
        if (!QFile::copy(from, to))
            ADD_FAILURE() << "cannot copy " << from.toStdString();
        // Gives the owner read and write access so the engine can open the copy for writing,
        // whatever mode the fixture file has.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    return dir.filePath(base + QStringLiteral(".dbf"));
}

// One code-page case: fixture base name, the expected codePage().name(), record 1's NAME and NOTES
// in UTF-8, and text the page can hold that the test writes into record 2.
struct CodePageCase {
    const char *file;
    const char *codePage;
    const char *name;  // UTF-8
    const char *notes; // UTF-8
    const char *typed; // UTF-8: a name of that script which the code page holds
};

class CodePageTables : public ::testing::TestWithParam<CodePageCase>
{
};

// The tables come from python3-dbf, which marks the code page in header byte 29.
TEST_P(CodePageTables, DecodeByTheMarkAndRefuseWhatThePageCannotHold)
{
    const CodePageCase c = GetParam();
    QTemporaryDir dir;
    const QString path =
        copyFixture(dir, QString::fromLatin1(c.file), {QStringLiteral("dbf"), QStringLiteral("dbt")});
    DbfTable t;
    t.setFileName(path);
    t.open();
    EXPECT_EQ(t.codePage().name(), QString::fromLatin1(c.codePage));
    // A recognised mark opens with no warning.
    EXPECT_TRUE(t.openWarning().isEmpty());
    t.go(1);
    EXPECT_EQ(t.text(QStringLiteral("NAME")), QString::fromUtf8(c.name));
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QString::fromUtf8(c.notes));
    // Comparing NAME with a quoted literal of the same text shows expressions see the decoded
    // characters.
    EXPECT_TRUE(t.evalLogical(QStringLiteral("NAME = '%1'").arg(QString::fromUtf8(c.name))));

    // A Thai letter is in none of these code pages: refused, never stored as "?".
    t.go(2);
    t.edit();
    // Both the character field and the memo field must refuse. The message must contain "cannot be
    // stored" and the code page's name.
    for (const QString &field : {QStringLiteral("NAME"), QStringLiteral("NOTES")}) {
        try {
            t.setValue(field, QString::fromUtf8("ab\xe0\xb8\x81"));
            // Reached only if setValue returned instead of throwing.
            ADD_FAILURE() << "stored a character the code page lacks in " << field.toStdString();
        } catch (const TableError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be stored")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.codePage))) << e.message().toStdString();
        }
    }
    // Text the page holds is stored in the page's bytes.
    t.setValue(QStringLiteral("NAME"), QString::fromUtf8(c.typed));
    t.setValue(QStringLiteral("NOTES"), QString::fromUtf8(c.typed));
    // The refused values left record 2 in edit, so post writes only the accepted text.
    t.post();
    t.close();
    t.open();
    t.go(2);
    EXPECT_EQ(t.text(QStringLiteral("NAME")), QString::fromUtf8(c.typed));
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QString::fromUtf8(c.typed));
    t.close();

    // A restructure keeps the table's code page and its texts.
    t.restructure(QStringLiteral("EXTRA,C,5,0;"), {}, {});
    t.open();
    EXPECT_EQ(t.codePage().name(), QString::fromLatin1(c.codePage));
    t.go(1);
    EXPECT_EQ(t.text(QStringLiteral("NAME")), QString::fromUtf8(c.name));
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QString::fromUtf8(c.notes));
}

// Each case's file name and code page name are the same string. The generator names the test after
// the file.
INSTANTIATE_TEST_SUITE_P(
    Marks, CodePageTables,
    ::testing::Values(
        CodePageCase{"cp1251", "cp1251",
                     "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2",
                     "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xbc\xd0\xb8\xd1\x80",
                     "\xd0\x81\xd0\xb6"},
        CodePageCase{"cp1250", "cp1250", "\xc5\x81ukasz \xc5\xbb\xc3\xb3\xc5\x82\xc4\x87",
                     "Dobr\xc3\xbd den, \xc5\x99"
                     "e\xc4\x8d",
                     "\xc5\x90\xc5\xb1"},
        CodePageCase{"cp936", "cp936", "\xe5\x8c\x97\xe4\xba\xac\xe5\xa4\xa7\xe5\xad\xa6",
                     "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c", "\xe4\xb8\xad\xe6\x96\x87"},
        CodePageCase{"cp437", "cp437", "M\xc3\xbcller \xc3\x87\xc3\x89",
                     "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xc2\xbd", "\xc3\xa5\xe2\x94\x82"},
        CodePageCase{"cp850", "cp850", "\xc3\x98resund \xc3\x9f",
                     "\xc3\x91"
                     "and\xc3\xba \xc2\xae",
                     "\xc3\x98\xc3\xb8"}),
    [](const auto &info) { return std::string(info.param.file); });

TEST(ForeignTables, IndexKeysOfTextsOutsideTheAnsiSetSortByTheirCharacters)
{
    QTemporaryDir dir;
    const QString path =
        copyFixture(dir, QStringLiteral("cp1251"), {QStringLiteral("dbf"), QStringLiteral("dbt")});
    DbfTable t;
    t.setFileName(path);
    t.open();
    // The appended record gets only a NAME; its other fields stay empty.
    t.append();
    t.setValue(QStringLiteral("NAME"),
               QString::fromUtf8("\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0")); // Anna, before Ivan
    t.post();
    // Builds an index on NAME. The loop after it then walks in key order, which puts the appended
    // record second, not last.
    t.createIndex(dir.filePath(QStringLiteral("cp1251.IDX")), QStringLiteral("MAIN"), QStringLiteral("NAME"));
    QStringList names;
    for (t.first(); !t.eof(); t.next())
        names << t.text(QStringLiteral("NAME"));
    // The ASCII name sorts before the other two.
    EXPECT_EQ(names,
              (QStringList{
                  QStringLiteral("plain"), QString::fromUtf8("\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0"),
                  QString::fromUtf8(
                      "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2")}));
}

TEST(ForeignTables, TablesWeWriteAreAnsiAndRefuseOtherCharacters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OURS.DBF"));
    // Creates a new table holding one character field and one memo field.
    DbfTable::createFromDefinitions(path, QStringLiteral("NAME,C,10,0;NOTES,M,10,0;"));
    // Header byte 29 is the code-page mark; a new table gets 0x03 there and opens as ANSI.
    EXPECT_EQ(quint8(testutil::readBytes(path).at(29)), 0x03);
    DbfTable t;
    t.setFileName(path);
    t.open();
    EXPECT_TRUE(t.codePage().isAnsi());
    t.append();
    // Index 0 is NAME and index 1 is NOTES. Both setValue and setText throw for characters outside
    // the page.
    EXPECT_THROW(t.setValue(0, QString::fromUtf8("\xd0\x98\xd0\xb2")), TableError);
    EXPECT_THROW(t.setText(1, QString::fromUtf8("\xd0\x98\xd0\xb2")), TableError);
    t.setValue(0, QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"));
    t.post();
    // Text the page holds is accepted and reads back unchanged after post.
    EXPECT_EQ(t.text(0), QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"));
}

TEST(ForeignTables, VisualFoxProNullFlagsVarcharVarbinaryAndRoundedTimes)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, QStringLiteral("vfpnulls"), {QStringLiteral("dbf")});
    DbfTable t;
    t.setFileName(path);
    ASSERT_NO_THROW(t.open());
    // No memo file is copied for this fixture, and the six fields come in this order.
    EXPECT_EQ(t.fieldNames(),
              (QStringList{QStringLiteral("NAME"), QStringLiteral("AGE"), QStringLiteral("SCORE"),
                           QStringLiteral("PRICE"), QStringLiteral("BIN"), QStringLiteral("AT")}));
    // The indices follow the fieldNames order checked above.
    const int name = 0, age = 1, score = 2, price = 3, bin = 4, at = 5;
    t.go(1);
    EXPECT_EQ(t.value(name).toString(), QStringLiteral("Ann")); // the length byte is not part of it
    EXPECT_EQ(t.value(age).toInt(), 34);
    EXPECT_DOUBLE_EQ(t.value(score).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(t.value(price).toDouble(), 2.5);
    EXPECT_EQ(t.value(bin).toByteArray(), QByteArray("\x01\x02"));
    for (int f : {name, age, score, price})
        EXPECT_FALSE(t.isNull(f)) << f;
    EXPECT_EQ(t.text(at), QStringLiteral("03/28/2021 08:30:00")); // 08:29:59.999 rounds up
    t.go(2);
    // In record 2 each of these four is null: its value is an invalid QVariant and its text is
    // empty.
    for (int f : {name, age, score, price}) {
        EXPECT_TRUE(t.isNull(f)) << f;
        EXPECT_FALSE(t.value(f).isValid()) << f;
        EXPECT_EQ(t.text(f), QString()) << f;
    }
    // BIN is not null in record 2 and holds six bytes.
    EXPECT_EQ(t.value(bin).toByteArray(), QByteArray("abcdef"));
    EXPECT_EQ(t.text(at), QStringLiteral("01/01/2021 00:00:00")); // 23:59:59.700 on New Year's Eve
    t.go(3);
    // Record 3's NAME fills ten characters and reads back whole.
    EXPECT_EQ(t.value(name).toString(), QStringLiteral("0123456789"));
    EXPECT_EQ(t.value(age).toInt(), -5);
    EXPECT_TRUE(t.isNull(price));
    // An empty varbinary value reads as an empty byte array.
    EXPECT_EQ(t.value(bin).toByteArray(), QByteArray());
    EXPECT_EQ(t.text(at), QStringLiteral("01/01/2000 12:00:00"));
    // Matching the ten-character name exactly shows the expression sees the varchar's own length.
    EXPECT_TRUE(t.evalLogical(QStringLiteral("NAME = '0123456789' .AND. AGE = -5")));

    // Values written go back with their null and length bits.
    t.go(2);
    t.edit();
    t.setValue(name, QStringLiteral("Bo"));
    t.setValue(age, 7);
    t.post();
    t.go(1);
    t.edit();
    // clear() makes NAME and SCORE null on record 1; AGE keeps 34, as checked after reopening.
    t.clear(name);
    t.clear(score);
    t.post();
    t.close();
    t.open();
    t.go(2);
    EXPECT_EQ(t.value(name).toString(), QStringLiteral("Bo"));
    EXPECT_EQ(t.value(age).toInt(), 7);
    EXPECT_TRUE(t.isNull(score));
    t.go(1);
    EXPECT_TRUE(t.isNull(name));
    EXPECT_TRUE(t.isNull(score));
    EXPECT_EQ(t.value(age).toInt(), 34);
    // A null NAME has length 0 in expressions.
    EXPECT_TRUE(t.evalLogical(QStringLiteral("LEN(NAME) = 0")));
    // A new record's values are empty, not null; its varchar is as long as its value.
    t.append();
    t.setValue(age, 1);
    t.post();
    // The appended record's fields were never set, so they are empty but not null.
    EXPECT_FALSE(t.isNull(name));
    EXPECT_FALSE(t.isNull(score));
    EXPECT_EQ(t.value(name).toString(), QString());
    EXPECT_TRUE(t.evalLogical(QStringLiteral("LEN(NAME) = 0 .AND. AGE = 1")));
}

TEST(ForeignTables, DBase7TablesAreRead)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, QStringLiteral("dbase7"), {QStringLiteral("dbf")});
    DbfTable t;
    t.setFileName(path);
    ASSERT_NO_THROW(t.open());
    EXPECT_EQ(t.fieldNames(), (QStringList{QStringLiteral("NAME"), QStringLiteral("AGE"),
                                           QStringLiteral("RATIO"), QStringLiteral("SCORE")}));
    // RATIO, the third field, maps to Float.
    EXPECT_EQ(t.field(2).type, FieldType::Float);
    ASSERT_EQ(t.recordCount(), 2);
    t.go(1);
    EXPECT_EQ(t.text(0), QStringLiteral("Ann"));
    EXPECT_EQ(t.value(1).toInt(), 34);
    EXPECT_DOUBLE_EQ(t.value(2).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(t.value(3).toDouble(), 12.5);
    t.go(2);
    EXPECT_EQ(t.value(1).toInt(), -7);
    EXPECT_DOUBLE_EQ(t.value(2).toDouble(), -2.5);
    EXPECT_TRUE(t.evalLogical(QStringLiteral("RATIO < 0 .AND. AGE = -7")));
    // Edits record 2, writing negative values that must read back after reopening.
    t.edit();
    t.setValue(1, -8);
    t.setValue(2, 0.25);
    t.post();
    t.close();
    t.open();
    t.go(2);
    EXPECT_EQ(t.value(1).toInt(), -8);
    EXPECT_DOUBLE_EQ(t.value(2).toDouble(), 0.25);
}

TEST(ForeignTables, NumericFieldsOfFiftyCharacters)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, QStringLiteral("numeric50"), {QStringLiteral("dbf")});
    DbfTable t;
    t.setFileName(path);
    ASSERT_NO_THROW(t.open());
    // The numeric field's declared length of 50 is kept as read.
    EXPECT_EQ(t.field(1).length, 50);
    t.go(1);
    // EXPECT_DOUBLE_EQ allows four units in the last place, so the fifty-character text only has
    // to parse to the nearest double. Digits beyond double precision cannot change the result.
    EXPECT_DOUBLE_EQ(t.value(1).toDouble(), 12345678901234567890.0123456789);
    t.go(2);
    // A negative fraction in a fifty-character field parses too.
    EXPECT_DOUBLE_EQ(t.value(1).toDouble(), -0.5);
}

} // namespace
