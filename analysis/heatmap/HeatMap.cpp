/*
 * Turns heat-map cell values into colours and clusters the map's axes. HeatColor, the scale and
 * slider setters and ComputeHeatLegend carry a value to a position from 0 to 100 on a scheme, and
 * then to a colour. CosineSimilarities feeds ClusterHeatAxis, which fills a HeatAxis with padded
 * labels, similarities, the merge tree and sorted positions. The merge and tree lists, the cluster
 * cut, the border finder and the step table all read that axis. Tree item numbers are 1-based and
 * are turned into label indices with "- 1".
 */
#include "analysis/heatmap/HeatMap.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace corvanel
{

namespace
{

// A channel given in hundredths (x * factor / 100 as hundredths is x * factor), rounded half
// to even and kept within 0..255. Working in hundredths keeps whole-number inputs exact.
int channel(double hundredths)
{
    return std::clamp(int(std::nearbyint(hundredths / 100.0)), 0, 255);
}

} // namespace

QColor HeatColor(HeatScheme scheme, double x)
{
    if (!(x >= 0)) // also not a number
        x = 0;
    x = std::min(x, 100.0);
    switch (scheme) {
    case HeatScheme::Monochrome1: {
        // Example: x = 50 gives 12750 hundredths, so 127.5, which rounds to the even 128.
        const int v = channel(x * 255);
        return QColor(v, v, 0);
    }
    case HeatScheme::Monochrome2:
        // Black ramps to yellow over 0..50, then blue is added up to white; x = 75 gives a blue
        // channel of 25 * 510 = 12750, so 128.
        if (x <= 50) {
            const int v = channel(x * 510);
            return QColor(v, v, 0);
        }
        return QColor(255, 255, channel((x - 50) * 510));
    case HeatScheme::Multicolor1:
        // Passes through black, blue, white, yellow and red at 0, 25, 50, 75 and 100; x = 80 gives
        // green 25500 - 5 * 1020 = 20400, so (255, 204, 0).
        if (x <= 25)
            return QColor(0, 0, channel(x * 1020));
        if (x <= 50) {
            const int v = channel((x - 25) * 1020);
            return QColor(v, v, 255);
        }
        if (x <= 75)
            return QColor(255, 255, channel(25500 - (x - 50) * 1020));
        return QColor(255, channel(25500 - (x - 75) * 1020), 0);
    case HeatScheme::Multicolor2:
        // The comparison is strict, so x = 50 takes the second branch and is yellow, not the green
        // this branch approaches.
        if (x < 50)
            return QColor(0, channel(x * 510), channel(25500 - x * 510));
        return QColor(255, channel(25500 - (x - 50) * 510), 0);
    case HeatScheme::Multicolor3:
        // Green darkens to black at 50, then red rises to full at 100.
        if (x <= 50)
            return QColor(0, channel(25500 - x * 510), 0);
        return QColor(channel((x - 50) * 510), 0, 0);
    case HeatScheme::GrayScale: {
        const int v = channel(x * 255);
        return QColor(v, v, v);
    }
    }
    // Reached only for a scheme value outside the six enumerators.
    return QColor(Qt::white);
}

void StartHeatScale(HeatScale &scale, double largestCell)
{
    double maximum = largestCell;
    // Example: 3.4 stays 3.4, 7.2 becomes 8 and 7 stays 7.
    if (maximum > 5 && maximum != std::floor(maximum))
        maximum = std::ceil(maximum);
    scale.maximum = maximum;
    // A largest cell of 0 still leaves minimum equal to maximum, both 0.
    if (scale.minimum >= scale.maximum)
        scale.minimum = 0;
}

bool HeatLimitsAcceptable(double minimum, double maximum)
{
    return minimum <= maximum;
}

void HeatSliders::setMaximum(int value)
{
    maximum = std::clamp(value, 1, 100);
    // Example: with minimum 60, setMaximum(40) gives minimum 39, and setMaximum(1) gives minimum
    // 0.
    if (minimum >= maximum - 1)
        minimum = maximum - 1;
}

void HeatSliders::setMinimum(int value)
{
    minimum = std::clamp(value, 0, 99);
    // The minimum is clamped to at most 99, so the raised maximum never passes 100.
    if (minimum + 1 >= maximum)
        maximum = minimum + 1;
}

double HeatLegend::position(double value) const
{
    // ComputeHeatLegend sets factor to 0 whenever high is not above low.
    if (factor == 0)
        return value >= low ? 100.0 : 0.0;
    const double v = (value - low) * factor;
    // A NaN value also fails this test and maps to position 0.
    if (!(v >= 0))
        return 0;
    return std::min(v, 100.0);
}

HeatLegend ComputeHeatLegend(const HeatScale &scale, const HeatSliders &sliders)
{
    HeatLegend legend;
    const double range = scale.maximum - scale.minimum;
    // Hundredths and tenths are divided rather than multiplied by 0.01 and 0.1, so that whole
    // limits give exact steps.
    const double low = scale.minimum + range * sliders.minimum / 100.0;
    // step is a tenth of the slider span. The eleven values therefore run from the minimum
    // slider's point to the maximum slider's point on the scale. Example: scale 0..40 and sliders
    // 20..70 give low 8, step 5 and values 8, 10, …, 28.
    const double step = (sliders.maximum - sliders.minimum) / 10.0;
    // Uses the scale maximum, not the range; maximum 4 with step 10 gives 0.4, so two decimals.
    legend.decimals = scale.maximum * step / 100.0 < 0.6 ? 2 : 1;
    for (int i = 0; i < 11; ++i) {
        const double v = low + range * i * step / 100.0;
        legend.values[std::size_t(i)] = v;
        legend.labels[std::size_t(i)] = QString::number(v, 'f', legend.decimals) + QLatin1Char('%');
    }
    legend.low = low;
    legend.high = legend.values[10];
    // Continuing the example: factor 100 / 20 = 5, so a value of 18 sits at position 50.
    legend.factor = legend.high > legend.low ? 100.0 / (legend.high - legend.low) : 0.0;
    return legend;
}

std::vector<float> CosineSimilarities(const std::vector<double> &table, int rows, int cols, bool byRows)
{
    // n items are compared, each by a profile of len values.
    const int n = byRows ? rows : cols, len = byRows ? cols : rows;
    auto value = [&](int item, int k) {
        return byRows ? table[std::size_t(item) * std::size_t(cols) + std::size_t(k)]
                      : table[std::size_t(k) * std::size_t(cols) + std::size_t(item)];
    };
    // Profiles copied contiguously, so the pair loop reads memory in order.
    std::vector<double> profile(std::size_t(n) * std::size_t(len));
    std::vector<long double> squares(std::size_t(n), 0.0L);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < len; ++k) {
            const double v = value(i, k);
            profile[std::size_t(i) * std::size_t(len) + std::size_t(k)] = v;
            squares[std::size_t(i)] += static_cast<long double>(v) * v;
        }
    // Only pairs j > i are computed, and each result is written to both halves of the matrix.
    std::vector<float> s(std::size_t(n) * std::size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        s[std::size_t(i) * std::size_t(n) + std::size_t(i)] = 1.0f;
        const double *pi = &profile[std::size_t(i) * std::size_t(len)];
        for (int j = i + 1; j < n; ++j) {
            const double *pj = &profile[std::size_t(j) * std::size_t(len)];
            long double dot = 0;
            for (int k = 0; k < len; ++k)
                dot += static_cast<long double>(pi[k]) * pj[k];
            // A single square root of the product of the two squared lengths gives the product of
            // the norms.
            const long double norm = std::sqrt(squares[std::size_t(i)] * squares[std::size_t(j)]);
            // The diagonal is still 1, even for an all-zero profile.
            const float v = norm > 0 ? float(dot / norm) : 0.0f;
            s[std::size_t(i) * std::size_t(n) + std::size_t(j)] = v;
            s[std::size_t(j) * std::size_t(n) + std::size_t(i)] = v;
        }
    }
    return s;
}

