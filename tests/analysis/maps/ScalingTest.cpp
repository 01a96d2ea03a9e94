// The scaling engine against references from scikit-learn's SMACOF and numpy's eigh
// (tools/refgen/scaling_refs.py), and the rules of a run: stopping, aborting, texts.

#include "analysis/maps/Scaling.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace corvanel;

namespace
{

using Table = std::vector<std::vector<double>>;

// Reads a CSV fixture into rows of doubles and skips the first line as a header. A file that
// cannot be opened records a failure and returns no rows, which the loaders below treat as an
// empty case. A cell that does not start with a number is reported but still pushed as 0.
Table ReadFixture(const std::string &name)
{
    const std::string path = std::string(CORVANEL_FIXTURES) + "/maps/" + name;
    std::ifstream in(path);
    Table rows;
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return rows;
    }
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) {
            double v = 0;
            const auto res = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            EXPECT_TRUE(res.ec == std::errc()) << path << ": " << cell;
            row.push_back(v);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Copies m.Rows() table rows, starting at row first, into the one-based matrix m, taking the first
// m.Cols() cells of each row. The table must have at least first + m.Rows() rows, each at least
// m.Cols() wide.
void Fill(T2dMatrix &m, const Table &t, std::size_t first)
{
    for (int i = 1; i <= m.Rows(); ++i)
        for (int k = 1; k <= m.Cols(); ++k)
            m.SetItem(i, k, t[first + std::size_t(i - 1)][std::size_t(k - 1)]);
}

struct SmacofCase {
    // The matrices start with zero size, so a case that failed to load has no rows and the loops
    // over it do nothing.
    T2dMatrix d{0, 0}, start{0, 0}, result{0, 0};
    int iterations = 0;
    std::uint32_t seed = 0;
    double startStress = 0, resultStress = 0, rSquared = 0;
};

// The fixture layout, as traced here: row 0 holds n, p, the seed and the iteration count. Then
// come n rows of dissimilarities, n rows of start and n rows of result. A last row holds start
// stress, result stress and R². For n = 4 that is 2 + 12 = 14 rows, with the last row at index 13.
SmacofCase LoadSmacof(const std::string &name)
{
    const Table t = ReadFixture("smacof_" + name + ".csv");
    SmacofCase c;
    if (t.empty())
        return c;
    const int n = int(t[0][0]), p = int(t[0][1]);
    EXPECT_GE(n, 2) << name;
    EXPECT_EQ(t.size(), 2 + 3 * std::size_t(n)) << name;
    // A wrong row count returns the empty case instead of indexing past the table.
    if (t.size() != 2 + 3 * std::size_t(n))
        return c;
    c.seed = std::uint32_t(t[0][2]);
    c.iterations = int(t[0][3]);
    c.d = T2dMatrix(n, n);
    c.start = T2dMatrix(n, p);
    c.result = T2dMatrix(n, p);
    Fill(c.d, t, 1);
    Fill(c.start, t, 1 + std::size_t(n));
    Fill(c.result, t, 1 + 2 * std::size_t(n));
    const auto &last = t[1 + 3 * std::size_t(n)];
    c.startStress = last[0];
    c.resultStress = last[1];
    c.rSquared = last[2];
    return c;
}

// The shapes are checked with ASSERT so the cell loop never reads outside the smaller matrix. A
// mismatch returns only from this helper, and the calling test goes on.
void ExpectNear(const T2dMatrix &a, const T2dMatrix &b, double tol, const std::string &what)
{
    ASSERT_EQ(a.Rows(), b.Rows());
    ASSERT_EQ(a.Cols(), b.Cols());
    for (int i = 1; i <= a.Rows(); ++i)
        for (int k = 1; k <= a.Cols(); ++k)
            EXPECT_NEAR(a.GetItem(i, k), b.GetItem(i, k), tol) << what << " cell " << i << "," << k;
}

const char *const kSmacofCases[] = {"two", "small2d", "mid2d", "mid3d", "long2d"};

} // namespace

