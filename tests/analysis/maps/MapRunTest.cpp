// A whole scaling run as the map pages start it (start, iterations, texts, seed line) and the
// animated rotation of the 3D map.

#include "analysis/maps/MapRun.h"
#include "analysis/maps/MapAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

using namespace corvanel;

namespace
{

// Dissimilarities of points on a line at 0, 1, 3, 6, ... (so a 1D map fits them exactly).
T2dMatrix LineDissimilarities(int n)
{
    T2dMatrix d(n, n);
    std::vector<double> at(std::size_t(n), 0);
    for (int i = 1; i < n; ++i)
        at[std::size_t(i)] = at[std::size_t(i - 1)] + i;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            d.SetItem(i, j, std::abs(at[std::size_t(i - 1)] - at[std::size_t(j - 1)]) / 20.0);
    return d;
}

bool SameMatrix(const T2dMatrix &a, const T2dMatrix &b)
{
    if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
        return false;
    for (int i = 1; i <= a.Rows(); ++i)
        for (int k = 1; k <= a.Cols(); ++k)
            if (a.GetItem(i, k) != b.GetItem(i, k))
                return false;
    return true;
}

} // namespace

TEST(MapRunTolerance, TextsOfTheExponents)
{
    struct Case {
        int exponent;
        const char *text;
    };
    for (const Case &c : {Case{2, "0.01"}, Case{6, "0.000001"}, Case{9, "0.000000001"}}) {
        EXPECT_EQ(FormatTolerance(c.exponent), c.text);
        EXPECT_NEAR(ScalingTolerance(c.exponent), std::pow(10.0, -c.exponent),
                    1e-12 * std::pow(10.0, -c.exponent));
    }
    EXPECT_EQ(FormatTolerance(3, ','), "0,001");
}

TEST(MapRun, GivenSeedRepeatsTheRun)
{
    const T2dMatrix d = LineDissimilarities(7);
    MapRunOptions o;
    o.seedGiven = true;
    o.seed = 4242;
    MapRandom a(1), b(99);
    const MapRunResult first = RunScalingMap(d, o, a);
    const MapRunResult second = RunScalingMap(d, o, b);
    EXPECT_TRUE(SameMatrix(first.configuration, second.configuration));
    EXPECT_EQ(first.stress, second.stress);
    EXPECT_EQ(first.seed, 4242u);
    EXPECT_EQ(first.seedLine, second.seedLine);
    EXPECT_EQ(first.seedLine, SeedHistoryText(2, first.stress, 4242));
    // The start is the generator's from that seed, then the iterations improve it.
    T2dMatrix start(7, 2);
    MapRandom r(4242);
    RandomConfiguration(start, r);
    T2dMatrix improved(7, 2);
    improved.Assign(start);
    const MdsOutcome expected = RunMdsIterations(d, improved, o.maxIterations, ScalingTolerance(6));
    EXPECT_TRUE(SameMatrix(first.configuration, improved));
    EXPECT_EQ(first.iterations, expected.iterations);
    EXPECT_LT(first.stress, 0.01) << "points of a line fit a plane";
    EXPECT_EQ(first.status.rfind("Stress = 0.00", 0), 0u) << first.status;
    // The status line up to the time: stress, then the squared correlation of the map.
    const std::string status = MapStatusText(first.stress, MapCorrelation(d, improved, 7 / 2), 0);
    const std::string head = status.substr(0, status.find("Time:"));
    EXPECT_EQ(first.status.substr(0, head.size()), head);
    EXPECT_NE(head.find("R\u00b2 = 1.0000"), std::string::npos) << head;

    // Without a seed the generator's own seed is the run's.
    o.seedGiven = false;
    MapRandom c(777);
    EXPECT_EQ(RunScalingMap(d, o, c).seed, 777u);
}

