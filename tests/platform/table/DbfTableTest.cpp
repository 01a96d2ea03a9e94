// The table engine on tables it writes itself: values and their text forms, navigation, filter,
// index, pack, copy, restructure, locking, crash safety, bad files, and a cross-check with an
// independent DBF reader.

#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "platform/table/TableError.h"

#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>

using namespace corvanel;

namespace
{

// Seven fields written as NAME,TYPE,LENGTH,DECIMALS and each ended by ";", covering integer,
// character, binary, double, date, logical and memo kinds.
const QString kDefs = QStringLiteral("AGE,I,4,0;NAME,C,40,0;INTERVIEW,BINARY,10,0;SCORE,DOUBLE,10,2;"
                                     "BORN,D,10,0;ALIVE,L,1,0;NOTES,MEMO,10,0;");

// One fixture row. The name is UTF-8 text, while doc is the raw bytes stored in the binary field.
struct Person {
    int age;
    const char *name;
    const char *doc;
    double score;
    QDate born;
    bool alive;
};

// Björn's name is UTF-8, while his document holds a single non-ASCII byte, so text and binary
// storage can be told apart. Cleo has an empty document and an invalid date, which read back as
// null.
const Person kPeople[] = {
    {34, "Anna", "{\\rtf1 anna}", 1.5, QDate(1990, 5, 17), true},
    {71, "Bj\xc3\xb6rn", "{\\rtf1 bj\xf6rn}", -2.25, QDate(1953, 12, 1), false},
    {5, "Cleo", "", 0, QDate(), true},
    {50, "Dax", "{\\rtf1 dax}", 7, QDate(1975, 1, 31), false},
};

// Each test starts from an empty CASES.DBF created from kDefs in its own temporary directory.
// Tests open their own DbfTable on path.
class TableFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("CASES.DBF"));
        DbfTable::createFromDefinitions(path, kDefs);
    }

    // Appends the four people in order, so record numbers 1 to 4 follow kPeople. An invalid date
    // is written as a null QVariant, and NOTES gets "note of <name>".
    void fill(DbfTable &t)
    {
        for (const Person &p : kPeople) {
            t.append();
            t.setValue(0, p.age);
            t.setValue(1, QString::fromUtf8(p.name));
            t.setBlob(2, QByteArray(p.doc));
            t.setValue(3, p.score);
            t.setValue(4, p.born.isValid() ? QVariant(p.born) : QVariant());
            t.setValue(5, p.alive);
            t.setText(6, QStringLiteral("note of ") + QString::fromUtf8(p.name));
            t.post();
        }
    }

    // Moves the table's own pointer through its current order, with any index and filter applied,
    // and leaves it at eof.
    QStringList namesInOrder(DbfTable &t)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.text(1);
        return out;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(TableFixture, CreateWritesTheDefinedFieldsWithTheirKinds)
{
    DbfTable t;
    t.setFileName(path);
    t.open();
    EXPECT_EQ(t.versionByte(), 0x30);
    // The restructure text is what RestructureText gives for the stored type and length. For
    // example, BORN was defined with length 10 but reads back as DATE,8, and SCORE's 2 decimals
    // read back as DOUBLE,10,0.
    const struct {
        const char *name;
        FieldType type;
        const char *restructure;
    } expected[] = {
        {"AGE", FieldType::Integer, "INTEGER,4"},    {"NAME", FieldType::String, "CHAR,40"},
        {"INTERVIEW", FieldType::Blob, "BINARY,10"}, {"SCORE", FieldType::Float, "DOUBLE,10,0"},
        {"BORN", FieldType::Date, "DATE,8"},         {"ALIVE", FieldType::Boolean, "LOGICAL,1"},
        {"NOTES", FieldType::Memo, "MEMO,10"},
    };
    ASSERT_EQ(t.fieldCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t.field(i).name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(t.field(i).type, expected[i].type) << expected[i].name;
        EXPECT_EQ(RestructureText(t.field(i).type, t.field(i).length),
                  QString::fromLatin1(expected[i].restructure));
    }
    // Field lookup ignores case; an unknown name gives -1.
    EXPECT_EQ(t.fieldIndex(QStringLiteral("interview")), 2);
    EXPECT_EQ(t.fieldIndex(QStringLiteral("NOPE")), -1);
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.isEmpty());
    // A table with a memo field gets a .FPT memo file beside it.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("CASES.FPT"))));
}

TEST_F(TableFixture, CreatingATableReplacesItsOwnPairOnly)
{
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        fill(t);
    }
    // "cases.DBF" is another table: its memo file is "cases.FPT", never "CASES.FPT".
    const QString other = dir.filePath(QStringLiteral("cases.DBF"));
    DbfTable::createFromDefinitions(other, kDefs);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("cases.FPT"))));
    DbfTable t;
    t.setFileName(path);
    t.open();
    t.go(4);
    // The first table's memos were not touched by creating the other table.
    EXPECT_EQ(t.blob(2), QByteArray("{\\rtf1 dax}"));
    t.close();
    // Over an existing table: both files are new.
    DbfTable::createFromDefinitions(path, kDefs);
    t.open();
    EXPECT_EQ(t.recordCount(), 0);
    // The memo file is back to the size a freshly created one has here, so none of the old memos
    // remain.
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("CASES.FPT"))).size(), 512);
}

// The definitions other writers give: a segment table's "L",10,1 and "B",10,1, computed
// variables' "name,DOUBLE,1" joined by ";", a memo turned into a document with "binary,10,2".
TEST_F(TableFixture, DefinitionFormsOfTheTableWritersAreAccepted)
{
    const QString seg = dir.filePath(QStringLiteral("SEG.DBF"));
    DbfTable::createFromDefinitions(seg,
                                    QStringLiteral("PCTWORDS,DOUBLE,10,1;SEGMENT,BINARY,10,0;FLAG,L,10,1;"
                                                   "CODEDATE,D,10,0;NOTE,MEMO,10,0;"));
    DbfTable t;
    t.setFileName(seg);
    // Arguments are the fields to add, the fields to delete, and changes written
    // OLD,NEW,TYPE,LENGTH[,DECIMALS]. Here two DOUBLE fields of length 1 are added, and the memo
    // NOTE becomes a binary field under the same name. The table is still closed at this point.
    t.restructure(QStringLiteral("RATE,DOUBLE,1;FREQ,DOUBLE,1"), {}, QStringLiteral("NOTE,NOTE,binary,10,2"));
    t.open();
    // The added fields come last, after the five defined ones; NOTE keeps its place as a Blob.
    const FieldType kinds[] = {FieldType::Float, FieldType::Blob,  FieldType::Boolean, FieldType::Date,
                               FieldType::Blob,  FieldType::Float, FieldType::Float};
    ASSERT_EQ(t.fieldCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t.field(i).type, kinds[i]) << i;
    // FLAG was defined as L,10,1 but is stored with length 1.
    EXPECT_EQ(t.field(2).length, 1);
}