// A MapRandom seeded from the fixture must reproduce the reference start to within 1e-15 and keep
// every coordinate in [-5, 5).
TEST(ScalingReference, GeneratorStartIsTheReferenceStart)
{
    for (const char *name : kSmacofCases) {
        SCOPED_TRACE(name);
        const SmacofCase c = LoadSmacof(name);
        MapRandom rng(c.seed);
        T2dMatrix x(c.start.Rows(), c.start.Cols());
        RandomConfiguration(x, rng);
        ExpectNear(x, c.start, 1e-15, "start");
        for (int i = 1; i <= x.Rows(); ++i)
            for (int k = 1; k <= x.Cols(); ++k) {
                EXPECT_GE(x.GetItem(i, k), -5.0);
                EXPECT_LT(x.GetItem(i, k), 5.0);
            }
    }
}

TEST(ScalingReference, IterationsFollowSklearnSmacof)
{
    for (const char *name : kSmacofCases) {
        SCOPED_TRACE(name);
        const SmacofCase c = LoadSmacof(name);
        const int n = c.d.Rows(), p = c.start.Cols();

        // The run: a limit of 1 still gives two iterations. The tolerance never settles.
        T2dMatrix x(n, p);
        x.Assign(c.start);
        // A reference count of 2 is run with a limit of 1, since a limit of 1 still gives two
        // iterations; any other count is its own limit. A tolerance of -1 can never be beaten by
        // an absolute stress change, so only the limit ends the run.
        const int limit = c.iterations == 2 ? 1 : c.iterations;
        const MdsOutcome out = RunMdsIterations(c.d, x, limit, -1.0);
        EXPECT_EQ(out.iterations, c.iterations);
        EXPECT_FALSE(out.stopped);
        ExpectNear(x, c.result, 1e-9, "run");
        EXPECT_NEAR(out.stress, c.resultStress, 1e-12);
        // The third argument is n / 2 in integer division, for example 5 for n = 11. The fixture
        // stores the squared correlation, so r is squared before the comparison.
        const double r = MapCorrelation(c.d, x, n / 2);
        EXPECT_NEAR(r * r, c.rSquared, 1e-9);

        // The same through the single steps, as the non-metric path takes them.
        T2dMatrix y(n, p), dist(n, n);
        y.Assign(c.start);
        ConfigurationDistances(y, dist);
        EXPECT_NEAR(KruskalStress(dist, c.d), c.startStress, 1e-12);
        // Alternating GuttmanTransform with fresh distances exactly c.iterations times must land
        // on the same configuration and stress as the full run.
        for (int k = 0; k < c.iterations; ++k) {
            GuttmanTransform(c.d, dist, y);
            ConfigurationDistances(y, dist);
        }
        ExpectNear(y, c.result, 1e-9, "steps");
        EXPECT_NEAR(KruskalStress(dist, c.d), c.resultStress, 1e-12);

        // A limit of 0 measures the start and leaves it.
        T2dMatrix z(n, p);
        z.Assign(c.start);
        const MdsOutcome none = RunMdsIterations(c.d, z, 0, -1.0);
        EXPECT_EQ(none.iterations, 0);
        EXPECT_NEAR(none.stress, c.startStress, 1e-12);
        // A tolerance of 0 demands that the start comes back bit for bit.
        ExpectNear(z, c.start, 0, "limit 0");
    }
}

TEST(ScalingReference, TwoItemsLandAtTheirDissimilarity)
{
    const SmacofCase c = LoadSmacof("two");
    T2dMatrix x(2, 2);
    x.Assign(c.start);
    // With a tolerance of 1e-12 and at most 10 iterations, the two points must end exactly their
    // dissimilarity apart, with zero stress.
    const MdsOutcome out = RunMdsIterations(c.d, x, 10, 1e-12);
    EXPECT_NEAR(MapDistance(x, 1, 2), c.d.GetItem(1, 2), 1e-12);
    EXPECT_NEAR(out.stress, 0, 1e-12);
    // One pair and one (0, 0) pair: a perfect line.
    EXPECT_NEAR(MapCorrelation(c.d, x, 1), 1.0, 1e-12);
}

