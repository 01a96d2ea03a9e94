// Case-table benchmarks, each next to reading the same files with cat into /dev/null:
//   Walk: open a table of 10,000 records with 10 KB documents and read every document's bytes.
//   Filter: count the records of a 100,000-record table that pass
//           (AGE > 30) .AND. ('x' $ TRIM(NAME)) (the filter bound to the record layout, counted
//           on every usable CPU; records per second of wall time), and the same through the
//           general evaluator one record at a time (the count both must give).
//   Index: build PADR(TRIM(NAME),100)+DTOS(BORN) over the 100,000 records.
//   Pack: pack the 10,000-record table, which writes the table and its memo file anew and swaps
//         them in (nothing is deleted, so every run does the whole work).
// The tables are generated once per run into a temporary folder. Each benchmark checks its work:
// cat ended without error; the walk read every document whole; the index orders every record by
// its key; the pack kept every record with its document.

#include "bench/common/BenchmarkCheck.h"
#include "bench/common/TableDocuments.h"
#include "bench/generator/CaseTableGenerator.h"
#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "platform/text/Cpus.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace corvanel;

namespace
{

// Bytes per second in megabytes of 10^6 bytes, printed as "MB=<n>/s" (the library's own
// bytes_per_second is printed in units of 2^20 bytes under "M/s").
benchmark::Counter megabytesPerSecond(double bytes)
{
    return benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

struct Tables {
    QTemporaryDir dir;
    QString walkTable, bigTable;
    bench::TableDocuments walkDocuments; // as generated
    Tables()
    {
        bench::GeneratorOptions walk;
        walk.records = 10000;
        walk.documentSize = 10 * 1024;
        walk.tableName = QStringLiteral("WALK.DBF");
        walkTable = bench::GenerateCaseTable(dir.path(), walk);
        bench::GeneratorOptions big;
        big.records = 100000;
        big.documentSize = 200;
        big.tableName = QStringLiteral("BIG.DBF");
        bigTable = bench::GenerateCaseTable(dir.path(), big);
        DbfTable t;
        t.setFileName(walkTable);
        t.open();
        walkDocuments = bench::DocumentsOf(t);
    }
};

Tables &tables()
{
    static Tables t;
    return t;
}

QString memoOf(const QString &table)
{
    return table.left(table.size() - 3) + QStringLiteral("FPT");
}

void catFiles(benchmark::State &state, const QString &table)
{
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("cat"), {table, memoOf(table)});
        const bool finished = p.waitForFinished(-1);
        if (!bench::Check(state, finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                          QStringLiteral("cat failed (exit code %1): %2")
                              .arg(p.exitCode())
                              .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed())))
            break;
    }
}

void BM_CatWalkFiles(benchmark::State &state)
{
    catFiles(state, tables().walkTable);
}
void BM_CatBigFiles(benchmark::State &state)
{
    catFiles(state, tables().bigTable);
}

void BM_WalkDocuments(benchmark::State &state)
{
    qint64 bytes = 0;
    const bench::TableDocuments expected = tables().walkDocuments;
    for (auto _ : state) {
        DbfTable t;
        t.setFileName(tables().walkTable);
        t.open();
        const int doc = t.fieldIndex(QStringLiteral("INTERVIEW"));
        TableCursor c(t);
        int walked = 0;
        qint64 walkedBytes = 0;
        for (c.first(); !c.eof(); c.next()) {
            const QByteArray d = c.blob(doc);
            walkedBytes += d.size();
            ++walked;
            benchmark::DoNotOptimize(d.constData());
        }
        t.close();
        bytes += walkedBytes;
        if (!bench::Check(state, walked == expected.count && walkedBytes == expected.bytes && walked == 10000,
                          QStringLiteral("the walk read %1 documents of %2 bytes; the table holds %3 of %4")
                              .arg(walked)
                              .arg(walkedBytes)
                              .arg(expected.count)
                              .arg(expected.bytes)))
            break;
    }
    state.counters["MB"] = megabytesPerSecond(bytes);
}