TEST(MapRun, StartsAndLimits)
{
    // The classical start needs more items than dimensions + 1; a classical run has no seed line.
    struct Case {
        int n, dimensions;
        bool classical;
    };
    for (const Case &c : {Case{3, 2, false}, Case{4, 2, true}, Case{4, 3, false}, Case{5, 3, true}}) {
        MapRunOptions o;
        o.dimensions = c.dimensions;
        o.classical = true;
        MapRandom rng(5);
        const MapRunResult r = RunScalingMap(LineDissimilarities(c.n), o, rng);
        EXPECT_EQ(r.classicalStart, c.classical) << c.n << " items in " << c.dimensions << "D";
        EXPECT_TRUE(r.seedLine.empty());
        EXPECT_EQ(r.configuration.Cols(), c.dimensions);
    }
    // No iterations: the map is the start and the stress is the start's.
    const T2dMatrix d = LineDissimilarities(6);
    MapRunOptions o;
    o.maxIterations = 0;
    MapRandom rng(31);
    const MapRunResult r = RunScalingMap(d, o, rng);
    T2dMatrix start(6, 2), dist(6, 6);
    MapRandom again(31);
    RandomConfiguration(start, again);
    EXPECT_TRUE(SameMatrix(r.configuration, start));
    ConfigurationDistances(start, dist);
    EXPECT_NEAR(r.stress, KruskalStress(dist, d), 1e-12);
    EXPECT_EQ(r.iterations, 0);
    // One item: the correlation is undefined and the status leaves R² empty.
    MapRandom one(3);
    const MapRunResult single = RunScalingMap(LineDissimilarities(1), MapRunOptions{}, one);
    EXPECT_EQ(single.correlation, -9);
    EXPECT_NE(single.status.find("R\u00b2 =   Time:"), std::string::npos) << single.status;
}

TEST(MapRun, ProgressAndStop)
{
    const T2dMatrix d = LineDissimilarities(8);
    MapRunOptions o;
    o.maxIterations = 10000;
    o.toleranceExponent = 9;
    std::atomic<bool> stop{false};
    std::vector<int> seen;
    MdsHooks hooks;
    hooks.abort = &stop;
    hooks.progress = [&](int iteration, double, const T2dMatrix &) {
        seen.push_back(iteration);
        if (iteration == 7)
            stop = true;
    };
    MapRandom rng(8);
    const MapRunResult r = RunScalingMap(d, o, rng, hooks);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.iterations, 7);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0) << "the start is shown first";
    EXPECT_EQ(seen.back(), 7);
}

TEST(MapAnimationSwing, StepsTurnAtTheirLimits)
{
    MapAnimation a;
    a.start(336, 343);
    std::deque<bool> coins;
    auto coin = [&] {
        const bool c = coins.empty() ? true : coins.front();
        if (!coins.empty())
            coins.pop_front();
        return c;
    };
    // Up to the first limit of 13, then back down through 0 (a new direction is drawn there).
    for (int i = 0; i < 13; ++i)
        a.tick(coin);
    EXPECT_EQ(a.rotationStep(), 13);
    EXPECT_EQ(a.rotation(), 349);
    EXPECT_EQ(a.rotationLimit(), 13);
    a.tick(coin);
    EXPECT_EQ(a.rotationStep(), 12);
    EXPECT_EQ(a.rotationLimit(), 25);
    coins = {false, false};
    for (int i = 0; i < 12; ++i)
        a.tick(coin);
    EXPECT_EQ(a.rotationStep(), 0);
    a.tick(coin); // the coin said decreasing
    EXPECT_EQ(a.rotationStep(), -1);
    // The elevation swings to 25 and back.
    MapAnimation e;
    e.start(0, 0);
    int highest = 0;
    for (int i = 0; i < 40; ++i) {
        e.tick([] { return true; });
        highest = std::max(highest, e.elevationStep());
    }
    EXPECT_EQ(highest, 25);
    EXPECT_EQ(e.elevationStep(), 10);
    // A drag takes new bases and clears the steps.
    e.rebase(100, 20);
    EXPECT_EQ(e.rotation(), 100);
    EXPECT_EQ(e.elevation(), 20);
}
