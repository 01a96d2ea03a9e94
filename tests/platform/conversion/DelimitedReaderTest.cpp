/*
 * Tests the delimited-text reader by writing bytes to a temporary file, opening it, and calling
 * transfer until it returns ConversionEnd. The readAll helper turns each record into one string of
 * fields joined by a bar, so a table of cases can compare whole files at once. The cases cover how
 * the separator is found (comma, blanks or tab), quoting, line ends, and the choice between UTF-8
 * and cp1252. They also cover counting records with extra fields, rewinding, UTF-8 validation, and
 * whether values kept from one record survive the reading of later records.
 */
#include "platform/conversion/DelimitedReader.h"

#include "support/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Every record of the bytes, fields joined by "|".
QStringList readAll(const QByteArray &bytes, bool tabOnly = false, DelimitedReader *keep = nullptr)
{
    // The directory and its file are removed when readAll returns, so all reading must finish
    // here. A reader passed in through keep can still be inspected afterwards for its encoding and
    // dictionary.
    QTemporaryDir dir;
    const QString path = dir.filePath(tabOnly ? QStringLiteral("t.tab") : QStringLiteral("t.csv"));
    EXPECT_TRUE(testutil::writeBytes(path, bytes));
    DelimitedOptions options;
    options.tabOnly = tabOnly;
    DelimitedReader own(options);
    // When the caller passes keep, that reader is used with its own options and not the ones built
    // here; own is then constructed but never read through.
    DelimitedReader &reader = keep ? *keep : own;
    EXPECT_EQ(reader.open(path), ConversionOk);
    QStringList records;
    std::vector<ConversionValue> values;
    int code;
    // Each call refills values with one record and returns ConversionOk while records remain. Any
    // other code ends the loop and is checked just below.
    while ((code = reader.transfer(values)) == ConversionOk) {
        QStringList fields;
        for (const ConversionValue &v : values)
            fields << (v.missing ? QStringLiteral("<none>") : v.text);
        records << fields.join(QLatin1Char('|'));
    }
    EXPECT_EQ(code, ConversionEnd);
    // A second call after the end must report the end again, not an error and not a stale record.
    EXPECT_EQ(reader.transfer(values), ConversionEnd) << "the end stays the end";
    return records;
}

} // namespace

TEST(DelimitedReader, RecordSyntax)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool tabOnly;
        QStringList records;
    };
    // The first line of each file also comes back as the first record, so every expected list
    // starts with the header's fields.
    const Case cases[] = {
        {"comma, blanks around values dropped", "a, b\r\nc ,d\r\n", false, {"a|b", "c|d"}},
        {"quoted separator, doubled quote, line break",
         "x,y\r\n\"1,2\",\"say \"\"hi\"\"\"\r\n\"l1\r\nl2\",z\r\n",
         false,
         {"x|y", "1,2|say \"hi\"", "l1\r\nl2|z"}},
        {"LF and CR line ends", "a,b\n1,2\r3,4", false, {"a|b", "1|2", "3|4"}},
        {"empty and comment lines are no records",
         "a,b\r\n\r\n* note, here\r\n1,2\r\n\r\n",
         false,
         {"a|b", "1|2"}},
        {"short record: missing fields", "a,b,c\r\n1\r\n", false, {"a|b|c", "1|<none>|<none>"}},
        {"empty fields are empty texts", "a,b,c\r\n,,\r\n", false, {"a|b|c", "||"}},
        {"blank-separated",
         "NAME  AGE\r\n  Smith   34  \r\nLee\t29\r\n",
         false,
         {"NAME|AGE", "Smith|34", "Lee|29"}},
        {"blank-separated with a quoted blank", "a b\r\n\"New York\" 3\r\n", false, {"a|b", "New York|3"}},
        {"tab found on the first record", "a\tb c\r\n1\t2 3\r\n", false, {"a|b c", "1|2 3"}},
        {"tab-only file keeps blanks and commas", "a\tb\r\n x, y \t\"q\"\r\n", true, {"a|b", " x, y |q"}},
        {"unterminated quote ends with the file", "a\r\n\"open", false, {"a", "open"}},
        {"text after a closing quote belongs to the value", "a\r\n\"x\"y\r\n", false, {"a", "xy"}},
    };
    // The case name goes into each failure message, so a failing case is named and the other cases
    // still run.
    for (const Case &c : cases)
        EXPECT_EQ(readAll(c.bytes, c.tabOnly), c.records) << c.name;
}

TEST(DelimitedReader, EncodingsAndTheDictionary)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool utf8;
        QString first;
    };
    // Each file holds one line. utf8 is the encoding the reader must settle on, and first is the
    // text that both the only dictionary name and the first record must decode to.
    const Case cases[] = {
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBFQu\xC3\xA9"
         "bec\r\n",
         true, QString::fromUtf8("Québec")},
        {"valid UTF-8",
         "Qu\xC3\xA9"
         "bec\r\n",
         true, QString::fromUtf8("Québec")},
        {"cp1252",
         "Qu\xE9"
         "bec \x80\r\n",
         false, QString::fromUtf8("Québec €")},
        {"overlong UTF-8 is cp1252",
         "\xC0\xAF"
         "\r\n",
         false, QString::fromUtf8("À¯")},
        {"a cut UTF-8 sequence is cp1252", "ab\xE2\x82", false, QString::fromUtf8("abâ‚")},
    };
    for (const Case &c : cases) {
        // The reader is built here so that its encoding and dictionary can still be read after
        // readAll has finished with the file.
        DelimitedReader reader(DelimitedOptions{true});
        const QStringList records = readAll(c.bytes, true, &reader);
        EXPECT_EQ(reader.utf8(), c.utf8) << c.name;
        // Exactly one column is expected because none of these lines holds a tab.
        ASSERT_EQ(reader.dictionary().size(), 1u) << c.name;
        EXPECT_EQ(reader.dictionary().front().name, c.first) << c.name;
        // records.value(0) gives an empty string when no record was read, so a bad read shows as a
        // failed comparison and not as a crash.
        EXPECT_EQ(records.value(0), c.first) << c.name;
    }
}

