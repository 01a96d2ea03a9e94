// Walks over the cases: filter and order, documents handed on, the record put back, the table
// changed under a walk, and parallel parsing merged in record order.

#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

using namespace corvanel;

namespace
{

// Fixture: each test gets a fresh table of 40 records in its own temporary directory, plus an
// after-scroll callback that counts every move of the table's record pointer.
class CaseWalkTest : public ::testing::Test
{
  protected:
    // Ages are (i * 37) % 100, so records 1, 2 and 3 hold 37, 74 and 11, and record order differs
    // from age order. Because 37 and 100 share no factor, the 40 ages are all different. DOC and
    // NOTE hold "doc i" and "note i", so every document names its own record.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("CASES.DBF"));
        DbfTable::createFromDefinitions(path, QStringLiteral("AGE,I,4,0;DOC,BINARY,10,0;NOTE,BINARY,10,0;"));
        table.setFileName(path);
        table.open();
        for (int i = 1; i <= 40; ++i) {
            table.append();
            table.setValue(0, (i * 37) % 100); // ages in a mixed order
            table.setBlob(1, QByteArray("doc ") + QByteArray::number(i));
            table.setBlob(2, QByteArray("note ") + QByteArray::number(i));
            table.post();
        }
        // Set only after the fill, so the counter starts with the tests' own moves.
        table.setAfterScroll([this] { ++scrolls; });
    }

    QTemporaryDir dir;
    DbfTable table;
    // Number of after-scroll calls. A walk that leaves it at zero never moved the table's record
    // pointer.
    int scrolls = 0;
};

// A walk over an indexed, filtered table must give the same records in the same order as the
// table's own navigation, and must leave the table where it was without firing callbacks.
TEST_F(CaseWalkTest, VisitsFilteredRecordsInIndexOrderAndPutsTheRecordBack)
{
    table.createIndex(dir.filePath(QStringLiteral("CASES.IDX")), QStringLiteral("MAIN"),
                      QStringLiteral("AGE"));
    table.setFilter(QStringLiteral("AGE >= 50"));
    table.setFiltered(true);
    // Starting from the second visible record means the walk has to restore a pointer that is not
    // simply the first record.
    table.first();
    table.next();
    const int current = table.recNo();
    scrolls = 0;

    // What the table's own navigation shows, in its order.
    std::vector<int> expected;
    int lastAge = -1;
    {
        // The reference list is collected with the callback removed, so this navigation does not
        // add to scrolls. go(keep) then puts the pointer back before the walk starts.
        DbfTable &t = table;
        const int keep = t.recNo();
        t.setAfterScroll({});
        for (t.first(); !t.eof(); t.next())
            expected.push_back(t.recNo());
        t.go(keep);
        t.setAfterScroll([this] { ++scrolls; });
    }
    // Half of the 40 ages pass AGE >= 50.
    ASSERT_EQ(expected.size(), 20u);

    CaseWalk walk(table);
    // Fields 1 and 2 are handed on, so each record yields two documents. The checks below treat
    // slot 0 as DOC and any other slot as field 2, NOTE.
    walk.setFields({1, 2});
    std::vector<int> seen;
    walk.run([&](const CaseDocument &d) {
        if (d.slot == 0) {
            seen.push_back(d.recNo);
            EXPECT_EQ(d.bytes, QByteArray("doc ") + QByteArray::number(d.recNo));
            // AGE is read from the record's raw data by record number, not through the current
            // record, because the walk must not move the table.
            const int age = table.valueAt(table.recordData(d.recNo), d.recNo, 0).toInt();
            EXPECT_GE(age, 50);
            // Non-decreasing ages show that the walk follows the AGE index, not record order.
            EXPECT_GE(age, lastAge);
            lastAge = age;
        } else {
            EXPECT_EQ(d.field, 2);
            EXPECT_EQ(d.bytes, QByteArray("note ") + QByteArray::number(d.recNo));
        }
    });
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(walk.recordsVisited(), 20);
    // The pointer is back on the record chosen before the walk, and no after-scroll fired while
    // the walk ran.
    EXPECT_EQ(table.recNo(), current);
    EXPECT_EQ(scrolls, 0) << "the walk moved the table's record pointer";
}

