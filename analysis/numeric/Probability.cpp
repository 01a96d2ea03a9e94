#include "analysis/numeric/Probability.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace corvanel
{

OrdinalPairCountsRecord OrdinalPairCounts;
std::function<void(const std::string &)> ProbabilityErrorReport;

namespace
{

// Bound on the rounds of the incomplete gamma series and continued fraction. Both converge in
// a number of rounds of the order of sqrt(a); the bound only guarantees an end for arguments
// far outside any table (or NaN).
constexpr int GammaMaxRounds = 10000000;
constexpr double GammaEps = 1e-15;
constexpr double GammaMinExponent = -2800.0;

// The incomplete gamma functions' common last step: the converged sum or fraction s times
// x^a e^-x / Gamma(a); NaN when it did not converge, 0 when the exponent falls below -2800.
double GammaScaled(double s, bool converged, double a, double x, double lnGammaA)
{
    if (!converged)
        return std::nan("");
    const double e = a * std::log(x) - x - lnGammaA;
    if (e < GammaMinExponent)
        return 0.0;
    return s * std::exp(e);
}

// The binomial routines answer MissingDouble outside 0 <= k <= n and 0 <= p <= 1, where the
// incomplete beta function gives no probability (a NaN or a meaningless number).
bool BinomialDefined(std::int32_t k, std::int32_t n, double p)
{
    return k >= 0 && k <= n && p >= 0.0 && p <= 1.0;
}

double FiniteOrMissing(double p)
{
    return std::isfinite(p) ? p : MissingDouble;
}

} // namespace

double LnGamma(double x)
{
    if (x == 0.0)
        return 0.0;
    if (x > 0.0 && x < 1e-100)
        return -std::log(x); // ln(Gamma(x)) = -ln(x) - 0.5772 x + ..., where the series overflows
    static constexpr double coefficients[] = {76.18009173,  -86.50532033,   24.01409822,
                                              -1.231739516, 0.120858003e-2, -0.536382e-5};
    // x + k is formed directly: (x - 1) + 1 would lose a tiny x altogether.
    const double t = x + 4.5;
    const double tmp = (x - 0.5) * std::log(t) - t;
    double ser = 1.0;
    for (int k = 0; k < 6; ++k)
        ser += coefficients[k] / (x + k);
    return tmp + std::log(2.50662827465 * ser);
}

namespace
{

constexpr int BetaMaxRounds = 10000000;
constexpr double BetaEps = 1e-15;
constexpr double BetaTiny = 1e-300;

// ln(Gamma(z)) - ((z - 0.5) ln z - z + ln(sqrt(2 pi))), for z >= 15 (Stirling's series).
double StirlingCorrection(double z)
{
    const double z2 = z * z;
    return (1.0 / 12.0 - (1.0 / 360.0 - (1.0 / 1260.0 - 1.0 / (1680.0 * z2)) / z2) / z2) / z;
}

// ln(x^a (1 - x)^b / B(a, b)), the factor in front of the continued fraction. For large a and
// b the terms are grouped so that the large logarithms do not cancel (ln Gamma of 2^31 is
// about 4.4e10, where a double holds no more than 5 decimals).
double LnBetaFactor(double a, double b, double x)
{
    constexpr double lnSqrt2Pi = 0.91893853320467274178;
    if (a < 15.0 || b < 15.0)
        return LnGamma(a + b) - LnGamma(a) - LnGamma(b) + a * std::log(x) + b * std::log1p(-x);
    const double s = a + b;
    const double d = x * s - a; // 0 at the mean
    return a * std::log1p(d / a) + b * std::log1p(-d / b) + 0.5 * std::log(a / s * b) - lnSqrt2Pi -
           StirlingCorrection(a) - StirlingCorrection(b) + StirlingCorrection(s);
}

double Clamp01(double p)
{
    return std::isnan(p) ? p : std::clamp(p, 0.0, 1.0);
}

} // namespace

double BetaContinuedFraction(double a, double b, double x)
{
    // The even/odd recurrence in Lentz's form, until the relative change falls below 1e-15.
    const double qab = a + b;
    const double qap = a + 1.0;
    const double qam = a - 1.0;
    const auto notTiny = [](double v) { return std::fabs(v) < BetaTiny ? BetaTiny : v; };
    double c = 1.0;
    double d = 1.0 / notTiny(1.0 - qab * x / qap);
    double h = d;
    for (int m = 1; m <= BetaMaxRounds; ++m) {
        const double em = m;
        const double tem = em + em;
        double aa = em * (b - em) * x / ((qam + tem) * (a + tem));
        d = 1.0 / notTiny(1.0 + aa * d);
        c = notTiny(1.0 + aa / c);
        h *= d * c;
        aa = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
        d = 1.0 / notTiny(1.0 + aa * d);
        c = notTiny(1.0 + aa / c);
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) <= BetaEps)
            return h;
        if (!std::isfinite(h))
            break;
    }
    return std::nan("");
}