TEST_F(TableFixture, BadDefinitionsAreRefused)
{
    // Refused in turn: an unknown type, a name that is too long, lengths of 0 and 300, names that
    // differ only in case, a name starting with a digit, a length that is not a number, and an
    // empty definition.
    const char *bad[] = {"AGE,Q,4,0;",       "TOOLONGNAME1,C,10,0;",
                         "A,C,0,0;",         "A,C,300,0;",
                         "A,I,4,0;a,C,5,0;", "1A,C,4,0;",
                         "A,C,x,0;",         ""};
    for (const char *d : bad)
        EXPECT_THROW(
            DbfTable::createFromDefinitions(dir.filePath(QStringLiteral("BAD.DBF")), QString::fromLatin1(d)),
            TableError)
            << d;
}

TEST_F(TableFixture, ValuesRoundTripWithTheirTextForms)
{
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        fill(t);
        t.close();
    }
    DbfTable t;
    t.setFileName(path);
    t.open();
    ASSERT_EQ(t.recordCount(), 4);
    // Record 2 is Björn.
    t.go(2);
    EXPECT_EQ(t.value(0).toInt(), 71);
    EXPECT_EQ(t.text(1), QString::fromUtf8("Bj\xc3\xb6rn"));
    EXPECT_EQ(t.blob(2), QByteArray("{\\rtf1 bj\xf6rn}"));
    // A binary field's value is a QByteArray, while a memo field's value is a QString.
    EXPECT_EQ(t.value(2).typeId(), QMetaType::QByteArray);
    EXPECT_EQ(t.text(3), QStringLiteral("-2.25"));
    // Dates have the text form MM/DD/YYYY.
    EXPECT_EQ(t.text(4), QStringLiteral("12/01/1953"));
    EXPECT_EQ(t.text(5), QStringLiteral("False"));
    EXPECT_EQ(t.value(6).typeId(), QMetaType::QString);
    EXPECT_EQ(t.text(6), QString::fromUtf8("note of Bj\xc3\xb6rn"));
    t.go(3);
    EXPECT_TRUE(t.isNull(2)); // empty document
    EXPECT_TRUE(t.isNull(4)); // empty date
    EXPECT_EQ(t.text(4), QString());
    EXPECT_EQ(t.text(5), QStringLiteral("True"));

    // Edit through text forms; cancel leaves the record as it was.
    t.edit();
    t.setText(4, QStringLiteral("02/29/2000"));
    t.setText(5, QStringLiteral("False"));
    t.setText(3, QStringLiteral("1e20"));
    // While editing, reads come from the edit buffer, not from the stored record.
    EXPECT_EQ(t.text(4), QStringLiteral("02/29/2000")); // the buffer is read while editing
    t.cancel();
    EXPECT_TRUE(t.isNull(4));
    t.edit();
    t.setText(4, QStringLiteral("02/29/2000"));
    t.setText(3, QStringLiteral("1e20"));
    // A large negative integer round-trips through the 4-byte AGE field.
    t.setValue(0, -214748364);
    t.post();
    EXPECT_EQ(t.text(4), QStringLiteral("02/29/2000"));
    // The float text form writes an upper-case exponent with no plus sign: 1e20 reads back as
    // "1E20".
    EXPECT_EQ(t.text(3), QStringLiteral("1E20"));
    EXPECT_EQ(t.value(0).toInt(), -214748364);

    // Values a field cannot hold are refused and leave the buffer usable.
    t.edit();
    // Month 13, a word in an integer field, a word that is not a boolean, and 1e12, which exceeds
    // a 4-byte integer, are each refused. The edit stays open so that cancel() still works.
    EXPECT_THROW(t.setText(4, QStringLiteral("13/45/2000")), TableError);
    EXPECT_THROW(t.setText(0, QStringLiteral("twelve")), TableError);
    EXPECT_THROW(t.setText(5, QStringLiteral("maybe")), TableError);
    EXPECT_THROW(t.setValue(0, 1e12), TableError);
    t.cancel();
    // Setting a value outside edit or insert state throws.
    EXPECT_THROW(t.setValue(0, 1), TableError); // not in edit mode
}

TEST_F(TableFixture, SecondOpenReportsTheTableInUse)
{
    DbfTable a, b;
    a.setFileName(path);
    a.open();
    b.setFileName(path);
    try {
        b.open();
        FAIL() << "second open succeeded";
    } catch (const TableError &e) {
        // The refusal names the cause ("in use") rather than failing silently.
        EXPECT_TRUE(e.message().contains(QStringLiteral("in use")));
    }
    a.close();
    // Once the first holder closes, the same object can open.
    EXPECT_NO_THROW(b.open());
}

TEST_F(TableFixture, ReadOnlyOpensShareTheTableAndWriteNothing)
{
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        fill(t);
        t.close();
    }
    const QString memo = dir.filePath(QStringLiteral("CASES.FPT"));
    // A file that cannot be opened reads as an empty array.
    const auto bytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Both files are snapshotted, so the checks after the reads can prove that read-only opens
    // wrote nothing.
    const QByteArray table = bytes(path), memos = bytes(memo);
    DbfTable a, b, writer;
    for (DbfTable *t : {&a, &b, &writer})
        t->setFileName(path);
    a.openReadOnly();
    b.openReadOnly(); // readers share the table
    EXPECT_TRUE(a.readOnly());
    EXPECT_EQ(namesInOrder(a), namesInOrder(b));
    EXPECT_ANY_THROW(a.edit());
    // A writer cannot open while readers hold the table.
    EXPECT_ANY_THROW(writer.open()); // a writer waits for the readers
    a.close();
    b.close();
    EXPECT_EQ(bytes(path), table);
    EXPECT_EQ(bytes(memo), memos);
    writer.open();
    // A reader cannot open while a writer holds it.
    EXPECT_ANY_THROW(a.openReadOnly()); // and a reader for the writer
    writer.close();
}