// Parses run on four worker threads and finish in any order, but the merge callback must still
// receive the records strictly from 1 to 40.
TEST_F(CaseWalkTest, ParallelParsingMergesInRecordOrder)
{
    CaseWalk walk(table);
    walk.setFields({1});
    walk.setThreads(4);
    std::vector<int> merged;
    std::set<Qt::HANDLE> threads;
    std::mutex m;
    walk.runParallel<int>(
        [&](const CaseDocument &d) {
            {
                std::lock_guard<std::mutex> lock(m);
                threads.insert(QThread::currentThreadId());
            }
            // Every third record sleeps, so its neighbours usually finish first; the merged order
            // must not depend on this.
            if (d.recNo % 3 == 0)
                QThread::msleep(2); // later records finish first
            // The document reads "doc N", so mid(4) drops "doc " and the parse returns the record
            // number N.
            return d.bytes.mid(4).toInt();
        },
        [&](const CaseDocument &d, int &value) {
            EXPECT_EQ(value, d.recNo);
            merged.push_back(value);
        });
    std::vector<int> all(40);
    for (int i = 0; i < 40; ++i)
        all[std::size_t(i)] = i + 1;
    EXPECT_EQ(merged, all);
    // The calling thread, which runs the merges, must not be among the threads that parsed.
    EXPECT_EQ(threads.count(QThread::currentThreadId()), 0u) << "parsing ran on the user-interface thread";
}

// A parse's result is destroyed on the worker thread that made it (so no thread frees into
// another's heap), after it was merged on the calling thread.
TEST_F(CaseWalkTest, ResultsAreDestroyedOnTheThreadThatMadeThem)
{
    // One entry per record: the thread that parsed it, the thread that merged it and the thread
    // that destroyed its result.
    struct Made {
        Qt::HANDLE maker = nullptr;
        Qt::HANDLE merger = nullptr;
        Qt::HANDLE destroyer = nullptr;
    };
    std::mutex m;
    // Sized 41 so that record numbers 1 to 40 index it directly.
    std::vector<Made> made(41);
    // Moved from: no longer owns a record.
    struct Result {
        // A null made means the Result owns no record. Only an owning Result stamps a destroyer,
        // so copies made while moving do not count.
        std::vector<Made> *made = nullptr;
        std::mutex *m = nullptr;
        int recNo = 0;
        Result() = default;
        Result(std::vector<Made> *made, std::mutex *m, int recNo) : made(made), m(m), recNo(recNo) {}
        // The source gives up its pointer, so exactly one object per record stamps destroyer when
        // it dies.
        Result(Result &&o) noexcept : made(std::exchange(o.made, nullptr)), m(o.m), recNo(o.recNo) {}
        Result &operator=(Result &&o) noexcept
        {
            std::swap(made, o.made);
            m = o.m;
            recNo = o.recNo;
            return *this;
        }
        // The stamp is written under the shared mutex because several workers destroy results at
        // the same time.
        ~Result()
        {
            if (!made)
                return;
            std::lock_guard<std::mutex> lock(*m);
            (*made)[std::size_t(recNo)].destroyer = QThread::currentThreadId();
        }
    };
    {
        // The walk lives in this block, so it and everything it still holds are destroyed before
        // the checks below read the stamps.
        CaseWalk walk(table);
        walk.setFields({1});
        walk.setThreads(4);
        walk.runParallel<Result>(
            [&](const CaseDocument &d) {
                {
                    std::lock_guard<std::mutex> lock(m);
                    made[std::size_t(d.recNo)].maker = QThread::currentThreadId();
                }
                if (d.recNo % 5 == 0)
                    QThread::msleep(1);
                return Result(&made, &m, d.recNo);
            },
            [&](const CaseDocument &d, Result &r) {
                EXPECT_EQ(r.recNo, d.recNo);
                std::lock_guard<std::mutex> lock(m);
                made[std::size_t(d.recNo)].merger = QThread::currentThreadId();
            });
    }
    std::set<Qt::HANDLE> makers;
    for (int recNo = 1; recNo <= 40; ++recNo) {
        const Made &r = made[std::size_t(recNo)];
        SCOPED_TRACE(recNo);
        // Merged on the calling thread, made on a worker, and destroyed on that same worker.
        EXPECT_EQ(r.merger, QThread::currentThreadId());
        ASSERT_NE(r.maker, nullptr);
        EXPECT_NE(r.maker, QThread::currentThreadId());
        EXPECT_EQ(r.destroyer, r.maker);
        makers.insert(r.maker);
    }
    // More than one worker made results, so the same-thread check above compared different
    // threads.
    EXPECT_GT(makers.size(), 1u);
}