double IncompleteBeta(double a, double b, double x)
{
    if (!(a > 0.0) || !(b > 0.0) || !(x >= 0.0 && x <= 1.0) || std::isinf(a) || std::isinf(b))
        return std::nan("");
    if (x == 0.0 || x == 1.0)
        return x;
    const double bt = std::exp(LnBetaFactor(a, b, x));
    if (x < (a + 1.0) / (a + b + 2.0))
        return Clamp01(bt * BetaContinuedFraction(a, b, x) / a);
    return Clamp01(1.0 - bt * BetaContinuedFraction(b, a, 1.0 - x) / b);
}

double GammaSeries(double a, double x, double &lnGammaA)
{
    lnGammaA = LnGamma(a);
    if (x <= 0.0)
        return 0.0;
    double ap = a;
    double del = 1.0 / a;
    double sum = del;
    bool converged = false;
    for (int n = 1; n <= GammaMaxRounds; ++n) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * GammaEps) {
            converged = true;
            break;
        }
    }
    return GammaScaled(sum, converged, a, x, lnGammaA);
}

double GammaContinuedFraction(double a, double x, double &lnGammaA)
{
    lnGammaA = LnGamma(a);
    double a0 = 1.0, b0 = 0.0, a1 = x, b1 = 1.0, fac = 1.0;
    double g = 0.0, gold = 0.0;
    bool converged = false;
    for (int n = 1; n <= GammaMaxRounds; ++n) {
        const double ana = n - a;
        a0 = (a1 + a0 * ana) * fac;
        b0 = (b1 + b0 * ana) * fac;
        const double anf = n * fac;
        a1 = x * a0 + anf * a1;
        b1 = x * b0 + anf * b1;
        if (a1 != 0.0) {
            fac = 1.0 / a1;
            g = b1 * fac;
            if (n > 1 && std::fabs(g - gold) <= GammaEps * std::fabs(g)) {
                converged = true;
                break;
            }
            gold = g;
        }
    }
    return GammaScaled(g, converged, a, x, lnGammaA);
}

double TTestProb(double t, double df)
{
    if (!(df > 0.0) || std::isnan(t) || std::isinf(df))
        return MissingDouble;
    const double x = df / (df + t * t);
    return FiniteOrMissing(0.5 * IncompleteBeta(df / 2.0, 0.5, x));
}

double CorrelationProb(double r, double n)
{
    if (std::fabs(r) >= 0.9999)
        return 0.0;
    const double df = n - 2.0;
    if (!(df > 0.0) || std::isnan(r))
        return MissingDouble;
    const double t = std::fabs(r) * std::sqrt(df / (1.0 - r * r));
    return TTestProb(t, df);
}

double FProb(double f, double df1, double df2)
{
    if (f <= 0.0)
        return 1.0;
    if (!(df1 > 0.0) || !(df2 > 0.0) || std::isnan(f))
        return MissingDouble;
    // The upper tail directly: 1 - I(df1/2, df2/2) would cancel below about 1e-16.
    return FiniteOrMissing(IncompleteBeta(df2 / 2.0, df1 / 2.0, df2 / (df2 + df1 * f)));
}

