#include "analysis/cooccurrence/Clustering.h"

#include <algorithm>
#include <numeric>

namespace corvanel
{

namespace
{

// The best partner of a row: over the live positions after it, the largest cell, the last one
// winning a tie (as the scan in row-major order does).
struct Partner {
    float value = -10000.0f;
    int column = -1;
};

} // namespace

bool AgglomerateClusters(std::vector<float> &matrix, int n, ClusterTree &tree,
                         const std::function<bool(int step)> &progress)
{
    tree = ClusterTree();
    tree.n = n;
    if (n <= 0)
        return true;
    const std::size_t N = std::size_t(n);
    auto cell = [&](int r, int c) -> float & { return matrix[std::size_t(r) * N + std::size_t(c)]; };
    // Positions never move: a removed position is unlinked from the list of live ones, which
    // keeps the order of the positions the scan depends on.
    std::vector<int> next(N + 1), prev(N + 1);
    for (int i = 0; i < n; ++i) {
        next[std::size_t(i)] = i + 1;
        prev[std::size_t(i)] = i - 1;
    }
    std::vector<int> size(N, 1);
    std::vector<Partner> best(N);
    auto scanRow = [&](int a) {
        Partner p;
        const float *row = &matrix[std::size_t(a) * N];
        for (int b = next[std::size_t(a)]; b < n; b = next[std::size_t(b)])
            if (row[b] >= p.value) {
                p.value = row[b];
                p.column = b;
            }
        best[std::size_t(a)] = p;
    };
    for (int a = 0; a < n; ++a)
        scanRow(a);
    // A symmetric matrix stays symmetric through the merges (the diagonal aside, which no merge
    // reads but its own).
    bool symmetric = true;
    for (int i = 0; i < n && symmetric; ++i)
        for (int j = i + 1; j < n; ++j)
            if (!(cell(i, j) == cell(j, i))) {
                symmetric = false;
                break;
            }
    int first = 0;
    for (int step = 1; step < n; ++step) {
        if ((step % 2) == 1 && progress && !progress(step))
            return false;
        // The most similar pair: the last row holding the largest partner value.
        float top = -10000.0f;
        int a = -1;
        for (int r = first; r < n; r = next[std::size_t(r)])
            if (best[std::size_t(r)].column >= 0 && best[std::size_t(r)].value >= top) {
                top = best[std::size_t(r)].value;
                a = r;
            }
        if (a < 0) { // nothing comparable (not a number): the first two live positions
            a = first;
            best[std::size_t(a)].column = next[std::size_t(a)];
            top = cell(a, next[std::size_t(a)]);
        }
        const int b = best[std::size_t(a)].column;
        tree.levels.push_back(top);
        tree.mergeFirst.push_back(a + 1);
        tree.mergeSecond.push_back(b + 1);
        // Merge b into a.
        const double na = size[std::size_t(a)], nb = size[std::size_t(b)];
        const double saa = cell(a, a), sab = cell(a, b), sbb = cell(b, b);
        if (symmetric) {
            // Rows a and b hold the same cells as columns a and b: read them in row order.
            float *rowA = &matrix[std::size_t(a) * N];
            const float *rowB = &matrix[std::size_t(b) * N];
            for (int i = first; i < n; i = next[std::size_t(i)]) {
                const float v = float((double(rowA[i]) * na + double(rowB[i]) * nb) / (na + nb));
                rowA[i] = v;
                cell(i, a) = v;
            }
        } else {
            for (int i = first; i < n; i = next[std::size_t(i)]) {
                const float v = float((double(cell(i, a)) * na + double(cell(i, b)) * nb) / (na + nb));
                cell(i, a) = v;
                cell(a, i) = v;
            }
        }
        cell(a, a) = float((sbb * nb * (nb - 1) + saa * na * (na - 1) + 2 * sab * na * nb) /
                           double((size[std::size_t(a)] + size[std::size_t(b)]) *
                                  (size[std::size_t(a)] + size[std::size_t(b)] - 1)));
        size[std::size_t(a)] += size[std::size_t(b)];
        // Unlink b.
        const int pb = prev[std::size_t(b)], nbx = next[std::size_t(b)];
        if (pb >= 0)
            next[std::size_t(pb)] = nbx;
        else
            first = nbx;
        if (nbx < n)
            prev[std::size_t(nbx)] = pb;
        best[std::size_t(b)] = Partner();
        // Partners that may have changed: row a entirely; rows before a (their cell in column a
        // changed, their cell in column b is gone); rows between a and b lost column b.
        scanRow(a);
        for (int i = first; i < b && i < n; i = next[std::size_t(i)]) {
            if (i == a)
                continue;
            Partner &p = best[std::size_t(i)];
            if (p.column == b || p.column == a) {
                scanRow(i);
                continue;
            }
            if (i < a) {
                const float v = cell(i, a);
                if (v > p.value || (v == p.value && a > p.column)) {
                    p.value = v;
                    p.column = a;
                }
            }
        }
    }
    return true;
}

void OrderDendrogramLeaves(ClusterTree &tree)
{
    const int n = tree.n;
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    std::vector<int> block(std::size_t(n) + 1, 1);
    for (std::size_t s = 0; s < tree.mergeFirst.size(); ++s) {
        const int A = tree.mergeFirst[s], B = tree.mergeSecond[s];
        const auto pa = std::find(order.begin(), order.end(), A);
        const auto pb = std::find(pa + 1, order.end(), B);
        if (pa == order.end() || pb == order.end())
            continue;
        const auto endA = pa + block[std::size_t(A)];
        // Move [pb, pb + size B) to just after A's block.
        std::rotate(endA, pb, pb + block[std::size_t(B)]);
        block[std::size_t(A)] += block[std::size_t(B)];
    }
    tree.leafOrder = std::move(order);
}

int SuggestedClusterCount(const ClusterTree &tree)
{
    const int n = tree.n;
    if (n <= 1)
        return 1;
    const double firstLevel = tree.levels.front(), lastLevel = tree.levels.back();
    const double threshold = std::abs(firstLevel - lastLevel) * 0.4;
    int count = 0;
    for (const double level : tree.levels)
        if (level < threshold)
            ++count;
    count = std::min(count, n / 4);
    return std::clamp(count, 1, n);
}

QStringList ClusterStepLines(const ClusterTree &tree, const QStringList &names, QChar decimalPoint)
{
    QStringList lines;
    for (std::size_t s = 0; s < tree.levels.size(); ++s) {
        QString level = QString::number(std::min(tree.levels[s], 1.0), 'f', 3);
        level.replace(QLatin1Char('.'), decimalPoint);
        lines.append(names.value(tree.mergeFirst[s] - 1) + QLatin1Char('\t') +
                     names.value(tree.mergeSecond[s] - 1) + QLatin1Char('\t') + level);
    }
    return lines;
}

std::vector<int> AssignClusters(const ClusterTree &tree, int k)
{
    const int n = tree.n;
    std::vector<int> group(std::size_t(n) + 1);
    std::iota(group.begin(), group.end(), 0);
    auto find = [&](int x) {
        while (group[std::size_t(x)] != x) {
            group[std::size_t(x)] = group[std::size_t(group[std::size_t(x)])];
            x = group[std::size_t(x)];
        }
        return x;
    };
    const int merges = std::clamp(n - std::max(k, 1), 0, int(tree.mergeFirst.size()));
    for (int s = 0; s < merges; ++s) {
        const int ra = find(tree.mergeFirst[std::size_t(s)]), rb = find(tree.mergeSecond[std::size_t(s)]);
        if (ra != rb)
            group[std::size_t(std::max(ra, rb))] = std::min(ra, rb);
    }
    // Numbered in leaf order, top down.
    std::vector<int> number(std::size_t(n) + 1, 0), result(std::size_t(n), 0);
    int next = 0;
    for (const int item : tree.leafOrder) {
        const int root = find(item);
        if (number[std::size_t(root)] == 0)
            number[std::size_t(root)] = ++next;
    }
    for (int i = 1; i <= n; ++i)
        result[std::size_t(i) - 1] = number[std::size_t(find(i))];
    return result;
}

} // namespace corvanel
