/*
 * Implements the scaling engine: a seeded generator for random starts, the classical start from
 * the double-centred dissimilarities, and two iteration paths. RunMdsIterations sends metric runs
 * of 1 to 3 dimensions to a packed column-major loop that gets stress and transform in one pass
 * over the pairs. Other runs take the matrix path, which rebuilds distances, disparities
 * (non-metric only), the transform and the stress on every iteration. Both paths stop through
 * Settled or the abort flag. The remaining functions derive the fit correlation, the status texts
 * and the display rotation.
 */
#include "analysis/maps/Scaling.h"

#include "analysis/numeric/IndexSort.h"
#include "analysis/numeric/PowerEigen.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace corvanel
{

void MapRandom::SeedFromClock()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto day = floor<days>(now);
    // floor<days> on system_clock gives midnight UTC, so the seed is the milliseconds since then,
    // from 0 to 86,399,999.
    m_seed = std::uint32_t(duration_cast<milliseconds>(now - day).count());
}

double MapRandom::Next()
{
    // Unsigned arithmetic wraps mod 2^32. Example: seed 0 becomes 1 and returns 1/4294967296; seed
    // 1 becomes 134775814.
    m_seed = m_seed * 134775813u + 1u;
    return double(m_seed) / 4294967296.0;
}

void RandomConfiguration(T2dMatrix &x, MapRandom &rng)
{
    // The fill order is fixed row by row, so one seed always gives the same start for the same
    // size.
    for (int i = 1; i <= x.Rows(); ++i)
        for (int k = 1; k <= x.Cols(); ++k)
            x.SetItem(i, k, rng.Next() * 10 - 5);
}

// Worked example, n = 2 with off-diagonal 2: the cells become 0 and -2, each row and column sums
// to -2 and the total is -4. A diagonal cell is then 0 + 1 + 1 - 1 = 1, and an off-diagonal one is
// -2 + 1 + 1 - 1 = -1.
void DoubleCenter(T2dMatrix &m)
{
    const int n = m.Rows();
    std::vector<double> rows(std::size_t(n), 0.0), cols(std::size_t(n), 0.0);
    double total = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            const double v = m.GetItem(i, j);
            const double c = -v * v / 2;
            m.SetItem(i, j, c);
            rows[std::size_t(i - 1)] += c;
            cols[std::size_t(j - 1)] += c;
            total += c;
        }
    const double nn = double(n) * n;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            m.SetItem(i, j,
                      m.GetItem(i, j) - rows[std::size_t(i - 1)] / n - cols[std::size_t(j - 1)] / n +
                          total / nn);
}