TEST_F(TableFixture, CreateAndCopyOverATableInUseAreRefusedAndLeaveItWhole)
{
    DbfTable held;
    held.setFileName(path);
    held.open();
    fill(held);
    const QString other = dir.filePath(QStringLiteral("OTHER.DBF"));
    DbfTable::createFromDefinitions(other, kDefs);
    DbfTable source;
    source.setFileName(other);
    source.open();
    // Two ways of replacing the held table: recreating it over its path, and copying another table
    // onto it.
    const std::function<void()> attempts[] = {
        [&] { DbfTable::createFromDefinitions(path, QStringLiteral("X,C,5,0;")); },
        [&] { source.copyTo(path); },
    };
    for (const auto &attempt : attempts) {
        try {
            attempt();
            ADD_FAILURE() << "a table in use was replaced";
        } catch (const TableError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("in use"))) << e.message().toStdString();
        }
    }
    // The holder still sees four records. Reopening after release shows that both files stayed
    // whole, memos included.
    EXPECT_EQ(held.recordCount(), 4);
    held.close();
    DbfTable again;
    again.setFileName(path);
    again.open();
    EXPECT_EQ(again.recordCount(), 4);
    EXPECT_EQ(again.fieldCount(), 7);
    again.go(2);
    EXPECT_EQ(again.text(6), QString::fromUtf8("note of Bj\xc3\xb6rn"));
    again.close();
    // Once nobody holds it, the table is replaced.
    EXPECT_NO_THROW(DbfTable::createFromDefinitions(path, QStringLiteral("X,C,5,0;")));
}

TEST_F(TableFixture, AFailingIndexKeyLeavesTheRecordUnposted)
{
    DbfTable t;
    t.setFileName(path);
    t.open();
    fill(t);
    // STR(100/AGE) divides by zero when AGE is 0, so posting such a record fails while its key is
    // computed.
    t.createIndex(dir.filePath(QStringLiteral("CASES.IDX")), QStringLiteral("MAIN"),
                  QStringLiteral("STR(100/AGE)"));
    // A new record whose key fails is not written.
    t.append();
    t.setValue(0, 0);
    t.setValue(1, QStringLiteral("Zero"));
    EXPECT_THROW(t.post(), TableError);
    // The failed post leaves the record in insert state with nothing appended, so it can still be
    // fixed or cancelled.
    EXPECT_EQ(t.state(), DbfTable::State::Insert);
    EXPECT_EQ(t.recordCount(), 4);
    t.cancel();
    EXPECT_EQ(t.count(), 4);
    // An edit whose key fails leaves the stored record as it was.
    t.go(3);
    t.edit();
    t.setValue(0, 0);
    EXPECT_THROW(t.post(), TableError);
    t.cancel();
    EXPECT_EQ(t.value(0).toInt(), 5);
    t.close();
    // A fresh open reads from disk, proving that neither failed post wrote anything.
    DbfTable reread;
    reread.setFileName(path);
    reread.open();
    EXPECT_EQ(reread.recordCount(), 4);
    reread.go(3);
    EXPECT_EQ(reread.value(0).toInt(), 5);
}

TEST_F(TableFixture, DateTimesAreWallClockValuesWhateverTheZone)
{
    // TZ is saved and restored at the end. tzset() makes the C library read the changed variable.
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QString stamped = dir.filePath(QStringLiteral("STAMP.DBF"));
    DbfTable::createFromDefinitions(stamped, QStringLiteral("AT,DATETIME,8,0;"));
    DbfTable t;
    t.setFileName(stamped);
    t.open();
    // 02:30 on 28 March 2021 does not exist in Berlin's local time (the clocks jump to 03:00).
    t.append();
    // The clock time is accepted even though it does not exist in that zone, and it reads back
    // unchanged after a reopen.
    EXPECT_NO_THROW(t.setText(0, QStringLiteral("03/28/2021 02:30:00")));
    t.post();
    t.append();
    // Given in UTC, the value reads back with the same 02:30 clock time, so no zone conversion
    // happens on the way in or out.
    t.setValue(0, QDateTime(QDate(2021, 10, 31), QTime(2, 30), Qt::UTC));
    t.post();
    t.close();
    t.open();
    t.go(1);
    EXPECT_EQ(t.text(0), QStringLiteral("03/28/2021 02:30:00"));
    t.go(2);
    EXPECT_EQ(t.value(0).toDateTime().time(), QTime(2, 30));
    t.close();
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

// Number texts in the file, in expressions and in the text forms never follow the user's
// locale (a comma-decimal locale here).
TEST_F(TableFixture, NumberTextsIgnoreACommaDecimalLocale)
{
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    const QLocale savedQt;
    // Both common spellings of the German locale name are tried; the test is skipped if neither is
    // installed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString numbers = dir.filePath(QStringLiteral("NUM.DBF"));
    // N is a numeric field stored as text, while D is a DOUBLE field.
    DbfTable::createFromDefinitions(numbers, QStringLiteral("N,N,10,2;D,DOUBLE,10,2;"));
    DbfTable t;
    t.setFileName(numbers);
    t.open();
    t.append();
    t.setValue(0, 1234.5);
    t.setText(1, QStringLiteral("2.25"));
    t.post();
    EXPECT_EQ(t.text(0), QStringLiteral("1234.5"));
    EXPECT_EQ(t.text(1), QStringLiteral("2.25"));
    // STR(N, 8, 1) gives "  1234.5", eight wide. VAL('0.5') + D is 0.5 + 2.25 = 2.75, and STR(…,
    // 6, 2) gives "  2.75". Both use a point, not a comma.
    EXPECT_EQ(t.evaluate(QStringLiteral("STR(N, 8, 1) + STR(VAL('0.5') + D, 6, 2)")).s,
              QStringLiteral("  1234.5  2.75"));
    EXPECT_EQ(tabletext::floatText(1e-7), QStringLiteral("1E-7"));
    t.close();
    const QByteArray bytes = testutil::readBytes(numbers);
    // In the file, N (10 wide, 2 decimals) holds "   1234.50": right-aligned, with a point.
    EXPECT_TRUE(bytes.contains("   1234.50")) << bytes.toStdString();
    // The saved C and Qt locales are restored so that later tests run unaffected.
    std::setlocale(LC_ALL, savedC.c_str());
    QLocale::setDefault(savedQt);
}

TEST_F(TableFixture, MemosOfMixedSizesReadBackWhole)
{
    // Memo reads size their first read by the memo read before: longer, shorter and empty
    // memos after one another all come back whole.
    const int sizes[] = {10, 5000, 100000, 3, 0, 4089, 4088, 70000, 1};
    DbfTable t;
    t.setFileName(path);
    t.open();
    for (int size : sizes) {
        t.append();
        QByteArray doc(size, Qt::Uninitialized);
        // Each byte depends on its position and on the memo's size, so bytes from another memo or
        // another offset fail the spot checks.
        for (int i = 0; i < size; ++i)
            doc[i] = char('a' + (i * 7 + size) % 26);
        t.setBlob(2, doc);
        t.post();
    }
    t.close();
    t.open();
    // A TableCursor reads the records without moving the table.
    TableCursor c(t);
    int i = 0;
    for (c.first(); !c.eof(); c.next(), ++i) {
        const QByteArray doc = c.blob(2);
        ASSERT_EQ(doc.size(), sizes[i]) << i;
        // Every 997th byte is checked, enough to catch a shifted or truncated read.
        for (int k = 0; k < doc.size(); k += 997)
            ASSERT_EQ(doc[k], char('a' + (k * 7 + sizes[i]) % 26)) << i << " at " << k;
    }
    EXPECT_EQ(i, int(std::size(sizes)));
}

TEST_F(TableFixture, ATableCutInsideItsLastRecordOpensItsWholeRecords)
{
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        fill(t);
        // A whole table opens with no warning.
        EXPECT_TRUE(t.openWarning().isEmpty());
    }
    QByteArray bytes = testutil::readBytes(path);
    bytes.chop(6); // the end-of-file mark and 5 bytes of record 4
    ASSERT_TRUE(testutil::writeBytes(path, bytes));
    DbfTable t;
    t.setFileName(path);
    ASSERT_NO_THROW(t.open());
    // Only the three whole records are counted; the cut record is dropped.
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_TRUE(t.openWarning().contains(QStringLiteral("cut short"))) << t.openWarning().toStdString();
    EXPECT_TRUE(t.openWarning().contains(QStringLiteral("3 whole records"))) << t.openWarning().toStdString();
    t.go(3);
    EXPECT_EQ(t.text(1), QStringLiteral("Cleo"));
    // The next post writes a whole record and a header that counts it.
    t.append();
    t.setValue(1, QStringLiteral("Eve"));
    t.post();
    t.close();
    t.open();
    EXPECT_TRUE(t.openWarning().isEmpty());
    EXPECT_EQ(t.recordCount(), 4);
    t.go(4);
    EXPECT_EQ(t.text(1), QStringLiteral("Eve"));
    t.close();
    // A record count far beyond the file's end: the whole records open as well.
    bytes = testutil::readBytes(path);
    // Byte 7 is the top byte of the little-endian 32-bit record count at bytes 4 to 7 of the DBF
    // header, so the count now far exceeds what the file holds.
    bytes[7] = char(0x7f);
    ASSERT_TRUE(testutil::writeBytes(path, bytes));
    ASSERT_NO_THROW(t.open());
    // The count is limited to the four whole records, and a warning is set.
    EXPECT_EQ(t.recordCount(), 4);
    EXPECT_FALSE(t.openWarning().isEmpty());
}