double ChiSquareProb(double df, double value)
{
    const double x = value / 2.0;
    const double a = df / 2.0;
    if (x <= 0.0)
        return 1.0;
    double p = std::nan("");
    if (a > 0.0 && std::isfinite(a) && !std::isnan(x)) {
        double lnGammaA = 0.0;
        if (x < a + 1.0)
            p = 1.0 - GammaSeries(a, x, lnGammaA);
        else
            p = GammaContinuedFraction(a, x, lnGammaA);
    }
    if (std::isfinite(p))
        return p;
    if (ProbabilityErrorReport)
        ProbabilityErrorReport(GeneralNumberText(df) + " " + GeneralNumberText(value));
    return MissingDouble;
}

double NormalTailProb(double z)
{
    if (std::isnan(z))
        return MissingDouble;
    const double a = std::fabs(z);
    if (a > 100.0)
        return 0.0;
    const double t = 1.0 / (1.0 + 0.2316419 * a);
    return t * std::exp(-a * a / 2.0) * 0.398942280444 *
           (0.31938153 - t * (0.356563782 - t * (1.781477937 - t * (1.821255978 - t * 1.330274429))));
}

double OrdinalTestProb()
{
    const auto &c = OrdinalPairCounts;
    const long double n = static_cast<long double>(c.n);
    const long double n2 = n * (n - 1) / 2;
    const long double l = n * (n - 1) * (n - 2);
    if (!(l > 0) || !(n2 > 0))
        return MissingDouble;
    const long double v =
        (l / 3 - c.tieSumX) * (l / 3 - c.tieSumY) / l +
        (n2 - static_cast<long double>(c.tiedX)) * (n2 - static_cast<long double>(c.tiedY)) / n2;
    if (v == 0 || !std::isfinite(static_cast<double>(v)))
        return MissingDouble;
    const long double s = static_cast<long double>(c.concordant - c.discordant);
    const double z = static_cast<double>(std::fabs(s) / std::sqrt(std::fabs(v)));
    return NormalTailProb(z);
}

double BinomialPointProb(std::int32_t k, std::int32_t n, double p)
{
    if (!BinomialDefined(k, n, p))
        return MissingDouble;
    if (p == 0.0 || p == 1.0)
        return (p == 0.0 ? k == 0 : k == n) ? 1.0 : 0.0;
    if (k == 0)
        return FiniteOrMissing(std::exp(n * std::log1p(-p))); // (1 - p)^n
    if (k == n)
        return FiniteOrMissing(std::exp(n * std::log(p))); // p^n
    // p^k (1-p)^(n-k) C(n, k) = x^a (1-x)^b / B(a, b) / (k (1-p)) with a = k, b = n - k + 1;
    // no difference of two tails, so small probabilities keep their digits.
    const double a = k;
    const double b = double(n) - k + 1.0;
    return FiniteOrMissing(std::exp(LnBetaFactor(a, b, p)) / (a * (1.0 - p)));
}

double BinomialUpperTail(std::int32_t k, std::int32_t n, double p)
{
    if (!BinomialDefined(k, n, p))
        return MissingDouble;
    if (k == 0)
        return 1.0;
    if (k == n)
        return BinomialPointProb(n, n, p);
    return FiniteOrMissing(IncompleteBeta(k, double(n) - k + 1.0, p));
}

std::string GeneralNumberText(double value)
{
    // %.15G in the C locale: the point never follows the user's number format.
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
    std::string s(buf, end);
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); // E, INF, NAN
    // Exponent without "+" and leading zeros: 1E+20 -> 1E20, 1E-05 -> 1E-5.
    const auto e = s.find('E');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        std::string sign;
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
            if (exp[0] == '-')
                sign = "-";
            exp.erase(0, 1);
        }
        exp.erase(0, std::min(exp.find_first_not_of('0'), exp.size() - 1));
        s = mant + "E" + sign + exp;
    }
    return s;
}

} // namespace corvanel
