#include "analysis/numeric/PowerEigen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvanel
{

namespace
{

constexpr double Tiny = 1e-15;

using Vector = std::vector<double>;

// Index of the component of largest magnitude; of equal magnitudes the last one wins.
std::size_t LastLargest(const Vector &v)
{
    std::size_t best = v.size() - 1;
    for (std::size_t i = v.size() - 1; i-- > 0;)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    return best;
}

// Index of the component of largest magnitude; of equal magnitudes the first one wins.
std::size_t FirstLargest(const Vector &v)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    return best;
}

// Sum of x[i] * y[i]; four partial sums keep the multiply-add units busy.
double Dot(const double *x, const double *y, std::size_t n)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += x[i] * y[i];
        s1 += x[i + 1] * y[i + 1];
        s2 += x[i + 2] * y[i + 2];
        s3 += x[i + 3] * y[i + 3];
    }
    for (; i < n; ++i)
        s0 += x[i] * y[i];
    return (s0 + s1) + (s2 + s3);
}

// True when the steps between the last three iterates h0, h1, h2 shrink by at least half.
bool Contracting(const Vector (&h)[3])
{
    double first = 0.0, second = 0.0;
    for (std::size_t i = 0; i < h[0].size(); ++i) {
        first = std::max(first, std::fabs(h[1][i] - h[0][i]));
        second = std::max(second, std::fabs(h[2][i] - h[1][i]));
    }
    return second < 0.5 * first;
}

// The current matrix of the deflation: its top-left d x d block, rows of stride n.
struct WorkMatrix {
    std::size_t n = 0;
    std::size_t d = 0;
    Vector cells;
    double *Row(std::size_t r) { return cells.data() + r * n; }
    const double *Row(std::size_t r) const { return cells.data() + r * n; }
};

struct PowerResult {
    int error = EigenOk;
    bool stopped = false;
    int iterations = 0;
    double value = 0.0;
    Vector vector;
};

PowerResult PowerMethod(const WorkMatrix &a, double tolerance, int maxIterations, int dimension,
                        const EigenProgress &progress, const bool *abortRequested, bool &stopRequested)
{
    PowerResult res;
    const std::size_t d = a.d;
    if (d == 0)
        res.error = EigenBadDimension;
    if (tolerance <= 0)
        res.error = EigenBadTolerance;
    if (maxIterations < 1)
        res.error = EigenBadMaxIterations;
    if (res.error != EigenOk)
        return res;
    Vector old(d, 1.0); // the guess
    if (d == 1) {
        res.value = a.Row(0)[0];
        res.vector = old;
        return res;
    }
    // The guess is all ones, so its scaled form is itself.
    Vector fresh(d);
    Vector h[3] = {Vector(d, 0.0), Vector(d, 0.0), Vector(d, 0.0)};
    int iteration = 0;
    bool converged = false;
    bool retried = false;
    const auto aborted = [&] { return abortRequested && *abortRequested; };
    while (iteration < maxIterations && !converged && !stopRequested) {
        if (aborted()) {
            stopRequested = true;
            break;
        }
        ++iteration;
        if (iteration % 5 == 0 && progress && progress(dimension, iteration))
            stopRequested = true;
        if (iteration % 3 == 0 && iteration > 3 && Contracting(h)) {
            // Aitken's extrapolation of the last three vectors. It is sound only on a sequence
            // that converges: while the vector is still turning towards the dominant
            // eigenvector, that eigenvector's share grows from one iterate to the next, and
            // extrapolating would remove it and settle on a smaller eigenvalue. The first
            // three vectors are not extrapolated because the history is not yet filled.
            for (std::size_t i = 0; i < d; ++i) {
                const double denominator = h[2][i] - 2.0 * h[1][i] + h[0][i];
                if (std::fabs(denominator) > Tiny) {
                    const double diff = h[1][i] - h[0][i];
                    old[i] = h[0][i] - diff * diff / denominator;
                } else {
                    old[i] = h[0][i];
                }
            }
        }
        for (std::size_t r = 0; r < d; ++r)
            fresh[r] = Dot(a.Row(r), old.data(), d);
        const double divisor = fresh[LastLargest(fresh)];
        if (std::fabs(divisor) < Tiny) {
            if (iteration == 1 && !retried) {
                // The all-ones start lies in the null space of any matrix whose rows sum to
                // zero, such as the double-centred matrices of the scaling maps; that says
                // nothing about the other eigenvalues, so start once more from an uneven vector.
                retried = true;
                iteration = 0;
                for (std::size_t i = 0; i < d; ++i)
                    old[i] = 0.5 + std::fmod(0.6180339887498949 * double(i + 1), 1.0);
                const double m = old[LastLargest(old)];
                for (double &x : old)
                    x /= m;
                continue;
            }
            res.value = 0.0;
            break;
        }
        converged = true;
        for (std::size_t i = 0; i < d; ++i) {
            fresh[i] /= divisor;
            if (!(std::fabs(old[i] - fresh[i]) <= tolerance)) // a NaN never converges
                converged = false;
        }
        old.swap(fresh);
        res.value = divisor;
        h[iteration % 3] = old;
    }
    res.vector = std::move(old);
    res.stopped = stopRequested && !converged;
    res.iterations = iteration;
    if (iteration >= maxIterations)
        res.error = EigenBadCount; // the iteration limit was reached
    return res;
}

