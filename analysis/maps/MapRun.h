#pragma once
// One complete scaling run of a map: a random start (or the classical one when it is chosen and
// there are enough items), the Guttman iterations until the stress settles, then the status line
// and the seed line. Nothing here touches a window, so the run may go on a worker thread.

#include "analysis/maps/Scaling.h"

#include <cstdint>
#include <string>

namespace corvanel
{

struct MapRunOptions {
    int dimensions = 2;        // 2 or 3
    bool classical = false;    // "Classical scaling" chosen
    bool seedGiven = false;    // the "Seed:" box holds a number
    std::uint32_t seed = 0;    // its value, rounded
    int maxIterations = 500;   // "Maximum Iterations:"
    int toleranceExponent = 6; // "Tolerance:" (the tolerance is 10 to the minus this)
    ScalingMode mode = ScalingMode::Metric;
    char decimalPoint = '.';
};

struct MapRunResult {
    T2dMatrix configuration{0, 0}; // n x dimensions
    double stress = 0;
    double correlation = -9; // of the map distances with the dissimilarities; -9 undefined
    double seconds = 0;
    std::uint32_t seed = 0;      // the seed of the random start
    bool classicalStart = false; // the classical start was used
    bool stopped = false;
    int iterations = 0;
    std::string status;   // "Stress = ...    R² = ...  Time: ..."
    std::string seedLine; // "2D - Stress: ...  Seed: ..." ('' for classical runs)
};

// The tolerance of an exponent: 1 multiplied by 0.1 exponent times.
double ScalingTolerance(int exponent);
// "Tolerance:"'s read-only text: that tolerance with 9 decimals, trailing zeros removed.
std::string FormatTolerance(int exponent, char decimalPoint = '.');

// The run over the dissimilarities d (n x n). The generator's current seed is the seed of the
// random start unless options give one (which then becomes the generator's seed).
MapRunResult RunScalingMap(const T2dMatrix &d, const MapRunOptions &options, MapRandom &rng,
                           const MdsHooks &hooks = {});

} // namespace corvanel