TEST_F(TableFixture, OpenClearsTemporaryFilesThatAKillLeftBehind)
{
    // Temporary names derived from the table: ~nw, ~pk and ~rs copies of both files, a swap file,
    // and memo files with a six-character suffix.
    const QStringList leftovers = {
        QStringLiteral("CASES~nw.DBF"),       QStringLiteral("CASES~nw.FPT"),
        QStringLiteral("CASES~pk.DBF"),       QStringLiteral("CASES~pk.FPT"),
        QStringLiteral("CASES~rs.DBF"),       QStringLiteral("CASES~rs.FPT"),
        QStringLiteral("CASES.DBF.swap.tmp"), QStringLiteral("CASES~pk.FPT.Ab12Cd"),
        QStringLiteral("CASES~nw.FPT.x9Y8z7")};
    // Files that only look similar (another suffix, another table, a longer tail) must survive the
    // open.
    const QStringList others = {QStringLiteral("CASES~xx.DBF"), QStringLiteral("OTHER~pk.DBF"),
                                QStringLiteral("CASES~pk.FPT.toolong1"),
                                QStringLiteral("OTHER~pk.FPT.Ab12Cd")};
    for (const QString &f : leftovers + others)
        ASSERT_TRUE(testutil::writeBytes(dir.filePath(f), QByteArray(1000, 'x')));
    DbfTable t;
    t.setFileName(path);
    t.open();
    for (const QString &f : leftovers)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(f))) << f.toStdString();
    for (const QString &f : others)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(f))) << f.toStdString();
}

TEST_F(TableFixture, NavigationSkipsDeletedAndFilteredRecordsAndFiresAfterScroll)
{
    DbfTable t;
    t.setFileName(path);
    t.open();
    fill(t);
    int scrolls = 0;
    t.setAfterScroll([&] { ++scrolls; });
    t.first();
    // first() sets bof.
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 1);
    t.next();
    t.next();
    t.next();
    EXPECT_EQ(t.recNo(), 4);
    EXPECT_FALSE(t.eof());
    t.next(); // past the end: eof, no move, no scroll
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 4);
    // Four scrolls: first() and three next() calls; the step past the end does not count.
    EXPECT_EQ(scrolls, 4);
    t.last();
    // last() then prior() lands on record 3.
    t.prior();
    EXPECT_EQ(t.recNo(), 3);

    t.go(2);
    t.deleteRecord();
    // Deleting Björn moves the pointer to Cleo.
    EXPECT_EQ(t.recNo(), 3); // moves on to the next record
    EXPECT_EQ(namesInOrder(t),
              (QStringList{QStringLiteral("Anna"), QStringLiteral("Cleo"), QStringLiteral("Dax")}));
    // count() leaves out deleted records, while recordCount() counts every record in the file.
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(t.recordCount(), 4);

    t.setFilter(QStringLiteral("AGE > 30"));
    EXPECT_EQ(t.count(), 3); // filtering is off until switched on
    t.setFiltered(true);
    // Only Anna (34) and Dax (50) pass: Björn is deleted and Cleo is 5.
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(namesInOrder(t), (QStringList{QStringLiteral("Anna"), QStringLiteral("Dax")}));
    // Counts are fresh: an edit that makes a record fail the filter counts at once.
    t.first();
    t.edit();
    // Anna at age 12 fails the filter, and the count drops to 1 at once.
    t.setValue(0, 12);
    t.post();
    EXPECT_EQ(t.count(), 1);
    t.setFiltered(false);
    EXPECT_EQ(t.count(), 3);
    // A syntax error is refused when the filter is set.
    EXPECT_THROW(t.setFilter(QStringLiteral("AGE +")), TableError);
    EXPECT_THROW(t.setFilter(QStringLiteral("AGE + 1")), TableError); // not logical
    // A record number beyond the table throws.
    EXPECT_THROW(t.go(99), TableError);

    // A filter given while the table is closed is checked when it opens: never dropped silently.
    t.close();
    // An unknown field name is not found until open, which then throws and leaves the table
    // closed.
    t.setFilter(QStringLiteral("NOSUCH > 1"));
    t.setFiltered(true);
    EXPECT_THROW(t.open(), TableError);
    EXPECT_FALSE(t.isOpen());
    t.setFiltered(false);
    t.open();
    // Switching on the bad filter in an open table throws, and filtering stays off.
    EXPECT_THROW(t.setFiltered(true), TableError);
    EXPECT_FALSE(t.filtered());
    EXPECT_EQ(t.count(), 3);
    // One that fails on a record leaves the table closed too, not half open and locked.
    t.close();
    // AGE / 0 parses, but fails when evaluated on a record during open.
    t.setFilter(QStringLiteral("AGE / 0 > 1"));
    t.setFiltered(true);
    EXPECT_THROW(t.open(), TableError);
    EXPECT_FALSE(t.isOpen());
    // A second table opens the file, so the failed open released its lock.
    DbfTable other;
    other.setFileName(path);
    EXPECT_NO_THROW(other.open());
}