// One deflation step: the matrix it deflated had dimension dim, component index was used.
struct Stage {
    std::size_t dim = 0;
    std::size_t index = 0;
    Vector row;    // the deflation row w
    Vector vector; // the stage's eigenvector, in the stage's own coordinates
    double value = 0.0;
};

// Carries an eigenvector of eigenvalue lambda of the latest matrix back through the stages
// (latest first) to the full size.
Vector CarryBack(Vector y, double lambda, const std::vector<Stage> &stages)
{
    for (auto s = stages.rbegin(); s != stages.rend(); ++s) {
        y.insert(y.begin() + static_cast<std::ptrdiff_t>(s->index), 0.0);
        double wy = 0.0;
        for (std::size_t i = 0; i < s->dim; ++i)
            wy += s->row[i] * y[i];
        const double factor = lambda - s->value;
        for (std::size_t i = 0; i < s->dim; ++i)
            y[i] = factor * y[i] + wy * s->vector[i];
    }
    return y;
}

} // namespace

std::string EigenProgressText(int dimension, int iteration)
{
    return "Dimension: " + std::to_string(dimension) + "     Iteration: " + std::to_string(iteration);
}

PowerEigenStatus PowerEigen(const T2dMatrix &matrix, T2dMatrix &vectors, THugeDoubleArray &values,
                            double tolerance, int maxIterations, int k, const EigenProgress &progress,
                            const bool *abortRequested)
{
    const int n = matrix.Rows();
    std::vector<Vector> eigenvectors; // full size, index j - 1 for pair j
    std::vector<double> eigenvalues;
    std::vector<bool> have;

    int status = EigenOk;
    if (tolerance <= 0)
        status = EigenBadTolerance;
    if (maxIterations < 1)
        status = EigenBadMaxIterations;
    if (k < 1 || k > n)
        status = EigenBadCount;
    if (n <= 0)
        status = EigenBadDimension;

    if (status == EigenOk) {
        const std::size_t nn = static_cast<std::size_t>(n);
        eigenvectors.assign(static_cast<std::size_t>(k), Vector(nn, 0.0));
        eigenvalues.assign(static_cast<std::size_t>(k), 0.0);
        have.assign(static_cast<std::size_t>(k), false);
        const auto store = [&](int j, double value, Vector v) {
            if (j > k)
                return; // never past the k pairs asked for
            eigenvalues[j - 1] = value;
            eigenvectors[j - 1] = std::move(v);
            have[j - 1] = true;
        };

        if (n == 1) {
            store(1, matrix.GetItem(1, 1), Vector{1.0});
        } else {
            WorkMatrix a;
            a.n = nn;
            a.d = nn;
            a.cells.resize(nn * nn);
            for (int r = 1; r <= n; ++r)
                for (int c = 1; c <= n; ++c)
                    a.cells[(r - 1) * nn + (c - 1)] = matrix.GetItem(r, c);

            std::vector<Stage> stages;
            bool stopRequested = false;
            int found = 0;
            int error = EigenOk;
            while (found < n - 2 && found < k && error == EigenOk && !stopRequested &&
                   !(abortRequested && *abortRequested)) {
                ++found;
                PowerResult pr =
                    PowerMethod(a, tolerance, maxIterations, found, progress, abortRequested, stopRequested);
                if (pr.error != EigenOk) {
                    error = pr.error;
                    break;
                }
                if (pr.stopped) {
                    // The pair being sought keeps the estimate of the last iteration.
                    if (pr.iterations > 0 && pr.value != 0.0)
                        store(found, pr.value, CarryBack(pr.vector, pr.value, stages));
                    break;
                }
                Stage st;
                st.dim = a.d;
                st.index = FirstLargest(pr.vector);
                st.value = pr.value;
                st.row.assign(a.Row(st.index), a.Row(st.index) + a.d);
                const double pivot = pr.vector[st.index];
                for (double &x : st.row)
                    x /= pivot;
                st.vector = pr.vector;
                store(found, pr.value, CarryBack(pr.vector, pr.value, stages));
                stages.push_back(std::move(st));
                const Stage &s = stages.back();
                if (a.d > 2) {
                    // Current matrix minus vector * row, without row and column index.
                    const std::size_t d = a.d;
                    for (std::size_t r = 0, rr = 0; r < d; ++r) {
                        if (r == s.index)
                            continue;
                        const double *src = a.Row(r);
                        double *dst = a.Row(rr);
                        for (std::size_t c = 0, cc = 0; c < d; ++c) {
                            if (c == s.index)
                                continue;
                            dst[cc++] = src[c] - s.vector[r] * s.row[c];
                        }
                        ++rr;
                    }
                    a.d = d - 1;
                }
            }

            if (error != EigenOk) {
                status = EigenNotConverged;
            } else if (!stopRequested && !(abortRequested && *abortRequested) && n == found + 2 &&
                       found < k) {
                const double a11 = a.Row(0)[0], a12 = a.Row(0)[1];
                const double a21 = a.Row(1)[0], a22 = a.Row(1)[1];
                double l1 = 0, l2 = 0;
                Vector v1(2), v2(2);
                bool ok = true;
                if (std::fabs(a12) < Tiny || std::fabs(a21) < Tiny) {
                    // Triangular block: the diagonal elements, a22 first.
                    l1 = a22;
                    l2 = a11;
                    const bool close = std::fabs(a22 - a11) < Tiny;
                    if (std::fabs(a12) < Tiny && std::fabs(a21) < Tiny) {
                        v1 = {0.0, 1.0};
                        v2 = {1.0, 0.0};
                    } else if (std::fabs(a21) < Tiny) {
                        v2 = {1.0, 0.0};
                        v1 = close ? v2 : Vector{a12 / (a22 - a11), 1.0};
                    } else {
                        v1 = {0.0, 1.0};
                        v2 = close ? v1 : Vector{1.0, a21 / (a11 - a22)};
                    }
                } else {
                    const double trace = a11 + a22;
                    const double discriminant = trace * trace - 4.0 * (a11 * a22 - a12 * a21);
                    if (discriminant < -Tiny) {
                        ok = false;
                        status = EigenComplexPair;
                    } else {
                        if (std::fabs(discriminant) < Tiny)
                            l1 = trace / 2.0;
                        else
                            l1 = (trace - std::sqrt(discriminant)) / 2.0;
                        l2 = trace - l1;
                        v1 = {1.0, (l1 - a11) / a12};
                        v2 = {1.0, (l2 - a11) / a12};
                    }
                }
                if (ok) {
                    store(n - 1, l1, CarryBack(v1, l1, stages));
                    store(n, l2, CarryBack(v2, l2, stages));
                }
            }
        }

        // Largest component of each eigenvector becomes 1.
        for (int j = 0; j < k; ++j) {
            if (!have[j])
                continue;
            Vector &v = eigenvectors[j];
            const double m = v[LastLargest(v)];
            if (std::fabs(m) > Tiny)
                for (double &x : v)
                    x /= m;
        }
    }

    // Results, and 0 for every pair not found, within the caller's arrays.
    const int rows = std::min(n, vectors.Rows());
    for (int j = 1; j <= k && j <= vectors.Cols(); ++j)
        for (int r = 1; r <= rows; ++r)
            vectors.SetItem(r, j,
                            j <= static_cast<int>(eigenvectors.size()) ? eigenvectors[j - 1][r - 1] : 0.0);
    for (int j = 1; j <= k && j <= values.Count(); ++j)
        values.SetItem(j, j <= static_cast<int>(eigenvalues.size()) ? eigenvalues[j - 1] : 0.0);
    return static_cast<PowerEigenStatus>(status);
}

} // namespace corvanel
