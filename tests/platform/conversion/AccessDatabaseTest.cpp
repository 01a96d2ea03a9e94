// The Access layer over libmdb against mdbtools' own reading (mdb-tables, mdb-export) of
// databases written by Access itself.

#include "platform/conversion/AccessDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

QString fixture(const char *name)
{
    // The folder comes from the CORVANEL_ACCESS_FIXTURES macro, joined to the name as a string
    // literal at compile time.
    return QStringLiteral(CORVANEL_ACCESS_FIXTURES "/") + QLatin1String(name);
}

// Skips the calling test when nwind.mdb is absent, since GTEST_SKIP returns from the test. The if
// has no braces, so the caller's semicolon ends the statement.
#define REQUIRE_ACCESS_FIXTURES()                                                                            \
    if (!QFileInfo::exists(fixture("nwind.mdb")))                                                            \
    GTEST_SKIP() << "The Access databases are not in " CORVANEL_ACCESS_FIXTURES

QStringList mdbTables(const QString &path)
{
    QProcess p;
    // -1 asks for one table name per line, and empty lines are dropped, leaving the names in
    // mdb-tables' own order.
    p.start("mdb-tables", {"-1", path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// mdb-export's rows of a table (binary columns stripped), read by Python's csv module.
QJsonArray mdbExport(const QString &path, const QString &table)
{
    QProcess p;
    // mdb-export writes CSV with binary values stripped and dates in a fixed form. Python's csv
    // module, reading with newline='', keeps line breaks inside quoted fields. The rows come back
    // as one JSON array whose first row is the header, and check=True makes the script exit
    // nonzero if mdb-export fails.
    p.start("/usr/bin/python3",
            {"-c",
             "import csv, io, json, subprocess, sys\n"
             "out = subprocess.run(['mdb-export', '-b', 'strip', '-D', '%Y-%m-%d %H:%M:%S', '-T',\n"
             "                      '%Y-%m-%d %H:%M:%S', sys.argv[1], sys.argv[2]],\n"
             "                     check=True, capture_output=True).stdout.decode('utf-8')\n"
             "print(json.dumps(list(csv.reader(io.StringIO(out, newline='')))))\n",
             path, table});
    p.waitForFinished(120000);
    // The exit code must be 0; otherwise Python's error text is shown.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Our date text and mdb-export's "yyyy-MM-dd HH:mm:ss" name the same moment.
bool sameDate(const QString &ours, const QString &theirs)
{
    QString t = theirs;
    // A midnight time is dropped, so "1996-07-04 00:00:00" compares as "1996-07-04". Any other
    // time must match ours in full.
    if (t.endsWith(" 00:00:00"))
        t.chop(9);
    return ours == t;
}

TEST(AccessDatabase, TablesAreThoseMdbToolsListsWithoutTheSystemOnes)
{
    REQUIRE_ACCESS_FIXTURES();
    for (const char *name : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"}) {
        AccessDatabase db(fixture(name));
        // The names must be the same, in the same order as mdb-tables lists them.
        EXPECT_EQ(db.tables(), mdbTables(fixture(name))) << name;
        for (const QString &t : db.tables())
            EXPECT_FALSE(t.startsWith("MSys")) << name;
    }
}

TEST(AccessDatabase, EveryValueOfEveryTableIsWhatMdbExportReads)
{
    REQUIRE_ACCESS_FIXTURES();
    int compared = 0;
    for (const char *name : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"}) {
        AccessDatabase db(fixture(name));
        for (const QString &table : db.tables()) {
            SCOPED_TRACE(std::string(name) + " " + table.toStdString());
            const QJsonArray reference = mdbExport(fixture(name), table);
            db.openTable(table);
            // mdb-export leaves out nothing but strips binary columns' values to "".
            const std::vector<AccessColumn> &columns = db.columns();
            // The reference must hold at least the header, whose names must match the columns in
            // order.
            ASSERT_FALSE(reference.isEmpty());
            const QJsonArray header = reference[0].toArray();
            ASSERT_EQ(header.size(), qsizetype(columns.size()));
            for (int c = 0; c < header.size(); ++c)
                EXPECT_EQ(header[c].toString(), columns[std::size_t(c)].name);
            // rowCount does not count the header row.
            EXPECT_EQ(db.rowCount(), reference.size() - 1);
            std::vector<AccessValue> values;
            // row indexes the reference from 1, just past the header.
            int row = 1;
            while (db.next(values)) {
                ASSERT_LT(row, reference.size());
                const QJsonArray ref = reference[row].toArray();
                for (int c = 0; c < int(columns.size()); ++c) {
                    const AccessValue &v = values[std::size_t(c)];
                    const QString theirs = ref[c].toString();
                    const int type = columns[std::size_t(c)].type;
                    SCOPED_TRACE(
                        QString("row %1 column %2").arg(row).arg(header[c].toString()).toStdString());
                    if (type == AccessOle || type == AccessBinary) {
                        // OLE and binary values, which mdb-export strips to empty text, must come
                        // back as missing.
                        EXPECT_TRUE(v.missing);
                    } else if (type == AccessDate) {
                        // mdbtools' own text loses dates outside 1900..2099 ("1900-01-00"); ours
                        // keeps them and agrees everywhere else.
                        if (!theirs.startsWith("1900-01-00")) {
                            EXPECT_TRUE(sameDate(v.text, theirs))
                                << v.text.toStdString() << " / " << theirs.toStdString();
                        }
                    } else if (type == AccessSingle || type == AccessDouble || type == AccessCurrency ||
                               type == AccessDecimal) {
                        // An empty reference cell must be a missing value. Otherwise the numbers
                        // are compared as doubles, since their text forms may differ.
                        EXPECT_EQ(v.missing, theirs.isEmpty());
                        if (!theirs.isEmpty()) {
                            EXPECT_DOUBLE_EQ(v.text.toDouble(), theirs.toDouble());
                        }
                    } else {
                        // Every other type must match mdb-export's text exactly.
                        EXPECT_EQ(v.text, theirs);
                    }
                    ++compared;
                }
                ++row;
            }
            // After the loop, row is one past the last data row, so this fails if next stopped
            // early.
            EXPECT_EQ(row, reference.size());
        }
    }
    // A floor on the number of compared values keeps the test from passing on little data.
    EXPECT_GT(compared, 10000);
}

TEST(AccessDatabase, DatesKeepTheirCenturyAndTextSizesCountCharacters)
{
    REQUIRE_ACCESS_FIXTURES();
    AccessDatabase dates(fixture("DateTestDatabase.mdb"));
    dates.openTable("DateTest");
    std::vector<AccessValue> values;
    QStringList years;
    // Column 1 is the date, and its first four characters are the year.
    while (dates.next(values))
        years << values[1].text.left(4);
    // The rows named "Year 9999", "Pre-1900 years" and "Pre-1000 years" keep their years.
    EXPECT_TRUE(years.contains("9999")) << years.join(',').toStdString();
    EXPECT_TRUE(std::any_of(years.begin(), years.end(), [](const QString &y) { return y.toInt() < 1900; }))
        << years.join(',').toStdString();
    EXPECT_TRUE(std::any_of(years.begin(), years.end(), [](const QString &y) { return y.toInt() < 1000; }))
        << years.join(',').toStdString();

    AccessDatabase nwind(fixture("nwind.mdb"));
    nwind.openTable("Employees");
    std::map<QString, std::pair<int, int>> types;
    for (const AccessColumn &c : nwind.columns())
        types[c.name] = {c.type, c.size};
    // As mdb-schema writes them: Text (20), Memo, OLE, Long Integer, DateTime.
    EXPECT_EQ(types["LastName"], std::make_pair(int(AccessText), 20));
    EXPECT_EQ(types["FirstName"], std::make_pair(int(AccessText), 10));
    EXPECT_EQ(types["Notes"].first, int(AccessMemo));
    EXPECT_EQ(types["Photo"].first, int(AccessOle));
    EXPECT_EQ(types["EmployeeID"].first, int(AccessLong));
    EXPECT_EQ(types["BirthDate"].first, int(AccessDate));
}

TEST(AccessDatabase, FilesThatAreNoDatabaseAreRefusedWithAClearErrorAndLeftAlone)
{
    REQUIRE_ACCESS_FIXTURES();
    QTemporaryDir dir;
    const QByteArray whole = [] {
        QFile f(fixture("nwind.mdb"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    // The inputs are plain CSV text, an empty file, and nwind.mdb cut to its first 64 bytes and to
    // its first 8192 bytes.
    const Case cases[] = {
        {"text.mdb", "ID,NAME\r\n1,Smith\r\n", "is not an Access database"},
        {"empty.mdb", "", "is not an Access database"},
        {"header.mdb", whole.left(64), "is not an Access database or is damaged"},
        {"twopages.mdb", whole.left(8192), "is not an Access database or is damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // Construction must throw an AccessError whose message holds the expected words; opening
        // without a throw counts as a failure.
        try {
            AccessDatabase db(path);
            ADD_FAILURE() << "opened";
        } catch (const AccessError &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
        // A refused file must still hold exactly the bytes that were written.
        QFile back(path);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), c.bytes);
    }
    // A path with no file and an unknown table name must also throw.
    EXPECT_THROW(AccessDatabase(dir.filePath("missing.mdb")), AccessError);
    AccessDatabase db(fixture("nwind.mdb"));
    EXPECT_THROW(db.openTable("No such table"), AccessError);
}

} // namespace

namespace
{

// Reads every row of every table in a child process whose address space is capped at 2 GB:
// 0 when all was read, 2 when memory ran out, 3 on another error, or 100 + the signal.
int readAllUnderTwoGigabytes(const QString &path)
{
    // Forking keeps the capped address space, and any crash, out of the test process.
    const pid_t child = ::fork();
    if (child == 0) {
        // 2 GiB is set as both the soft and the hard RLIMIT_AS, so allocations beyond it fail, and
        // a failing new throws std::bad_alloc.
        const rlim_t cap = rlim_t(2) * 1024 * 1024 * 1024;
        rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
        // The code goes to _exit, which ends the child without running the exit handlers and
        // static destructors it inherited.
        int code = 0;
        try {
            AccessDatabase db(path);
            std::vector<AccessValue> values;
            for (const QString &table : db.tables()) {
                db.openTable(table);
                // Every row is read and thrown away; only whether reading finishes or fails
                // matters.
                while (db.next(values)) {
                }
            }
        } catch (const std::bad_alloc &) {
            code = 2;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit returns its code, while death by a signal returns 100 plus the signal number,
    // for example 111 for SIGSEGV (11).
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

} // namespace

TEST(AccessDatabase, EveryTableIsReadUnderATwoGigabyteAddressSpace)
{
    REQUIRE_ACCESS_FIXTURES();
    for (const char *name : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"}) {
        SCOPED_TRACE(name);
        // Each database must be read in full in the child, which then exits with 0.
        EXPECT_EQ(readAllUnderTwoGigabytes(fixture(name)), 0);
    }
}
