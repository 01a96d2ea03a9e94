// The hits of one heat-map cell over a generated project of 10,000 cases (50 codings per
// document), against the plain bookmark listing of the same cases' documents (names, ranges,
// coded text and its cleaning), both on one thread; then the hits on every core.
// Aim: the hits no slower than 1.2 times the listing. Checked: the hits on one thread and on
// every core are the codings the listing found, case by case, with their texts.
// Run: build/bench/heatmap/bench_heatmap_hits [cases]

#include "analysis/heatmap/HeatHits.h"
#include "bench/common/Check.h"
#include "bench/common/RtfDocGen.h"
#include "bench/generator/CaseTableGenerator.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "store/base/TextHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace corvanel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int cases = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;
    QTemporaryDir dir;
    bench::GeneratorOptions o;
    o.records = cases;
    o.documentSize = 4 * 1024;
    const QString path = bench::GenerateCaseTable(dir.path(), o, [](int recNo, int size, std::mt19937 &) {
        return bench::generateCodedRtf({std::uint64_t(recNo) * 7919u + 1, size, 50});
    });
    DbfTable table;
    table.setFileName(path);
    table.open();
    const int field = table.fieldIndex(QStringLiteral("INTERVIEW"));
    const CoderAccess everyone{QStringLiteral("11111111111111111111"), QStringLiteral("Marie")};

    // The table of codes by SCHOOL (six groups).
    QStringList codes;
    {
        TableCursor c(table);
        c.first();
        for (const QString &name : BookmarkDoc(c.blob(field)).bookmarkNames())
            if (name.contains(QLatin1Char(':')) && !codes.contains(name.section(QLatin1Char(':'), 0, 0)))
                codes.append(name.section(QLatin1Char(':'), 0, 0));
    }
    FrequencyRequest request;
    request.codes = codes;
    request.fields = {field};
    request.groupField = table.fieldIndex(QStringLiteral("SCHOOL"));
    CodingWalkOptions walk;
    walk.access = everyone;
    walk.eventInterval = 0;
    FrequencyTable frequencies;
    QElapsedTimer t;
    t.start();
    TabulateCodes(
        table, request, walk, [](const QString &raw) { return raw; }, frequencies);
    std::printf("table of %lld codes by %zu groups over %d cases: %.3f s\n",
                static_cast<long long>(codes.size()), frequencies.groups.size(), cases,
                double(t.nsecsElapsed()) / 1e9);

    const std::vector<int> chosen = HeatHitCases(frequencies, {0});
    const QString code = frequencies.codes.value(0).toUpper();
    // Best of five runs each (the machine may be busy).
    const auto bestOf = [](const auto &f) {
        double best = 1e30;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer clock;
            clock.start();
            f();
            best = std::min(best, double(clock.nsecsElapsed()) / 1e9);
        }
        return best;
    };
    long long listed = 0;
    // The listing; names, when given, receives the cell's codings as "record, tab, name" (after
    // the timed runs).
    const auto listCell = [&](QStringList *names) {
        listed = 0;
        TableCursor c(table);
        for (c.first(); !c.eof(); c.next()) {
            if (!std::binary_search(chosen.begin(), chosen.end(), c.recNo()))
                continue;
            const BookmarkDoc doc(c.blob(field));
            for (const QString &name : doc.bookmarkNames()) {
                if (!name.contains(QLatin1Char(':')) ||
                    name.section(QLatin1Char(':'), 0, 0).toUpper() != code)
                    continue;
                const auto r = doc.bookmark(name);
                QString clean;
                CountWords(doc.plainText(r->innerStart(), r->innerLength()), &clean);
                listed += clean.size() > 0;
                if (names)
                    *names << QString::number(c.recNo()) + QLatin1Char('\t') + name;
            }
        }
    };
    const double listing = bestOf([&] { listCell(nullptr); });
    QStringList listedCodings;
    listCell(&listedCodings);
    std::printf("plain bookmark listing of the cell's %zu cases: %.3f s (%lld codings)\n", chosen.size(),
                listing, listed);

    for (int threads : {1, 0}) {
        CodingWalkOptions w = walk;
        w.threads = threads;
        std::vector<HeatHit> hits;
        const double took = bestOf([&] {
            ListHeatHits(table, frequencies, HeatHitRequest{{0}, {0}, {field}}, w, hits);
        });
        std::printf("hits of one cell, %s: %.3f s (%zu hits); ratio to the listing %.2f (aim <= 1.2)\n",
                    threads == 1 ? "one thread" : "every core", took, hits.size(), took / listing);
        // The hits are the listed codings (compared sorted: the hits come in the order of their
        // start marks, the listing's names in its own), each with its text.
        QStringList found;
        int withText = 0;
        for (const HeatHit &h : hits) {
            found << QString::number(h.recNo) + QLatin1Char('\t') + h.bookmark;
            withText += h.text.isEmpty() ? 0 : 1;
        }
        QStringList expected = listedCodings;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        bench::Require(!chosen.empty() && !expected.isEmpty() && found == expected && withText == int(listed),
                       QStringLiteral("%1: %2 hits (%3 with text), the listing %4 codings (%5 with text)")
                           .arg(QLatin1String(threads == 1 ? "one thread" : "every core"))
                           .arg(found.size())
                           .arg(withText)
                           .arg(expected.size())
                           .arg(listed));
    }
    return 0;
}