bool ClusterHeatAxis(const std::vector<double> &table, int rows, int cols, bool byRows,
                     const QStringList &labels, HeatAxis &axis, const std::function<bool(int, int)> &progress)
{
    axis = HeatAxis();
    const int n = byRows ? rows : cols;
    axis.labels = labels;
    // Labels are padded with empty strings or cut to exactly n, so every item number has a label.
    while (axis.labels.size() < n)
        axis.labels.append(QString());
    axis.labels = axis.labels.mid(0, n);
    axis.similarity = CosineSimilarities(table, rows, cols, byRows);
    // AgglomerateClusters gets a copy, so axis.similarity keeps the matrix as computed, whatever
    // the merges do to theirs.
    std::vector<float> work = axis.similarity;
    std::function<bool(int)> step;
    // With no callback, step stays empty; otherwise each step j is reported against n - 1.
    if (progress)
        step = [&](int j) { return progress(j, n - 1); };
    // A stop returns before the leaf order and the sorted positions are set.
    if (!AgglomerateClusters(work, n, axis.tree, step))
        return false;
    OrderDendrogramLeaves(axis.tree);
    std::vector<int> byName(static_cast<std::size_t>(n));
    std::iota(byName.begin(), byName.end(), 0);
    // Example: labels "b", "A", "c" give byName 1, 0, 2, so sortedPosition {2, 1, 3}.
    std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) {
        return axis.labels[a].compare(axis.labels[b], Qt::CaseInsensitive) < 0;
    });
    axis.sortedPosition.assign(std::size_t(n), 0);
    for (int p = 0; p < n; ++p)
        axis.sortedPosition[std::size_t(byName[std::size_t(p)])] = p + 1;
    return true;
}

