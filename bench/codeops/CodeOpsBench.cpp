// Project-wide code operations on a table of 10,000 cases, each with a 10 KB document holding 50
// codings (ten codes, so every code is used in nearly every document):
//   RenameCode: FastChangeCodes renames one code in every document (back and forth between two
//               names, so every run does the same work); each changed record is posted.
//   ClearAllCodings is left out: it is a one-off.
//   Pack: the table engine's pack of the same table (writes the table and its memo file anew).
// The table is generated once per run into a temporary folder.

#include "bench/common/RtfDocGen.h"
#include "bench/generator/CaseTableGenerator.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "workspace/coding/CodeOperations.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace corvanel;

namespace
{

QString generate(QTemporaryDir &dir, const QString &name)
{
    bench::GeneratorOptions options;
    options.records = 10000;
    options.documentSize = 10 * 1024;
    options.tableName = name;
    return bench::GenerateCaseTable(dir.path(), options, [](int recNo, int size, std::mt19937 &) {
        bench::RtfDocOptions o;
        o.seed = std::uint64_t(recNo);
        o.approxBytes = size;
        o.codings = 50;
        return bench::generateCodedRtf(o);
    });
}

struct Table {
    QTemporaryDir dir;
    QString path = generate(dir, QStringLiteral("CODED.DBF"));
};

Table &table()
{
    static Table t;
    return t;
}

void BM_RenameCodeEverywhere(benchmark::State &state)
{
    DbfTable t;
    t.setFileName(table().path);
    t.open();
    bool forth = true;
    int documents = 0;
    for (auto _ : state) {
        const WalkResult r = forth
                                 ? FastChangeCodes(t, QStringLiteral("Conflit"), QStringLiteral("Conflict"))
                                 : FastChangeCodes(t, QStringLiteral("Conflict"), QStringLiteral("Conflit"));
        documents = r.documentsChanged;
        forth = !forth;
        if (!r.complete())
            state.SkipWithError(r.error.toStdString().c_str());
    }
    state.counters["documents"] = documents;
    t.close();
}

void BM_FindLostCodes(benchmark::State &state)
{
    DbfTable t;
    t.setFileName(table().path);
    t.open();
    QStringList lost;
    for (auto _ : state)
        FindLostCodes(t, {QStringLiteral("Famille")}, lost);
    t.close();
}

void BM_PackSameTable(benchmark::State &state)
{
    DbfTable t;
    t.setFileName(table().path);
    t.open();
    for (auto _ : state)
        t.pack();
    t.close();
}

// Pack first, so the memo file is the generated one for the rename runs as well.
BENCHMARK(BM_PackSameTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenameCodeEverywhere)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PackSameTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindLostCodes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
