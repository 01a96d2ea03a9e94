// Edits posted in batches (DbfTable::beginBatchEdits): the files end byte for byte as the same
// posts one by one leave them, the waiting edits read as posted, and a kill at any write or a full
// disk leaves whole records, each old or new, with their memos.
//
// The kill test stops the process at its n-th write: this program's own pwrite() stands in front
// of the system's for the whole test program, and only counts while a test arms it.

#include "platform/table/DbfTable.h"
#include "platform/table/TableError.h"

#include "support/ForkedRun.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <functional>
#include <unistd.h>

using namespace corvanel;

namespace
{

int g_killAtWrite = 0; // 0: not armed
int g_writes = 0;

} // namespace

extern "C" ssize_t pwrite(int fd, const void *buf, size_t n, off_t offset)
{
    using Pwrite = ssize_t (*)(int, const void *, size_t, off_t);
    static const auto real = reinterpret_cast<Pwrite>(::dlsym(RTLD_NEXT, "pwrite"));
    if (g_killAtWrite > 0 && ++g_writes == g_killAtWrite)
        testutil::killNow();
    return real(fd, buf, n, offset);
}

namespace
{

const QString kDefs = QStringLiteral("NAME,C,20,0;DOC,BINARY,10,0;NOTES,MEMO,10,0;");

// Record rec's document in a round of edits (round 0: as made); every third is empty in round 2.
QByteArray doc(int rec, int round, int size)
{
    if (round == 2 && rec % 3 == 0)
        return {};
    return QByteArray("{\\rtf1 round ") + QByteArray::number(round) + " of " + QByteArray::number(rec) + " " +
           QByteArray(size + (rec * 53) % 700, char('a' + (rec + round) % 26)) + "}";
}

QString name(int rec, int round)
{
    return QStringLiteral("case %1.%2").arg(rec).arg(round);
}

void makeTable(const QString &path, int n, int size)
{
    DbfTable::createFromDefinitions(path, kDefs);
    DbfTable t;
    t.setFileName(path);
    t.open();
    for (int rec = 1; rec <= n; ++rec) {
        t.append();
        t.setText(0, name(rec, 0));
        t.setBlob(1, doc(rec, 0, size));
        t.setText(2, QStringLiteral("note %1").arg(rec));
        t.post();
    }
    t.close();
}

void editRecord(DbfTable &t, int rec, int round, int size)
{
    t.go(rec);
    t.edit();
    t.setText(0, name(rec, round));
    t.setBlob(1, doc(rec, round, size));
    t.post();
}

// The table's bytes with the header's date of last update left out.
QByteArray tableBytes(const QString &path)
{
    QByteArray bytes = testutil::readBytes(path);
    if (bytes.size() > 4)
        bytes.replace(1, 3, QByteArray(3, '\0'));
    return bytes;
}

QString memoPath(const QString &table)
{
    return table.left(table.size() - 3) + QStringLiteral("FPT");
}

// Each record whole: its name and document of one round, old (0) or new; the rounds of the
// records in order.
// appended: whether a record "appended" may follow them (it is then checked too).
std::vector<int> roundsOf(const QString &path, int n, int size, int newRound, bool *appended = nullptr)
{
    DbfTable t;
    t.setFileName(path);
    t.open();
    if (appended) {
        *appended = t.recordCount() == n + 1;
        if (*appended) {
            t.go(n + 1);
            EXPECT_EQ(t.text(0).trimmed(), QStringLiteral("appended"));
            EXPECT_EQ(t.blob(1), doc(n + 1, 1, size));
        }
    }
    EXPECT_EQ(t.recordCount(), appended && *appended ? n + 1 : n);
    std::vector<int> rounds;
    for (int rec = 1; rec <= n; ++rec) {
        t.go(rec);
        const int round = t.text(0).trimmed() == name(rec, newRound) ? newRound : 0;
        EXPECT_EQ(t.text(0).trimmed(), name(rec, round)) << rec;
        EXPECT_EQ(t.blob(1), doc(rec, round, size)) << rec;
        EXPECT_EQ(t.text(2), QStringLiteral("note %1").arg(rec)) << rec;
        rounds.push_back(round);
    }
    return rounds;
}

} // namespace

