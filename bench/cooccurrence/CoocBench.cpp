// Times of the co-occurrence window's computations on generated data:
//  - codes: co-occurrence of 50 codes over 10,000 cases x 50 codings, beyond the walk;
//  - cases: similarity of 3,000 profiles x 50 codes, beside numpy.corrcoef of the same matrix;
//  - clustering of those 3,000 cases, beside scipy's average linkage on the same distances;
//  - the statistics grid of 3,000 cases opened, and a 3,000-leaf dendrogram scrolled a page.
// The numpy/scipy side runs in the same run (tools/refgen/cooc_timing.py, Debian's python3 with
// python3-scipy) and the ratios are printed. Run: build/bench/cooccurrence/bench_cooccurrence

#include "analysis/cooccurrence/Clustering.h"
#include "analysis/cooccurrence/CoocRun.h"
#include "analysis/cooccurrence/CoocStatistics.h"
#include "platform/charts/Dendrogram.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace corvanel;

namespace
{

template <class F> double bestOf(int runs, F f)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

std::vector<CoocInputDocument> codedCases(int cases, int codings, const QStringList &codes, std::mt19937 &rng)
{
    std::vector<CoocInputDocument> docs(static_cast<std::size_t>(cases));
    std::uniform_int_distribution<int> code(0, int(codes.size()) - 1), len(5, 400), gap(0, 300);
    for (int c = 0; c < cases; ++c) {
        auto &d = docs[std::size_t(c)];
        d.recNo = c + 1;
        int pos = 0;
        for (int s = 0; s < codings; ++s) {
            CoocInputSegment seg;
            seg.code = codes[code(rng)];
            // Overlapping codings: each starts a little after the previous one.
            pos += gap(rng) / 3;
            seg.startPos = pos;
            seg.endPos = pos + len(rng);
            seg.startPara = seg.startPos / 500;
            seg.endPara = seg.endPos / 500;
            d.segments.push_back(seg);
        }
        d.words = pos / 5 + 100;
    }
    return docs;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::mt19937 rng(20261213);
    QStringList codes;
    for (int i = 0; i < 50; ++i)
        codes.append(QStringLiteral("Code %1").arg(i, 2, 10, QLatin1Char('0')));

    // ---- codes ----
    const auto docs = codedCases(10000, 50, codes, rng);
    static const char *indicators[] = {"Within case", "Window of 5 paragraphs", "Segment overlap",
                                       "Same segment"};
    std::printf("Codes: 50 codes, 10,000 cases x 50 codings (beyond the walk; files written)\n");
    QTemporaryDir dir;
    for (int ind = 0; ind < 4; ++ind) {
        const double t = bestOf(3, [&] {
            CoocOptions o;
            o.chosenCodes = codes;
            o.indicator = CoocIndicator(ind);
            CoocRun run(o);
            for (const auto &d : docs)
                run.addDocument(d);
            CoocRun::Hooks h;
            h.folder = dir.path() + "/";
            const CoocOutcome out = run.finish(h);
            if (out.status != CoocStatus::Done)
                std::printf("  unexpected status\n");
        });
        std::printf("  %-24s %8.1f ms   (goal < 200 ms)\n", indicators[ind], t * 1e3);
    }

    // ---- cases ----
    const int k = 3000, m = 50;
    std::vector<float> profiles(std::size_t(k) * m);
    {
        // Cases drawn around 12 profiles, so that the tree has structure.
        std::uniform_int_distribution<int> group(0, 11), noise(0, 2);
        std::uniform_int_distribution<int> base(0, 4);
        std::vector<int> centres(12 * m);
        for (int &c : centres)
            c = base(rng);
        for (int i = 0; i < k; ++i) {
            const int g = group(rng);
            for (int c = 0; c < m; ++c)
                profiles[std::size_t(i) * m + c] = float(centres[std::size_t(g * m + c)] + noise(rng));
        }
    }
    std::vector<float> sim;
    std::vector<double> exact;
    const double tSim = bestOf(5, [&] { CaseSimilarity(profiles, k, m, sim, nullptr); });
    const double tSim4 = bestOf(3, [&] { CaseSimilarity(profiles, k, m, sim, nullptr, 4); });
    CaseSimilarity(profiles, k, m, sim, &exact);

    // ---- clustering ----
    ClusterTree tree;
    const double tClu = bestOf(3, [&] {
        std::vector<float> work = sim;
        AgglomerateClusters(work, k, tree);
    });
    OrderDendrogramLeaves(tree);

    // ---- the judges ----
    const QString dataPath = dir.path() + "/profiles.f32";
    {
        QFile f(dataPath);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char *>(profiles.data()), qint64(profiles.size() * sizeof(float)));
    }
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(CORVANEL_SOURCE_DIR "/tools/refgen/cooc_timing.py"), dataPath,
              QString::number(k), QString::number(m)});
    py.waitForFinished(600000);
    const QString pyOut = QString::fromUtf8(py.readAllStandardOutput());
    double tCorr = 0, tLink = 0;
    QString heights;
    for (const QString &line : pyOut.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("corrcoef ")))
            tCorr = line.mid(9).toDouble();
        else if (line.startsWith(QLatin1String("linkage ")))
            tLink = line.mid(8).toDouble();
        else if (line.startsWith(QLatin1String("heights ")))
            heights = line.mid(8);
    }
    std::printf("\nCases: similarity of 3,000 profiles x 50 codes\n");
    std::printf("  ours (default)            %8.1f ms\n  ours (four threads)       %8.1f ms\n", tSim * 1e3,
                tSim4 * 1e3);
    if (tCorr > 0)
        std::printf("  numpy.corrcoef            %8.1f ms   ratio ours/numpy %.2f\n", tCorr * 1e3,
                    tSim / tCorr);
    else
        std::printf("  numpy.corrcoef            not run (%s)\n",
                    qPrintable(QString::fromUtf8(py.readAllStandardError())));
    std::printf("\nClustering n = 3,000 (average linkage)\n  ours                      %8.1f ms\n",
                tClu * 1e3);
    if (tLink > 0)
        std::printf("  scipy linkage('average')  %8.1f ms   ratio ours/scipy %.2f\n", tLink * 1e3,
                    tClu / tLink);
    std::printf("  first heights: ours");
    for (int j = 0; j < 5; ++j)
        std::printf(" %.9f", 1.0 - tree.levels[std::size_t(j)]);
    std::printf("\n                 scipy %s\n", qPrintable(heights));

    // ---- statistics grid ----
    auto outcome = std::make_shared<CoocOutcome>();
    outcome->result.cases = true;
    outcome->result.n = k;
    for (int i = 0; i < k; ++i)
        outcome->result.items.append(QStringLiteral("Case %1").arg(i + 1));
    outcome->result.similarity = sim;
    outcome->result.similarityExact = exact;
    outcome->tree = tree;
    outcome->steps = ClusterStepLines(tree, outcome->result.items);
    CoocStatistics model;
    QTableView view;
    view.resize(900, 600);
    const double tStats = bestOf(3, [&] {
        model.setResult(outcome, MatrixChoice::Both, {}, {}, QLatin1Char('.'));
        view.setModel(&model);
        view.horizontalHeader()->setDefaultSectionSize(70);
        view.verticalHeader()->setDefaultSectionSize(20);
        view.show();
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    });
    std::printf("\nStatistics page, 3,000 cases (%d x %d cells): opened in %.1f ms (goal < 1000 ms)\n",
                model.rows(), model.columns(), tStats * 1e3);

    // ---- dendrogram ----
    DendrogramInput in;
    for (const int item : tree.leafOrder)
        in.leaves.append(outcome->result.items[item - 1]);
    const auto membership = AssignClusters(tree, 8);
    for (int i = 0; i < k; ++i)
        in.clusters.insert(outcome->result.items[i], membership[std::size_t(i)]);
    for (std::size_t s = 0; s < tree.levels.size(); ++s)
        in.merges.push_back({outcome->result.items[tree.mergeFirst[s] - 1],
                             outcome->result.items[tree.mergeSecond[s] - 1], std::min(1.0, tree.levels[s])});
    in.nbClusters = 8;
    in.bySimilarity = true;
    DendrogramLayout layout;
    const double tLayout = bestOf(3, [&] { layout = LayoutDendrogram(in, 800, 600); });
    QImage screen(800, 600, QImage::Format_RGB32);
    int page = 0;
    const double tPage = bestOf(20, [&] {
        QPainter p(&screen);
        const QRect band(0, 600 * (++page % 50) + 20000, 800, 600);
        p.translate(0, -band.top());
        DrawDendrogram(p, layout, band);
    });
    std::printf("\nDendrogram of 3,000 leaves (%d x %d pixels): layout %.1f ms, one page scrolled %.2f ms "
                "(goal < 16 ms)\n",
                layout.size.width(), layout.size.height(), tLayout * 1e3, tPage * 1e3);
    return 0;
}
