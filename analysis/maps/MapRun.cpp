/*
 * Runs one scaling map end to end. It seeds the generator and fills a random start, then replaces
 * it with the classical start when asked. It iterates with RunMdsIterations, then times the run
 * and builds its texts.
 */
#include "analysis/maps/MapRun.h"

#include <charconv>
#include <chrono>

namespace corvanel
{

double ScalingTolerance(int exponent)
{
    double t = 1;
    for (int i = 0; i < exponent; ++i)
        t *= 0.1;
    return t;
}

std::string FormatTolerance(int exponent, char decimalPoint)
{
    // Example: exponent 6 prints 0.000001000, which is trimmed to 0.000001. Exponent 0 prints
    // 1.000000000, trimmed to "1." and then "1". A failed conversion yields an empty string.
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, ScalingTolerance(exponent), std::chars_format::fixed, 9);
    std::string s(buf, res.ec == std::errc() ? res.ptr : buf);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    for (char &c : s)
        if (c == '.')
            c = decimalPoint;
    return s;
}

MapRunResult RunScalingMap(const T2dMatrix &d, const MapRunOptions &options, MapRandom &rng,
                           const MdsHooks &hooks)
{
    const auto start = std::chrono::steady_clock::now();
    const int n = d.Rows();
    const int p = options.dimensions;
    MapRunResult out;
    out.configuration = T2dMatrix(n, p);
    T2dMatrix &x = out.configuration;
    // The seed is read before the random start consumes any values, so it is the seed that
    // reproduces that start.
    out.seed = rng.Seed();
    if (options.seedGiven) {
        rng.SetSeed(options.seed);
        out.seed = options.seed;
    }
    RandomConfiguration(x, rng);
    if (hooks.progress)
        hooks.progress(0, 0, x);
    // The classical start needs more items than dimensions + 1 (the eigen solver's limit).
    if (options.classical && n > p + 1) {
        THugeDoubleArray eigenvalues(p);
        out.classicalStart = ClassicalScalingStart(d, x, eigenvalues, p == 2 ? 1000 : 500, 1e-8, rng);
    }
    const MdsOutcome run = RunMdsIterations(d, x, options.maxIterations,
                                            ScalingTolerance(options.toleranceExponent), options.mode, hooks);
    out.stress = run.stress;
    out.stopped = run.stopped;
    out.iterations = run.iterations;
    // n / 2 extra (0, 0) pairs enter the correlation, e.g. 3 for 7 items.
    out.correlation = MapCorrelation(d, x, n / 2);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.status = MapStatusText(out.stress, out.correlation, out.seconds, options.decimalPoint);
    // The seed line stays empty whenever classical scaling is chosen, even when too few items kept
    // the random start.
    if (!options.classical)
        out.seedLine = SeedHistoryText(p, out.stress, out.seed, options.decimalPoint);
    return out;
}

} // namespace corvanel
