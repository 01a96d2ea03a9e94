// Case-table benchmarks, each next to reading the same files with cat into /dev/null:
//   Walk: open a table of 10,000 records with 10 KB documents and read every document's bytes.
//   Filter: count the records of a 100,000-record table that pass
//           (AGE > 30) .AND. ('x' $ TRIM(NAME)) (the filter bound to the record layout, counted
//           on every usable CPU; records per second of wall time), and the same through the
//           general evaluator one record at a time (the count both must give).
//   Index: build PADR(TRIM(NAME),100)+DTOS(BORN) over the 100,000 records.
//   Pack: pack the 10,000-record table, which writes the table and its memo file anew and swaps
//         them in (nothing is deleted, so every run does the whole work).
// The tables are generated once per run into a temporary folder.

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
        p.waitForFinished(-1);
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
    for (auto _ : state) {
        DbfTable t;
        t.setFileName(tables().walkTable);
        t.open();
        const int doc = t.fieldIndex(QStringLiteral("INTERVIEW"));
        TableCursor c(t);
        for (c.first(); !c.eof(); c.next()) {
            const QByteArray d = c.blob(doc);
            bytes += d.size();
            benchmark::DoNotOptimize(d.constData());
        }
        t.close();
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
    if (!right)
        state.SkipWithError("the filter's count is not the one the general evaluator gives");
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
    if (n <= 0 || n >= t.recordCount())
        state.SkipWithError("the general evaluator passed no record or every record");
    state.SetItemsProcessed(state.iterations() * t.recordCount());
}

void BM_Index100k(benchmark::State &state)
{
    DbfTable t;
    t.setFileName(tables().bigTable);
    t.open();
    QTemporaryDir dir;
    for (auto _ : state)
        t.createIndex(dir.filePath(QStringLiteral("BIG.IDX")), QStringLiteral("MAIN"),
                      QStringLiteral("PADR(TRIM(NAME),100)+DTOS(BORN)"));
}

void BM_PackWalkTable(benchmark::State &state)
{
    DbfTable t;
    t.setFileName(tables().walkTable);
    t.open();
    for (auto _ : state)
        t.pack();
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
    benchmark::Initialize(&argc, argv);
    tables();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
