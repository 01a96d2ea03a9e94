#pragma once
// The checks of the benchmarks. A benchmark checks that it did the work it times (counts, values
// against its anchor, the anchor's exit status); a failed check names what was wrong on standard
// error and the program ends with a non-zero exit status.
//   - Programs that print their own figures call Require: it stops the program at once.
//   - Google Benchmark programs call Check(state, ...) (BenchmarkCheck.h): the benchmark stops
//     with the message as its error, the others still run, and RunBenchmarks returns 1.

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvanel::bench
{

// Ends the program with "FAILED: what" and exit status 1 unless ok.
inline void Require(bool ok, const QString &what)
{
    if (ok)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "FAILED: %s\n", qPrintable(what));
    std::exit(1);
}

// a and b agree within tolerance, relative to the larger magnitude when it exceeds 1 (absolute
// below). NaN agrees with nothing.
inline bool Close(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance * std::max({1.0, std::fabs(a), std::fabs(b)});
}

} // namespace corvanel::bench