TEST(ScalingReference, ClassicalStartFollowsEigh)
{
    for (const char *name : {"c12x2", "c20x3"}) {
        SCOPED_TRACE(name);
        // The classical fixture layout: row 0 holds n and p, then n rows of dissimilarities, then
        // p rows that each hold an eigenvalue followed by the n components of its reference
        // eigenvector.
        const Table t = ReadFixture(std::string("classical_") + name + ".csv");
        ASSERT_FALSE(t.empty());
        const int n = int(t[0][0]), p = int(t[0][1]);
        T2dMatrix d(n, n), x(n, p);
        Fill(d, t, 1);
        THugeDoubleArray values(p);
        MapRandom rng(1);
        ASSERT_TRUE(ClassicalScalingStart(d, x, values, 1000, 1e-8, rng));
        for (int k = 1; k <= p; ++k) {
            const auto &ref = t[std::size_t(n) + std::size_t(k)];
            EXPECT_NEAR(values.GetItem(k), ref[0], 1e-6 * std::fabs(ref[0])) << "eigenvalue " << k;
            // Directions up to sign: our vectors have their largest component 1.
            double norm = 0, dot = 0, largest = 0;
            for (int i = 1; i <= n; ++i) {
                norm += x.GetItem(i, k) * x.GetItem(i, k);
                dot += x.GetItem(i, k) * ref[std::size_t(i)];
                largest = std::max(largest, std::fabs(x.GetItem(i, k)));
            }
            EXPECT_NEAR(largest, 1.0, 1e-12);
            // An eigenvector is defined only up to sign. The column is therefore scaled to unit
            // length and flipped when its dot product with the reference is negative, and only
            // then is each component compared to within 1e-5.
            const double sign = dot < 0 ? -1 : 1;
            for (int i = 1; i <= n; ++i)
                EXPECT_NEAR(sign * x.GetItem(i, k) / std::sqrt(norm), ref[std::size_t(i)], 1e-5)
                    << "vector " << k << " item " << i;
        }
    }
}

TEST(ScalingStart, EmptyDimensionFillsItsColumn)
{
    // Every dissimilarity 0: no direction carries anything, so each dimension is empty and its
    // column gets random values in [0, 10) for every item.
    const int n = 6;
    T2dMatrix d(n, n), x(n, 2);
    THugeDoubleArray values(2);
    MapRandom rng(77);
    ASSERT_TRUE(ClassicalScalingStart(d, x, values, 1000, 1e-8, rng));
    // A second generator with the same seed replays the draws, which checks that the fill goes
    // column by column.
    MapRandom same(77);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(values.GetItem(k), 0.0);
        for (int i = 1; i <= n; ++i) {
            EXPECT_GE(x.GetItem(i, k), 0.0);
            EXPECT_LT(x.GetItem(i, k), 10.0);
        }
    }
    // Column by column: the first column takes the first n values.
    for (int i = 1; i <= n; ++i)
        EXPECT_DOUBLE_EQ(x.GetItem(i, 1), same.Next() * 10);
}

