// Replacing a table's files: pack gives the blocks of old memos back, and a crash between the
// renames of a pack or a restructure never pairs a table with the wrong memo file.

#include "platform/table/DbfTable.h"
#include "platform/table/SwapJournal.h"
#include "platform/table/TableError.h"
#include "platform/text/Cp1252.h"

#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

struct SimulatedCrash {
};

// Record i (from 0) holds NAME "case i", a document of (i + 1) * 300 bytes and a plain note.
// Every document is stored four times (three edits leave old blocks behind), and records 1 and 3
// are deleted.
class SwapFixture : public ::testing::Test
{
  protected:
    static constexpr int kRecords = 6;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("CASES.DBF"));
        memo = dir.filePath(QStringLiteral("CASES.FPT"));
        DbfTable::createFromDefinitions(
            path, QStringLiteral("NAME,C,20,0;DOC,BINARY,10,0;NOTE,MEMO,10,0;AGE,I,4,0;"));
        DbfTable t;
        t.setFileName(path);
        t.open();
        for (int i = 0; i < kRecords; ++i) {
            t.append();
            t.setValue(0, QStringLiteral("case %1").arg(i));
            t.setBlob(1, QByteArray("draft"));
            t.setText(2, QStringLiteral("first note %1").arg(i));
            t.setValue(3, i);
            t.post();
        }
        for (int edit = 0; edit < 3; ++edit)
            for (t.first(); !t.eof(); t.next()) {
                t.edit();
                t.setBlob(1, document(t.recNo() - 1));
                t.setText(2, note(t.recNo() - 1));
                t.post();
            }
        for (int r : {2, 4}) {
            t.go(r);
            t.deleteRecord();
        }
    }

    void TearDown() override { SwapJournal::setTestHook({}); }

    static QByteArray document(int i)
    {
        return QByteArray("{\\rtf1 ") + QByteArray((i + 1) * 300, char('a' + i)) + "}";
    }
    static QString note(int i) { return QStringLiteral("note %1 \u20ac").arg(i); }

    // The table holds exactly the kept cases 0, 2, 4, 5 with their last memos.
    void expectPackedCases(DbfTable &t)
    {
        const int kept[] = {0, 2, 4, 5};
        ASSERT_EQ(t.recordCount(), 4);
        for (int r = 1; r <= 4; ++r) {
            t.go(r);
            const int i = kept[r - 1];
            EXPECT_EQ(t.text(0), QStringLiteral("case %1").arg(i));
            EXPECT_EQ(t.blob(1), document(i)) << "record " << r;
            EXPECT_EQ(t.value(1).typeId(), QMetaType::QByteArray);
            EXPECT_EQ(t.value(2), QVariant(note(i))) << "record " << r;
        }
    }

    // Only the table, its memo file and nothing left of a swap.
    void expectNoLeftovers()
    {
        QStringList files = QDir(dir.path()).entryList(QDir::Files);
        files.sort();
        EXPECT_EQ(files, (QStringList{QStringLiteral("CASES.DBF"), QStringLiteral("CASES.FPT")}));
    }

    QTemporaryDir dir;
    QString path, memo;
};

// The size an FPT file has when it holds exactly these memos: a 512-byte header, then per memo
// an 8-byte block header and the data, rounded up to 64-byte blocks.
qint64 compactSize(const QList<qsizetype> &memoSizes)
{
    qint64 size = 512;
    for (qsizetype n : memoSizes)
        size += (8 + n + 63) / 64 * 64;
    return size;
}

TEST_F(SwapFixture, PackWritesACompactMemoFileWhoseMemosAllReadBack)
{
    const qint64 before = QFileInfo(memo).size();
    QList<qsizetype> live;
    for (int i : {0, 2, 4, 5})
        live << document(i).size() << cp1252::encode(note(i)).size();
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        t.pack();
        expectPackedCases(t);
        // Edits after the pack go on in the new memo file.
        t.go(2);
        t.edit();
        t.setBlob(1, QByteArray("{\\rtf1 after}"));
        t.post();
        EXPECT_EQ(t.blob(1), QByteArray("{\\rtf1 after}"));
        t.edit();
        t.setBlob(1, document(2));
        t.post();
    }
    const qint64 after = QFileInfo(memo).size();
    EXPECT_LT(after, before / 2);
    live << QByteArray("{\\rtf1 after}").size() << document(2).size();
    EXPECT_EQ(after, compactSize(live));
    DbfTable t;
    t.setFileName(path);
    t.open();
    expectPackedCases(t);
    t.pack(); // nothing deleted: the two edits' old blocks go
    expectPackedCases(t);
    t.close();
    live.resize(live.size() - 2);
    EXPECT_EQ(QFileInfo(memo).size(), compactSize(live));
    expectNoLeftovers();
}

