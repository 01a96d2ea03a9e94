// Tables written by other xBase programs (made by tests/fixtures/table/make_fixtures.py with
// python3-dbf): dBASE III with a DBT memo file, FoxPro 2 and Visual FoxPro with FPT memo files.

#include "platform/table/DbfTable.h"
#include "platform/table/TableError.h"

#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace {

struct Foreign {
    const char *file;
    const char *memoExt;
    unsigned char version;
    FieldType ageType;
    FieldType scoreType;
};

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
    for (const QString &ext : {QStringLiteral("dbf"), QString::fromLatin1(f.memoExt)})
        ASSERT_TRUE(QFile::copy(testutil::fixturePath(QStringLiteral("table/") + base + QLatin1Char('.') + ext),
                                dir.filePath(base + QLatin1Char('.') + ext)));
    DbfTable t;
    t.setFileName(dir.filePath(base + QStringLiteral(".dbf")));
    t.open();
    EXPECT_EQ(t.versionByte(), f.version);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("NAME"))).type, FieldType::String);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("AGE"))).type, f.ageType);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("BORN"))).type, FieldType::Date);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("ALIVE"))).type, FieldType::Boolean);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("NOTES"))).type, FieldType::Memo);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("SCORE"))).type, f.scoreType);
    ASSERT_EQ(t.recordCount(), 3);
    t.go(2);
    EXPECT_EQ(t.text(QStringLiteral("NAME")), QString::fromUtf8("Bj\xc3\xb6rn"));
    EXPECT_EQ(t.value(QStringLiteral("AGE")).toInt(), 71);
    EXPECT_EQ(t.text(QStringLiteral("BORN")), QStringLiteral("12/01/1953"));
    EXPECT_EQ(t.text(QStringLiteral("ALIVE")), QStringLiteral("False"));
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"));
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("SCORE")).toDouble(), -2.25);
    t.go(1);
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QStringLiteral("First line\r\nsecond line"));
    EXPECT_TRUE(t.evalLogical(QStringLiteral("'second' $ NOTES .AND. AGE = 34")));
    t.go(3);
    EXPECT_TRUE(t.isNull(t.fieldIndex(QStringLiteral("BORN"))));

    // Edits and memo writes go to the table's own memo file; the data reads back.
    t.edit();
    t.setText(t.fieldIndex(QStringLiteral("NOTES")), QStringLiteral("rewritten"));
    t.setValue(QStringLiteral("AGE"), 6);
    t.post();
    t.close();
    t.open();
    t.go(3);
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QStringLiteral("rewritten"));
    EXPECT_EQ(t.value(QStringLiteral("AGE")).toInt(), 6);
    t.go(1);
    EXPECT_EQ(t.text(QStringLiteral("NOTES")), QStringLiteral("First line\r\nsecond line"));
    t.close();

    // A restructure turns the table into one of ours and keeps the data.
    t.restructure({}, {}, QStringLiteral("NOTES,NOTES,BINARY,10"));
    t.open();
    EXPECT_EQ(t.versionByte(), 0x30);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("NOTES"))).type, FieldType::Blob);
    t.go(2);
    EXPECT_EQ(t.blob(t.fieldIndex(QStringLiteral("NOTES"))), QByteArray("Caf\xe9 \x80"));
    EXPECT_EQ(t.text(QStringLiteral("NAME")), QString::fromUtf8("Bj\xc3\xb6rn"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ForeignTables,
    ::testing::Values(Foreign{"db3people", "dbt", 0x83, FieldType::SmallInt, FieldType::Float},
                      Foreign{"fp2people", "fpt", 0xF5, FieldType::SmallInt, FieldType::Float},
                      Foreign{"vfppeople", "fpt", 0x30, FieldType::Integer, FieldType::Float}),
    [](const auto &info) { return std::string(info.param.file); });

TEST(ForeignTables, VisualFoxProCurrencyAndDateTime)
{
    QTemporaryDir dir;
    for (const char *ext : {".dbf", ".fpt"})
        ASSERT_TRUE(QFile::copy(testutil::fixturePath(QStringLiteral("table/vfppeople") + QLatin1String(ext)),
                                dir.filePath(QStringLiteral("vfppeople") + QLatin1String(ext))));
    DbfTable t;
    t.setFileName(dir.filePath(QStringLiteral("vfppeople.dbf")));
    t.open();
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("PRICE"))).type, FieldType::Float);
    EXPECT_EQ(t.field(t.fieldIndex(QStringLiteral("STAMP"))).type, FieldType::DateTime);
    t.go(1);
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("PRICE")).toDouble(), 1.5);
    EXPECT_EQ(t.text(QStringLiteral("STAMP")), QStringLiteral("01/02/2020 03:04:05"));
    EXPECT_TRUE(t.evalLogical(QStringLiteral("DTOS(STAMP) = '20200102'")));
}

} // namespace
