// Average linkage against scipy's linkage and fcluster, the tie rule against a literal
// pair-by-pair scan, the leaf order, the suggested number of clusters and the numbering of
// clusters from the top of the tree down.

#include "analysis/cooccurrence/Clustering.h"
#include "RefCsv.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace corvanel;

namespace
{

std::vector<float> matrixOf(const cooctest::Table &t)
{
    std::vector<float> m;
    for (const auto &row : t)
        for (const double v : row)
            m.push_back(float(v));
    return m;
}

// The agglomeration as a literal scan over every pair at every step, rows and columns removed
// by shifting: the rule the fast version must follow, ties included.
struct Literal {
    std::vector<int> first, second;
    std::vector<double> levels;
};
Literal literalAgglomeration(std::vector<float> s, int n)
{
    Literal out;
    std::vector<int> rep(static_cast<std::size_t>(n)), size(static_cast<std::size_t>(n), 1);
    for (int i = 0; i < n; ++i)
        rep[std::size_t(i)] = i + 1;
    int k = n;
    auto at = [&](int r, int c) -> float & { return s[std::size_t(r) * std::size_t(n) + std::size_t(c)]; };
    for (int step = 1; step < n; ++step) {
        float best = -10000;
        int a = 0, b = 1;
        for (int i = 0; i < k; ++i)
            for (int j = i + 1; j < k; ++j)
                if (at(i, j) >= best) {
                    best = at(i, j);
                    a = i;
                    b = j;
                }
        out.levels.push_back(best);
        const double na = size[std::size_t(a)], nb = size[std::size_t(b)];
        for (int i = 0; i < k; ++i) {
            at(i, a) = float((double(at(i, a)) * na + double(at(i, b)) * nb) / (na + nb));
            at(a, i) = at(i, a);
        }
        for (int r = 0; r < k; ++r)
            for (int c = b; c < k - 1; ++c)
                at(r, c) = at(r, c + 1);
        for (int r = b; r < k - 1; ++r)
            for (int c = 0; c < k; ++c)
                at(r, c) = at(r + 1, c);
        size[std::size_t(a)] += size[std::size_t(b)];
        size.erase(size.begin() + b);
        out.first.push_back(rep[std::size_t(a)]);
        out.second.push_back(rep[std::size_t(b)]);
        rep.erase(rep.begin() + b);
        --k;
    }
    return out;
}

ClusterTree cluster(std::vector<float> m, int n)
{
    ClusterTree t;
    EXPECT_TRUE(AgglomerateClusters(m, n, t));
    OrderDendrogramLeaves(t);
    return t;
}

// Two labelings are the same partition.
bool samePartition(const std::vector<int> &a, const std::vector<int> &b)
{
    std::map<int, int> ab, ba;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ab.count(a[i]) && ab[a[i]] != b[i])
            return false;
        if (ba.count(b[i]) && ba[b[i]] != a[i])
            return false;
        ab[a[i]] = b[i];
        ba[b[i]] = a[i];
    }
    return true;
}

} // namespace

TEST(AverageLinkage, MergeHeightsAndPartitionsMatchScipy)
{
    for (const int n : {12, 40}) {
        SCOPED_TRACE(n);
        const auto sim = cooctest::ReadTable("cluster_sim" + std::to_string(n) + ".csv");
        const auto heights = cooctest::ReadTable("cluster_heights" + std::to_string(n) + ".csv");
        const auto maxclust = cooctest::ReadTable("cluster_maxclust" + std::to_string(n) + ".csv");
        const ClusterTree t = cluster(matrixOf(sim), n);
        ASSERT_EQ(t.levels.size(), std::size_t(n - 1));
        for (int j = 0; j < n - 1; ++j)
            EXPECT_NEAR(1.0 - t.levels[std::size_t(j)], heights[std::size_t(j)][0], 2e-6) << "step " << j + 1;
        for (const auto &row : maxclust) {
            const int k = int(row[0]);
            std::vector<int> expected;
            for (int i = 1; i <= n; ++i)
                expected.push_back(int(row[std::size_t(i)]));
            const std::vector<int> got = AssignClusters(t, k);
            EXPECT_TRUE(samePartition(got, expected)) << "k = " << k;
            EXPECT_EQ(*std::max_element(got.begin(), got.end()), k);
        }
    }
}

TEST(AverageLinkage, TiesAndAsymmetricCellsFollowTheLiteralScan)
{
    std::mt19937 rng(7);
    struct Case {
        const char *what;
        int n;
        std::vector<float> values; // drawn from
        bool symmetric;
    };
    for (const Case &c : {Case{"all equal", 9, {0.5f}, true}, Case{"two values", 14, {0.2f, 0.7f}, true},
                          Case{"three values", 25, {0.1f, 0.3f, 0.6f}, true},
                          Case{"counts of an overlap (asymmetric)", 18, {0.0f, 0.25f, 0.5f, 1.0f}, false},
                          Case{"continuous", 30, {}, true}}) {
        SCOPED_TRACE(c.what);
        std::vector<float> m(std::size_t(c.n * c.n), 1.0f);
        std::uniform_int_distribution<std::size_t> pick(0, c.values.empty() ? 0 : c.values.size() - 1);
        std::uniform_real_distribution<float> real(0.0f, 1.0f);
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j) {
                if (i == j || (c.symmetric && j < i))
                    continue;
                const float v = c.values.empty() ? real(rng) : c.values[pick(rng)];
                m[std::size_t(i * c.n + j)] = v;
                if (c.symmetric)
                    m[std::size_t(j * c.n + i)] = v;
            }
        const Literal lit = literalAgglomeration(m, c.n);
        const ClusterTree t = cluster(m, c.n);
        EXPECT_EQ(t.mergeFirst, lit.first);
        EXPECT_EQ(t.mergeSecond, lit.second);
        EXPECT_EQ(t.levels, lit.levels);
    }
}

