#pragma once
// The checks of the Google Benchmark programs (see Check.h): Check marks the running benchmark
// failed with a message; RunBenchmarks runs the benchmarks the command line asks for, lists the
// failed checks on standard error and returns the program's exit status.

#include "bench/common/Check.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <functional>

namespace corvanel::bench
{

inline QStringList &FailedChecks()
{
    static QStringList failed;
    return failed;
}

// Unless ok: the benchmark stops with what as its error (its loop ends at the next turn; a check
// inside the loop should break out of it) and the program's exit status becomes 1. Returns ok.
inline bool Check(benchmark::State &state, bool ok, const QString &what)
{
    if (ok)
        return true;
    FailedChecks().append(what);
    if (!state.error_occurred()) // the library takes one error per benchmark
        state.SkipWithError(what.toUtf8().constData());
    return false;
}

// Initializes the library with the command line, runs the benchmarks it names, lists the failed
// checks, then runs after (work timed outside the library, e.g. comparisons in turns, which calls
// Require) and shuts the library down. 1 when a check failed, else 0.
inline int RunBenchmarks(int argc, char **argv, const std::function<void()> &after = {})
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!FailedChecks().isEmpty()) {
        std::fflush(stdout);
        std::fprintf(stderr, "FAILED: %lld check(s):\n", static_cast<long long>(FailedChecks().size()));
        for (const QString &what : FailedChecks())
            std::fprintf(stderr, "  %s\n", qPrintable(what));
    }
    if (after)
        after();
    benchmark::Shutdown();
    return FailedChecks().isEmpty() ? 0 : 1;
}

} // namespace corvanel::bench
