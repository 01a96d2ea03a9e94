// The heat map window on a table of 500 codes by 100 groups (offscreen):
//  - opening: clustering both axes, legend, grid sizes, the window shown with both side trees
//    painted (goal < 1 s);
//  - scrolling the grid one page down (and one page right), the grid and the side tree repainted
//    (goal < 16 ms each).
// Run: build/bench/heatmap/bench_heatmap_window

#include "analysis/heatmap/ui/HeatGridView.h"
#include "analysis/heatmap/ui/HeatMapDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace corvanel;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    ScaleMinimum = 0;
    ScaleMaximum = 60;

    double open = 1e30;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        THeatMapDlg dlg;
        dlg.resize(1200, 800);
        dlg.setTable(data, nullptr);
        dlg.RunClusterClick();
        dlg.UpdateLegend();
        dlg.ResizeGrid();
        dlg.show();
        QCoreApplication::processEvents();
        dlg.HeatGrid->viewport()->repaint();
        dlg.LeftTree->repaint();
        dlg.TopTree->repaint();
        open = std::min(open, double(t.nsecsElapsed()) / 1e9);
        dlg.hide();
    }
    std::printf("window opened with both trees, %d x %d: %.3f s (goal < 1 s)\n", codes, groups, open);

    THeatMapDlg dlg;
    dlg.resize(1200, 800);
    dlg.setTable(data, nullptr);
    dlg.RunClusterClick();
    dlg.UpdateLegend();
    dlg.ResizeGrid();
    dlg.show();
    QCoreApplication::processEvents();
    QScrollBar *down = dlg.HeatGrid->verticalScrollBar();
    QScrollBar *right = dlg.HeatGrid->horizontalScrollBar();
    double gridPage = 0, treePage = 0, topPage = 0;
    int pages = 0;
    for (int i = 0; i < 10 && down->value() < down->maximum(); ++i, ++pages) {
        down->setValue(down->value() + down->pageStep());
        QElapsedTimer t;
        t.start();
        dlg.HeatGrid->viewport()->repaint();
        gridPage = std::max(gridPage, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        dlg.LeftTree->repaint();
        treePage = std::max(treePage, double(t.nsecsElapsed()) / 1e6);
    }
    for (int i = 0; i < 5 && right->value() < right->maximum(); ++i) {
        right->setValue(right->value() + right->pageStep());
        QElapsedTimer t;
        t.start();
        dlg.TopTree->repaint();
        topPage = std::max(topPage, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("grid scrolled one page (worst of %d): %.2f ms (goal < 16 ms)\n", pages, gridPage);
    // What the code tree shows (so that a tree painted nowhere cannot pass for a fast one).
    const QImage tree = dlg.LeftTree->grab().toImage();
    int inked = 0;
    for (int y = 0; y < tree.height(); ++y)
        for (int x = 0; x < tree.width(); ++x)
            inked += tree.pixel(x, y) != qRgb(255, 255, 255);
    std::printf("code tree beside it repainted (worst): %.2f ms (goal < 16 ms; %d inked pixels of %dx%d)\n",
                treePage, inked, tree.width(), tree.height());
    std::printf("group tree above it, one page right (worst): %.2f ms (goal < 16 ms)\n", topPage);
    return 0;
}