// The same edits in batches and one by one: edits with memos beyond one block of writes, records
// edited twice, emptied documents, appends, deletes and a pack between them, edits of records
// still waiting in bulk appending.
TEST(TableBatchEdit, BatchEditsLeaveTheBytesOfSinglePosts)
{
    struct Case {
        const char *what;
        std::function<void(DbfTable &)> write;
    };
    const std::vector<Case> cases{
        {"every record, large documents",
         [](DbfTable &t) {
             for (int rec = 1; rec <= t.recordCount(); ++rec)
                 editRecord(t, rec, 1, 9000);
         }},
        {"records far apart, some twice, some emptied",
         [](DbfTable &t) {
             for (const int rec : {40, 3, 17, 3, 60, 61, 62, 9, 40})
                 editRecord(t, rec, 2, 300);
         }},
        {"an append, a delete and a pack between edits",
         [](DbfTable &t) {
             editRecord(t, 5, 1, 300);
             editRecord(t, 6, 1, 300);
             t.append();
             t.setText(0, QStringLiteral("appended"));
             t.setBlob(1, "{\\rtf1 new}");
             t.post();
             editRecord(t, 7, 1, 300);
             t.go(2);
             t.deleteRecord();
             editRecord(t, 8, 1, 300);
             t.pack();
             editRecord(t, 9, 1, 300);
         }},
        {"edits of records waiting in bulk appending",
         [](DbfTable &t) {
             t.beginBulkAppend();
             for (int i = 0; i < 5; ++i) {
                 t.append();
                 t.setText(0, QStringLiteral("bulk %1").arg(i));
                 t.setBlob(1, doc(i, 3, 200));
                 t.post();
             }
             editRecord(t, t.recordCount() - 1, 1, 300);
             editRecord(t, 2, 1, 300);
             t.endBulkAppend();
             editRecord(t, t.recordCount(), 1, 300);
         }},
    };
    QTemporaryDir dir;
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString single = dir.filePath(QStringLiteral("s%1.DBF").arg(round));
        const QString batch = dir.filePath(QStringLiteral("b%1.DBF").arg(round));
        ++round;
        makeTable(single, 64, 2000);
        makeTable(batch, 64, 2000);
        {
            DbfTable t;
            t.setFileName(single);
            t.open();
            c.write(t);
            t.close();
        }
        {
            DbfTable t;
            t.setFileName(batch);
            t.open();
            t.beginBatchEdits();
            c.write(t);
            EXPECT_TRUE(t.batchEditing());
            t.endBatchEdits();
            EXPECT_FALSE(t.batchEditing());
            t.close();
        }
        EXPECT_EQ(tableBytes(batch), tableBytes(single));
        EXPECT_TRUE(testutil::readBytes(memoPath(batch)) == testutil::readBytes(memoPath(single)));
    }
}

// Waiting edits read as posted; those not yet written go to the disk when the table closes.
TEST(TableBatchEdit, WaitingEditsReadAsPostedAndCloseWritesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.DBF"));
    makeTable(path, 10, 100);
    const QByteArray tableBefore = tableBytes(path), memoBefore = testutil::readBytes(memoPath(path));
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        t.beginBatchEdits();
        for (int rec = 1; rec <= 10; ++rec)
            editRecord(t, rec, 1, 100);
        for (int rec = 1; rec <= 10; ++rec) {
            t.go(rec);
            EXPECT_EQ(t.text(0).trimmed(), name(rec, 1));
            EXPECT_EQ(t.blob(1), doc(rec, 1, 100));
            EXPECT_EQ(t.memoAt(t.recordData(rec), rec, 1), doc(rec, 1, 100));
        }
        // Nothing of them is on the disk yet (far less than a block of writes).
        EXPECT_EQ(tableBytes(path), tableBefore);
        EXPECT_TRUE(testutil::readBytes(memoPath(path)) == memoBefore);
        t.close();
    }
    EXPECT_EQ(roundsOf(path, 10, 100, 1), std::vector<int>(10, 1));
}