// Jobs that take long are spread over every worker: waiting jobs wake sleeping ones. Each parse
// lasts until all four workers parse at once (or a second has passed since the walk began, so a
// pool that leaves workers asleep fails the test without hanging).
TEST_F(CaseWalkTest, SlowParsesRunOnEveryWorkerAtOnce)
{
    CaseWalk walk(table);
    walk.setFields({1});
    walk.setThreads(4);
    // running counts the parses in progress; most is the highest value running has reached.
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    QElapsedTimer clock;
    clock.start();
    int merged = 0;
    walk.runParallel<int>(
        [&](const CaseDocument &d) {
            const int now = ++running;
            // Raises most to now unless it is already at least now. A failed compare_exchange_weak
            // reloads seen with the current value, so the loop ends once most >= now.
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);)
                ;
            // Each parse waits here until four parses have been in progress at once, or until 1000
            // ms have passed since the clock started.
            while (most < 4 && clock.elapsed() < 1000)
                QThread::msleep(1);
            // Keeps this parse counted in running a little longer, so later parses can still meet
            // it.
            QThread::msleep(2);
            --running;
            return d.recNo;
        },
        [&](const CaseDocument &d, int &r) {
            EXPECT_EQ(r, d.recNo);
            ++merged;
        });
    EXPECT_EQ(merged, 40);
    // Four at once shows that every worker was woken to take jobs.
    EXPECT_EQ(most, 4);
}

TEST_F(CaseWalkTest, AFailingParseIsThrownAfterTheWorkersStop)
{
    CaseWalk walk(table);
    walk.setFields({1});
    walk.setThreads(3);
    int merged = 0;
    EXPECT_THROW(walk.runParallel<int>(
                     [](const CaseDocument &d) -> int {
                         // Only record 17 fails. Its exception must come out of runParallel only
                         // after the workers have stopped.
                         if (d.recNo == 17)
                             throw TableError(QStringLiteral("bad document"));
                         return d.recNo;
                     },
                     [&](const CaseDocument &, int &) { ++merged; }),
                 TableError);
    // Exactly records 1 to 16 are merged; nothing from record 17 onward reaches the merge, even
    // records other workers may already have parsed.
    EXPECT_EQ(merged, 16);
}

// An edit made while the walk lets events run (the user posts a case) stops the walk; the
// record pointer is put back. Parsing of the records after the tenth waits until the tenth is
// merged, so the walk is still reading records when the edit comes, whatever the threads do.
TEST_F(CaseWalkTest, ATableChangedDuringTheWalkStopsIt)
{
    // Raises the table to 100 records, so a walk stopped by the edit has clearly not reached the
    // end.
    for (int i = 41; i <= 100; ++i) {
        table.append();
        table.setValue(0, i);
        table.post();
    }
    // The pointer starts on record 5, and it must be back there after each stopped walk.
    table.go(5);
    scrolls = 0;
    // The same edit is tried with one thread and with four.
    for (int threads : {1, 4}) {
        CaseWalk walk(table);
        walk.setFields({1});
        walk.setThreads(threads);
        // An interval of 1 lets queued events run often during the walk, so the timer below fires
        // while records are still being read.
        walk.setEventInterval(1);
        std::atomic<bool> tenthMerged{false};
        bool edited = false;
        int visited = 0;
        try {
            walk.runParallel<int>(
                [&](const CaseDocument &d) {
                    // Records after the tenth wait for tenthMerged. The wait is capped at 5000
                    // sleeps of 1 ms, so the test cannot hang.
                    for (int waited = 0; d.recNo > 10 && !tenthMerged && waited < 5000; ++waited)
                        QThread::msleep(1);
                    return 0;
                },
                [&](const CaseDocument &d, int &) {
                    ++visited;
                    if (d.recNo == 10 && !edited) {
                        edited = true;
                        // Queued to run at the next event pump: moves to record 30 and posts a
                        // changed AGE, which is the change the walk must notice.
                        QTimer::singleShot(0, [this] {
                            table.go(30);
                            table.edit();
                            table.setValue(0, 99);
                            table.post();
                        });
                        QThread::msleep(3); // the next pump comes at once
                        tenthMerged = true;
                    }
                });
            // Reached only if runParallel returned normally instead of throwing CaseWalkStopped.
            ADD_FAILURE() << "the walk did not notice the change";
        } catch (const CaseWalkStopped &e) {
            EXPECT_EQ(e.message(), CaseWalk::changedMessage());
        }
        EXPECT_TRUE(edited);
        // Fewer than 100 visits shows that the walk stopped before the end of the table.
        EXPECT_LT(visited, 100);
        // Even though the edit moved the table to record 30, the walk restores record 5.
        EXPECT_EQ(table.recNo(), 5) << threads;
    }
}

