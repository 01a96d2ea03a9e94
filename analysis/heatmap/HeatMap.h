#pragma once
// The heat map of a table of codes (rows) by groups (columns): the colour of a cell on one of
// six colour schemes, the colour scale with its legend and sliders, the average-linkage
// clustering of both axes on the cosine similarity of their profiles, the cluster numbers of a
// cut, the red borders between clusters, the row orders offered when rows are not clustered,
// and the merge-step table. Items are matched by their index in the table, never by label.

#include "analysis/cooccurrence/Clustering.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace corvanel
{

enum class HeatScheme { Monochrome1, Monochrome2, Multicolor1, Multicolor2, Multicolor3, GrayScale };
inline constexpr int HeatSchemeCount = 6;

// The colour of x (0 to 100, clamped) under a scheme; every channel is rounded half to even.
QColor HeatColor(HeatScheme scheme, double x);

// The colour scale's limits; they outlive a heat map window.
struct HeatScale {
    double minimum = 0;
    double maximum = 100;
};

// The scale maximum of a new heat map: the largest cell, raised to the next whole number when
// it is above 5 and not whole. A kept minimum at or above the new maximum goes back to 0.
void StartHeatScale(HeatScale &scale, double largestCell);

// The limits dialog accepts a minimum up to the maximum (equal limits included).
bool HeatLimitsAcceptable(double minimum, double maximum);

// The two sliders: minimum 0..99, maximum 1..100, the minimum always below the maximum.
struct HeatSliders {
    int minimum = 0;
    int maximum = 100;
    void setMaximum(int value); // pulls the minimum down when needed
    void setMinimum(int value); // pushes the maximum up when needed
};

// The eleven legend steps and the mapping of a cell value onto the scheme.
struct HeatLegend {
    double low = 0;
    double high = 0;
    double factor = 0; // 100 / (high - low); 0 for a scale of zero width
    int decimals = 1;
    std::array<double, 11> values{};
    std::array<QString, 11> labels; // "12.5%"
    // The position (0 to 100) on the scheme of a cell value. On a scale of zero width there is a
    // single step: below the limit the first colour, at or above it the last.
    double position(double value) const;
};
HeatLegend ComputeHeatLegend(const HeatScale &scale, const HeatSliders &sliders);

// The cosine similarity of every pair of rows (byRows) or columns of a rows x cols table
// (row-major), computed in extended precision and kept in single precision; the diagonal is 1.
// A profile of zero length has similarity 0 with every other.
std::vector<float> CosineSimilarities(const std::vector<double> &table, int rows, int cols, bool byRows);

// One clustered axis.
struct HeatAxis {
    QStringList labels;            // item order
    std::vector<float> similarity; // n x n, before the merges
    ClusterTree tree;              // merges and leaf order (1-based item numbers)
    // Each label's position (1-based) in the list of labels sorted without regard to case, ties
    // in item order: the cluster numbers of the finest cut.
    std::vector<int> sortedPosition;
    int count() const { return int(labels.size()); }
};

// Similarities and agglomeration of the rows (byRows) or columns. progress(step, of) may stop
// the run by returning false; the function then returns false.
bool ClusterHeatAxis(const std::vector<double> &table, int rows, int cols, bool byRows,
                     const QStringList &labels, HeatAxis &axis,
                     const std::function<bool(int, int)> &progress = {});

// The merge list: first label, tab, second label, tab, level with 3 decimals.
QStringList HeatMergeLines(const HeatAxis &axis);
// The tree list: n, the labels in leaf order, then "first second" item numbers per merge.
QStringList HeatTreeLines(const HeatAxis &axis);

// Cluster number of every item (item order) for a cut into nbClusters: 1 for every item with
// one cluster; otherwise each cluster carries the smallest sorted position among its members.
std::vector<int> HeatClusterNumbers(const HeatAxis &axis, int nbClusters);

// For items shown in the given order (0-based item indices), whether the item at each position
// gets a border before it: it and the one before belong to different clusters.
std::vector<bool> HeatClusterBorders(const std::vector<int> &order, const std::vector<int> &clusterNumbers);

// The leaf order as 0-based item indices.
std::vector<int> HeatLeafOrder(const HeatAxis &axis);

// Row orders offered when rows are not clustered (0-based item indices).
enum class HeatRowSort { CodeName, Frequency, CodebookOrder };
// names: the row labels; rowSums: the sum of each row's displayed cells; codebookRank: each
// row's position in the codebook (-1 for a row not in it, which comes first). Ties keep the table order.
std::vector<int> HeatRowOrder(HeatRowSort sort, const QStringList &names, const std::vector<double> &rowSums,
                              const std::vector<int> &codebookRank);

// The merge-step table of one axis: per merge its number, its two items and its level as in
// the merge list. An item already merged shows as " Node " and the last earlier merge it took
// part in; otherwise as a blank and its label.
struct HeatStepRow {
    int node = 0;
    QString first, second, level;
};
std::vector<HeatStepRow> HeatClusteringSteps(const HeatAxis &axis);

} // namespace corvanel