// A program killed at each write of a run of batch edits (memos, memo header, records, table
// header, flush after flush), with a record appended half-way: every record is whole, old or new
// with its memos, the edited ones a run from the first, as they were posted, and the appended one
// there only after the edits before it.
TEST(TableBatchEdit, AKillAtAnyWriteLeavesWholeRecordsOldOrNew)
{
    constexpr int n = 30, size = 30000;
    QTemporaryDir dir;
    bool finished = false, sawMixed = false;
    int kills = 0;
    for (int k = 1; k < 400 && !finished; ++k) {
        SCOPED_TRACE("killed at write " + std::to_string(k));
        const QString path = dir.filePath(QStringLiteral("K%1.DBF").arg(k));
        makeTable(path, n, size);
        const testutil::ChildEnd end = testutil::runInChild([&] {
            DbfTable t;
            t.setFileName(path);
            t.open();
            g_writes = 0;
            g_killAtWrite = k;
            t.beginBatchEdits();
            for (int rec = 1; rec <= n; ++rec) {
                editRecord(t, rec, 1, size);
                if (rec == n / 2) {
                    t.append();
                    t.setText(0, QStringLiteral("appended"));
                    t.setBlob(1, doc(n + 1, 1, size));
                    t.post();
                }
            }
            t.endBatchEdits();
            t.close();
        });
        ASSERT_NE(end, testutil::ChildEnd::Failed);
        if (end == testutil::ChildEnd::Killed)
            ++kills;
        else
            finished = true;
        bool appended = false;
        const std::vector<int> rounds = roundsOf(path, n, size, 1, &appended);
        const auto firstOld = std::find(rounds.begin(), rounds.end(), 0);
        EXPECT_TRUE(std::all_of(firstOld, rounds.end(), [](int r) { return r == 0; }));
        if (appended) {
            EXPECT_GE(firstOld - rounds.begin(), n / 2);
        }
        if (finished) {
            EXPECT_TRUE(appended);
            EXPECT_EQ(firstOld, rounds.end());
        }
        if (firstOld != rounds.begin() && firstOld != rounds.end())
            sawMixed = true;
        QFile::remove(path);
        QFile::remove(memoPath(path));
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(sawMixed);
    // The edits went in a few writes each flush, not several per post.
    EXPECT_GE(kills, 8);
    EXPECT_LT(kills, n);
}

// A disk that fills while edits wait: the failed write closes the table and says so; what the
// files hold is whole records, old or new, with their memos.
TEST(TableBatchEdit, AFullDiskClosesTheTableWithWholeRecords)
{
    testutil::SmallDisk disk(1024);
    CORVANEL_NEED_SMALL_DISK(disk);
    constexpr int n = 30, size = 12000;
    const QString path = disk.filePath(QStringLiteral("T.DBF"));
    makeTable(path, n, size);
    DbfTable t;
    t.setFileName(path);
    t.open();
    t.beginBatchEdits();
    for (int rec = 1; rec <= 10; ++rec)
        editRecord(t, rec, 1, size);
    disk.fill();
    QString error;
    try {
        for (int rec = 11; rec <= n; ++rec)
            editRecord(t, rec, 1, size);
        t.endBatchEdits();
    } catch (const TableError &e) {
        error = e.message();
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write the"))) << error.toStdString();
    EXPECT_FALSE(t.isOpen());
    disk.release();
    const std::vector<int> rounds = roundsOf(path, n, size, 1);
    const auto firstOld = std::find(rounds.begin(), rounds.end(), 0);
    EXPECT_TRUE(std::all_of(firstOld, rounds.end(), [](int r) { return r == 0; }));
    EXPECT_NE(firstOld, rounds.end());
}
