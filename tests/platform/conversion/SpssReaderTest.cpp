/*
 * Tests the SPSS system-file reader on survey fixtures stored as a plain file, a compressed file
 * and a .zsav file. It reads their dictionary and records through the CreateDataFileReader
 * factory, checks the date-format test, and checks how missing, foreign and cut files fail. The
 * last test patches single 32-bit fields of a sound file and expects both
 * CheckSystemFileDictionary and SpssReader::open to refuse the copy with ConversionBadFile and a
 * message naming the field. Reading follows open, then transfer until ConversionEnd, with rewind
 * to start again and close to stop early.
 */
#include "platform/conversion/SpssReader.h"
#include "platform/conversion/SavCheck.h"

#include "support/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Builds the path of a file in the imports fixture folder.
QString fixture(const QString &name)
{
    return testutil::fixturePath(QStringLiteral("imports/") + name);
}

} // namespace

TEST(SpssReader, DictionaryOfEveryKindOfFile)
{
    // The same nine-column survey is stored three ways, so every check below must hold for each
    // storage form.
    for (const char *file : {"survey.sav", "survey_compressed.sav", "survey.zsav"}) {
        SCOPED_TRACE(file);
        std::unique_ptr<DataFileReader> reader = CreateDataFileReader(FormatSpss);
        ASSERT_EQ(reader->open(fixture(QString::fromUtf8(file))), ConversionOk)
            << reader->lastError().toStdString();
        const auto &cols = reader->dictionary();
        ASSERT_EQ(cols.size(), 9u);
        QStringList summary;
        // Each column is summarised as NAME:kind:width.decimals. The name is upper-cased so that
        // the comparison ignores the case in which it is stored, and every kind other than text or
        // date prints as N.
        for (const ConversionColumn &c : cols)
            summary << QStringLiteral("%1:%2:%3.%4")
                           .arg(c.name.toUpper())
                           .arg(c.kind == ColumnKind::Text   ? QStringLiteral("T")
                                : c.kind == ColumnKind::Date ? QStringLiteral("D")
                                                             : QStringLiteral("N"))
                           .arg(c.width)
                           .arg(c.decimals);
        // The time (AT), weekday (DAY) and large-number (BIG) columns all come through as numeric;
        // BORN is the only date column.
        EXPECT_EQ(summary.join(QLatin1Char(' ')).toStdString(),
                  QStringLiteral("ID:N:4.0 NAME:T:12.0 SEX:N:1.0 SCORE:N:9.2 BORN:D:11.0 AT:N:8.0 DAY:N:3.0 "
                                 "BIG:N:12.0 STORY:T:300.0")
                      .toStdString());
        EXPECT_EQ(cols[2].label, QStringLiteral("Sex of respondent"));
        ASSERT_EQ(cols[2].valueLabels.size(), 2u);
        // valueLabels holds (value, label) pairs in file order, with the value given as text, so
        // index 1 is the second label.
        EXPECT_EQ(cols[2].valueLabels[1],
                  (std::pair<QString, QString>{QStringLiteral("2"), QStringLiteral("Female")}));

        std::vector<ConversionValue> v;
        ASSERT_EQ(reader->transfer(v), ConversionOk);
        EXPECT_EQ(v[1].text, QStringLiteral("Smith"));
        EXPECT_EQ(v[4].number, 38941.0) << "12 August 2006 as a day number";
        // 08:30 becomes 8 * 3600 + 30 * 60 = 30600 seconds.
        EXPECT_EQ(v[5].number, 8 * 3600 + 30 * 60) << "a time stays its seconds";
        EXPECT_EQ(v[6].number, 2) << "a weekday stays its number";
        ASSERT_EQ(reader->transfer(v), ConversionOk);
        EXPECT_EQ(v[1].text, QString::fromUtf8("Dupré"));
        ASSERT_EQ(reader->transfer(v), ConversionOk);
        // The third record's SCORE has no value. This shows through the missing flag, not through
        // a number.
        EXPECT_TRUE(v[3].missing) << "system-missing";
        ASSERT_EQ(reader->transfer(v), ConversionOk);
        // The file holds four records; the second call past the end must still give ConversionEnd.
        EXPECT_EQ(reader->transfer(v), ConversionEnd);
        EXPECT_EQ(reader->transfer(v), ConversionEnd);

        // Again from the start, then closed half-way.
        ASSERT_EQ(reader->rewind(), ConversionOk);
        ASSERT_EQ(reader->transfer(v), ConversionOk);
        EXPECT_EQ(v[0].number, 1);
        // This closes the reader with records still unread; the unique_ptr then destroys it at the
        // end of the loop body.
        reader->close();
    }
}