bool ClassicalScalingStart(const T2dMatrix &d, T2dMatrix &x, THugeDoubleArray &eigenvalues, int maxIterations,
                           double tolerance, MapRandom &rng)
{
    const int n = d.Rows(), p = x.Cols();
    try {
        // d is copied first because DoubleCenter works in place. Any std::exception, such as a
        // failed n x n allocation, makes the function return false.
        T2dMatrix b(n, n);
        b.Assign(d);
        DoubleCenter(b);
        T2dMatrix vectors(n, p);
        THugeDoubleArray values(p);
        if (PowerEigen(b, vectors, values, tolerance, maxIterations, p) != EigenOk)
            return false;
        x.Assign(vectors);
        for (int k = 1; k <= p; ++k) {
            eigenvalues.SetItem(k, values.GetItem(k));
            // An empty dimension: every item gets a random coordinate on it.
            if (values.GetItem(k) == 0)
                for (int i = 1; i <= n; ++i)
                    x.SetItem(i, k, rng.Next() * 10);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void ConfigurationDistances(const T2dMatrix &x, T2dMatrix &dist)
{
    const int n = x.Rows(), p = x.Cols();
    for (int i = 1; i <= n; ++i) {
        dist.SetItem(i, i, 0);
        const double *xi = x.RowPtr(i);
        for (int j = i + 1; j <= n; ++j) {
            const double *xj = x.RowPtr(j);
            double s = 0;
            for (int k = 0; k < p; ++k)
                s += (xi[k] - xj[k]) * (xi[k] - xj[k]);
            const double v = std::sqrt(s);
            dist.SetItem(i, j, v);
            dist.SetItem(j, i, v);
        }
    }
}

double KruskalStress(const T2dMatrix &dist, const T2dMatrix &disparities)
{
    double num = 0, den = 0;
    // Only the lower triangle is read, so dist and disparities are taken to be symmetric.
    for (int i = 2; i <= dist.Rows(); ++i)
        for (int j = 1; j < i; ++j) {
            const double a = dist.GetItem(i, j), b = disparities.GetItem(i, j);
            num += (a - b) * (a - b);
            den += a * a;
        }
    return den == 0 ? 0 : std::sqrt(num / den);
}

void GuttmanTransform(const T2dMatrix &disparities, const T2dMatrix &dist, T2dMatrix &x)
{
    const int n = x.Rows(), p = x.Cols();
    T2dMatrix b(n, n);
    // Every row of B sums to zero, so (B x) for row i equals the sum over the other rows j of
    // delta/distance times (x_i - x_j).
    for (int i = 1; i <= n; ++i) {
        double sum = 0;
        for (int j = 1; j <= n; ++j) {
            if (j == i)
                continue;
            const double delta = disparities.GetItem(i, j);
            if (delta < 0)
                throw ENegativeDHat();
            const double dv = dist.GetItem(i, j);
            const double v = dv != 0 ? -delta / dv : 0;
            b.SetItem(i, j, v);
            sum += v;
        }
        b.SetItem(i, i, -sum);
    }
    // next is built entirely from the old x, which is why x is replaced only at the end.
    T2dMatrix next(n, p);
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= p; ++k) {
            double s = 0;
            for (int j = 1; j <= n; ++j)
                s += b.GetItem(i, j) * x.GetItem(j, k);
            next.SetItem(i, k, s / n);
        }
    x.Assign(next);
}

void MonotoneRegression(std::vector<double> &a)
{
    const std::size_t len = a.size();
    // Worked example: [1, 3, 2] at i = 2 pools 2 with 3 (mean 2.5) and stops because 1 <= 2.5,
    // giving [1, 2.5, 2.5]. For [3, 1, 2], i = 1 pools 3 and 1 to 2, giving [2, 2, 2], and nothing
    // more is needed.
    for (std::size_t i = 1; i < len; ++i) {
        if (!(a[i - 1] > a[i]))
            continue;
        double sum = a[i], count = 1, mean = a[i];
        std::size_t b = i;
        while (b > 0) {
            --b;
            sum += a[b];
            count += 1;
            mean = sum / count;
            // Pooling walks back one element at a time and stops once the value before the block
            // is not above the running mean.
            if (b == 0 || a[b - 1] <= mean)
                break;
        }
        for (std::size_t k = b; k <= i; ++k)
            a[k] = mean;
    }
}

void NormalizeDisparities(T2dMatrix &m, double target)
{
    double s = 0;
    for (int i = 2; i <= m.Rows(); ++i)
        for (int j = 1; j < i; ++j)
            s += m.GetItem(i, j) * m.GetItem(i, j);
    // An all-zero triangle is left as it is. Example: target 3 and a sum of squares of 12 give f =
    // sqrt(3)/sqrt(12) = 0.5.
    if (s <= 0)
        return;
    const double f = std::sqrt(target) / std::sqrt(s);
    for (int i = 2; i <= m.Rows(); ++i)
        for (int j = 1; j < i; ++j) {
            const double v = m.GetItem(i, j) * f;
            m.SetItem(i, j, v);
            m.SetItem(j, i, v);
        }
}

void NonMetricDisparities(const T2dMatrix &d, const T2dMatrix &dist, T2dMatrix &disparities)
{
    const int n = d.Rows();
    // Fewer than two items leave no pairs, and disparities is then left as it was.
    const std::int64_t count = std::int64_t(n) * (n - 1) / 2;
    if (count == 0)
        return;
    THugeDoubleArray values(count);
    THugeLongIntArray order(count);
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(std::size_t(count));
    // values and pairs are filled in the same order (i > j, row by row), so a position in order
    // names the same pair in both.
    std::int32_t at = 0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            values.SetItem(++at, d.GetItem(i, j));
            pairs.emplace_back(i, j);
        }
    IndexSort(values, order);
    std::vector<double> arranged(static_cast<std::size_t>(count));
    for (std::int32_t k = 1; k <= count; ++k) {
        const auto &[i, j] = pairs[std::size_t(order.GetItem(k))];
        arranged[std::size_t(k - 1)] = dist.GetItem(i, j);
    }
    // The distances, arranged in the order IndexSort gives for the dissimilarities, are made
    // non-decreasing here and then written back to their own pairs.
    MonotoneRegression(arranged);
    for (std::int32_t k = 1; k <= count; ++k) {
        const auto &[i, j] = pairs[std::size_t(order.GetItem(k))];
        disparities.SetItem(i, j, arranged[std::size_t(k - 1)]);
        disparities.SetItem(j, i, arranged[std::size_t(k - 1)]);
    }
    // The sum of squares of the disparities is set to the number of pairs, e.g. 10 for 5 items.
    NormalizeDisparities(disparities, double(count));
}

namespace
{

// One pass over the pairs of the metric mode: the stress of the configuration (column-major in
// cols) against the packed upper-triangle dissimilarities, and its Guttman transform into next.
template <int P>
double MetricPass(int n, const std::vector<double> &upper, const std::vector<double> &cols,
                  std::vector<double> &next)
{
    std::fill(next.begin(), next.end(), 0.0);
    double num = 0, den = 0;
    const double *c[P];
    double *nx[P];
    for (int k = 0; k < P; ++k) {
        c[k] = cols.data() + std::size_t(k) * n;
        nx[k] = next.data() + std::size_t(k) * n;
    }
    const double *row = upper.data();
    for (int i = 0; i < n; ++i) {
        double xi[P], acc[P];
        for (int k = 0; k < P; ++k) {
            xi[k] = c[k][i];
            acc[k] = 0;
        }
        // upper is packed by rows: row i (0-based) holds the m = n - i - 1 dissimilarities to
        // items i + 1 .. n - 1, and row advances by m.
        const int m = n - i - 1;
        const double *delta = row;
        for (int t = 0; t < m; ++t) {
            const int j = i + 1 + t;
            double diff[P], dd = 0;
            for (int k = 0; k < P; ++k) {
                diff[k] = xi[k] - c[k][j];
                dd += diff[k] * diff[k];
            }
            const double dv = std::sqrt(dd);
            // The stress is that of the incoming configuration cols, measured against the
            // dissimilarities themselves.
            const double e = dv - delta[t];
            num += e * e;
            den += dd;
            // Each pair adds delta/distance times (x_i - x_j) to row i and subtracts the same from
            // row j, building B x pair by pair. A zero distance contributes nothing.
            const double r = dv > 0 ? delta[t] / dv : 0.0;
            for (int k = 0; k < P; ++k) {
                acc[k] += r * diff[k];
                nx[k][j] -= r * diff[k];
            }
        }
        for (int k = 0; k < P; ++k)
            nx[k][i] += acc[k];
        row += m;
    }
    const double inv = 1.0 / n;
    for (double &v : next)
        v *= inv;
    return den == 0 ? 0 : std::sqrt(num / den);
}

double MetricPassAny(int p, int n, const std::vector<double> &upper, const std::vector<double> &cols,
                     std::vector<double> &next)
{
    switch (p) {
    case 1:
        return MetricPass<1>(n, upper, cols, next);
    case 2:
        return MetricPass<2>(n, upper, cols, next);
    case 3:
        return MetricPass<3>(n, upper, cols, next);
    // -1 marks an unsupported dimension count; RunMdsIterations only sends 1 to 3 here.
    default:
        return -1;
    }
}

void ToColumns(const T2dMatrix &x, std::vector<double> &cols)
{
    const int n = x.Rows(), p = x.Cols();
    cols.resize(std::size_t(n) * p);
    // Column-major: element (i, k) sits at (k - 1) * n + (i - 1), so each dimension is one
    // contiguous block.
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= p; ++k)
            cols[std::size_t(k - 1) * n + std::size_t(i - 1)] = x.GetItem(i, k);
}

void FromColumns(const std::vector<double> &cols, T2dMatrix &x)
{
    const int n = x.Rows(), p = x.Cols();
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= p; ++k)
            x.SetItem(i, k, cols[std::size_t(k - 1) * n + std::size_t(i - 1)]);
}

