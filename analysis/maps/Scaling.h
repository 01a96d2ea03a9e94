#pragma once
// Multidimensional scaling of the co-occurrence window's items: a start configuration (random
// or classical) improved by repeated Guttman transforms (SMACOF) until the stress settles.
// Matrices are 1-based T2dMatrix: dissimilarities n x n (symmetric, zero diagonal),
// configurations n x p (row = item, column = dimension).

#include "analysis/numeric/HugeArray.h"
#include "analysis/numeric/T2dMatrix.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvanel
{

// The 32-bit linear congruential generator of the random start:
// seed := seed * 134775813 + 1 (mod 2^32), value := seed / 2^32.
class MapRandom
{
  public:
    explicit MapRandom(std::uint32_t seed = 0) : m_seed(seed) {}
    std::uint32_t Seed() const { return m_seed; }
    void SetSeed(std::uint32_t seed) { m_seed = seed; }
    // The time of day in milliseconds.
    void SeedFromClock();
    // The next value in [0, 1).
    double Next();

  private:
    std::uint32_t m_seed;
};

// Raised when a disparity is negative.
class ENegativeDHat : public std::runtime_error
{
  public:
    ENegativeDHat() : std::runtime_error("Negative DHat!") {}
};

enum class ScalingMode { NonMetric = 0, Metric = 2 };

// Every cell, row by row, := Next() * 10 - 5.
void RandomConfiguration(T2dMatrix &x, MapRandom &rng);

// m := -m*m/2 cell by cell, then centred by rows and columns (the matrix -1/2 J D2 J).
void DoubleCenter(T2dMatrix &m);

// The classical start: the p = x.Cols() leading eigenvectors of the double-centred
// dissimilarities into the columns of x (as the eigen solver scales them), their eigenvalues
// into eigenvalues (p elements). A dimension whose eigenvalue comes out 0 is empty: its column
// gets random values in [0, 10) from rng. When the solver fails, x is left as it was and false
// is returned.
bool ClassicalScalingStart(const T2dMatrix &d, T2dMatrix &x, THugeDoubleArray &eigenvalues, int maxIterations,
                           double tolerance, MapRandom &rng);

// dist (n x n) := the Euclidean distances between the rows of x.
void ConfigurationDistances(const T2dMatrix &x, T2dMatrix &dist);
// Stress-1 over the pairs i > j: sqrt(sum (distance - disparity)^2 / sum distance^2); 0 when
// every distance is 0.
double KruskalStress(const T2dMatrix &dist, const T2dMatrix &disparities);
// x := B x / n with B(i, j) = -disparity / distance (0 where the distance is 0) and B(i, i) the
// negated sum of the row's other cells. A negative disparity raises ENegativeDHat, x unchanged.
void GuttmanTransform(const T2dMatrix &disparities, const T2dMatrix &dist, T2dMatrix &x);
// Pool-adjacent-violators with equal weights, in place.
void MonotoneRegression(std::vector<double> &a);
// Scales the cells below the diagonal so that their sum of squares is target; mirrors them.
void NormalizeDisparities(T2dMatrix &m, double target);
// The disparities of the non-metric mode: the distances made monotone in the order of the
// dissimilarities, normalised to N = n (n - 1) / 2.
void NonMetricDisparities(const T2dMatrix &d, const T2dMatrix &dist, T2dMatrix &disparities);

struct MdsHooks {
    // Called after every iteration with its number, the stress and the configuration reached.
    std::function<void(int iteration, double stress, const T2dMatrix &x)> progress;
    // Read after every iteration; once set the run stops with the configuration reached.
    const std::atomic<bool> *abort = nullptr;
};

struct MdsOutcome {
    double stress = 0;    // of the final configuration
    int iterations = 0;   // Guttman transforms applied
    bool stopped = false; // ended by the abort flag
};

// Improves x in place. With maxIterations > 0, iterates until, from the second iteration on,
// the iteration count reaches maxIterations or the stress changes by less than tolerance (so a
// limit of 1 still gives two iterations); with 0 it only measures the stress of x.
MdsOutcome RunMdsIterations(const T2dMatrix &d, T2dMatrix &x, int maxIterations, double tolerance,
                            ScalingMode mode = ScalingMode::Metric, const MdsHooks &hooks = {});

// Euclidean distance of rows i and j (1-based) of x.
double MapDistance(const T2dMatrix &x, int i, int j);
// Pearson correlation of the pairs (d(i, j), map distance(i, j)), i < j, followed by extra
// pairs (0, 0); -9 when undefined.
double MapCorrelation(const T2dMatrix &d, const T2dMatrix &x, int extra);

// The status texts, numbers in fixed notation with the given decimal point.
// "Stress = " with decimals digits, "     Iteration = " and the iteration.
std::string IterationStatusText(double stress, int decimals, int iteration, char decimalPoint = '.');
// "Stress = s    R² = r  Time: t" (r empty when the correlation is undefined, i.e. -9).
std::string MapStatusText(double stress, double correlation, double seconds, char decimalPoint = '.');
// "2D - Stress: s  Seed: n" (or "3D - ...").
std::string SeedHistoryText(int dimensions, double stress, std::uint32_t seed, char decimalPoint = '.');

// A point turned by the knob's angle (degrees): (x cos t + y sin t, y cos t - x sin t).
void RotateMapPoint(double degrees, double &x, double &y);

} // namespace corvanel
