#pragma once
// Average-linkage agglomeration on a similarity matrix, the leaf order of the tree, the merge
// steps with the suggested number of clusters, and the cluster of every item for a cut.
// Item numbers are 1-based positions in the item order.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace corvanel
{

struct ClusterTree {
    int n = 0;
    std::vector<int> mergeFirst;  // n - 1 representatives (the lowest item of each cluster)
    std::vector<int> mergeSecond; // n - 1
    std::vector<double> levels;   // n - 1 similarities at which the steps merged
    std::vector<int> leafOrder;   // n item numbers, left to right (top to bottom when drawn)
};

// Runs the n - 1 merges on the n x n single-precision similarity matrix (row-major), which it
// consumes: the cluster at a position keeps the position of its first member, merged rows and
// columns hold the mean similarity, and a cluster's diagonal the mean similarity of its pairs.
// The next pair is the most similar one, the last pair in row-major order of the upper
// triangle winning a tie. progress(step) is called for odd steps; a false return stops (the
// tree is then incomplete and the function returns false).
bool AgglomerateClusters(std::vector<float> &matrix, int n, ClusterTree &tree,
                         const std::function<bool(int step)> &progress = {});

// The merge order replayed on blocks: each merge moves its second block just after its first.
void OrderDendrogramLeaves(ClusterTree &tree);

// The suggested number of clusters: the steps whose level is below 0.4 x |first - last level|,
// at most n div 4, and at least 1 (at most n).
int SuggestedClusterCount(const ClusterTree &tree);

// The merge-step lines: first name, tab, second name, tab, level (at most 1.0) with 3 decimals
// and the given decimal separator.
QStringList ClusterStepLines(const ClusterTree &tree, const QStringList &names,
                             QChar decimalPoint = QLatin1Char('.'));

// Cluster number of every item (item order) for a cut into k clusters, numbered 1..k from the
// top of the dendrogram down; k = 1 gives every item 1, k >= n numbers the items in leaf order.
std::vector<int> AssignClusters(const ClusterTree &tree, int k);

} // namespace corvanel
