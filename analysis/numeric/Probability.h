#pragma once
// Special functions and tail probabilities of the association tests and the code-sequence
// analysis. A probability that cannot be computed (undefined arguments, a floating-point
// failure, a continued fraction that does not converge) is MissingDouble; a probability is
// never outside [0, 1]. The continued fractions of the incomplete beta and gamma functions run
// until they converge, and upper tails are computed without subtracting from 1, so small
// probabilities keep their digits.

#include "analysis/numeric/DoubleCompare.h"
#include "analysis/numeric/Missing.h"

#include <cstdint>
#include <functional>
#include <string>

namespace corvanel
{

// ln(Gamma(x)) for x > 0 (a six-term series, about ten significant digits; finite also for the
// tiniest x); 0 for x = 0.
double LnGamma(double x);

// The continued fraction of the incomplete beta function, until the relative change falls
// below 1e-15; NaN when it does not converge.
double BetaContinuedFraction(double a, double b, double x);
// The regularised incomplete beta function I_x(a, b), for a, b > 0 and 0 <= x <= 1 (within
// [0, 1]); NaN for other arguments or when it cannot be computed.
double IncompleteBeta(double a, double b, double x);

// The regularised lower incomplete gamma function P(a, x) by its series, and ln(Gamma(a)) in
// lnGammaA. 0 for x <= 0. The series runs until it converges; NaN when it does not.
double GammaSeries(double a, double x, double &lnGammaA);
// The regularised upper incomplete gamma function Q(a, x) by its continued fraction, and
// ln(Gamma(a)) in lnGammaA. Runs until it converges; NaN when it does not.
double GammaContinuedFraction(double a, double x, double &lnGammaA);

// One-tailed p of Student's t with df degrees of freedom.
double TTestProb(double t, double df);
// One-tailed p of a correlation r over n cases; 0 when abs(r) >= 0.9999.
double CorrelationProb(double r, double n);
// Upper-tail p of F with df1 numerator and df2 denominator degrees of freedom; 1 when F <= 0.
double FProb(double f, double df1, double df2);
// Upper-tail p of chi-square with df degrees of freedom; 1 when value <= 0. A failure is
// reported through ProbabilityErrorReport (text: df and value joined by a blank).
double ChiSquareProb(double df, double value);
// Upper-tail probability of the standard normal beyond abs(z) (absolute error below 1e-7);
// 0 when abs(z) > 100.
double NormalTailProb(double z);

// Pair counts of the last ordinal association measure, read by OrdinalTestProb.
struct OrdinalPairCountsRecord {
    std::int64_t n = 0;          // number of cases
    std::int64_t tiedX = 0;      // pairs of cases with equal x
    std::int64_t tiedY = 0;      // pairs of cases with equal y
    long double tieSumX = 0;     // sum over tie groups of size t of t(t-1)(t-2)/3, in x
    long double tieSumY = 0;     // the same in y
    std::int64_t concordant = 0; // concordant pairs C
    std::int64_t discordant = 0; // discordant pairs D
};
extern OrdinalPairCountsRecord OrdinalPairCounts;

// One-tailed p of Kendall's score S = C - D under ties, by the normal approximation, from
// OrdinalPairCounts. MissingDouble when the variance is zero or n < 3.
double OrdinalTestProb();

// P(X >= k) and P(X = k) for X binomial with n trials and success probability p.
// MissingDouble outside 0 <= k <= n, 0 <= p <= 1 and when the result cannot be computed, so that
// a caller can fall back on the normal approximation.
double BinomialUpperTail(std::int32_t k, std::int32_t n, double p);
double BinomialPointProb(std::int32_t k, std::int32_t n, double p);

// Receives the text of a failure that ChiSquareProb met. Empty by default; installing a Prompts
// service (store/base/Prompts.h, done at start-up) makes it a message box.
extern std::function<void(const std::string &)> ProbabilityErrorReport;

// A number in general format with up to 15 significant digits ("3", "3.841", "1E20"), with a
// point whatever the user's number format.
std::string GeneralNumberText(double value);

} // namespace corvanel