TEST(SpssReader, DateFormatsAndBadFiles)
{
    // Formats that hold calendar dates count as dates. Times, durations, weekdays, months, plain
    // numbers, text and the empty name do not count, which matches AT and DAY being numeric above.
    for (const char *f :
         {"DATE11", "ADATE10", "EDATE10", "SDATE10", "JDATE7", "DATETIME20", "MOYR8", "QYR8", "WKYR10"})
        EXPECT_TRUE(IsSpssDateFormat(QString::fromUtf8(f))) << f;
    for (const char *f : {"TIME8", "DTIME11", "WKDAY3", "MONTH3", "F8.2", "A20", ""})
        EXPECT_FALSE(IsSpssDateFormat(QString::fromUtf8(f))) << f;

    QTemporaryDir dir;
    const QByteArray sav = testutil::readBytes(fixture(QStringLiteral("survey.sav")));
    // Dropping the last 100 bytes cuts into the data, while the dictionary at the front may still
    // be whole.
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("cut.sav")), sav.left(sav.size() - 100)));
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("text.sav")), "not an SPSS file at all"));

    // One reader is reused for several open calls, each following a failed one.
    SpssReader reader;
    EXPECT_LT(reader.open(dir.filePath(QStringLiteral("missing.sav"))), ConversionEnd);
    EXPECT_LT(reader.open(dir.filePath(QStringLiteral("text.sav"))), ConversionEnd);
    EXPECT_FALSE(reader.lastError().isEmpty());
    // A file cut in its data fails at the open or, at the latest, where its records end.
    const int opened = reader.open(dir.filePath(QStringLiteral("cut.sav")));
    int code = opened;
    std::vector<ConversionValue> v;
    if (opened == ConversionOk)
        while ((code = reader.transfer(v)) == ConversionOk) {
        }
    EXPECT_LT(code, ConversionEnd);
    EXPECT_FALSE(reader.lastError().isEmpty());
}

// Files whose dictionary declares lengths that do not fit (a crafted file on which the library
// handed iconv a length of -1, and damaged copies of a sound file) are refused by our own check
// of the dictionary, before the library reads them, with the fault named.
TEST(SpssReader, ADictionaryWhoseLengthsDoNotFitIsRefusedBeforeTheLibraryReadsIt)
{
    QTemporaryDir dir;
    const QByteArray sav = testutil::readBytes(fixture(QStringLiteral("survey.sav")));
    ASSERT_GT(sav.size(), 300);
    // The three sound fixtures must pass the check first, so any refusal below can only come from
    // the patched bytes.
    ASSERT_TRUE(CheckSystemFileDictionary(fixture(QStringLiteral("survey.sav"))).isEmpty());
    ASSERT_TRUE(CheckSystemFileDictionary(fixture(QStringLiteral("survey_compressed.sav"))).isEmpty());
    ASSERT_TRUE(CheckSystemFileDictionary(fixture(QStringLiteral("survey.zsav"))).isEmpty());
    // The first variable record starts at byte 176: its width, label mark and missing count.
    const auto withInt = [&](qsizetype at, qint32 value) {
        QByteArray copy = sav;
        for (int i = 0; i < 4; ++i)
            copy[at + i] = char((quint32(value) >> (8 * i)) & 0xFF);
        return copy;
    };
    struct Case {
        const char *file;
        QByteArray bytes;
        const char *named;
    };
    // Each case pairs bytes with a phrase the error must contain: a label mark of -1, a width of
    // 4096, 99 missing values, or a file cut to 200 bytes, which ends inside the first variable
    // record.
    const Case cases[] = {
        {"hostile", testutil::readBytes(fixture(QStringLiteral("hostile_string_length.sav"))),
         "label mark is -1"},
        {"label mark", withInt(176 + 8, -1), "label mark"},
        {"width", withInt(176 + 4, 4096), "width"},
        {"missing values", withInt(176 + 12, 99), "missing values"},
        {"cut", sav.left(200), "cut short"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromUtf8(c.file) + QStringLiteral(".sav"));
        ASSERT_TRUE(testutil::writeBytes(path, c.bytes));
        SpssReader reader;
        // The refusal must be ConversionBadFile exactly, not just any failure code.
        EXPECT_EQ(reader.open(path), ConversionBadFile);
        EXPECT_TRUE(reader.lastError().contains(QString::fromUtf8(c.named)))
            << reader.lastError().toStdString();
    }
}
