// Times of the co-occurrence window's computations on generated data:
//  - codes: co-occurrence of 50 codes over 10,000 cases x 50 codings, beyond the walk;
//  - cases: similarity of 3,000 profiles x 50 codes, beside numpy.corrcoef of the same matrix;
//  - clustering of those 3,000 cases, beside scipy's average linkage on the same distances;
//  - the statistics grid of 3,000 cases opened, and a 3,000-leaf dendrogram scrolled a page.
// The numpy/scipy side runs in the same run (tools/refgen/cooc_timing.py, Debian's python3 with
// python3-scipy) and the ratios are printed. Run: build/bench/cooccurrence/bench_cooccurrence
//
// Checked: every run of the codes ended done with every segment counted; the similarities agree
// with numpy's and do not depend on the threads; the merge heights agree with scipy's; the grid
// and the dendrogram hold every case.

#include "analysis/cooccurrence/Clustering.h"
#include "analysis/cooccurrence/CoocRun.h"
#include "analysis/cooccurrence/CoocStatistics.h"
#include "bench/common/Check.h"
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
#include <cmath>
#include <cstdio>
#include <random>

using namespace corvanel;

namespace
{

// Runs f the given number of times and returns the shortest wall time in seconds, so one slow run
// does not count.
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

// Cases get record numbers from 1, and each holds `codings` segments with random codes. Each start
// moves forward 0 to 100 positions and each length runs 5 to 400, so neighbouring segments often
// overlap.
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
            // Paragraphs are taken as 500 positions each: a segment from 1,200 to 1,450 lies in
            // paragraph 2 only.
            seg.startPara = seg.startPos / 500;
            seg.endPara = seg.endPos / 500;
            d.segments.push_back(seg);
        }
        // Word count at five positions per word up to the last start, plus 100.
        d.words = pos / 5 + 100;
    }
    return docs;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed seed, so every run times the same cases and profiles.
    std::mt19937 rng(20261213);
    QStringList codes;
    // Two-digit numbers, so that Code 07 sorts before Code 10 as text.
    for (int i = 0; i < 50; ++i)
        codes.append(QStringLiteral("Code %1").arg(i, 2, 10, QLatin1Char('0')));

    // ---- codes ----
    const auto docs = codedCases(10000, 50, codes, rng);
    static const char *indicators[] = {"Within case", "Window of 5 paragraphs", "Segment overlap",
                                       "Same segment"};
    std::printf("Codes: 50 codes, 10,000 cases x 50 codings (beyond the walk; files written)\n");
    QTemporaryDir dir;
    // The loop index is cast to CoocIndicator and also picks the printed label, so the labels
    // follow the values 0 to 3 in order.
    for (int ind = 0; ind < 4; ++ind) {
        const double t = bestOf(3, [&] {
            CoocOptions o;
            o.chosenCodes = codes;
            o.indicator = CoocIndicator(ind);
            // A fresh run each time; adding every document and finishing are both inside the timed
            // call.
            CoocRun run(o);
            for (const auto &d : docs)
                run.addDocument(d);
            CoocRun::Hooks h;
            // finish writes into the temporary folder, which is removed when dir is destroyed at
            // the end of main.
            h.folder = dir.path() + "/";
            const CoocOutcome out = run.finish(h);
            // Done, with every code and every segment of the cases counted, and a tree of the codes.
            int segments = 0;
            for (const int count : out.result.itemCounts)
                segments += count;
            // 50 codes give 49 merges in the tree of codes, and 10,000 cases of 50 codings give
            // 500,000 counted segments.
            bench::Require(out.status == CoocStatus::Done && out.result.n == 50 && segments == 10000 * 50 &&
                               out.tree.levels.size() == 49,
                           QStringLiteral("%1: status %2, %3 codes, %4 segments, %5 merges (not done, 50, "
                                          "500000, 49)")
                               .arg(QLatin1String(indicators[ind]))
                               .arg(int(out.status))
                               .arg(out.result.n)
                               .arg(segments)
                               .arg(out.tree.levels.size()));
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
        // Twelve centres of 50 values in 0..4. Each case copies one centre and adds 0 to 2 per
        // code, so values run 0 to 6 and cases of one group stay close.
        std::vector<int> centres(12 * m);
        for (int &c : centres)
            c = base(rng);
        for (int i = 0; i < k; ++i) {
            const int g = group(rng);
            for (int c = 0; c < m; ++c)
                profiles[std::size_t(i) * m + c] = float(centres[std::size_t(g * m + c)] + noise(rng));
        }
    }
    std::vector<float> sim, sim4;
    std::vector<double> exact;
    const double tSim = bestOf(5, [&] { CaseSimilarity(profiles, k, m, sim, nullptr); });
    const double tSim4 = bestOf(3, [&] { CaseSimilarity(profiles, k, m, sim4, nullptr, 4); });
    // Run once more, untimed, to also fill exact with double-precision values. The check then
    // requires sim4 to equal sim exactly, so the results must not depend on the thread count.
    CaseSimilarity(profiles, k, m, sim, &exact);
    bench::Require(sim.size() == std::size_t(k) * k && exact.size() == sim.size() && sim4 == sim,
                   QStringLiteral("the similarities of four threads differ from those of every thread, or "
                                  "are not %1 x %1")
                       .arg(k));

    // ---- clustering ----
    ClusterTree tree;
    const double tClu = bestOf(3, [&] {
        // Each timed run works on a fresh copy of sim, and the copy's time is part of tClu.
        std::vector<float> work = sim;
        AgglomerateClusters(work, k, tree);
    });
    // Done after timing; the dendrogram below reads tree.leafOrder.
    OrderDendrogramLeaves(tree);

    // ---- the judges ----
    const QString dataPath = dir.path() + "/profiles.f32";
    {
        QFile f(dataPath);
        // Raw floats in row order, k rows of m values, which the script reads using the k and m
        // passed on its command line.
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char *>(profiles.data()), qint64(profiles.size() * sizeof(float)));
    }
    const QString judgedPath = dir.path() + "/similarity.f64";
    QProcess py;
    // The script gets the profile file, k, m and the path for its similarities. It prints its
    // times and heights on standard output.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(CORVANEL_SOURCE_DIR "/tools/refgen/cooc_timing.py"), dataPath,
              QString::number(k), QString::number(m), judgedPath});
    // Up to 600,000 ms to finish. A timeout, a crash or a non-zero exit stops the program with the
    // script's error output.
    const bool pyRan =
        py.waitForFinished(600000) && py.exitStatus() == QProcess::NormalExit && py.exitCode() == 0;
    const QString pyOut = QString::fromUtf8(py.readAllStandardOutput());
    bench::Require(
        pyRan,
        QStringLiteral("numpy and scipy did not run: %1").arg(QString::fromUtf8(py.readAllStandardError())));
    double tCorr = 0, tLink = 0;
    std::vector<double> heights;
    // Lines are matched by prefix: corrcoef and linkage carry seconds, and heights carries
    // space-separated merge heights. The mid offsets 9 and 8 equal the prefix lengths.
    for (const QString &line : pyOut.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("corrcoef ")))
            tCorr = line.mid(9).toDouble();
        else if (line.startsWith(QLatin1String("linkage ")))
            tLink = line.mid(8).toDouble();
        else if (line.startsWith(QLatin1String("heights ")))
            for (const QString &h : line.mid(8).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                heights.push_back(h.toDouble());
    }
    std::printf("\nCases: similarity of 3,000 profiles x 50 codes\n");
    std::printf("  ours (default)            %8.1f ms\n  ours (four threads)       %8.1f ms\n", tSim * 1e3,
                tSim4 * 1e3);
    std::printf("  numpy.corrcoef            %8.1f ms   ratio ours/numpy %.2f\n", tCorr * 1e3, tSim / tCorr);
    // numpy's similarities, all of them, against ours in both precisions.
    std::vector<double> judged(std::size_t(k) * k);
    {
        QFile f(judgedPath);
        // All k*k doubles must be read; a short or missing file stops the program.
        bench::Require(f.open(QIODevice::ReadOnly) && f.read(reinterpret_cast<char *>(judged.data()),
                                                             qint64(judged.size() * sizeof(double))) ==
                                                          qint64(judged.size() * sizeof(double)),
                       QStringLiteral("numpy's similarities were not written"));
    }
    double simDiff = 0, exactDiff = 0;
    // Largest absolute difference over every cell: exact must agree within 1e-12 and the floats
    // within 1e-7.
    for (std::size_t i = 0; i < judged.size(); ++i) {
        exactDiff = std::max(exactDiff, std::fabs(exact[i] - judged[i]));
        simDiff = std::max(simDiff, std::fabs(double(sim[i]) - judged[i]));
    }
    std::printf("  largest difference from numpy: %.3g (double), %.3g (single precision)\n", exactDiff,
                simDiff);
    bench::Require(exactDiff <= 1e-12 && simDiff <= 1e-7,
                   QStringLiteral("the similarities differ from numpy's by %1 (double) and %2 (single), more "
                                  "than 1e-12 and 1e-7")
                       .arg(exactDiff)
                       .arg(simDiff));
    std::printf("\nClustering n = 3,000 (average linkage)\n  ours                      %8.1f ms\n",
                tClu * 1e3);
    std::printf("  scipy linkage('average')  %8.1f ms   ratio ours/scipy %.2f\n", tLink * 1e3, tClu / tLink);
    std::printf("  first heights: ours ");
    for (int j = 0; j < 5; ++j)
        std::printf(" %.9f", 1.0 - tree.levels[std::size_t(j)]);
    std::printf("\n                 scipy");
    for (std::size_t j = 0; j < 5 && j < heights.size(); ++j)
        std::printf(" %.9f", heights[j]);
    // Every merge height, in order (both rise step by step: equal heights may merge other pairs
    // first, so both lists are sorted).
    bench::Require(
        heights.size() == std::size_t(k - 1) && tree.levels.size() == heights.size(),
        QStringLiteral("%1 merges, scipy %2; not %3").arg(tree.levels.size()).arg(heights.size()).arg(k - 1));
    std::vector<double> ours;
    for (const double level : tree.levels)
        ours.push_back(1.0 - level);
    std::sort(ours.begin(), ours.end());
    std::sort(heights.begin(), heights.end());
    double heightDiff = 0;
    for (std::size_t j = 0; j < ours.size(); ++j)
        heightDiff = std::max(heightDiff, std::fabs(ours[j] - heights[j]));
    std::printf("\n  largest difference of the %zu heights: %.3g\n", ours.size(), heightDiff);
    bench::Require(
        heightDiff <= 1e-6,
        QStringLiteral("the merge heights differ from scipy's by %1 (more than 1e-6)").arg(heightDiff));

    // ---- statistics grid ----
    auto outcome = std::make_shared<CoocOutcome>();
    // The outcome is filled by hand from the matrices and tree computed above, so the grid shows
    // the same 3,000 cases without another run.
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
        // Setting the result, attaching, showing, processing events and a forced repaint are all
        // timed, so the first screen is drawn within the measure.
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
    bench::Require(model.rows() >= k && model.columns() >= k,
                   QStringLiteral("the statistics grid has %1 x %2 cells, fewer than the cases")
                       .arg(model.rows())
                       .arg(model.columns()));

    // ---- dendrogram ----
    DendrogramInput in;
    // leafOrder, mergeFirst and mergeSecond number items from 1, hence the - 1 when indexing the
    // labels.
    for (const int item : tree.leafOrder)
        in.leaves.append(outcome->result.items[item - 1]);
    // Cases are cut into 8 clusters; membership is indexed by case from 0.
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
    // Each of the 20 runs draws another 600-pixel band, with tops from 20,600 to 32,000 pixels.
    // translate moves the band's top to the image's top.
    const double tPage = bestOf(20, [&] {
        QPainter p(&screen);
        const QRect band(0, 600 * (++page % 50) + 20000, 800, 600);
        p.translate(0, -band.top());
        DrawDendrogram(p, layout, band);
    });
    std::printf("\nDendrogram of 3,000 leaves (%d x %d pixels): layout %.1f ms, one page scrolled %.2f ms "
                "(goal < 16 ms)\n",
                layout.size.width(), layout.size.height(), tLayout * 1e3, tPage * 1e3);
    // 3,000 leaves give 3,000 labels and 2,999 brackets, one per merge.
    bench::Require(layout.labels.size() == std::size_t(k) && layout.brackets.size() == std::size_t(k - 1),
                   QStringLiteral("the dendrogram has %1 leaves and %2 brackets, not %3 and %4")
                       .arg(layout.labels.size())
                       .arg(layout.brackets.size())
                       .arg(k)
                       .arg(k - 1));
    return 0;
}
