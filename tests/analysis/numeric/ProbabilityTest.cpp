/*
 * Checks the probability functions against reference CSV tables and a few values worked out
 * separately, each through Near, a bound that adds an absolute and a relative part. Further tests
 * cover boundary inputs, a grid of binomial, t and F arguments whose results must stay in [0, 1],
 * and undefined inputs that must give MissingDouble. The undefined-input test captures messages
 * through the global ProbabilityErrorReport. The Kendall tests fill the global OrdinalPairCounts
 * before each OrdinalTestProb call. GeneralNumberText is checked on a handful of values.
 */
#include "analysis/numeric/Probability.h"
#include "store/base/Globals.h"

#include "ReferenceCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace corvanel;
using numerictest::ReadReference;

// The store's missing number is the numeric library's own.
static_assert(MissingDouble == -1.66e308);

namespace
{

// |actual - expected| <= abs + rel * |expected|
::testing::AssertionResult Near(double actual, double expected, double abs, double rel)
{
    // For example, expected 0.01 with abs 1e-300 and rel 1e-8 allows an error of about 1e-10; the
    // tiny abs makes the bound relative while still letting an expected 0 pass for a result of
    // about 1e-300 or less.
    const double err = std::fabs(actual - expected);
    if (err <= abs + rel * std::fabs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << actual << ", expected " << expected << " (error " << err << ")";
}

} // namespace

TEST(Probability, LnGammaMatchesReference)
{
    // The six-term series is good to about 3e-10 in ln(Gamma), down to the tiniest x.
    for (const auto &r : ReadReference("lngamma.csv"))
        EXPECT_TRUE(Near(LnGamma(r[0]), r[1], 3e-10, 1e-13)) << "x = " << r[0];
    // At 0, LnGamma gives 0 rather than an infinity.
    EXPECT_EQ(LnGamma(0.0), 0.0);
    // The smallest subnormal double must still give a finite result.
    EXPECT_TRUE(std::isfinite(LnGamma(std::numeric_limits<double>::denorm_min())));
}

// The continued fraction runs until it converges; what is left is the error of ln(Gamma), so
// every probability, the smallest included, has about nine significant digits.
TEST(Probability, StudentTMatchesReference)
{
    // Each row holds t, df and the expected probability.
    for (const auto &r : ReadReference("t.csv"))
        EXPECT_TRUE(Near(TTestProb(r[0], r[1]), r[2], 1e-300, 1e-8)) << "t = " << r[0] << ", df = " << r[1];
}

TEST(Probability, FMatchesReferenceAlsoInTheFarTail)
{
    for (const auto &r : ReadReference("f.csv"))
        EXPECT_TRUE(Near(FProb(r[0], r[1], r[2]), r[3], 1e-300, 1e-8))
            << "F = " << r[0] << ", df = " << r[1] << ", " << r[2];
    // A single far-tail value of about 1e-19, checked to 0.1 % relative.
    EXPECT_TRUE(Near(FProb(50, 3, 100), 7.94e-20, 0, 1e-3)); // R: 7.94e-20
}

TEST(Probability, ChiSquareMatchesReferenceIncludingLargeDf)
{
    for (const auto &r : ReadReference("chisquare.csv"))
        EXPECT_TRUE(Near(ChiSquareProb(r[0], r[1]), r[2], 1e-13, 1e-8))
            << "df = " << r[0] << ", value = " << r[1];
}

TEST(Probability, NormalTailMatchesReference)
{
    // The rational approximation has an absolute error below 7.5e-8.
    for (const auto &r : ReadReference("normal.csv"))
        EXPECT_TRUE(Near(NormalTailProb(r[0]), r[1], 7.5e-8, 0)) << "z = " << r[0];
}

TEST(Probability, BinomialMatchesReference)
{
    for (const auto &r : ReadReference("binomial.csv")) {
        const int k = static_cast<int>(r[0]);
        const int n = static_cast<int>(r[1]);
        // Beyond a million trials scipy itself is good to about 1e-7 (see below).
        const double rel = n > 1000000 ? 2e-7 : 1e-8;
        EXPECT_TRUE(Near(BinomialUpperTail(k, n, r[2]), r[3], 1e-300, rel))
            << "upper k=" << k << " n=" << n << " p=" << r[2];
        EXPECT_TRUE(Near(BinomialPointProb(k, n, r[2]), r[4], 1e-300, rel))
            << "point k=" << k << " n=" << n << " p=" << r[2];
    }
    // R: 0.5004; the upper half of an odd number of trials is 0.5 by symmetry (scipy: 0.49999995).
    EXPECT_TRUE(Near(BinomialUpperTail(500000, 1000000, 0.5), 0.5004, 5e-5, 0));
    // n is 2^31 - 1, the largest 32-bit int, and k is 2^30; the upper tail must be 0.5 to 1e-9
    // relative.
    EXPECT_TRUE(Near(BinomialUpperTail(1 << 30, 2147483647, 0.5), 0.5, 0, 1e-9));
    // C(2^31 - 1, 2^30) / 2^(2^31 - 1), from Stirling's series at 60 digits (scipy: 1.72176980e-5).
    EXPECT_TRUE(Near(BinomialPointProb(1 << 30, 2147483647, 0.5), 1.7217699691225463e-05, 0, 1e-9));
}

TEST(Probability, ProbabilitiesStayWithinZeroAndOne)
{
    // MissingDouble is accepted too, since some points of the grid may be undefined.
    const auto check = [](double p, const std::string &what) {
        EXPECT_TRUE(p == MissingDouble || (p >= 0.0 && p <= 1.0)) << what << ": " << p;
    };
    for (std::int32_t n : {1, 2, 7, 100, 12345, 1000000, 99999999, 2147483647}) {
        for (double p : {1e-300, 1e-9, 0.01, 0.3, 0.5, 0.77, 0.999999, 1.0 - 1e-16}) {
            for (double share : {0.0, 1e-6, 0.01, 0.5, 0.999, 1.0}) {
                // The share is truncated to an integer k, so a share of 0 gives k = 0 and a share
                // of 1.0 gives k = n.
                const auto k = static_cast<std::int32_t>(share * n);
                const std::string what =
                    std::to_string(k) + " of " + std::to_string(n) + " at " + std::to_string(p);
                check(BinomialUpperTail(k, n, p), "upper " + what);
                check(BinomialPointProb(k, n, p), "point " + what);
            }
        }
    }
    for (double df : {1e-3, 0.5, 3.0, 1e6, 1e12})
        for (double x : {1e-12, 0.5, 3.0, 1e4, 1e15}) {
            check(TTestProb(x, df), "t");
            check(FProb(x, df, 7.0), "F");
            check(FProb(x, 2.0, df), "F");
        }
}

TEST(Probability, KendallScoreMatchesReference)
{
    for (const auto &r : ReadReference("kendall.csv")) {
        // OrdinalTestProb reads the global OrdinalPairCounts, which is reset first so that no
        // field keeps the previous row's value.
        OrdinalPairCounts = {};
        OrdinalPairCounts.n = static_cast<std::int64_t>(r[0]);
        OrdinalPairCounts.tiedX = static_cast<std::int64_t>(r[1]);
        OrdinalPairCounts.tiedY = static_cast<std::int64_t>(r[2]);
        OrdinalPairCounts.tieSumX = r[3];
        OrdinalPairCounts.tieSumY = r[4];
        OrdinalPairCounts.concordant = static_cast<std::int64_t>(r[5]);
        OrdinalPairCounts.discordant = static_cast<std::int64_t>(r[6]);
        // Row cells, in order: n, ties in x and y, the two tie sums, concordant and discordant
        // pairs, then the expected probability, matched to 1e-7 absolute.
        EXPECT_TRUE(Near(OrdinalTestProb(), r[7], 1e-7, 0)) << "n = " << r[0];
    }
}

TEST(Probability, CorrelationMatchesReference)
{
    for (const auto &r : ReadReference("correlation.csv"))
        EXPECT_TRUE(Near(CorrelationProb(r[0], r[1]), r[2], 1e-12, 2e-6))
            << "r = " << r[0] << ", n = " << r[1];
}

TEST(Probability, BoundaryValues)
{
    struct Case {
        const char *what;
        double actual;
        double expected;
    } cases[] = {
        {"chi-square of 0", ChiSquareProb(2, 0), 1.0},
        {"chi-square of a negative value", ChiSquareProb(3, -1), 1.0},
        {"F of 0", FProb(0, 3, 4), 1.0},
        {"normal beyond 100", NormalTailProb(150), 0.0},
        {"normal, negative z", NormalTailProb(-1.96), NormalTailProb(1.96)},
        {"correlation near 1", CorrelationProb(0.99995, 10), 0.0},
        {"correlation near -1", CorrelationProb(-0.9999, 10), 0.0},
        {"t of 0", TTestProb(0, 7), 0.5},
        {"binomial tail from 0", BinomialUpperTail(0, 9, 0.3), 1.0},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so these results must be exact or
    // nearly so.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.what;
    // All n successes, and none, keep their digits far below 1e-16.
    EXPECT_TRUE(Near(BinomialUpperTail(20, 20, 0.05), std::pow(0.05, 20), 0, 1e-13));
    // An absolute bound of 0 forces relative accuracy on results such as 0.5^100 (about 7.9e-31),
    // which are far below 1e-16.
    EXPECT_TRUE(Near(BinomialPointProb(0, 100, 0.5), std::pow(0.5, 100), 0, 1e-13));
    EXPECT_TRUE(Near(BinomialPointProb(100, 100, 0.5), std::pow(0.5, 100), 0, 1e-13));

    // The endpoints p = 0 and p = 1 are included; for example, p = 0 gives (1 - p)^n = 1 for no
    // successes.
    for (double p : {0.0, 0.1, 0.5, 0.93, 1.0}) {
        for (int n : {1, 4, 17}) {
            EXPECT_NEAR(BinomialPointProb(0, n, p), std::pow(1 - p, n), 1e-9) << n << " " << p;
            EXPECT_NEAR(BinomialUpperTail(n, n, p), std::pow(p, n), 1e-9) << n << " " << p;
        }
    }
}

TEST(Probability, UndefinedGivesMissing)
{
    std::vector<std::string> reports;
    // The cases below are evaluated in the array's initializer while this handler is set, so each
    // report raised there is captured in reports.
    ProbabilityErrorReport = [&](const std::string &text) { reports.push_back(text); };
    struct Case {
        const char *what;
        double actual;
    } cases[] = {
        {"t with df 0", TTestProb(2, 0)},
        {"t of NaN", TTestProb(std::nan(""), 5)},
        {"correlation over 2 cases", CorrelationProb(0.5, 2)},
        {"chi-square with df 0", ChiSquareProb(0, 5)},
        {"chi-square with negative df", ChiSquareProb(-2, 1.5)},
        {"F with df 0", FProb(2, 0, 5)},
        {"binomial tail, k above n", BinomialUpperTail(5, 3, 0.5)},
        {"binomial point, k above n", BinomialPointProb(4, 3, 0.5)},
        {"binomial point, negative k", BinomialPointProb(-1, 4, 0.5)},
        {"binomial tail, p of NaN", BinomialUpperTail(2, 4, std::nan(""))},
        {"binomial point, p above 1", BinomialPointProb(2, 4, 1.5)},
    };
    // The handler is cleared here because it refers to the local reports vector.
    ProbabilityErrorReport = nullptr;
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, MissingDouble) << c.what;
    // Only the two chi-square cases with bad df report, each as its two arguments joined by a
    // space; every other case returns MissingDouble without a report.
    EXPECT_EQ(reports, (std::vector<std::string>{"0 5", "-2 1.5"}));

    OrdinalPairCounts = {};
    OrdinalPairCounts.n = 2;
    OrdinalPairCounts.concordant = 1;
    // Two cases are fewer than the three the test needs.
    EXPECT_EQ(OrdinalTestProb(), MissingDouble) << "fewer than 3 cases";
    OrdinalPairCounts = {};
    OrdinalPairCounts.n = 4;
    // Four cases give 6 pairs, all tied in x, and tieSumX is 4 * 3 * 2 / 3 = 8.
    OrdinalPairCounts.tiedX = 6; // every pair tied in x: no variance
    OrdinalPairCounts.tieSumX = 4.0 * 3 * 2 / 3;
    EXPECT_EQ(OrdinalTestProb(), MissingDouble) << "all tied";
}

TEST(Probability, GeneralNumberText)
{
    struct Case {
        double value;
        const char *text;
    } cases[] = {{3, "3"}, {3.841, "3.841"}, {-2, "-2"}, {1e20, "1E20"}, {2.5e-7, "2.5E-7"}, {0.1, "0.1"}};
    for (const auto &c : cases)
        EXPECT_EQ(GeneralNumberText(c.value), c.text);
}