bool Settled(int iteration, int maxIterations, double oldStress, double stress, double tolerance)
{
    // Example with tolerance 1e-6: a change from 0.1234567 to 0.1234562 is 5e-7, so the run stops
    // there if that is the second iteration or later.
    return iteration >= 2 && (iteration >= maxIterations || std::fabs(stress - oldStress) < tolerance);
}

MdsOutcome RunMetricFast(const T2dMatrix &d, T2dMatrix &x, int maxIterations, double tolerance,
                         const MdsHooks &hooks)
{
    const int n = x.Rows(), p = x.Cols();
    std::vector<double> upper;
    // upper reads d above the diagonal while the matrix path reads below it, so both assume d is
    // symmetric.
    upper.reserve(std::size_t(n) * std::size_t(n > 0 ? n - 1 : 0) / 2);
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            upper.push_back(d.GetItem(i, j));
    MdsOutcome out;
    std::vector<double> cols, next(std::size_t(n) * p);
    ToColumns(x, cols);
    out.stress = MetricPassAny(p, n, upper, cols, next);
    if (maxIterations <= 0)
        return out;
    for (const double v : upper)
        if (v < 0)
            throw ENegativeDHat();
    for (int iteration = 1;; ++iteration) {
        // After the swap cols holds the configuration just transformed, so the pass measures its
        // stress and prepares the next transform. The stress after iteration k therefore belongs
        // to k transforms, as in the matrix path.
        cols.swap(next);
        const double oldStress = out.stress;
        out.stress = MetricPassAny(p, n, upper, cols, next);
        out.iterations = iteration;
        if (hooks.progress) {
            // Columns are copied back into x here only for the progress hook; the copy after the
            // loop covers every exit.
            FromColumns(cols, x);
            hooks.progress(iteration, out.stress, x);
        }
        if (hooks.abort && hooks.abort->load()) {
            out.stopped = true;
            break;
        }
        if (Settled(iteration, maxIterations, oldStress, out.stress, tolerance))
            break;
    }
    FromColumns(cols, x);
    return out;
}

} // namespace