// The rows cover each way a run ends: the iteration limit, the stress settling under the
// tolerance, and the abort flag.
TEST(ScalingRun, StopsAndReports)
{
    const SmacofCase c = LoadSmacof("mid2d");
    const int n = c.d.Rows();
    struct Row {
        int limit;
        double tolerance;
        bool abortAtOnce;
        int expected; // iterations; -1: fewer than the limit
    };
    const Row rows[] = {
        {1, -1, false, 2},      // a limit of 1 still gives two iterations
        {7, -1, false, 7},      // the limit
        {500, 1e-3, false, -1}, // the stress settles first
        {50, -1, true, 1},      // Esc: stop after the current iteration
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.limit);
        T2dMatrix x(n, 2);
        x.Assign(c.start);
        std::atomic<bool> abort{false};
        std::vector<double> stresses;
        MdsHooks hooks;
        hooks.progress = [&](int iteration, double stress, const T2dMatrix &now) {
            // Progress is called once per iteration, numbered from 1, so the number of calls must
            // equal out.iterations.
            EXPECT_EQ(iteration, int(stresses.size()) + 1);
            // The configuration handed out is the one the stress belongs to.
            T2dMatrix dist(n, n);
            ConfigurationDistances(now, dist);
            EXPECT_NEAR(KruskalStress(dist, c.d), stress, 1e-12);
            stresses.push_back(stress);
            // Setting the flag in the first callback must end the run after that single iteration,
            // with stopped set; that is the row expecting 1.
            if (r.abortAtOnce)
                abort = true;
        };
        hooks.abort = &abort;
        const MdsOutcome out = RunMdsIterations(c.d, x, r.limit, r.tolerance, ScalingMode::Metric, hooks);
        ASSERT_EQ(int(stresses.size()), out.iterations);
        EXPECT_EQ(out.stopped, r.abortAtOnce);
        if (r.expected >= 0) {
            EXPECT_EQ(out.iterations, r.expected);
        } else {
            EXPECT_LT(out.iterations, r.limit);
            EXPECT_GE(out.iterations, 2);
            // The run settles on the absolute change between the last two stresses. With 1e-3,
            // going from 0.0520 to 0.0515 (a change of 0.0005) ends it. The check on the step
            // before ensures the run stopped at the first settled step.
            EXPECT_LT(std::fabs(stresses.back() - stresses[stresses.size() - 2]), r.tolerance);
            // The step before did not settle yet.
            if (stresses.size() >= 3) {
                EXPECT_GE(std::fabs(stresses[stresses.size() - 2] - stresses[stresses.size() - 3]),
                          r.tolerance);
            }
        }
        // The returned stress is the last one reported to progress.
        EXPECT_DOUBLE_EQ(out.stress, stresses.back());
    }
}

TEST(ScalingRun, NegativeDisparityStopsTheRun)
{
    const SmacofCase c = LoadSmacof("small2d");
    const int n = c.d.Rows();
    T2dMatrix d(n, n);
    d.Assign(c.d);
    // The pair is set on both sides to keep the matrix symmetric. After the throw, x must still
    // equal the start, so no step has changed the configuration.
    d.SetItem(2, 5, -0.25);
    d.SetItem(5, 2, -0.25);
    for (const ScalingMode mode : {ScalingMode::Metric}) {
        T2dMatrix x(n, 2);
        x.Assign(c.start);
        try {
            RunMdsIterations(d, x, 10, -1, mode);
            ADD_FAILURE() << "no error";
        } catch (const ENegativeDHat &e) {
            EXPECT_STREQ(e.what(), "Negative DHat!");
        }
        ExpectNear(x, c.start, 0, "after the error");
    }
}

// MonotoneRegression must return a non-decreasing sequence with the same sum. {3, 1, 2} pools into
// 2, 2, 2 because 6 / 3 = 2, and a single value is left as it is.
TEST(ScalingNonMetric, DisparitiesAreMonotoneAndNormalised)
{
    struct Row {
        std::vector<double> in;
    };
    const Row rows[] = {{{3, 1, 2}}, {{1, 2, 3}}, {{5, 4, 3, 2, 1}}, {{1, 3, 2, 4, 0, 6}}, {{2}}};
    for (const Row &r : rows) {
        std::vector<double> a = r.in;
        MonotoneRegression(a);
        double before = 0, after = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            before += r.in[i];
            after += a[i];
            if (i > 0) {
                EXPECT_LE(a[i - 1], a[i]);
            }
        }
        EXPECT_NEAR(before, after, 1e-12);
    }
    std::vector<double> pooled = {3, 1, 2};
    MonotoneRegression(pooled);
    EXPECT_EQ(pooled, (std::vector<double>{2, 2, 2}));

    const SmacofCase c = LoadSmacof("mid2d");
    const int n = c.d.Rows();
    T2dMatrix x(n, 2), dist(n, n), disp(n, n);
    x.Assign(c.start);
    ConfigurationDistances(x, dist);
    // The disparities must be symmetric and monotone in the dissimilarities. Their squares over
    // the lower triangle must sum to the number of pairs, n(n-1)/2, for example 45 for n = 10.
    NonMetricDisparities(c.d, dist, disp);
    double sum = 0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            sum += disp.GetItem(i, j) * disp.GetItem(i, j);
            EXPECT_EQ(disp.GetItem(i, j), disp.GetItem(j, i));
            // Monotone in the dissimilarities.
            for (int a = 2; a <= n; ++a)
                for (int b = 1; b < a; ++b)
                    if (c.d.GetItem(a, b) < c.d.GetItem(i, j)) {
                        // The pairwise check is quadratic in the number of pairs; ASSERT stops it
                        // at the first violation so one fault does not flood the output.
                        ASSERT_LE(disp.GetItem(a, b), disp.GetItem(i, j) + 1e-12);
                    }
        }
    EXPECT_NEAR(sum, n * (n - 1) / 2.0, 1e-9);
    // A non-metric run lowers the stress against its disparities.
    const MdsOutcome out = RunMdsIterations(c.d, x, 30, -1, ScalingMode::NonMetric);
    EXPECT_EQ(out.iterations, 30);
    EXPECT_LT(out.stress, c.startStress);
}