namespace
{

QString levelText(double level)
{
    return QString::number(level, 'f', 3);
}

} // namespace

QStringList HeatMergeLines(const HeatAxis &axis)
{
    QStringList lines;
    const ClusterTree &t = axis.tree;
    for (std::size_t s = 0; s < t.levels.size(); ++s)
        lines.append(axis.labels.value(t.mergeFirst[s] - 1) + QLatin1Char('\t') +
                     axis.labels.value(t.mergeSecond[s] - 1) + QLatin1Char('\t') + levelText(t.levels[s]));
    return lines;
}

QStringList HeatTreeLines(const HeatAxis &axis)
{
    QStringList lines{QString::number(axis.count())};
    for (const int item : axis.tree.leafOrder)
        lines.append(axis.labels.value(item - 1));
    for (std::size_t s = 0; s < axis.tree.mergeFirst.size(); ++s)
        lines.append(QString::number(axis.tree.mergeFirst[s]) + QLatin1Char(' ') +
                     QString::number(axis.tree.mergeSecond[s]));
    return lines;
}

std::vector<int> HeatClusterNumbers(const HeatAxis &axis, int nbClusters)
{
    const int n = axis.count();
    // Asking for one cluster or fewer puts every item in cluster 1.
    if (nbClusters <= 1)
        return std::vector<int>(std::size_t(n), 1);
    std::vector<int> number = axis.sortedPosition;
    // Replays the first n - nbClusters merges; each merge relabels the higher cluster number to
    // the lower. Example: positions {2, 1, 3} with a first merge of items 1 and 3 become {2, 1,
    // 2}. With nbClusters at or above n, every item keeps its own position.
    const int merges = std::min(n - nbClusters, int(axis.tree.mergeFirst.size()));
    for (int s = 0; s < merges; ++s) {
        const int a = number[std::size_t(axis.tree.mergeFirst[std::size_t(s)] - 1)];
        const int b = number[std::size_t(axis.tree.mergeSecond[std::size_t(s)] - 1)];
        const int lo = std::min(a, b), hi = std::max(a, b);
        for (int &v : number)
            if (v == hi)
                v = lo;
    }
    return number;
}

std::vector<bool> HeatClusterBorders(const std::vector<int> &order, const std::vector<int> &clusterNumbers)
{
    std::vector<bool> border(order.size(), false);
    for (std::size_t p = 1; p < order.size(); ++p)
        border[p] = clusterNumbers[std::size_t(order[p])] != clusterNumbers[std::size_t(order[p - 1])];
    return border;
}

std::vector<int> HeatLeafOrder(const HeatAxis &axis)
{
    std::vector<int> order;
    order.reserve(axis.tree.leafOrder.size());
    for (const int item : axis.tree.leafOrder)
        order.push_back(item - 1);
    return order;
}

std::vector<int> HeatRowOrder(HeatRowSort sort, const QStringList &names, const std::vector<double> &rowSums,
                              const std::vector<int> &codebookRank)
{
    std::vector<int> order(static_cast<std::size_t>(names.size()));
    std::iota(order.begin(), order.end(), 0);
    switch (sort) {
    case HeatRowSort::CodeName:
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return names[a].compare(names[b], Qt::CaseInsensitive) < 0; });
        break;
    case HeatRowSort::Frequency:
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return -rowSums[std::size_t(a)] < -rowSums[std::size_t(b)]; });
        break;
    case HeatRowSort::CodebookOrder:
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return codebookRank[std::size_t(a)] < codebookRank[std::size_t(b)];
        });
        break;
    }
    return order;
}

std::vector<HeatStepRow> HeatClusteringSteps(const HeatAxis &axis)
{
    const ClusterTree &t = axis.tree;
    std::vector<HeatStepRow> rows;
    // The last merge (1-based) each item took part in so far.
    std::vector<int> lastNode(std::size_t(axis.count()) + 1, 0);
    auto itemText = [&](int item) {
        // Example: if merge 1 joins items 2 and 5, both show their labels; a later merge joining 5
        // and 1 shows item 5 as " Node 1".
        const int node = lastNode[std::size_t(item)];
        return node > 0 ? QLatin1Char(' ') + QCoreApplication::translate("HeatMap", "Node %1").arg(node)
                        : QLatin1Char(' ') + axis.labels.value(item - 1);
    };
    for (std::size_t s = 0; s < t.levels.size(); ++s) {
        HeatStepRow row;
        row.node = int(s) + 1;
        row.first = itemText(t.mergeFirst[s]);
        row.second = itemText(t.mergeSecond[s]);
        row.level = levelText(t.levels[s]);
        // Updated after both texts are built, so a merge's own items show their state before it.
        lastNode[std::size_t(t.mergeFirst[s])] = row.node;
        lastNode[std::size_t(t.mergeSecond[s])] = row.node;
        rows.push_back(row);
    }
    return rows;
}

} // namespace corvanel
