/*
 * HeatMapView holds a copy of the table data and its two clustered axes, which run sets.
 * Everything shown is derived from these and from the view's public display settings. rowOrder and
 * columnOrder use the leaf order of a clustered axis, and otherwise the chosen row sort or the
 * plain column order. gridInput joins those orders with legend colours and cluster borders, and
 * picture composes the side trees, the grid and the legend into one image. An axis counts as
 * clustered only when its item count matches the data, so after a stopped run the view falls back
 * to the unclustered orders.
 */
#include "analysis/heatmap/HeatMapView.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <numeric>

namespace corvanel
{

bool HeatMapView::run(const HeatMapData &data, const std::function<bool(int, int)> &progress)
{
    m_data = data;
    // Both axes are cleared first, so a stop leaves counts of 0 that fail the size checks, unless
    // the table itself is empty.
    m_rows = HeatAxis();
    m_columns = HeatAxis();
    // Clustering into locals and moving them in only after both succeed means a stop on the
    // columns leaves the rows unset too.
    HeatAxis rows, columns;
    // The same progress callback serves both runs, so its step count starts again for the columns.
    if (!ClusterHeatAxis(data.counts, data.rows, data.cols, true, data.codeNames, rows, progress))
        return false;
    if (!ClusterHeatAxis(data.counts, data.rows, data.cols, false, data.groupLabels, columns, progress))
        return false;
    m_rows = std::move(rows);
    m_columns = std::move(columns);
    return true;
}

std::vector<int> HeatMapView::rowOrder() const
{
    if (clusterRows && m_rows.count() == m_data.rows)
        return HeatLeafOrder(m_rows);
    // The sums read the displayed values, not the counts, so sorting by frequency follows what is
    // shown.
    std::vector<double> sums(std::size_t(m_data.rows), 0.0);
    for (int r = 0; r < m_data.rows; ++r)
        for (int c = 0; c < m_data.cols; ++c)
            sums[std::size_t(r)] += m_data.shown[std::size_t(r) * std::size_t(m_data.cols) + std::size_t(c)];
    std::vector<int> rank = m_data.codebookRank;
    // Padded with -1 or cut to the row count, so HeatRowOrder can index every row.
    rank.resize(std::size_t(m_data.rows), -1);
    return HeatRowOrder(rowSort, m_data.codeNames.mid(0, m_data.rows), sums, rank);
}

std::vector<int> HeatMapView::columnOrder() const
{
    if (clusterColumns && m_columns.count() == m_data.cols)
        return HeatLeafOrder(m_columns);
    // Used only when it has exactly one entry per column; otherwise the table order is used.
    if (m_data.plainColumnOrder.size() == std::size_t(m_data.cols))
        return m_data.plainColumnOrder;
    std::vector<int> order(static_cast<std::size_t>(m_data.cols));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

HeatLegend HeatMapView::legend(const HeatScale &scale) const
{
    return ComputeHeatLegend(scale, sliders);
}

QColor HeatMapView::cellColour(const HeatScale &scale, int row, int col) const
{
    // Computes the legend on every call; gridInput computes it once for all its cells.
    const HeatLegend l = legend(scale);
    return HeatColor(
        scheme, l.position(m_data.shown[std::size_t(row) * std::size_t(m_data.cols) + std::size_t(col)]));
}

HeatGridInput HeatMapView::gridInput(const HeatScale &scale) const
{
    HeatGridInput in;
    in.fontSize = fontSize;
    const std::vector<int> rows = rowOrder(), cols = columnOrder();
    const HeatLegend l = legend(scale);
    for (const int r : rows)
        in.rowLabels.append(m_data.codeNames.value(r));
    for (const int c : cols)
        in.columnLabels.append(m_data.groupLabels.value(c));
    in.cells.reserve(rows.size() * cols.size());
    for (const int r : rows)
        for (const int c : cols)
            in.cells.push_back(HeatColor(
                scheme,
                l.position(m_data.shown[std::size_t(r) * std::size_t(m_data.cols) + std::size_t(c)])));
    // Borders are set only for clustered axes; otherwise the vectors stay empty.
    if (clusterRows && m_rows.count() == m_data.rows)
        in.rowBorders = HeatClusterBorders(rows, HeatClusterNumbers(m_rows, rowClusters));
    if (clusterColumns && m_columns.count() == m_data.cols)
        in.columnBorders = HeatClusterBorders(cols, HeatClusterNumbers(m_columns, columnClusters));
    return in;
}

DendrogramInput HeatMapView::dendrogramInput(bool rows, int nbClusters, int size, bool bySimilarity,
                                             bool numbered) const
{
    const HeatAxis &axis = rows ? m_rows : m_columns;
    DendrogramInput in;
    // Numbered labels are the 1-based item numbers, which stay distinct even where names repeat or
    // are empty.
    auto label = [&](int item) { return numbered ? QString::number(item) : axis.labels.value(item - 1); };
    for (const int item : axis.tree.leafOrder)
        in.leaves.append(label(item));
    for (std::size_t s = 0; s < axis.tree.levels.size(); ++s)
        in.merges.push_back(
            {label(axis.tree.mergeFirst[s]), label(axis.tree.mergeSecond[s]), axis.tree.levels[s]});
    const std::vector<int> numbers = HeatClusterNumbers(axis, nbClusters);
    // The clusters are keyed by the same label function, so the leaves and merges find their
    // numbers.
    for (int i = 0; i < axis.count(); ++i)
        in.clusters.insert(label(i + 1), numbers[std::size_t(i)]);
    in.nbClusters = nbClusters;
    in.fontSize = size;
    in.bySimilarity = bySimilarity;
    return in;
}

void PaintHeatSideTree(QPainter &painter, const DendrogramLayout &layout, int items, bool turned,
                       const QRect &target)
{
    // Nothing is drawn for no items, a zero row step or an empty target.
    if (items <= 0 || layout.rowStep <= 0 || target.isEmpty())
        return;
    const int h = layout.rowStep;
    // The band runs from two pixels left of the tree to the layout's right edge, and down items
    // row steps from half a step below the top.
    const double x0 = layout.treeLeft - 2, x1 = layout.size.width();
    const double y0 = h / 2.0, y1 = items * h + h / 2.0;
    const QRect band(int(x0), int(y0), int(x1 - x0), int(y1 - y0) + 1);
    painter.save();
    painter.setClipRect(target);
    painter.fillRect(target, Qt::white);
    if (!turned) {
        const double sx = target.width() / (x1 - x0), sy = target.height() / (y1 - y0);
        // Mirrors x so the layout's right edge x1 lands on the target's left and x0 on its right;
        // y maps y0 to the top and fills the height.
        painter.setWorldTransform(QTransform(-sx, 0, 0, sy, target.left() + x1 * sx, target.top() - y0 * sy),
                                  true);
    } else {
        const double sy = target.width() / (y1 - y0), sx = target.height() / (x1 - x0);
        // Swaps the axes. Layout y runs across the target from y0 at its left, and layout x runs
        // upward, with x1 at the top edge and x0 at the bottom.
        painter.setWorldTransform(QTransform(0, -sx, sy, 0, target.left() - y0 * sy, target.top() + x1 * sx),
                                  true);
    }
    // Only the brackets lie in the band. The band is shrunk to fit, so its lines are drawn with
    // cosmetic pens: one pixel wide whatever the stretch (a scaled line would thin out of sight).
    QPen solid(Qt::black, 1, Qt::SolidLine, Qt::FlatCap);
    QPen dotted(QColor(192, 192, 192), 1, Qt::DotLine, Qt::FlatCap);
    solid.setCosmetic(true);
    dotted.setCosmetic(true);
    for (const auto &b : layout.brackets) {
        // Brackets outside the band are skipped, as the clip would hide them anyway.
        if (!b.bounds().intersects(band))
            continue;
        painter.setPen(b.dotted ? dotted : solid);
        DrawDendrogramBracket(painter, b.y1, b.y2, b.xJoin, b.x1, b.x2);
    }
    // Restoring removes the clip and the transform before the grid is painted.
    painter.restore();
}

QImage HeatMapView::picture(const HeatScale &scale) const
{
    const HeatGridInput in = gridInput(scale);
    const HeatGridLayout grid = LayoutHeatGrid(in);
    // A side tree needs at least two items and an axis that matches the data.
    const bool left = clusterRows && m_rows.count() == m_data.rows && m_data.rows > 1;
    const bool top = clusterColumns && m_columns.count() == m_data.cols && m_data.cols > 1;
    const int leftWidth = left ? LeftTreeWidth : 0;
    const int topHeight = top ? TopTreeHeight : 0;
    const HeatLegend l = legend(scale);
    std::array<QColor, 11> swatches;
    for (int i = 0; i < 11; ++i)
        swatches[std::size_t(i)] = HeatColor(scheme, i * 10);
    const QSize legendSize = HeatLegendSize(l.labels, grid.font);
    // Wide enough for the grid, or for the row labels plus the legend, with the tree width added
    // in both cases.
    const int width =
        std::max(leftWidth + grid.size.width(), grid.labelWidth + legendSize.width() + leftWidth);
    // A 10-pixel gap separates the grid from the legend below it.
    const int height = topHeight + grid.size.height() + 10 + legendSize.height();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    if (left) {
        const DendrogramLayout tree =
            LayoutDendrogram(dendrogramInput(true, rowClusters, fontSize, false, true), 400, 0);
        PaintHeatSideTree(p, tree, m_data.rows, false,
                          QRect(0, topHeight + grid.headerHeight, leftWidth, grid.rows * grid.rowHeight));
    }
    if (top) {
        const DendrogramLayout tree =
            LayoutDendrogram(dendrogramInput(false, columnClusters, fontSize, false, true), 400, 0);
        PaintHeatSideTree(p, tree, m_data.cols, true,
                          QRect(leftWidth + grid.labelWidth, 0, grid.columns * grid.columnWidth, topHeight));
    }
    // The trees were painted in image coordinates; from here on, the grid and legend are placed
    // past them.
    p.translate(leftWidth, topHeight);
    PaintHeatGrid(p, grid, in, QRect(QPoint(0, 0), grid.size));
    // The legend starts under the first grid column, to the right of the row labels.
    PaintHeatLegend(p, QPoint(grid.labelWidth, grid.size.height() + 10), swatches, l.labels, grid.font);
    p.end();
    return image;
}

} // namespace corvanel