// A crash (simulated by the test hook) at each step of the swap: the next open finishes it.
TEST_F(SwapFixture, CrashDuringThePackSwapIsFinishedByTheNextOpen)
{
    for (int step : {0, 1, 2}) {
        SCOPED_TRACE(step);
        QTemporaryDir copyDir;
        ASSERT_TRUE(copyDir.isValid());
        for (const QString &f : {QStringLiteral("CASES.DBF"), QStringLiteral("CASES.FPT")})
            ASSERT_TRUE(QFile::copy(dir.filePath(f), copyDir.filePath(f)));
        const QString copy = copyDir.filePath(QStringLiteral("CASES.DBF"));
        SwapJournal::setTestHook([step](int at) {
            if (at == step)
                throw SimulatedCrash();
        });
        DbfTable t;
        t.setFileName(copy);
        t.open();
        EXPECT_THROW(t.pack(), SimulatedCrash);
        SwapJournal::setTestHook({});
        EXPECT_FALSE(t.isOpen());
        EXPECT_TRUE(QFileInfo::exists(SwapJournal::journalPath(copy)));
        t.open();
        expectPackedCases(t);
        EXPECT_FALSE(QFileInfo::exists(SwapJournal::journalPath(copy)));
        QStringList files = QDir(copyDir.path()).entryList(QDir::Files);
        files.sort();
        EXPECT_EQ(files, (QStringList{QStringLiteral("CASES.DBF"), QStringLiteral("CASES.FPT")}));
    }
}

// Compacting the memo file keeps every record, the deleted ones too, with its number and last
// memos, and the current record; the replaced memos' blocks go. A crash at each step of the swap
// is finished by the next open.
TEST_F(SwapFixture, CompactingTheMemoFileKeepsEveryRecordAndGivesTheDeadBlocksBack)
{
    auto expectAllCases = [](DbfTable &t) {
        ASSERT_EQ(t.recordCount(), kRecords);
        for (int r = 1; r <= kRecords; ++r) {
            const char *data = t.recordData(r);
            EXPECT_EQ(data[0] == '*', r == 2 || r == 4) << "record " << r;
            EXPECT_EQ(t.memoAt(data, r, 1), document(r - 1)) << "record " << r;
            EXPECT_EQ(t.memoAt(data, r, 2), cp1252::encode(note(r - 1))) << "record " << r;
        }
    };
    QList<qsizetype> live;
    for (int i = 0; i < kRecords; ++i)
        live << document(i).size() << cp1252::encode(note(i)).size();
    for (int step : {-1, 0, 1, 2}) {
        SCOPED_TRACE(step);
        QTemporaryDir copyDir;
        ASSERT_TRUE(copyDir.isValid());
        for (const QString &f : {QStringLiteral("CASES.DBF"), QStringLiteral("CASES.FPT")})
            ASSERT_TRUE(QFile::copy(dir.filePath(f), copyDir.filePath(f)));
        const QString copy = copyDir.filePath(QStringLiteral("CASES.DBF"));
        const QString copyMemo = copyDir.filePath(QStringLiteral("CASES.FPT"));
        DbfTable t;
        t.setFileName(copy);
        t.open();
        // Four stores of each memo: three of every four blocks are dead.
        const double dead = t.memoDeadShare();
        EXPECT_GT(dead, 0.6);
        EXPECT_LT(dead, 0.75);
        t.go(5);
        SwapJournal::setTestHook([step](int at) {
            if (at == step)
                throw SimulatedCrash();
        });
        if (step < 0) {
            t.compactMemo();
            SwapJournal::setTestHook({});
            EXPECT_EQ(t.recNo(), 5);
            EXPECT_EQ(t.text(0), QStringLiteral("case 4"));
            EXPECT_EQ(t.memoDeadShare(), 0.0);
            expectAllCases(t);
            t.close();
        } else {
            EXPECT_THROW(t.compactMemo(), SimulatedCrash);
            SwapJournal::setTestHook({});
            EXPECT_FALSE(t.isOpen());
        }
        t.open();
        expectAllCases(t);
        EXPECT_EQ(t.memoDeadShare(), 0.0);
        t.close();
        EXPECT_EQ(QFileInfo(copyMemo).size(), compactSize(live));
        QStringList files = QDir(copyDir.path()).entryList(QDir::Files);
        files.sort();
        EXPECT_EQ(files, (QStringList{QStringLiteral("CASES.DBF"), QStringLiteral("CASES.FPT")}));
    }
}