// The records that pass the filter, one by one through the general evaluator: what every count
// must give.
int filterCountOneByOne(DbfTable &t)
{
    const XbaseExpr e = t.compile(QStringLiteral("(AGE > 30) .AND. ('x' $ TRIM(NAME))"));
    int n = 0;
    for (int r = 1; r <= t.recordCount(); ++r)
        n += t.evaluateOn(r, e).b ? 1 : 0;
    return n;
}

// The count runs on every usable CPU: the figure is records per second of wall time, and every
// count must be the one the general evaluator gives (some records pass, not all).
void BM_Filter100k(benchmark::State &state)
{
    DbfTable t;
    t.setFileName(tables().bigTable);
    t.open();
    const int expected = filterCountOneByOne(t);
    t.setFilter(QStringLiteral("(AGE > 30) .AND. ('x' $ TRIM(NAME))"));
    t.setFiltered(true);
    bool right = expected > 0 && expected < t.recordCount();
    for (auto _ : state) {
        const int n = t.count();
        right = right && n == expected;
        benchmark::DoNotOptimize(n);
    }
    bench::Check(state, right,
                 QStringLiteral("the filter's count is not the one the general evaluator gives"));
    state.counters["passed"] = expected;
    state.counters["threads"] = UsableCpuCount();
    state.SetItemsProcessed(state.iterations() * t.recordCount());
}

// The same filter through the general evaluator (texts decoded, values built per record), as
// every filter ran before it was bound to the record layout.
void BM_Filter100kGeneral(benchmark::State &state)
{
    DbfTable t;
    t.setFileName(tables().bigTable);
    t.open();
    int n = 0;
    for (auto _ : state) {
        n = filterCountOneByOne(t);
        benchmark::DoNotOptimize(n);
    }
    bench::Check(state, n > 0 && n < t.recordCount(),
                 QStringLiteral("the general evaluator passed no record or every record"));
    state.SetItemsProcessed(state.iterations() * t.recordCount());
}

void BM_Index100k(benchmark::State &state)
{
    DbfTable t;
    t.setFileName(tables().bigTable);
    t.open();
    QTemporaryDir dir;
    const QString key = QStringLiteral("PADR(TRIM(NAME),100)+DTOS(BORN)");
    for (auto _ : state)
        t.createIndex(dir.filePath(QStringLiteral("BIG.IDX")), QStringLiteral("MAIN"), key);
    // The index is the table's order: every record once, by its key.
    const XbaseExpr e = t.compile(key);
    std::vector<char> seen(std::size_t(t.recordCount()) + 1, 0);
    int visited = 0, outOfOrder = 0;
    QString last;
    for (t.first(); !t.eof(); t.next()) {
        const QString k = t.evaluateOn(t.recNo(), e).s;
        outOfOrder += visited > 0 && k < last ? 1 : 0;
        seen[std::size_t(t.recNo())] = 1;
        last = k;
        ++visited;
    }
    const auto distinct = std::count(seen.begin(), seen.end(), 1);
    bench::Check(state, t.hasIndex() && visited == 100000 && distinct == visited && outOfOrder == 0,
                 QStringLiteral("the index order visits %1 records (%2 distinct) of 100000, %3 out of order")
                     .arg(visited)
                     .arg(distinct)
                     .arg(outOfOrder));
}

void BM_PackWalkTable(benchmark::State &state)
{
    DbfTable t;
    t.setFileName(tables().walkTable);
    t.open();
    for (auto _ : state)
        t.pack();
    // Nothing was deleted: every record stays with its document.
    const bench::TableDocuments kept = bench::DocumentsOf(t);
    bench::Check(state, kept == tables().walkDocuments,
                 QStringLiteral("the pack kept %1 documents of %2 bytes, not %3 of %4")
                     .arg(kept.count)
                     .arg(kept.bytes)
                     .arg(tables().walkDocuments.count)
                     .arg(tables().walkDocuments.bytes));
}

BENCHMARK(BM_CatWalkFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkDocuments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatBigFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Filter100kGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Index100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackWalkTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tables();
    return bench::RunBenchmarks(argc, argv);
}