MdsOutcome RunMdsIterations(const T2dMatrix &d, T2dMatrix &x, int maxIterations, double tolerance,
                            ScalingMode mode, const MdsHooks &hooks)
{
    if (mode == ScalingMode::Metric && x.Cols() >= 1 && x.Cols() <= 3)
        return RunMetricFast(d, x, maxIterations, tolerance, hooks);
    const int n = x.Rows();
    T2dMatrix disparities(n, n), dist(n, n);
    disparities.Assign(d);
    ConfigurationDistances(x, dist);
    MdsOutcome out;
    out.stress = KruskalStress(dist, disparities);
    if (maxIterations <= 0)
        return out;
    for (int iteration = 1;; ++iteration) {
        // Non-metric disparities are recomputed from the current distances before every transform;
        // in metric mode they stay equal to d.
        if (mode == ScalingMode::NonMetric)
            NonMetricDisparities(d, dist, disparities);
        GuttmanTransform(disparities, dist, x);
        ConfigurationDistances(x, dist);
        const double oldStress = out.stress;
        out.stress = KruskalStress(dist, disparities);
        out.iterations = iteration;
        if (hooks.progress)
            hooks.progress(iteration, out.stress, x);
        if (hooks.abort && hooks.abort->load()) {
            out.stopped = true;
            break;
        }
        if (Settled(iteration, maxIterations, oldStress, out.stress, tolerance))
            break;
    }
    return out;
}

