/*
 * Tests PowerEigen against reference eigenpairs read from CSV fixtures, against small matrices
 * worked by hand, and for how it handles bad arguments, progress callbacks and the abort flag.
 * LoadReference turns a fixture's rows into a matrix and its pairs. Solve copies the table into a
 * 1-based T2dMatrix, calls PowerEigen and copies the k results back into 0-based vectors.
 * ExpectPairs then compares them with the reference after rescaling each reference vector the way
 * the solver scales its own. The solver's matrices and arrays count from 1 and the test's
 * containers from 0, so each copy shifts the index by one.
 */
#include "analysis/numeric/PowerEigen.h"

#include "ReferenceCsv.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace corvanel;
using numerictest::ReadReference;

namespace
{

// A fixture's first row holds n and k, the next n rows the matrix, and each of the last k rows one
// eigenvalue followed by its n components.
struct Reference {
    int n = 0, k = 0;
    std::vector<std::vector<double>> matrix;
    std::vector<double> values;
    std::vector<std::vector<double>> vectors; // unit length, any sign
};

Reference LoadReference(const std::string &name)
{
    Reference ref;
    const auto rows = ReadReference(name);
    if (rows.empty())
        return ref;
    // The counts are stored as doubles in the first two cells, and the cast truncates them.
    ref.n = static_cast<int>(rows[0][0]);
    ref.k = static_cast<int>(rows[0][1]);
    // The row count is checked without stopping the test; for example, n = 3 and k = 2 need 1 + 3
    // + 2 = 6 rows.
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(1 + ref.n + ref.k)) << name;
    for (int r = 0; r < ref.n; ++r)
        ref.matrix.push_back(rows[1 + r]);
    for (int j = 0; j < ref.k; ++j) {
        const auto &row = rows[1 + ref.n + j];
        ref.values.push_back(row[0]);
        // The vector is every cell of the row after the eigenvalue.
        ref.vectors.emplace_back(row.begin() + 1, row.end());
    }
    return ref;
}

// Expects a square table, with every row holding n cells; SetItem takes a 1-based row and column,
// hence the shift of one.
T2dMatrix MakeMatrix(const std::vector<std::vector<double>> &cells)
{
    const int n = static_cast<int>(cells.size());
    T2dMatrix m(n, n);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c)
            m.SetItem(r, c, cells[r - 1][c - 1]);
    return m;
}

struct Solution {
    PowerEigenStatus status;
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
};

Solution Solve(const std::vector<std::vector<double>> &cells, int k, double tolerance = 1e-12,
               int maxIterations = 200000, const EigenProgress &progress = {})
{
    const T2dMatrix m = MakeMatrix(cells);
    const int n = m.Rows();
    // k is clamped at 0 so the bad-count cases still build output arrays of a valid size;
    // PowerEigen itself gets the unclamped k.
    T2dMatrix vectors(n, std::max(k, 0));
    THugeDoubleArray values(std::max(k, 0));
    Solution s;
    s.status = PowerEigen(m, vectors, values, tolerance, maxIterations, k, progress);
    // Only pairs 1..k are read back, so for k of 0 or below the Solution keeps empty value and
    // vector lists.
    for (int j = 1; j <= k; ++j) {
        s.values.push_back(values.GetItem(j));
        std::vector<double> v;
        for (int r = 1; r <= n; ++r)
            v.push_back(vectors.GetItem(r, j));
        s.vectors.push_back(v);
    }
    return s;
}

// The reference vector scaled the solver's way: its component of largest magnitude becomes 1.
std::vector<double> ScaledLikeSolver(std::vector<double> v)
{
    // Keeps the signed component of largest magnitude, the first one on a tie since the test is
    // strict; for example, {-0.6, 0.8} gives m = 0.8 and {-0.75, 1}, which also fixes the sign.
    double m = 0;
    for (double x : v)
        if (std::fabs(x) > std::fabs(m))
            m = x;
    for (double &x : v)
        x /= m;
    return v;
}

// Eigenvalues must match within 1e-9 * (1 + |value|), so a value of 100 allows about 1.01e-7, and
// every component must match within 1e-7 absolute; stops the test if fewer than k values came
// back.
void ExpectPairs(const Solution &s, const Reference &ref, int k, const std::string &what)
{
    ASSERT_GE(s.values.size(), static_cast<std::size_t>(k)) << what;
    for (int j = 0; j < k; ++j) {
        EXPECT_NEAR(s.values[j], ref.values[j], 1e-9 * (1 + std::fabs(ref.values[j])))
            << what << " pair " << j + 1;
        const auto expected = ScaledLikeSolver(ref.vectors[j]);
        double largest = 0;
        for (int i = 0; i < ref.n; ++i) {
            EXPECT_NEAR(s.vectors[j][i], expected[i], 1e-7)
                << what << " pair " << j + 1 << " component " << i + 1;
            if (std::fabs(s.vectors[j][i]) > std::fabs(largest))
                largest = s.vectors[j][i];
        }
        // Exact equality holds because the solver divides each vector by its own largest
        // component, which leaves that component exactly 1.
        EXPECT_EQ(largest, 1.0) << what << " pair " << j + 1 << ": largest component is exactly 1";
    }
}

} // namespace

