// Writing tables in bulk: appends kept in memory and written in large blocks leave the bytes that
// single posts leave; the restructure (written in bulk) sets per-record values in its one pass;
// memos read through a read-ahead window are the memos read one by one.

#include "platform/table/DbfTable.h"
#include "platform/table/MemoFile.h"
#include "platform/table/TableError.h"

#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>

using namespace corvanel;

namespace
{

// Eight fields, one of each kind the tests write, in the order that setRecord's indices 0 to 7
// use.
const QString kDefs = QStringLiteral("AGE,I,4,0;NAME,C,40,0;INTERVIEW,BINARY,10,0;SCORE,DOUBLE,10,2;"
                                     "BORN,D,10,0;ALIVE,L,1,0;NOTES,MEMO,10,0;RATE,DOUBLE,8,0;");

// The size of record i's document (0: none).
int docSize(int i)
{
    // Matches setRecord's document: every fifth record (i % 5 == 4) has none, and the rest are
    // "{\rtf1 " (7 bytes), the filler and "}" (1 byte); for i = 1 that is 8 + 20 + 37 = 65.
    return i % 5 == 4 ? 0 : 8 + 20 + (i * 37) % 400;
}

// Record i's values: every kind of field, some empty, memos of varying sizes.
void setRecord(DbfTable &t, int i)
{
    // Each field is empty on its own period (7, 4, 6, 3 and 9, and every fifth document), so empty
    // values fall in different combinations across records.
    t.setValue(0, i % 7 == 3 ? QVariant() : QVariant(i * 3 - 40));
    // The name holds é and €, which are outside ASCII, so their encoding in the table is compared
    // too.
    t.setValue(1, QStringLiteral("case %1 \u00e9\u20ac").arg(i));
    t.setBlob(2, i % 5 == 4
                     ? QByteArray()
                     : QByteArray("{\\rtf1 ") + QByteArray(20 + (i * 37) % 400, char('a' + i % 26)) + "}");
    t.setValue(3, i % 4 == 1 ? QVariant() : QVariant(i * 1.25 - 7));
    t.setValue(4, i % 6 == 2 ? QVariant() : QVariant(QDate(1950, 1, 1).addDays(i * 97)));
    t.setValue(5, i % 2 == 0);
    t.setText(6, i % 3 == 0 ? QString() : QStringLiteral("note %1 \u00fc").arg(i));
    t.setValue(7, i % 9 == 5 ? QVariant() : QVariant(i / 3.0));
}

// Appends records from up to but not including to, with one post each, whether or not the table is
// appending in bulk.
void appendRecords(DbfTable &t, int from, int to)
{
    for (int i = from; i < to; ++i) {
        t.append();
        setRecord(t, i);
        t.post();
    }
}

// A named way of filling a table; each is run once by single posts and twice in bulk.
struct WriteCase {
    const char *what;
    std::function<void(DbfTable &)> write;
};

const std::vector<WriteCase> &writeCases()
{
    // Case 0 (14 records with record 5 deleted) and case 2 (3000 records) are reused by the later
    // tests.
    static const std::vector<WriteCase> cases{
        {"every kind of field, a deleted record",
         [](DbfTable &t) {
             appendRecords(t, 0, 12);
             t.go(5);
             // Marks record 5 deleted; it stays in the table, which is why the restructure test
             // counts 14 records with record 5 deleted.
             t.deleteRecord();
             appendRecords(t, 12, 14);
         }},
        {"no record", [](DbfTable &) {}},
        {"records and memos beyond one block of writes", [](DbfTable &t) { appendRecords(t, 0, 3000); }},
        {"edits and deletes of waiting records between appends",
         [](DbfTable &t) {
             appendRecords(t, 0, 40);
             t.go(38); // still waiting in bulk: written first, then edited in place
             ASSERT_EQ(t.text(1), QStringLiteral("case 37 \u00e9\u20ac"));
             ASSERT_EQ(t.blob(2).size(), docSize(37));
             t.edit();
             t.setBlob(2, QByteArray("{\\rtf1 edited}"));
             t.setValue(0, 99);
             t.post();
             appendRecords(t, 40, 60);
             t.go(59);
             t.deleteRecord();
             appendRecords(t, 60, 65);
             // pack runs while bulk appends are pending, after record 59 was deleted; the result
             // must still match the single-post bytes.
             t.pack();
             appendRecords(t, 65, 70);
         }},
    };
    return cases;
}

// The table's bytes with the header's date of last update left out (it is the day of writing).
QByteArray tableBytes(const QString &path)
{
    // Bytes 1 to 3 are zeroed so tables written on different days compare equal; files of four
    // bytes or fewer are returned unchanged.
    QByteArray bytes = testutil::readBytes(path);
    if (bytes.size() > 4)
        bytes.replace(1, 3, QByteArray(3, '\0'));
    return bytes;
}

// Creates the table of kDefs at path and opens it, appending in bulk when asked.
void openNewTable(DbfTable &t, const QString &path, bool bulk)
{
    // The files are created first, then the table is named and opened; bulk appending begins only
    // after open.
    DbfTable::createFromDefinitions(path, kDefs);
    t.setFileName(path);
    t.open();
    if (bulk)
        t.beginBulkAppend();
}

// Writes one case into folder/CASES.DBF, in bulk or by single posts; bulk ends by endBulkAppend()
// or, when endByClose, by close().
QString writeTable(const QString &folder, const WriteCase &c, bool bulk, bool endByClose = false)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("CASES.DBF"));
    DbfTable t;
    openNewTable(t, path, bulk);
    c.write(t);
    // With endByClose no endBulkAppend is called, so close() alone must write the pending records.
    if (bulk && !endByClose)
        t.endBulkAppend();
    t.close();
    return path;
}