TEST(DelimitedReader, ExtraFieldsAreCountedAndRewindStartsAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.csv"));
    // The header has two fields, and the records below it have three, two and four fields. The
    // two-field record is quoted across two physical lines.
    ASSERT_TRUE(testutil::writeBytes(path, "a,b\r\n1,2,3\r\n\"multi\r\nline\",5\r\n6,7,8,9\r\n"));
    DelimitedReader reader;
    ASSERT_EQ(reader.open(path), ConversionOk);
    std::vector<ConversionValue> v;
    int records = 0;
    while (reader.transfer(v) == ConversionOk)
        ++records;
    EXPECT_EQ(records, 4);
    EXPECT_EQ(reader.overflowRecords(), 2);
    EXPECT_EQ(reader.firstOverflowLine(), 2);
    // After a rewind, reading starts again at the header, so the third transfer gives the quoted
    // two-line value.
    ASSERT_EQ(reader.rewind(), ConversionOk);
    ASSERT_EQ(reader.transfer(v), ConversionOk);
    ASSERT_EQ(reader.transfer(v), ConversionOk);
    ASSERT_EQ(reader.transfer(v), ConversionOk);
    EXPECT_EQ(v.at(0).text, QStringLiteral("multi\r\nline"));
    ASSERT_EQ(reader.transfer(v), ConversionOk);
    EXPECT_EQ(reader.recordLine(), 5) << "lines inside quotes are counted";

    DelimitedReader missing;
    // Failure codes sort below ConversionEnd, so EXPECT_LT accepts any failure without fixing
    // which one.
    EXPECT_LT(missing.open(dir.filePath(QStringLiteral("none.csv"))), ConversionEnd);
    EXPECT_FALSE(missing.lastError().isEmpty());
}

TEST(DelimitedReader, Utf8Validation)
{
    // The cases run from empty input and plain ASCII to a four-byte sequence on the valid side.
    // The invalid side holds a surrogate half, a code point past the top of the range, an overlong
    // form, and ASCII followed by a stray byte.
    const std::pair<QByteArray, bool> cases[] = {
        {"", true},
        {"plain ASCII longer than eight bytes", true},
        {"\xE2\x82\xAC euro", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xED\xA0\x80", false},     // a surrogate half
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xE0\x80\x80", false},     // overlong
        {"abc\x80", false},
    };
    for (const auto &[bytes, valid] : cases)
        EXPECT_EQ(IsValidUtf8(bytes.constData(), bytes.size()), valid) << bytes.toHex().toStdString();
}

// The reader decodes each record into the strings of the previous one: values a caller keeps
// stay as they were read, whatever the next records hold (longer, shorter, fewer fields,
// quoted, beyond ASCII, in either encoding).
TEST(DelimitedReader, KeptValuesOutliveTheNextRecords)
{
    // The records differ in length, field count, quoting and non-ASCII letters, so each one would
    // overwrite the previous record's strings in a different way.
    const QByteArray utf8 =
        "name,town\r\nAlexandra,\"K\xc3\xb6ln, Nord\"\r\nBo,Ulm\r\nChristophe\r\n\"\xc3\xa9t\xc3\xa9\",x\r\n";
    QByteArray cp1252 = utf8;
    // The cp1252 copy swaps each two-byte UTF-8 letter for its one-byte form, so both files must
    // decode to the same expected texts.
    cp1252.replace("\xc3\xb6", "\xf6").replace("\xc3\xa9", "\xe9");
    const std::vector<std::vector<QString>> expected{{"name", "town"},
                                                     {"Alexandra", "K\u00f6ln, Nord"},
                                                     {"Bo", "Ulm"},
                                                     {"Christophe"},
                                                     {"\u00e9t\u00e9", "x"}};
    for (const QByteArray &bytes : std::vector<QByteArray>{utf8, cp1252}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.csv"));
        ASSERT_TRUE(testutil::writeBytes(path, bytes));
        DelimitedReader reader;
        ASSERT_EQ(reader.open(path), ConversionOk);
        // kept holds QString copies taken before the next transfer refills values. Under Qt's
        // implicit sharing these copies share data with the reader's strings, so any change the
        // reader made to that data in place would show up as an altered earlier entry.
        std::vector<std::vector<QString>> kept;
        std::vector<ConversionValue> values;
        while (reader.transfer(values) == ConversionOk) {
            std::vector<QString> record;
            for (const ConversionValue &v : values)
                if (!v.missing)
                    record.push_back(v.text);
            kept.push_back(record);
        }
        EXPECT_EQ(kept, expected) << (bytes == utf8 ? "UTF-8" : "cp1252");
    }
}
