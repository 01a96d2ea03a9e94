// Times of the heat map on a generated table of 500 codes by 100 groups:
//  - opening: cosine similarities and average linkage of both axes, and both tree layouts;
//  - scrolling: one page (40 rows) of the grid painted, and the same page of the code tree;
//  - the composed picture (trees, grid, legend) of the whole table.
// Run: build/bench/heatmap/bench_heatmap

#include "analysis/heatmap/HeatMapView.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int codes = 500, groups = 100;
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> pct(0.0, 60.0);
    HeatMapData data;
    data.rows = codes;
    data.cols = groups;
    for (int i = 0; i < codes * groups; ++i)
        data.counts.push_back(pct(rng) + 0.01);
    data.shown = data.counts;
    for (int r = 0; r < codes; ++r) {
        data.codeNames.append(QStringLiteral("code %1").arg(r));
        data.codebookRank.push_back(r);
    }
    for (int c = 0; c < groups; ++c)
        data.groupLabels.append(QStringLiteral("group %1").arg(c));

    HeatMapView view;
    const double open = bestOf(3, [&] {
        view.run(data);
        LayoutDendrogram(view.dendrogramInput(true, 3, 10, false, true), 400, 0);
        LayoutDendrogram(view.dendrogramInput(false, 3, 10, false, true), 400, 0);
    });
    std::printf("open (both axes clustered, both trees laid out), %d x %d: %.3f s (goal < 1 s)\n", codes,
                groups, open);

    view.rowClusters = view.columnClusters = 3;
    const HeatScale scale{0, 60};
    const HeatGridInput in = view.gridInput(scale);
    const HeatGridLayout grid = LayoutHeatGrid(in);
    QImage page(grid.size.width(), 40 * grid.rowHeight + grid.headerHeight, QImage::Format_RGB32);
    const double gridPage = bestOf(5, [&] {
        QPainter p(&page);
        p.translate(0, -200 * grid.rowHeight);
        PaintHeatGrid(
            p, grid, in,
            QRect(0, grid.headerHeight + 200 * grid.rowHeight, grid.size.width(), 40 * grid.rowHeight));
    });
    std::printf("grid page (40 rows x %d columns) painted: %.2f ms (goal < 16 ms)\n", groups, gridPage * 1e3);

    const DendrogramLayout tree = LayoutDendrogram(view.dendrogramInput(true, 3, 10, false, true), 400, 0);
    QImage side(HeatMapView::LeftTreeWidth, 40 * grid.rowHeight, QImage::Format_RGB32);
    const double treePage = bestOf(5, [&] {
        QPainter p(&side);
        // The band of rows 200..240 of the code tree, stretched beside the grid.
        p.translate(0, -200 * grid.rowHeight);
        PaintHeatSideTree(p, tree, codes, false, QRect(0, 0, side.width(), codes * grid.rowHeight));
    });
    std::printf("code tree page beside the grid painted: %.2f ms (goal < 16 ms)\n", treePage * 1e3);

    const double picture = bestOf(2, [&] { view.picture(scale); });
    std::printf("composed picture of the whole table: %.3f s\n", picture);
    return 0;
}