TEST(BulkWriteTest, BulkAppendsLeaveTheBytesOfSinglePosts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const WriteCase &c : writeCases()) {
        SCOPED_TRACE(c.what);
        // The same case goes into three folders: single posts, bulk ended by endBulkAppend, and
        // bulk ended by close.
        const QString single = writeTable(dir.filePath(QStringLiteral("s%1").arg(n)), c, false);
        const QString bulk = writeTable(dir.filePath(QStringLiteral("b%1").arg(n)), c, true);
        const QString closed = writeTable(dir.filePath(QStringLiteral("c%1").arg(n)), c, true, true);
        ++n;
        const QByteArray expected = tableBytes(single);
        // Guards against comparing two empty or missing files, which would compare equal.
        ASSERT_GT(expected.size(), 32);
        EXPECT_EQ(tableBytes(bulk), expected);
        EXPECT_EQ(tableBytes(closed), expected);
        // The memo file sits beside the table as CASES.FPT.
        const auto memo = [](const QString &table) {
            return testutil::readBytes(QFileInfo(table).path() + QStringLiteral("/CASES.FPT"));
        };
        EXPECT_EQ(memo(bulk), memo(single));
        EXPECT_EQ(memo(closed), memo(single));
    }
}

TEST(BulkWriteTest, WaitingRecordsAndMemosReadAsPosted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CASES.DBF"));
    DbfTable t;
    openNewTable(t, path, true);
    EXPECT_TRUE(t.bulkAppending());
    appendRecords(t, 0, 30);
    // Pending records already count before anything is written.
    EXPECT_EQ(t.recordCount(), 30);
    // Nothing of them on the disk yet: the header still counts no record.
    EXPECT_EQ(testutil::readBytes(path).mid(4, 4), QByteArray(4, '\0'));
    for (int r = 1; r <= 30; ++r) {
        t.go(r);
        const int i = r - 1;
        EXPECT_EQ(t.text(1), QStringLiteral("case %1 \u00e9\u20ac").arg(i));
        EXPECT_EQ(t.blob(2).size(), docSize(i)) << r;
        EXPECT_EQ(t.text(6).isEmpty(), i % 3 == 0) << r;
    }
    t.endBulkAppend();
    EXPECT_FALSE(t.bulkAppending());
    const QByteArray header = testutil::readBytes(path).mid(4, 4);
    // Once bulk ends the count is written; only the first of the four count bytes is checked,
    // which is enough for 30.
    EXPECT_EQ(quint8(header[0]), 30);
}