// A count over a table large enough to be counted on several CPUs gives what moving through
// the table one record at a time shows: with deleted records, records the bound filter cannot
// read (a number field holding text), filters of every kind and none, in record and index order.
TEST(LargeTableCount, CountsWhatNavigationShows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BIG.DBF"));
    DbfTable::createFromDefinitions(path, QStringLiteral("AGE,I,4,0;NAME,C,20,0;SCORE,N,6,1;"));
    // 90000 records, enough for the count to be split across CPUs.
    const int records = 90000;
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        t.beginBulkAppend();
        for (int i = 1; i <= records; ++i) {
            t.append();
            // AGE is i % 97; NAME is "x" plus i for multiples of 5, otherwise "n" plus i; SCORE is
            // (i % 200) / 2.
            t.setValue(0, i % 97);
            t.setValue(1, (i % 5 == 0 ? QStringLiteral("x") : QStringLiteral("n")) + QString::number(i));
            t.setValue(2, double(i % 200) / 2);
            t.post();
        }
        t.endBulkAppend();
        // Every 13th record is deleted, so deleted records are spread through the table.
        for (int i = 13; i <= records; i += 13) {
            t.go(i);
            t.deleteRecord();
        }
        t.close();
    }
    {
        // Text where some records' SCORE should hold a number: the bound filter leaves those to
        // the full evaluator.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray header = f.read(12);
        const int headerLength = quint8(header[8]) | (quint8(header[9]) << 8);
        // Bytes 8 to 9 and 10 to 11 of the DBF header hold the little-endian header and record
        // lengths.
        const int recordLength = quint8(header[10]) | (quint8(header[11]) << 8);
        for (int i = 7; i <= records; i += 1001) {
            // Skips the deletion flag (1), AGE (4) and NAME (20) to land on SCORE. Records 7,
            // 1008, 2009 and so on are hit.
            f.seek(headerLength + qint64(i - 1) * recordLength + 1 + 4 + 20);
            // Six bytes fill SCORE (N,6) with text that is not a number.
            f.write(" 12ab ");
        }
    }
    DbfTable t;
    t.setFileName(path);
    t.open();
    // The reference count, found by moving the table one record at a time.
    const auto shown = [&t] {
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            ++n;
        return n;
    };
    // No filter, a simple comparison, a compound filter with a string function, a filter on the
    // damaged SCORE field, and one noted as not bound.
    const QString filters[] = {
        QString(),
        QStringLiteral("AGE > 30"),
        QStringLiteral("(AGE > 30) .AND. ('x' $ TRIM(NAME))"),
        QStringLiteral("SCORE < 40 .AND. AGE > 50"),
        QStringLiteral("UPPER(NAME) >= 'X5'"), // not bound: counted on one thread
    };
    for (bool indexed : {false, true}) {
        if (indexed)
            t.createIndex(dir.filePath(QStringLiteral("BIG.IDX")), QStringLiteral("MAIN"),
                          QStringLiteral("NAME"));
        for (const QString &filter : filters) {
            SCOPED_TRACE((indexed ? "index order, " : "record order, ") + filter.toStdString());
            // Filtering is switched off before the filter text changes, and switched on again only
            // when a filter is given.
            t.setFiltered(false);
            t.setFilter(filter);
            t.setFiltered(!filter.isEmpty());
            // Filters that read SCORE hit the damaged records, so counting and navigating must
            // both throw TableError.
            if (filter.contains(QStringLiteral("SCORE"))) {
                // The full evaluator refuses the text in SCORE: the count reports it as moving does.
                EXPECT_THROW(t.count(), TableError);
                EXPECT_THROW(shown(), TableError);
                continue;
            }
            const int n = t.count();
            EXPECT_EQ(n, shown());
            EXPECT_GT(n, 0);
            // Every filter leaves some records in and some out, so the count is neither trivially
            // empty nor the whole table.
            EXPECT_LT(n, records);
        }
    }
}

// An index over a table large enough for its keys to be computed on several CPUs orders the
// records as the keys say (ties by record number), and a key that cannot be computed for some
// records fails the index with an error, not the program.
TEST(LargeTableIndex, KeysComputedOnEveryCpuOrderTheRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BIG.DBF"));
    DbfTable::createFromDefinitions(path, QStringLiteral("AGE,I,4,0;NAME,C,20,0;NOTES,MEMO,10,0;"));
    const int records = 60000;
    DbfTable t;
    t.setFileName(path);
    t.open();
    t.beginBulkAppend();
    for (int i = 1; i <= records; ++i) {
        t.append();
        // AGE is (i * 7919) % 101 and NAME is "n" plus (i * 31) % 977, so both keys repeat and
        // record order differs from key order.
        t.setValue(0, (i * 7919) % 101);
        t.setValue(1, QStringLiteral("n%1").arg((i * 31) % 977));
        // Every 1000th record gets a note "note k", with k = i % 7; all other notes are blank.
        if (i % 1000 == 0)
            t.setText(2, QStringLiteral("note %1").arg(i % 7));
        t.post();
    }
    t.endBulkAppend();
    struct Row {
        QString name;
        int age;
        int recNo;
    };
    std::vector<Row> rows;
    for (int i = 1; i <= records; ++i)
        rows.push_back({QStringLiteral("n%1").arg((i * 31) % 977), (i * 7919) % 101, i});
    // The reference is built in record order and sorted stably, so ties keep record-number order.
    // PADR pads names to 30 characters, so "n1" sorts before "n10", as the shorter string does in
    // the reference. STR(AGE,5) right-aligns ages 0 to 100, so their text order is numeric order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.name != b.name ? a.name < b.name : a.age < b.age;
    });
    t.createIndex(dir.filePath(QStringLiteral("BIG.IDX")), QStringLiteral("MAIN"),
                  QStringLiteral("PADR(TRIM(NAME),30)+STR(AGE,5)"));
    int position = 0;
    bool inOrder = true;
    TableCursor c(t);
    // The loop stops after `records` positions, so an index with extra entries cannot read past
    // rows.
    for (c.first(); !c.eof() && position < records; c.next(), ++position)
        inOrder = inOrder && c.recNo() == rows[size_t(position)].recNo;
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(position, records);

    // A key over a memo is computed in record order on one thread; it orders the same way.
    t.createIndex(dir.filePath(QStringLiteral("MEMO.IDX")), QStringLiteral("MAIN"),
                  QStringLiteral("PADR(NOTES,10)+STR(RECNO(),6)"));
    // Reference order for the noted records: by note text, then by record number, as
    // STR(RECNO(),6) in the key gives.
    std::vector<std::pair<QString, int>> noted;
    for (int i = 1000; i <= records; i += 1000)
        noted.emplace_back(QStringLiteral("note %1").arg(i % 7), i);
    std::sort(noted.begin(), noted.end());
    std::vector<int> expected(1, 1); // record 1: no note, first of the blanks
    for (const auto &n : noted)
        expected.push_back(n.second);
    std::vector<int> seen;
    for (c.first(); !c.eof(); c.next())
        if (seen.empty() || !t.memoAt(t.recordData(c.recNo()), c.recNo(), 2).isEmpty())
            seen.push_back(c.recNo());
    EXPECT_EQ(seen, expected);

    // A key that cannot be computed for some records (a division by zero where AGE is 5).
    EXPECT_THROW(t.createIndex(dir.filePath(QStringLiteral("BAD.IDX")), QStringLiteral("MAIN"),
                               QStringLiteral("STR(1000 / (AGE - 5), 10)")),
                 TableError);
}