double MapDistance(const T2dMatrix &x, int i, int j)
{
    double s = 0;
    for (int k = 1; k <= x.Cols(); ++k) {
        const double v = x.GetItem(i, k) - x.GetItem(j, k);
        s += v * v;
    }
    return std::sqrt(s);
}

double MapCorrelation(const T2dMatrix &d, const T2dMatrix &x, int extra)
{
    double meanX = 0, meanY = 0, sxx = 0, syy = 0, sxy = 0;
    std::int64_t c = 0;
    // A running update: at the c-th pair, (c - 1)/c times the product of deviations from the old
    // means is added, then the means move. The first pair only sets the means, e.g. (4, 2) makes
    // meanX 4 and meanY 2.
    auto add = [&](double a, double b) {
        ++c;
        const double f = 1.0 / double(c), g = double(c - 1);
        const double dx = a - meanX, dy = b - meanY;
        sxy += f * g * dx * dy;
        syy += f * g * dy * dy;
        sxx += f * g * dx * dx;
        meanY = f * (b + g * meanY);
        meanX = f * (a + g * meanX);
    };
    const int n = d.Rows();
    for (int i = 1; i < n; ++i)
        for (int j = i + 1; j <= n; ++j)
            add(d.GetItem(i, j), MapDistance(x, i, j));
    // The extra (0, 0) pairs count as ordinary observations, pulling both means toward 0 and so
    // changing the correlation.
    for (int e = 0; e < extra; ++e)
        add(0, 0);
    // -9 is returned when either variance is zero, which includes having fewer than two pairs.
    if (sxx * syy > 0)
        return sxy / std::sqrt(sxx * syy);
    return -9;
}

namespace
{

// Fixed notation with the given decimals and decimal point, whatever the C locale.
std::string Fixed(double v, int decimals, char decimalPoint)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string out(buf, res.ec == std::errc() ? res.ptr : buf);
    for (char &c : out)
        if (c == '.')
            c = decimalPoint;
    return out;
}

} // namespace

std::string IterationStatusText(double stress, int decimals, int iteration, char decimalPoint)
{
    return "Stress = " + Fixed(stress, decimals, decimalPoint) +
           "     Iteration = " + std::to_string(iteration);
}

std::string MapStatusText(double stress, double correlation, double seconds, char decimalPoint)
{
    // The -9 sentinel is compared exactly and gives an empty R² field. Otherwise the squared
    // correlation is printed with 4 decimals, e.g. 0.95 gives 0.9025.
    const std::string r2 =
        correlation == -9 ? std::string() : Fixed(correlation * correlation, 4, decimalPoint);
    return "Stress = " + Fixed(stress, 5, decimalPoint) + "    R\u00b2 = " + r2 +
           "  Time: " + Fixed(seconds, 1, decimalPoint);
}

std::string SeedHistoryText(int dimensions, double stress, std::uint32_t seed, char decimalPoint)
{
    // Example: dimensions 2, stress 0.0123 and seed 42 give "2D - Stress: 0.01230000  Seed: 42".
    return std::to_string(dimensions) + "D - Stress: " + Fixed(stress, 8, decimalPoint) +
           "  Seed: " + std::to_string(seed);
}

void RotateMapPoint(double degrees, double &x, double &y)
{
    // Example: 90 degrees takes (1, 0) to about (0, -1), a clockwise turn when y points up.
    const double t = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    const double nx = x * c + y * s, ny = y * c - x * s;
    x = nx;
    y = ny;
}

} // namespace corvanel