// An unreadable fixture gives n of 0: ReadReference has already failed the test, and the file is
// skipped.
TEST(PowerEigen, MatchesReferenceEigenpairs)
{
    for (const char *name : {"eigen_uniform8.csv", "eigen_known12.csv", "eigen_scaling20.csv",
                             "eigen_full3.csv", "eigen_full6.csv", "eigen_normal10.csv"}) {
        const Reference ref = LoadReference(name);
        if (ref.n == 0)
            continue;
        // All pairs of the file, then one pair fewer (when that reaches n - 1 the last pair of
        // the 2 x 2 block is not stored).
        for (int k : {ref.k, ref.k - 1}) {
            // A fixture with a single pair gives k - 1 = 0, which would be a bad count, so that
            // run is skipped.
            if (k < 1)
                continue;
            const Solution s = Solve(ref.matrix, k);
            const std::string what = std::string(name) + " k=" + std::to_string(k);
            EXPECT_EQ(s.status, EigenOk) << what;
            ExpectPairs(s, ref, k, what);
        }
    }
}

// Each case lists the expected values in the order the solver returns them; an empty vector list
// means only the values are checked.
TEST(PowerEigen, SmallMatricesSolvedDirectly)
{
    struct Case {
        const char *what;
        std::vector<std::vector<double>> matrix;
        PowerEigenStatus status;
        std::vector<double> values;
        std::vector<std::vector<double>> vectors;
    } cases[] = {
        {"1 x 1", {{4.5}}, EigenOk, {4.5}, {{1}}},
        {"diagonal: a22 first", {{3, 0}, {0, 1}}, EigenOk, {1, 3}, {{0, 1}, {1, 0}}},
        {"upper triangular", {{2, 1}, {0, 5}}, EigenOk, {5, 2}, {{1.0 / 3, 1}, {1, 0}}},
        {"lower triangular", {{2, 0}, {1, 5}}, EigenOk, {5, 2}, {{0, 1}, {1, -1.0 / 3}}},
        {"triangular, equal diagonal", {{2, 1}, {0, 2}}, EigenOk, {2, 2}, {{1, 0}, {1, 0}}},
        {"full block: smaller root first", {{2, 1}, {1, 2}}, EigenOk, {1, 3}, {{-1, 1}, {1, 1}}},
        {"complex pair", {{0, -1}, {1, 0}}, EigenComplexPair, {0, 0}, {{0, 0}, {0, 0}}},
        {"zero product ends the iteration", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, EigenOk, {0}, {}},
    };
    for (const auto &c : cases) {
        // k is the number of expected values, so the zero matrix asks for a single pair.
        const Solution s = Solve(c.matrix, static_cast<int>(c.values.size()));
        EXPECT_EQ(s.status, c.status) << c.what;
        for (std::size_t j = 0; j < c.values.size(); ++j) {
            EXPECT_NEAR(s.values[j], c.values[j], 1e-12) << c.what << " pair " << j + 1;
            // The zero-matrix case gives no vectors, so only its value is compared.
            if (c.vectors.empty())
                continue;
            for (std::size_t i = 0; i < c.matrix.size(); ++i)
                EXPECT_NEAR(s.vectors[j][i], c.vectors[j][i], 1e-12) << c.what << " pair " << j + 1;
        }
    }
}

TEST(PowerEigen, InvalidArgumentsGiveNoPairs)
{
    const std::vector<std::vector<double>> m = {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}};
    struct Case {
        const char *what;
        std::vector<std::vector<double>> matrix;
        int k;
        double tolerance;
        int maxIterations;
        PowerEigenStatus status;
    } cases[] = {
        {"k above n", m, 4, 1e-10, 100, EigenBadCount},
        {"k of 0", m, 0, 1e-10, 100, EigenBadCount},
        {"tolerance 0", m, 2, 0, 100, EigenBadTolerance},
        {"no iterations", m, 2, 1e-10, 0, EigenBadMaxIterations},
        {"empty matrix", {}, 1, 1e-10, 100, EigenBadDimension},
        {"iteration limit", m, 2, 1e-14, 3, EigenNotConverged},
        // The start vector is already an eigenvector: converged at iteration 1, the limit.
        {"converged on the last allowed iteration",
         {{2, 1, 1}, {1, 2, 1}, {1, 1, 2}},
         1,
         1e-10,
         1,
         EigenNotConverged},
        // A cell that is not a number never converges (rather than passing the tolerance test).
        {"NaN cell", {{std::nan(""), 1, 0}, {1, 3, 1}, {0, 1, 4}}, 1, 1e-10, 100, EigenNotConverged},
    };
    for (const auto &c : cases) {
        const Solution s = Solve(c.matrix, c.k, c.tolerance, c.maxIterations);
        EXPECT_EQ(s.status, c.status) << c.what;
        // Each reported value and component must be 0; for k of 0 Solve reads nothing back and
        // these loops check nothing.
        for (double v : s.values)
            EXPECT_EQ(v, 0.0) << c.what;
        for (const auto &v : s.vectors)
            for (double x : v)
                EXPECT_EQ(x, 0.0) << c.what;
    }
}