// An independent reader (python3-dbfread) reads a table written in bulk.
TEST(BulkWriteTest, AnotherDbfReaderReadsATableWrittenInBulk)
{
    QProcess probe;
    // python3 -c "import dbfread" exits 0 only when the module loads; otherwise the test is
    // skipped.
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-dbfread is not installed";
    QTemporaryDir dir;
    // The 3000-record case, written in bulk and ended by endBulkAppend.
    const QString path = writeTable(dir.filePath(QStringLiteral("b")), writeCases()[2], true);
    // The reader decodes text as cp1252 strictly, so a wrongly encoded name or note makes the
    // script fail; each record prints seven values joined by "|", with the document's length in
    // place of its bytes.
    const QString script = QStringLiteral(
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
        "for r in t:\n"
        "    doc = r['INTERVIEW']\n"
        "    print('|'.join([str(r['AGE']), r['NAME'], str(len(doc) if doc else 0), repr(r['SCORE']),\n"
        "                    str(r['BORN']), str(r['ALIVE']), r['NOTES'] or '']))\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(py.waitForFinished(120000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3000);
    // The same values as the engine reads back.
    DbfTable t;
    t.setFileName(path);
    t.openReadOnly();
    for (int r = 1; r <= 3000; r += 1) {
        t.go(r);
        const QStringList fields = lines.at(r - 1).split(u'|');
        ASSERT_EQ(fields.size(), 7) << r;
        // dbfread prints None for an empty number; otherwise the engine's text of the value must
        // match.
        EXPECT_EQ(fields[0], t.isNull(0) ? QStringLiteral("None") : t.text(0)) << r;
        EXPECT_EQ(fields[1], t.text(1)) << r;
        EXPECT_EQ(fields[2].toInt(), t.blob(2).size()) << r;
        // Scores are compared only where the engine holds a value.
        if (!t.isNull(3)) {
            EXPECT_DOUBLE_EQ(fields[3].toDouble(), t.value(3).toDouble()) << r;
        }
        // Dates are printed in ISO form on both sides; an empty date prints None.
        EXPECT_EQ(fields[4], t.value(4).toDate().isValid() ? t.value(4).toDate().toString(Qt::ISODate)
                                                           : QStringLiteral("None"))
            << r;
        EXPECT_EQ(fields[5], t.value(5).toBool() ? QStringLiteral("True") : QStringLiteral("False")) << r;
        EXPECT_EQ(fields[6], t.text(6)) << r;
    }
}

// A write that fails in bulk closes the table; what the file holds is whole records that its
// header counts, with their memos, and it opens.
TEST(BulkWriteTest, AFailedBulkWriteClosesTheTableWithWholeRecords)
{
    // The disk is filled later so that a bulk write fails partway.
    testutil::SmallDisk disk(1024);
    CORVANEL_NEED_SMALL_DISK(disk);
    const QString path = disk.filePath(QStringLiteral("CASES.DBF"));
    DbfTable t;
    openNewTable(t, path, true);
    appendRecords(t, 0, 200);
    // These 200 records are on disk before the disk fills, so at least 200 must survive.
    t.endBulkAppend(); // on the disk
    t.beginBulkAppend();
    appendRecords(t, 200, 400);
    // Filled while records 200 to 399 are still pending, so one of the writes below fails.
    disk.fill();
    QString error;
    try {
        // TableError may come from an append that writes a block or from endBulkAppend.
        appendRecords(t, 400, 5000);
        t.endBulkAppend();
    } catch (const TableError &e) {
        error = e.message();
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write the"))) << error.toStdString();
    // The failed write leaves the table closed.
    EXPECT_FALSE(t.isOpen());
    // Frees room so the table can be opened again.
    disk.release();

    t.open();
    // Between the 200 already on disk and the 5000 attempted; the exact count depends on where the
    // write failed.
    ASSERT_GE(t.recordCount(), 200);
    ASSERT_LT(t.recordCount(), 5000);
    // Every counted record is whole: its name and document match record i's values.
    for (int r = 1; r <= t.recordCount(); ++r) {
        t.go(r);
        const int i = r - 1;
        ASSERT_EQ(t.text(1), QStringLiteral("case %1 \u00e9\u20ac").arg(i)) << r;
        EXPECT_EQ(t.blob(2).size(), docSize(i)) << r;
    }
}

// ---------------------------------------------------------------- restructure with values

TEST(BulkWriteTest, RestructureSetsEachRecordsValuesInItsPass)
{
    QTemporaryDir dir;
    // Case 0: 14 records with record 5 deleted.
    const QString path = writeTable(dir.filePath(QStringLiteral("t")), writeCases()[0], false);
    std::vector<int> seen;
    std::vector<bool> seenDeleted;
    {
        DbfTable t;
        t.setFileName(path);
        // Two DOUBLE fields are added with -1.0 as their start values; the callback runs once per
        // record with its number and the record, and any value it sets replaces the start value.
        t.restructure(QStringLiteral("A1,DOUBLE,8,0;A2,DOUBLE,8,0;"), QStringLiteral("AGE"), {},
                      {QVariant(-1.0), QVariant(-1.0)}, [&](int recNo, DbfTable &record) {
                          seen.push_back(recNo);
                          seenDeleted.push_back(record.isDeleted());
                          // Only even records get A1, so odd records keep -1.0.
                          if (recNo % 2 == 0)
                              record.setValue(record.fieldIndex(QStringLiteral("A1")), recNo * 10.5);
                          // Fields can be set by index, through fieldIndex, or by name.
                          record.setValue(QStringLiteral("A2"), -recNo);
                      });
    }
    // The callback ran for all 14 records, the deleted one included.
    ASSERT_EQ(seen.size(), 14u);
    DbfTable t;
    t.setFileName(path);
    t.open();
    ASSERT_EQ(t.recordCount(), 14);
    for (int r = 1; r <= 14; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(seen[size_t(r - 1)], r);
        // Record 5 reaches the callback as deleted and stays deleted after the pass.
        EXPECT_EQ(seenDeleted[size_t(r - 1)], r == 5);
        t.go(r);
        EXPECT_EQ(t.isDeleted(), r == 5);
        EXPECT_EQ(t.value(QStringLiteral("A1")).toDouble(), r % 2 == 0 ? r * 10.5 : -1.0);
        EXPECT_EQ(t.value(QStringLiteral("A2")).toDouble(), -r);
        // Existing values such as the name survive the restructure.
        EXPECT_EQ(t.text(QStringLiteral("NAME")), QStringLiteral("case %1 \u00e9\u20ac").arg(r - 1));
    }
}

TEST(BulkWriteTest, AFailingFillLeavesTheTableAsItWas)
{
    QTemporaryDir dir;
    // Case 2: 3000 records.
    const QString path = writeTable(dir.filePath(QStringLiteral("t")), writeCases()[2], false);
    const QString memo = QFileInfo(path).path() + QStringLiteral("/CASES.FPT");
    const QByteArray table = testutil::readBytes(path);
    const QByteArray memos = testutil::readBytes(memo);
    DbfTable t;
    t.setFileName(path);
    // The callback throws at record 2500, well into the pass, so work has begun before it fails.
    EXPECT_THROW(t.restructure(QStringLiteral("A1,DOUBLE,8,0;"), {}, {}, {},
                               [](int recNo, DbfTable &record) {
                                   if (recNo == 2500)
                                       throw TableError(QStringLiteral("no value"));
                                   record.setValue(QStringLiteral("A1"), recNo);
                               }),
                 TableError);
    // Table and memo bytes are exactly as they were before the restructure.
    EXPECT_EQ(testutil::readBytes(path), table);
    EXPECT_EQ(testutil::readBytes(memo), memos);
    QStringList files = QDir(QFileInfo(path).path()).entryList(QDir::Files);
    files.sort();
    // Only the two original files remain, with no working copy beside them.
    EXPECT_EQ(files, (QStringList{QStringLiteral("CASES.DBF"), QStringLiteral("CASES.FPT")}));
    t.open();
    EXPECT_EQ(t.recordCount(), 3000);
    // A1 was not added, so fieldIndex gives a negative value for it.
    EXPECT_LT(t.fieldIndex(QStringLiteral("A1")), 0);
}

// ---------------------------------------------------------------- memo read-ahead

TEST(BulkWriteTest, MemosReadOrGatheredThroughTheReadAheadWindowAreTheMemosReadOneByOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("M.FPT"));
    // The memo file is created and then opened writable to append to.
    MemoFile::create(path, MemoFile::Kind::Fpt);
    MemoFile writer;
    writer.open(path, MemoFile::Kind::Fpt, true);
    std::vector<quint32> blocks;
    std::vector<QByteArray> data;
    // A fixed seed, so sizes, bytes and the random order are the same in every run.
    std::mt19937 rng(5);
    const auto add = [&](int size) {
        QByteArray d(size, Qt::Uninitialized);
        for (char &c : d)
            c = char(rng() % 256);
        // append returns the memo's block number, which is kept with its bytes; memos of even size
        // are passed true for the second argument.
        blocks.push_back(writer.append(d, size % 2 == 0));
        data.push_back(d);
    };
    for (int i = 0; i < 300; ++i)
        add(1 + int(rng() % 3000));
    add(40000); // longer than the window
    for (int i = 0; i < 20; ++i)
        add(1 + int(rng() % 500));

    MemoFile plain, ahead, gathering;
    plain.open(path, MemoFile::Kind::Fpt, false);
    ahead.open(path, MemoFile::Kind::Fpt, false);
    // A 16 * 1024 byte read-ahead window; the other two readers differ only in how they read.
    ahead.setReadAhead(16 * 1024);
    gathering.open(path, MemoFile::Kind::Fpt, false);
    gathering.setReadAhead(16 * 1024);
    // readShared is called through a const reference, and the threads below read through this same
    // reader at once.
    const MemoFile &shared = plain;
    QByteArray sharedBuffer;
    const auto check = [&](std::size_t i) {
        // The two flags start different, so each must be set by read and not kept from its start
        // value.
        bool binaryPlain = false, binaryAhead = true;
        const QByteArray a = ahead.read(blocks[i], &binaryAhead);
        ASSERT_EQ(a, plain.read(blocks[i], &binaryPlain)) << i;
        ASSERT_EQ(a, data[i]) << i;
        ASSERT_EQ(binaryAhead, binaryPlain) << i;
        // Appended to a buffer that holds other bytes already.
        QByteArray gathered("before");
        gathering.readAppend(blocks[i], gathered);
        ASSERT_EQ(gathered, "before" + data[i]) << i;
        // Read into a buffer that held another memo (shorter or longer).
        shared.readShared(blocks[i], sharedBuffer);
        ASSERT_EQ(sharedBuffer, data[i]) << i;
    };
    struct Order {
        const char *what;
        std::vector<std::size_t> order;
    };
    // The orders move the window forward, backward, at random with repeats, and skipping memos.
    std::vector<Order> orders{{"forward", {}}, {"backward", {}}, {"random", {}}, {"every third", {}}};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        orders[0].order.push_back(i);
        orders[1].order.push_back(blocks.size() - 1 - i);
        orders[2].order.push_back(rng() % blocks.size());
        if (i % 3 == 0)
            orders[3].order.push_back(i);
    }
    for (const Order &o : orders) {
        SCOPED_TRACE(o.what);
        for (std::size_t i : o.order)
            check(i);
    }
    // Several threads read at once through one reader, each into its own buffer.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            QByteArray buffer;
            for (std::size_t k = 0; k < blocks.size(); ++k) {
                // Each thread walks the memos in its own order: step 7, starting at 13 times its
                // number, modulo the count, so thread 1 reads 13, 20, 27 and so on.
                const std::size_t i = (k * 7 + std::size_t(t) * 13) % blocks.size();
                shared.readShared(blocks[i], buffer);
                // Wrong reads are counted across threads and checked once all threads have joined.
                wrong += buffer == data[i] ? 0 : 1;
            }
        });
    for (std::thread &r : readers)
        r.join();
    EXPECT_EQ(wrong, 0);
    // Memos appended after the window was read are read too.
    ahead.setReadAhead(1 << 20);
    check(0);
    MemoFile more;
    more.open(path, MemoFile::Kind::Fpt, true);
    more.setReadAhead(1 << 20);
    // This read loads the window before the next memo is appended.
    EXPECT_EQ(more.read(blocks[0]), data[0]);
    // Appended after this reader's window was loaded, so reading it must go beyond that window.
    const quint32 late = more.append(QByteArray("appended late"), false);
    EXPECT_EQ(more.read(late), QByteArray("appended late"));
}

} // namespace
