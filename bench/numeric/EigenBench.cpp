// Time of PowerEigen for the top 3 eigenpairs of 1,000 x 1,000 symmetric matrices: the
// double-centred matrix of squared distances between points in five dimensions (the matrix the
// scaling maps start from; well separated eigenvalues), and a matrix of uniform entries (its
// second and third eigenvalues lie within 1.3% of each other, the power method's hard case).
// tools/refgen/eigh_timing.py builds the same matrices from the same seed and times
// numpy.linalg.eigh on them. Checked: the solver ended well; each pair found is an eigenpair of
// the matrix (A v = lambda v within a small residual); after the benchmarks, the eigenvalues
// against numpy's (the script run once).

#include "analysis/numeric/PowerEigen.h"
#include "bench/common/BenchmarkCheck.h"

#include <QProcess>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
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

// The eigenvalues found, by matrix ("scaling", "uniform"; n = 1000 only), for the comparison
// with numpy.
std::map<QString, std::vector<double>> &found()
{
    static std::map<QString, std::vector<double>> values;
    return values;
}

// The largest residual |A v - lambda v| / |v| of the pairs, relative to the largest |lambda|.
double largestResidual(const T2dMatrix &m, const T2dMatrix &vectors, const THugeDoubleArray &values, int k)
{
    const int n = m.Rows();
    double largest = 0;
    const double scale = std::fabs(values.GetItem(1));
    for (int j = 1; j <= k; ++j) {
        double residual = 0, norm = 0;
        for (int i = 1; i <= n; ++i) {
            double av = 0;
            for (int c = 1; c <= n; ++c)
                av += m.GetItem(i, c) * vectors.GetItem(c, j);
            const double r = av - values.GetItem(j) * vectors.GetItem(i, j);
            residual += r * r;
            norm += vectors.GetItem(i, j) * vectors.GetItem(i, j);
        }
        largest = std::max(largest, norm > 0 && scale > 0 ? std::sqrt(residual / norm) / scale : HUGE_VAL);
    }
    return largest;
}

void Top3(benchmark::State &state, const T2dMatrix &m, const QString &name)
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
        if (!bench::Check(state, status == EigenOk,
                          QStringLiteral("%1: the solver failed (%2)").arg(name).arg(status)))
            return;
    }
    state.counters["lambda1"] = values.GetItem(1);
    state.counters["lambda2"] = values.GetItem(2);
    state.counters["lambda3"] = values.GetItem(3);
    state.counters["iterations"] = iterations;
    const double residual = largestResidual(m, vectors, values, 3);
    state.counters["residual"] = residual;
    bench::Check(
        state,
        iterations > 0 && residual <= 1e-8 && std::fabs(values.GetItem(1)) >= std::fabs(values.GetItem(2)) &&
            std::fabs(values.GetItem(2)) >= std::fabs(values.GetItem(3)),
        QStringLiteral("%1: %2 iterations, eigenvalues %3 %4 %5, largest residual %6 (more than 1e-8?)")
            .arg(name)
            .arg(iterations)
            .arg(values.GetItem(1))
            .arg(values.GetItem(2))
            .arg(values.GetItem(3))
            .arg(residual));
    if (n == 1000)
        found()[name] = {values.GetItem(1), values.GetItem(2), values.GetItem(3)};
}

void BM_PowerEigenTop3Scaling(benchmark::State &state)
{
    Top3(state, ScalingMatrix(static_cast<int>(state.range(0)), 8), QStringLiteral("scaling"));
}

void BM_PowerEigenTop3Uniform(benchmark::State &state)
{
    Top3(state, UniformMatrix(static_cast<int>(state.range(0)), 8), QStringLiteral("uniform"));
}

// The eigenvalues found against numpy.linalg.eigh's on the same matrices (n = 1000, seed 8).
void compareWithNumpy()
{
    if (found().empty())
        return;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CORVANEL_SOURCE_DIR "/tools/refgen/eigh_timing.py"), QStringLiteral("1000"),
                  QStringLiteral("8")});
    const bool ran = python.waitForFinished(600000) && python.exitStatus() == QProcess::NormalExit &&
                     python.exitCode() == 0;
    bench::Require(ran, QStringLiteral("numpy.linalg.eigh did not run: %1")
                            .arg(QString::fromLocal8Bit(python.readAllStandardError())));
    // "<name>: numpy.linalg.eigh ..." then "  top eigenvalues: a b c".
    QString matrix;
    int compared = 0;
    for (const QString &line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String(": numpy.linalg.eigh")))
            matrix = line.section(QLatin1Char(':'), 0, 0);
        if (!line.trimmed().startsWith(QLatin1String("top eigenvalues:")) || !found().count(matrix))
            continue;
        const QStringList theirs =
            line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const std::vector<double> &ours = found()[matrix];
        bench::Require(theirs.size() == 3,
                       QStringLiteral("numpy's line \"%1\" holds no three eigenvalues").arg(line));
        for (int j = 0; j < 3; ++j)
            bench::Require(std::fabs(ours[std::size_t(j)] - theirs[j].toDouble()) <=
                               1e-9 * std::fabs(theirs[0].toDouble()),
                           QStringLiteral("%1: eigenvalue %2 is %3, numpy's %4")
                               .arg(matrix)
                               .arg(j + 1)
                               .arg(ours[std::size_t(j)], 0, 'g', 15)
                               .arg(theirs[j]));
        std::printf("%s: the three eigenvalues agree with numpy's\n", qPrintable(matrix));
        ++compared;
    }
    bench::Require(
        compared == int(found().size()),
        QStringLiteral("numpy gave the eigenvalues of %1 matrices of %2").arg(compared).arg(found().size()));
}

} // namespace

BENCHMARK(BM_PowerEigenTop3Scaling)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PowerEigenTop3Uniform)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return bench::RunBenchmarks(argc, argv, compareWithNumpy);
}