TEST_F(CaseWalkTest, AClosedTableEndsTheWalkWithoutReadingFreedRecords)
{
    CaseWalk walk(table);
    walk.setFields({1});
    walk.setEventInterval(1);
    bool closed = false;
    EXPECT_THROW(walk.run([&](const CaseDocument &d) {
        if (d.recNo == 3 && !closed) {
            closed = true;
            // The table is closed at the next event pump. The walk must end with CaseWalkStopped
            // rather than read records of the closed table.
            QTimer::singleShot(0, [this] { table.close(); });
            QThread::msleep(3);
        }
    }),
                 CaseWalkStopped);
    EXPECT_FALSE(table.isOpen());
}

// Every change a walk must not read through grows the revision; reading and moving do not.
TEST_F(CaseWalkTest, TheRevisionGrowsWithEveryChange)
{
    // Records the revision, runs the change, and expects the revision to be strictly higher
    // afterwards.
    const auto grows = [this](const char *what, const std::function<void()> &change) {
        const quint64 before = table.revision();
        change();
        EXPECT_GT(table.revision(), before) << what;
    };
    quint64 r = table.revision();
    table.first();
    table.next();
    (void)table.blob(1);
    // Navigating and reading a blob must leave the revision unchanged, so walks are not stopped by
    // plain reads.
    EXPECT_EQ(table.revision(), r) << "moving and reading changed the revision";
    grows("post", [this] {
        table.edit();
        table.setValue(0, 1);
        table.post();
    });
    grows("append", [this] {
        table.append();
        table.post();
    });
    // Deletes the current record.
    grows("delete", [this] { table.deleteRecord(); });
    grows("filter", [this] { table.setFilter(QStringLiteral("AGE > 3")); });
    grows("filter on", [this] { table.setFiltered(true); });
    grows("index", [this] {
        table.createIndex(dir.filePath(QStringLiteral("C.IDX")), QStringLiteral("MAIN"),
                          QStringLiteral("AGE"));
    });
    grows("index closed", [this] { table.closeIndexes(); });
    grows("pack", [this] { table.pack(); });
    // Closing and reopening also count as changes, so a walk cannot carry on across a reopen.
    grows("close", [this] { table.close(); });
    grows("open", [this] { table.open(); });
}

TEST_F(CaseWalkTest, AStopRequestEndsTheWalkEarly)
{
    CaseWalk walk(table);
    walk.setFields({1});
    walk.setEventInterval(1);
    int visited = 0;
    // The walk ends early once this returns true. With an event interval of 1 it is asked often
    // enough that fewer than 40 records are visited.
    walk.setStopRequest([&] { return visited >= 5; });
    walk.run([&](const CaseDocument &) {
        ++visited;
        QThread::msleep(2);
    });
    // An early stop is reported through stoppedEarly(), not by an exception.
    EXPECT_TRUE(walk.stoppedEarly());
    EXPECT_LT(visited, 40);
}

} // namespace
