// Time of PowerEigen for the top 3 eigenpairs of 1,000 x 1,000 symmetric matrices: the
// double-centred matrix of squared distances between points in five dimensions (the matrix the
// scaling maps start from; well separated eigenvalues), and a matrix of uniform entries (its
// second and third eigenvalues lie within 1.3% of each other, the power method's hard case).
// tools/refgen/eigh_timing.py builds the same matrices from the same seed and times
// numpy.linalg.eigh on them.

#include "analysis/numeric/PowerEigen.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace corvanel;

namespace
{

class SplitMix64
{
  public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next()
    {
        m_state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

  private:
    std::uint64_t m_state;
};

T2dMatrix ScalingMatrix(int n, std::uint64_t seed)
{
    static constexpr double scales[] = {1.0, 0.8, 0.6, 0.4, 0.2};
    SplitMix64 rng(seed);
    std::vector<double> x(static_cast<std::size_t>(n) * 5);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 5; ++j)
            x[i * 5 + j] = rng.Uniform() * scales[j];
    std::vector<double> d2(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int c = 0; c < 5; ++c) {
                const double diff = x[i * 5 + c] - x[j * 5 + c];
                s += diff * diff;
            }
            d2[std::size_t(i) * n + j] = s;
        }
    std::vector<double> rowMean(n, 0.0);
    double grand = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            rowMean[i] += d2[std::size_t(i) * n + j];
        grand += rowMean[i];
        rowMean[i] /= n;
    }
    grand /= double(n) * n;
    T2dMatrix m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m.SetItem(i + 1, j + 1, -0.5 * (d2[std::size_t(i) * n + j] - rowMean[i] - rowMean[j] + grand));
    return m;
}

T2dMatrix UniformMatrix(int n, std::uint64_t seed)
{
    SplitMix64 rng(seed);
    T2dMatrix m(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) {
            const double u = rng.Uniform();
            m.SetItem(i, j, u);
            m.SetItem(j, i, u);
        }
    return m;
}

void Top3(benchmark::State &state, const T2dMatrix &m)
{
    const int n = m.Rows();
    T2dMatrix vectors(n, 3);
    THugeDoubleArray values(3);
    int iterations = 0;
    for (auto _ : state) {
        iterations = 0;
        const auto status = PowerEigen(m, vectors, values, 1e-10, 100000, 3, [&](int, int) {
            iterations += 5;
            return false;
        });
        if (status != EigenOk)
            state.SkipWithError("solver failed");
    }
    state.counters["lambda1"] = values.GetItem(1);
    state.counters["lambda2"] = values.GetItem(2);
    state.counters["lambda3"] = values.GetItem(3);
    state.counters["iterations"] = iterations;
}

void BM_PowerEigenTop3Scaling(benchmark::State &state)
{
    Top3(state, ScalingMatrix(static_cast<int>(state.range(0)), 8));
}

void BM_PowerEigenTop3Uniform(benchmark::State &state)
{
    Top3(state, UniformMatrix(static_cast<int>(state.range(0)), 8));
}

} // namespace

BENCHMARK(BM_PowerEigenTop3Scaling)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PowerEigenTop3Uniform)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
