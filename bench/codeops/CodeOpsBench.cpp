// Project-wide code operations on a table of 10,000 cases, each with a 10 KB document holding 50
// codings (ten codes, so every code is used in nearly every document):
//   RenameCode: FastChangeCodes renames one code in every document (back and forth between two
//               names, so every run does the same work); each changed record is posted.
//   ClearAllCodings is left out: it is a one-off.
//   Pack: the table engine's pack of the same table (writes the table and its memo file anew).
// The table is generated once per run into a temporary folder. Each benchmark checks its work
// against what the generated documents hold, read once with the bookmark reader: the rename
// changed every document and coding of the code; the lost codes are every code used but the one
// named; the pack kept every document.

#include "bench/common/BenchmarkCheck.h"
#include "bench/common/RtfDocGen.h"
#include "bench/common/TableDocuments.h"
#include "bench/generator/CaseTableGenerator.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "workspace/coding/CodeOperations.h"

#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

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

// The code of a coding's name (the part before the colon).
QString codeOf(const QString &name)
{
    return name.section(QLatin1Char(':'), 0, 0);
}

QStringList sortedWithoutCase(QStringList list)
{
    std::sort(list.begin(), list.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return list;
}

struct Table {
    QTemporaryDir dir;
    QString path = generate(dir, QStringLiteral("CODED.DBF"));
    // What the generated documents hold.
    int conflitDocuments = 0; // documents with a coding of "Conflit"
    int conflitCodings = 0;
    QStringList codes; // every code used, sorted without case
    Table()
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        const int field = t.fieldIndex(QStringLiteral("INTERVIEW"));
        QSet<QString> used;
        for (int r = 1; r <= t.recordCount(); ++r) {
            int conflit = 0;
            for (const QString &name : BookmarkDoc(t.memoAt(t.recordData(r), r, field)).bookmarkNames()) {
                used.insert(codeOf(name));
                conflit += codeOf(name) == QLatin1String("Conflit") ? 1 : 0;
            }
            conflitDocuments += conflit > 0 ? 1 : 0;
            conflitCodings += conflit;
        }
        codes = sortedWithoutCase(used.values());
    }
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
    const Table &expected = table();
    for (auto _ : state) {
        const WalkResult r = forth
                                 ? FastChangeCodes(t, QStringLiteral("Conflit"), QStringLiteral("Conflict"))
                                 : FastChangeCodes(t, QStringLiteral("Conflict"), QStringLiteral("Conflit"));
        documents = r.documentsChanged;
        forth = !forth;
        // Every document and coding of the code renamed, and no other.
        if (!bench::Check(
                state,
                r.complete() && r.visited == 10000 && r.documentsChanged == expected.conflitDocuments &&
                    r.codingsChanged == expected.conflitCodings,
                QStringLiteral("%1 records walked, %2 documents and %3 codings changed; not 10000, %4 and "
                               "%5%6")
                    .arg(r.visited)
                    .arg(r.documentsChanged)
                    .arg(r.codingsChanged)
                    .arg(expected.conflitDocuments)
                    .arg(expected.conflitCodings)
                    .arg(r.error.isEmpty() ? QString() : QStringLiteral(" (") + r.error + QLatin1Char(')'))))
            break;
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
    WalkResult r;
    for (auto _ : state) {
        lost.clear();
        r = FindLostCodes(t, {QStringLiteral("Famille")}, lost);
    }
    t.close();
    // Every code used but the one named, each once.
    QStringList expected = table().codes;
    expected.removeAll(QStringLiteral("Famille"));
    bench::Check(state,
                 r.complete() && r.visited == 10000 && expected.size() == 9 &&
                     sortedWithoutCase(lost) == expected,
                 QStringLiteral("the lost codes are \"%1\", not \"%2\"")
                     .arg(lost.join(QLatin1String(", ")), expected.join(QLatin1String(", "))));
}

void BM_PackSameTable(benchmark::State &state)
{
    DbfTable t;
    t.setFileName(table().path);
    t.open();
    const bench::TableDocuments before = bench::DocumentsOf(t);
    for (auto _ : state)
        t.pack();
    // Nothing was deleted: every record stays with its document.
    const bench::TableDocuments kept = bench::DocumentsOf(t);
    bench::Check(state, kept == before && kept.count == 10000,
                 QStringLiteral("the pack kept %1 documents of %2 bytes, not the %3 of %4 bytes it was given")
                     .arg(kept.count)
                     .arg(kept.bytes)
                     .arg(before.count)
                     .arg(before.bytes));
    t.close();
}

// Pack first, so the memo file is the generated one for the rename runs as well.
BENCHMARK(BM_PackSameTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenameCodeEverywhere)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PackSameTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindLostCodes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunBenchmarks(argc, argv);
}