TEST(ScalingTexts, StatusAndSeedLines)
{
    // The second argument sets the stress decimals: 9 gives nine places and 3 gives three.
    EXPECT_EQ(IterationStatusText(0.123456789012, 9, 12), "Stress = 0.123456789     Iteration = 12");
    EXPECT_EQ(IterationStatusText(0.5, 3, 2), "Stress = 0.500     Iteration = 2");
    // The printed R² is the square of the correlation, so 0.9 gives 0.8100. The time gets one
    // decimal, so 2.26 prints as 2.3.
    EXPECT_EQ(MapStatusText(0.1234567, 0.9, 2.26), "Stress = 0.12346    R\u00b2 = 0.8100  Time: 2.3");
    // An undefined correlation leaves the R² empty.
    EXPECT_EQ(MapStatusText(0, -9, 0), "Stress = 0.00000    R\u00b2 =   Time: 0.0");
    // The seed line holds the dimension count, the stress with eight decimals, and the seed.
    EXPECT_EQ(SeedHistoryText(2, 0.25, 4711), "2D - Stress: 0.25000000  Seed: 4711");
    EXPECT_EQ(SeedHistoryText(3, 0.125, 0), "3D - Stress: 0.12500000  Seed: 0");
    // The decimal point is the one asked for, whatever the C locale says.
    EXPECT_EQ(SeedHistoryText(3, 0.125, 0, ','), "3D - Stress: 0,12500000  Seed: 0");
    EXPECT_EQ(MapStatusText(0.5, 0.5, 1.25, ','), "Stress = 0,50000    R\u00b2 = 0,2500  Time: 1,2");
    // A single item and a collapsed map have no correlation.
    T2dMatrix d(3, 3), x(3, 2);
    d.SetItem(1, 2, 0.5);
    d.SetItem(2, 1, 0.5);
    // x is all zeros here, a collapsed map, so MapCorrelation returns -9, the value the status
    // text shows as an empty R².
    EXPECT_EQ(MapCorrelation(d, x, 1), -9);
}

TEST(ScalingRotation, KnobTurnsPoints)
{
    struct Row {
        double degrees, x, y, ex, ey;
    };
    // A positive angle turns points clockwise: at 90 degrees (1, 0) goes to (0, -1), and at -90
    // degrees (0, 1) goes to (-1, 0). The last check confirms that the distance from the origin is
    // kept.
    const Row rows[] = {{0, 1, 2, 1, 2}, {90, 1, 0, 0, -1}, {180, 1, 2, -1, -2}, {-90, 0, 1, -1, 0}};
    for (const Row &r : rows) {
        double x = r.x, y = r.y;
        RotateMapPoint(r.degrees, x, y);
        EXPECT_NEAR(x, r.ex, 1e-12) << r.degrees;
        EXPECT_NEAR(y, r.ey, 1e-12) << r.degrees;
        EXPECT_NEAR(std::hypot(x, y), std::hypot(r.x, r.y), 1e-12);
    }
}