TEST_F(TableFixture, CursorWalksTheOrderWithoutMovingTheTableOrFiringCallbacks)
{
    DbfTable t;
    t.setFileName(path);
    t.open();
    fill(t);
    t.go(2);
    int scrolls = 0;
    t.setAfterScroll([&] { ++scrolls; });
    // Only Anna and Cleo are alive.
    t.setFilter(QStringLiteral("ALIVE"));
    t.setFiltered(true);
    TableCursor c(t);
    QList<QByteArray> docs;
    QList<int> recs;
    for (c.first(); !c.eof(); c.next()) {
        docs << c.blob(2);
        recs << c.recNo();
    }
    EXPECT_EQ(recs, (QList<int>{1, 3}));
    // Cleo's empty document comes back as an empty QByteArray.
    EXPECT_EQ(docs, (QList<QByteArray>{QByteArray("{\\rtf1 anna}"), QByteArray()}));
    EXPECT_EQ(scrolls, 0);
    // The table stays on record 2, and no after-scroll fired.
    EXPECT_EQ(t.recNo(), 2);
}

TEST_F(TableFixture, IndexOrdersByKeyKeepsConditionAndFollowsEdits)
{
    DbfTable t;
    t.setFileName(path);
    t.open();
    fill(t);
    const QString idx = dir.filePath(QStringLiteral("CASES.IDX"));
    // The name is padded to 100 characters, then the birth date is added as DTOS text.
    t.createIndex(idx, QStringLiteral("MAIN"), QStringLiteral("PADR(TRIM(NAME),100)+DTOS(BORN)"));
    EXPECT_TRUE(QFileInfo::exists(idx));
    t.first();
    t.edit();
    t.setValue(1, QStringLiteral("Zoe")); // Anna moves to the end
    t.post();
    EXPECT_EQ(namesInOrder(t), (QStringList{QString::fromUtf8("Bj\xc3\xb6rn"), QStringLiteral("Cleo"),
                                            QStringLiteral("Dax"), QStringLiteral("Zoe")}));
    t.append();
    t.setValue(1, QStringLiteral("Abe"));
    t.post();
    // An appended record is placed by its key at once.
    EXPECT_EQ(namesInOrder(t).first(), QStringLiteral("Abe"));

    // Numbers sort by value, not by text; a FOR condition leaves records out.
    t.createIndex(idx, QStringLiteral("MAIN"), QStringLiteral("AGE"), QStringLiteral("AGE > 10"));
    QList<int> ages;
    for (t.first(); !t.eof(); t.next())
        ages << t.value(0).toInt();
    EXPECT_EQ(ages, (QList<int>{34, 50, 71}));
    // Reopening the index file rebuilds the same order from its stored expressions.
    t.closeIndexes();
    // With no index open, record order returns, and record 1 (now Zoe) is first.
    EXPECT_EQ(namesInOrder(t).first(), QStringLiteral("Zoe"));
    t.openIndex(idx);
    EXPECT_EQ(t.indexExpression(), QStringLiteral("AGE"));
    // The reopened index brings back its FOR condition as well, so only three records are in it.
    EXPECT_EQ(t.count(), 3);
    // A bad key leaves the old order in force.
    EXPECT_THROW(t.createIndex(idx, QStringLiteral("MAIN"), QStringLiteral("PADR(")), TableError);
    EXPECT_EQ(t.indexExpression(), QStringLiteral("AGE"));
}

TEST_F(TableFixture, PackRemovesDeletedRecordsAndKeepsMemos)
{
    DbfTable t;
    t.setFileName(path);
    t.open();
    fill(t);
    t.go(1);
    // Anna and Cleo are deleted, leaving Björn and Dax.
    t.deleteRecord();
    t.go(3);
    t.deleteRecord();
    t.pack();
    EXPECT_EQ(t.recordCount(), 2);
    // After the pack the table is on record 1, which is now Björn.
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.text(1), QString::fromUtf8("Bj\xc3\xb6rn"));
    t.close();
    // The pack kept the lock and wrote a table that reopens.
    t.open();
    t.go(2);
    EXPECT_EQ(t.text(1), QStringLiteral("Dax"));
    EXPECT_EQ(t.blob(2), QByteArray("{\\rtf1 dax}"));
    DbfTable other;
    other.setFileName(path);
    // Another open fails, so the reopened table holds its lock as usual.
    EXPECT_THROW(other.open(), TableError);
}

TEST_F(TableFixture, CopyWritesTheFilteredRecordsWithMemos)
{
    DbfTable t;
    t.setFileName(path);
    t.open();
    fill(t);
    // Anna, Björn and Dax pass.
    t.setFilter(QStringLiteral("AGE >= 34"));
    t.setFiltered(true);
    const QString copy = dir.filePath(QStringLiteral("COPY.DBF"));
    // Only the records that pass the filter are copied, with their memos.
    t.copyTo(copy);
    DbfTable c;
    c.setFileName(copy);
    c.open();
    ASSERT_EQ(c.recordCount(), 3);
    c.go(3);
    EXPECT_EQ(c.text(1), QStringLiteral("Dax"));
    EXPECT_EQ(c.blob(2), QByteArray("{\\rtf1 dax}"));
    EXPECT_EQ(c.text(6), QStringLiteral("note of Dax"));
    EXPECT_EQ(c.field(2).type, FieldType::Blob);
    // Binary and memo fields keep their kinds in the copy.
    EXPECT_EQ(c.field(6).type, FieldType::Memo);

    // Never onto the table itself.
    EXPECT_THROW(t.copyTo(dir.filePath(QStringLiteral("./CASES.DBF"))), TableError);
    t.setFiltered(false);
    EXPECT_EQ(t.count(), 4);
    t.go(4);
    // The refused copy left the source whole, documents included.
    EXPECT_EQ(t.blob(2), QByteArray("{\\rtf1 dax}"));
}