TEST(PowerEigen, ProgressAndStop)
{
    const Reference ref = LoadReference("eigen_normal10.csv");
    ASSERT_EQ(ref.n, 10);
    std::vector<std::pair<int, int>> calls;
    // The callback gets the dimension (the pair being sought) and the iteration, and returning
    // false lets the solver go on.
    const Solution all = Solve(ref.matrix, 3, 1e-12, 200000, [&](int dimension, int iteration) {
        calls.emplace_back(dimension, iteration);
        return false;
    });
    EXPECT_EQ(all.status, EigenOk);
    ASSERT_FALSE(calls.empty());
    // Calls come every 5 iterations, climb by 5 within one dimension and never go back to an
    // earlier dimension; the first is (1, 5) and the last comes while the third pair is sought.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second % 5, 0);
        if (i > 0 && calls[i].first == calls[i - 1].first) {
            EXPECT_EQ(calls[i].second, calls[i - 1].second + 5);
        }
        if (i > 0) {
            EXPECT_GE(calls[i].first, calls[i - 1].first);
        }
    }
    EXPECT_EQ(calls.front(), std::make_pair(1, 5));
    EXPECT_EQ(calls.back().first, 3);

    // Stopped while the second pair is sought: the first stays, the second keeps the estimate
    // of its last iteration, the third is 0.
    const Solution stopped =
        Solve(ref.matrix, 3, 1e-12, 200000, [](int dimension, int) { return dimension == 2; });
    ExpectPairs(stopped, ref, 1, "stopped");
    // The interrupted estimate is only required to lie within half of the reference value, and its
    // vector must still have a largest component of exactly 1.
    EXPECT_NEAR(stopped.values[1], ref.values[1], 0.5 * std::fabs(ref.values[1]));
    EXPECT_EQ(*std::max_element(stopped.vectors[1].begin(), stopped.vectors[1].end(),
                                [](double x, double y) { return std::fabs(x) < std::fabs(y); }),
              1.0);
    EXPECT_EQ(stopped.values[2], 0.0);
    for (double x : stopped.vectors[2])
        EXPECT_EQ(x, 0.0);

    // Shows the text format used for progress: the dimension, five spaces, then the iteration.
    EXPECT_EQ(EigenProgressText(2, 15), "Dimension: 2     Iteration: 15");
}

TEST(PowerEigen, AbortFlagStopsTheDeflation)
{
    const Reference ref = LoadReference("eigen_normal10.csv");
    const T2dMatrix m = MakeMatrix(ref.matrix);
    T2dMatrix vectors(ref.n, 3);
    THugeDoubleArray values(3);
    // Set while the second pair is sought (the flag a progress window's Cancel sets).
    bool abortRequested = false;
    // The callback only sets the flag and still returns false, so any stop here comes from the
    // flag passed to PowerEigen, not from the return value.
    const auto progress = [&](int dimension, int) {
        if (dimension == 2)
            abortRequested = true;
        return false;
    };
    // The flag is passed by pointer as the last argument, after the progress callback.
    PowerEigen(m, vectors, values, 1e-12, 200000, 3, progress, &abortRequested);
    EXPECT_NEAR(values.GetItem(1), ref.values[0], 1e-9 * (1 + std::fabs(ref.values[0])));
    EXPECT_NE(values.GetItem(2), 0.0); // the pair sought keeps its estimate
    EXPECT_EQ(values.GetItem(3), 0.0); // no later pair is sought

    // Already set: nothing is sought at all.
    abortRequested = true;
    T2dMatrix none(ref.n, 3);
    THugeDoubleArray noValues(3);
    // With the flag set before the call and no callback, every value stays 0.
    PowerEigen(m, none, noValues, 1e-12, 200000, 3, {}, &abortRequested);
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(noValues.GetItem(j), 0.0) << j;
}