TEST(AverageLinkage, SmallTreesOfTheRule)
{
    // Two items: one merge at their similarity, leaves 1, 2.
    ClusterTree two = cluster({1, 0.3f, 0.3f, 1}, 2);
    EXPECT_EQ(two.mergeFirst, std::vector<int>({1}));
    EXPECT_EQ(two.mergeSecond, std::vector<int>({2}));
    EXPECT_FLOAT_EQ(float(two.levels[0]), 0.3f);
    EXPECT_EQ(two.leafOrder, std::vector<int>({1, 2}));
    // A, B, C: AB at 0.9, then AB with C at the mean 0.4; the diagonal of AB holds 0.9.
    std::vector<float> abc = {1, 0.9f, 0.5f, 0.9f, 1, 0.3f, 0.5f, 0.3f, 1};
    ClusterTree t;
    ASSERT_TRUE(AgglomerateClusters(abc, 3, t));
    EXPECT_EQ(t.mergeFirst, std::vector<int>({1, 1}));
    EXPECT_EQ(t.mergeSecond, std::vector<int>({2, 3}));
    EXPECT_FLOAT_EQ(float(t.levels[0]), 0.9f);
    EXPECT_FLOAT_EQ(float(t.levels[1]), 0.4f);
    // After the last merge the diagonal is the mean over the pairs of A, B, C.
    EXPECT_NEAR(abc[0], (0.9 + 0.5 + 0.3) / 3, 1e-6);
    // The progress hook sees the odd steps and stops the run.
    std::vector<float> four(16, 0.25f);
    std::vector<int> seen;
    EXPECT_FALSE(AgglomerateClusters(four, 4, t, [&](int step) {
        seen.push_back(step);
        return step < 3;
    }));
    EXPECT_EQ(seen, std::vector<int>({1, 3}));
    // All equal: every step merges the last two live positions.
    const int n = 6;
    ClusterTree eq = cluster(std::vector<float>(n * n, 0.5f), n);
    EXPECT_EQ(eq.mergeFirst, std::vector<int>({5, 4, 3, 2, 1}));
    EXPECT_EQ(eq.mergeSecond, std::vector<int>({6, 5, 4, 3, 2}));
    EXPECT_EQ(eq.leafOrder, std::vector<int>({1, 2, 3, 4, 5, 6}));
}

TEST(AverageLinkage, LeafOrderMovesTheSecondBlockAfterTheFirst)
{
    ClusterTree t;
    t.n = 6;
    // (2,5), (1,4), (2,3), (1,2), (1,6)
    t.mergeFirst = {2, 1, 2, 1, 1};
    t.mergeSecond = {5, 4, 3, 2, 6};
    t.levels = {0.9, 0.8, 0.7, 0.4, 0.1};
    OrderDendrogramLeaves(t);
    EXPECT_EQ(t.leafOrder, std::vector<int>({1, 4, 2, 5, 3, 6}));
    // Clusters numbered from the top of the tree down, whatever the item numbers.
    struct Cut {
        int k;
        std::vector<int> expected;
    };
    for (const Cut &c : {Cut{1, {1, 1, 1, 1, 1, 1}}, Cut{2, {1, 1, 1, 1, 1, 2}}, Cut{3, {1, 2, 2, 1, 2, 3}},
                         Cut{4, {1, 2, 3, 1, 2, 4}}, Cut{6, {1, 3, 5, 2, 4, 6}}, Cut{9, {1, 3, 5, 2, 4, 6}},
                         Cut{0, {1, 1, 1, 1, 1, 1}}})
        EXPECT_EQ(AssignClusters(t, c.k), c.expected) << "k = " << c.k;
}

TEST(AverageLinkage, SuggestedClusterCountAndStepLines)
{
    struct Case {
        std::vector<double> levels;
        int expected;
    };
    // threshold 0.4 x |first - last|; at most n div 4; at least 1.
    for (const Case &c : {Case{{0.9, 0.8, 0.1, 0.05, 0.0, 0.0, 0.0}, 2}, // n = 8: 5 below 0.36, at most 2
                          Case{{0.9, 0.8, 0.7, 0.1, 0.05, 0.0}, 1},      // n = 7: at most 1
                          Case{{0.9, 0.1}, 1},                           // n = 3: 0 by the rule, kept at 1
                          Case{{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 1}}) {
        ClusterTree t;
        t.n = int(c.levels.size()) + 1;
        t.levels = c.levels;
        EXPECT_EQ(SuggestedClusterCount(t), c.expected) << t.n;
    }
    ClusterTree t;
    t.n = 3;
    t.mergeFirst = {1, 1};
    t.mergeSecond = {3, 2};
    t.levels = {1.25, 0.4};
    EXPECT_EQ(ClusterStepLines(t, {"x", "y", "z"}), QStringList({"x\tz\t1.000", "x\ty\t0.400"}));
    EXPECT_EQ(ClusterStepLines(t, {"x", "y", "z"}, QLatin1Char(','))[1], QStringLiteral("x\ty\t0,400"));
}