TEST_F(TableFixture, RestructureCarriesDataAcrossRenamesTypeChangesAddsAndDeletes)
{
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        fill(t);
        try {
            t.restructure(QStringLiteral("X,I,4,0;"), {}, {});
            FAIL() << "restructure of an open table";
        } catch (const TableError &e) {
            // The exact message is checked.
            EXPECT_EQ(e.message(), QStringLiteral("Cannot perform this operation on an open dataset"));
        }
        t.go(2);
        t.deleteRecord();
        t.close();
        // Adds EXTRA and deletes ALIVE. AGE becomes DOUBLE YEARS, NAME is cut to 3 characters,
        // SCORE becomes INTEGER, memo NOTES becomes binary DOC2, and date BORN becomes text
        // BORNTXT.
        t.restructure(QStringLiteral("EXTRA,C,5,0;"), QStringLiteral("ALIVE"),
                      QStringLiteral("AGE,YEARS,DOUBLE,10,0;NAME,NAME,CHAR,3;SCORE,SCORE,INTEGER,4;"
                                     "NOTES,DOC2,BINARY,10;BORN,BORNTXT,CHAR,10"));
        // The ~rs working copy is removed once the restructure is done.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("CASES~rs.DBF"))));
    }
    DbfTable t;
    t.setFileName(path);
    t.open();
    // Changed fields keep their place, ALIVE is gone, DOC2 takes NOTES' place, and EXTRA comes
    // last.
    EXPECT_EQ(t.fieldNames(),
              (QStringList{QStringLiteral("YEARS"), QStringLiteral("NAME"), QStringLiteral("INTERVIEW"),
                           QStringLiteral("SCORE"), QStringLiteral("BORNTXT"), QStringLiteral("DOC2"),
                           QStringLiteral("EXTRA")}));
    EXPECT_EQ(t.field(0).type, FieldType::Float);
    EXPECT_EQ(t.field(5).type, FieldType::Blob);
    ASSERT_EQ(t.recordCount(), 4);
    t.go(2);
    EXPECT_TRUE(t.isDeleted()); // deleted records stay deleted
    t.go(1);
    EXPECT_EQ(t.text(0), QStringLiteral("34"));
    // "Anna" cut to 3 characters is "Ann".
    EXPECT_EQ(t.text(1), QStringLiteral("Ann"));
    EXPECT_EQ(t.blob(2), QByteArray("{\\rtf1 anna}"));
    EXPECT_EQ(t.text(3), QStringLiteral("2")); // 1.5 rounds half to even
    // A date turned into text keeps its MM/DD/YYYY form.
    EXPECT_EQ(t.text(4), QStringLiteral("05/17/1990"));
    EXPECT_EQ(t.blob(5), QByteArray("note of Anna"));
    EXPECT_EQ(t.text(6), QString());
    t.close();
    // A bad change list leaves the table as it was.
    EXPECT_THROW(t.restructure({}, QStringLiteral("NOPE"), {}), TableError);
    EXPECT_THROW(t.restructure({}, {}, QStringLiteral("YEARS,Y2,WHATEVER,4")), TableError);
    EXPECT_THROW(t.restructure({}, {}, QStringLiteral("YEARS,,DOUBLE,10,0")), TableError); // empty new name
    t.open();
    EXPECT_EQ(t.fieldCount(), 7);
    EXPECT_EQ(t.field(0).name, QStringLiteral("YEARS"));
}

TEST_F(TableFixture, RestructureKeepsUnchangedFieldsByteForByteWithMemosDeletionsAndAddedValues)
{
    // Every kind of field of the fixture, a deleted record, memos, and a field deleted before
    // most of them so that they move within the record.
    std::vector<std::vector<QByteArray>> before; // per record, per field
    QList<FieldDef> oldFields;
    std::vector<QByteArray> docs;
    QStringList notes;
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        fill(t);
        t.go(3);
        t.deleteRecord();
        // The field definitions are copied while the table is open, for comparison after the
        // restructure.
        oldFields = [&] {
            QList<FieldDef> f;
            for (int i = 0; i < t.fieldCount(); ++i)
                f.append(t.field(i));
            return f;
        }();
        // Raw bytes are kept per field. Memo contents are read as values, because a memo field's
        // bytes only point into the memo file.
        for (int r = 1; r <= t.recordCount(); ++r) {
            const char *rec = t.recordData(r);
            std::vector<QByteArray> fields;
            for (const FieldDef &f : oldFields)
                fields.emplace_back(rec + f.offset, f.length);
            before.push_back(std::move(fields));
            t.go(r);
            docs.push_back(t.blob(2));
            notes << t.text(6);
        }
        t.close();
        // AGE, the first field, is deleted, so the fields after it move within the record. The
        // fourth argument gives the added fields' values in order: -1.5, none, and "same".
        t.restructure(QStringLiteral("FILLED,DOUBLE,8,0;EMPTY,DOUBLE,8,0;WORD,C,6,0;"), QStringLiteral("AGE"),
                      {}, {QVariant(-1.5), QVariant(), QStringLiteral("same")});
    }
    DbfTable t;
    t.setFileName(path);
    t.open();
    ASSERT_EQ(t.recordCount(), 4);
    ASSERT_EQ(t.fieldCount(), 9);
    int moved = 0;
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        t.go(r);
        EXPECT_EQ(t.isDeleted(), r == 3);
        const char *rec = t.recordData(r);
        // Old field i is new field i - 1, because old field 0 (AGE) is gone.
        for (int i = 1; i < oldFields.size(); ++i) {
            const FieldDef &of = oldFields.at(i);
            const FieldDef &nf = t.field(i - 1);
            ASSERT_EQ(nf.name, of.name);
            // Memo fields are compared by content through docs and notes, not by their pointer
            // bytes.
            if (of.isMemo())
                continue;
            moved += nf.offset != of.offset;
            EXPECT_EQ(QByteArray(rec + nf.offset, nf.length), before[size_t(r - 1)][size_t(i)])
                << of.name.toStdString();
        }
        EXPECT_EQ(t.blob(t.fieldIndex(QStringLiteral("INTERVIEW"))), docs[size_t(r - 1)]);
        EXPECT_EQ(t.text(t.fieldIndex(QStringLiteral("NOTES"))), notes.at(r - 1));
        EXPECT_DOUBLE_EQ(t.value(t.fieldIndex(QStringLiteral("FILLED"))).toDouble(), -1.5);
        // No value given: the field is as a new record has it (a binary number reads 0).
        EXPECT_EQ(t.value(t.fieldIndex(QStringLiteral("EMPTY"))).toDouble(), 0.0);
        EXPECT_EQ(t.text(t.fieldIndex(QStringLiteral("WORD"))), QStringLiteral("same"));
    }
    EXPECT_GT(moved, 0);
}