TEST_F(SwapFixture, CrashDuringTheRestructureSwapIsFinishedByTheNextOpen)
{
    SwapJournal::setTestHook([](int at) {
        if (at == 1) // the new memo file is in place, the old table still has the name
            throw SimulatedCrash();
    });
    DbfTable t;
    t.setFileName(path);
    EXPECT_THROW(t.restructure(QStringLiteral("EXTRA,C,5,0;"), QStringLiteral("AGE"),
                               QStringLiteral("NOTE,NOTE2,BINARY,10")),
                 SimulatedCrash);
    SwapJournal::setTestHook({});
    t.open();
    EXPECT_EQ(t.fieldNames(), (QStringList{QStringLiteral("NAME"), QStringLiteral("DOC"),
                                           QStringLiteral("NOTE2"), QStringLiteral("EXTRA")}));
    ASSERT_EQ(t.recordCount(), kRecords);
    for (int r = 1; r <= kRecords; ++r) {
        t.go(r);
        EXPECT_EQ(t.blob(1), document(r - 1));
        EXPECT_EQ(t.blob(2), cp1252::encode(note(r - 1))); // the note became a document
    }
    t.close();
    expectNoLeftovers();
}

TEST_F(SwapFixture, JournalsThatNoSwapWroteAreSetAsideAndARunningSwapKeepsTheTableInUse)
{
    const QString journal = SwapJournal::journalPath(path);
    const QByteArray tableBefore = testutil::readBytes(path);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString stranger = outside.filePath(QStringLiteral("OTHER.DBF"));
    ASSERT_TRUE(QFile::copy(path, stranger));
    const QString relative =
        QStringLiteral("../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/OTHER.DBF");
    const QString foreign[] = {
        QStringLiteral("CORVANEL SWAP 1\nrename\tCASES~pk.DBF\tCASES.DBF\n"), // cut short: never committed
        QStringLiteral("CORVANEL SWAP 1\nrename\t%1\tCASES.DBF\nend\n").arg(relative),
        QStringLiteral("CORVANEL SWAP 1\nremove\t%1\nend\n").arg(stranger),
        QStringLiteral("garbage"),
    };
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("CASES~pk.DBF")), "not a table"));
    for (const QString &text : foreign) {
        ASSERT_TRUE(testutil::writeBytes(journal, text.toUtf8()));
        DbfTable t;
        t.setFileName(path);
        t.open();
        EXPECT_EQ(t.recordCount(), kRecords) << text.toStdString();
        t.close();
        EXPECT_FALSE(QFileInfo::exists(journal)) << text.toStdString();
        EXPECT_EQ(testutil::readBytes(path), tableBefore) << text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(stranger)) << text.toStdString();
    }
    QFile::remove(dir.filePath(QStringLiteral("CASES~pk.DBF")));

    // A journal locked by a swap that is still running.
    ASSERT_TRUE(testutil::writeBytes(journal, "CORVANEL SWAP 1\nend\n"));
    const int fd = ::open(QFile::encodeName(journal).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    DbfTable t;
    t.setFileName(path);
    try {
        t.open();
        ADD_FAILURE() << "opened during a swap";
    } catch (const TableError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("in use"))) << e.message().toStdString();
    }
    ::close(fd);
    t.open();
    EXPECT_FALSE(QFileInfo::exists(journal));
}

} // namespace