TEST_F(TableFixture, InterruptedAppendLeavesATableThatOpens)
{
    QByteArray before;
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        fill(t);
        t.close();
        before = testutil::readBytes(path);
    }
    // A record and memo written without the header update that ends a post.
    QByteArray torn = before;
    torn.chop(1);                                   // end-of-file marker
    torn += before.mid(before.size() - 1 - 85, 85); // one more record's bytes
    torn += QByteArray(17, 'x');                    // and half of another
    ASSERT_TRUE(testutil::writeBytes(path, torn));
    DbfTable t;
    t.setFileName(path);
    t.open();
    // The header still counts four records, so the stray bytes after them are ignored.
    EXPECT_EQ(t.recordCount(), 4);
    t.last();
    EXPECT_EQ(t.text(1), QStringLiteral("Dax"));
    t.append();
    t.setValue(1, QStringLiteral("Eve"));
    t.post();
    t.close();
    t.open();
    // The post after the torn tail wrote record 5 and a header that counts it.
    EXPECT_EQ(t.recordCount(), 5);
    t.last();
    EXPECT_EQ(t.text(1), QStringLiteral("Eve"));
}

// Damaged files: each patch of a good table gives a clear error when opening or reading.
TEST_F(TableFixture, BadFilesGiveErrors)
{
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        fill(t);
    }
    const QByteArray good = testutil::readBytes(path);
    const QByteArray goodMemo = testutil::readBytes(dir.filePath(QStringLiteral("CASES.FPT")));
    // The header length is read from bytes 8 to 9, as in the DBF header.
    const int headerLen = quint8(good[8]) | (quint8(good[9]) << 8);
    const int interviewOffset = 1 + 4 + 40; // AGE I(4), NAME C(40), then the document pointer
    // BORN follows the 4-byte document pointer and the 8-byte SCORE.
    const int bornOffset = 1 + 4 + 40 + 4 + 8;
    const struct {
        const char *what;
        std::function<void(QByteArray &, QByteArray &)> damage;
        const char *message;
    } cases[] = {
        {"empty file", [](QByteArray &d, QByteArray &) { d.clear(); }, "too short"},
        {"unknown version", [](QByteArray &d, QByteArray &) { d[0] = char(0x77); }, "known kind"},
        {"header length past the end", [](QByteArray &d, QByteArray &) { d[9] = char(0x7f); },
         "header length"},
        {"zero record length",
         [](QByteArray &d, QByteArray &) {
             d[10] = 0;
             d[11] = 0;
         },
         "record length"},
        {"field longer than the record", [](QByteArray &d, QByteArray &) { d[32 + 32 + 16] = char(250); },
         "do not fit"},
        {"unknown field type", [](QByteArray &d, QByteArray &) { d[32 + 11] = 'X'; }, "unsupported"},
        {"missing memo file", [](QByteArray &, QByteArray &m) { m = QByteArray(); }, "memo file"},
        {"memo header cut", [](QByteArray &, QByteArray &m) { m.truncate(10); }, "memo file"},
        {"memo pointer past the end",
         [&](QByteArray &d, QByteArray &) {
             // Record 1's document pointer is set to a block far beyond the memo file.
             char *p = d.data() + headerLen + interviewOffset;
             p[0] = char(0xff);
             p[1] = char(0xff);
             p[2] = char(0x0f);
         },
         "past its end"},
        {"memo length past the end",
         [&](QByteArray &d, QByteArray &m) {
             // The length stored at record 1's memo block is set far beyond the memo file.
             const quint32 block = quint8(d[headerLen + interviewOffset]);
             m[int(block) * 64 + 4] = char(0x7f);
         },
         "past its end"},
        {"garbage in a date",
         [&](QByteArray &d, QByteArray &) { std::memcpy(d.data() + headerLen + bornOffset, "19xx0101", 8); },
         "Invalid value"},
    };
    for (const auto &c : cases) {
        QByteArray data = good, memo = goodMemo;
        c.damage(data, memo);
        ASSERT_TRUE(testutil::writeBytes(path, data));
        // The memo file is removed first, so the missing-memo case really has none.
        QFile::remove(dir.filePath(QStringLiteral("CASES.FPT")));
        if (!memo.isNull()) {
            ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("CASES.FPT")), memo));
        }
        QString sharedError; // the same memo read by the reader that several threads may share
        try {
            DbfTable t;
            t.setFileName(path);
            t.open();
            t.first();
            try {
                QByteArray memoBytes("not empty");
                t.readMemoShared(t.memoBlockAt(t.recordData(1), 1, t.fieldIndex("INTERVIEW")), memoBytes);
            } catch (const TableError &e) {
                sharedError = e.message();
            }
            // Reading every field brings out errors that only show on reading, such as a bad date
            // or memo.
            for (int i = 0; i < t.fieldCount(); ++i)
                t.value(i);
            ADD_FAILURE() << "no error for " << c.what;
        } catch (const TableError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message)))
                << c.what << ": " << e.message().toStdString();
            // Memo pointers that run past the end must also be refused by the shared memo reader,
            // not only by the table's own reads.
            if (QByteArray(c.message) == "past its end") {
                EXPECT_TRUE(sharedError.contains("past its end")) << c.what;
            }
        }
    }
}

// An independent reader (python3-dbfread) reads what the engine wrote.
TEST_F(TableFixture, AnotherDbfReaderOpensTheTable)
{
    QProcess probe;
    // Checks that python3 can import dbfread; the test is skipped otherwise.
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        GTEST_SKIP() << "python3-dbfread is not installed";
    }
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        fill(t);
    }
    const QString script =
        QStringLiteral("import sys, dbfread\n"
                       "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
                       "for r in t:\n"
                       "    doc = r['INTERVIEW']\n"
                       "    print('|'.join([str(r['AGE']), r['NAME'], doc.decode('cp1252') if doc else '', "
                       "repr(r['SCORE']),\n"
                       "                    str(r['BORN']), str(r['ALIVE']), r['NOTES'] or '',\n"
                       "                    'binary' if isinstance(doc, bytes) else type(doc).__name__]))\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("34|Anna|{\\rtf1 anna}|1.5|1990-05-17|True|note of Anna|binary"));
    EXPECT_EQ(
        lines[1],
        QString::fromUtf8(
            "71|Bj\xc3\xb6rn|{\\rtf1 bj\xc3\xb6rn}|-2.25|1953-12-01|False|note of Bj\xc3\xb6rn|binary"));
    // Cleo's empty document and empty date read as None in the other reader.
    EXPECT_EQ(lines[2], QStringLiteral("5|Cleo||0.0|None|True|note of Cleo|NoneType"));
}

} // namespace
