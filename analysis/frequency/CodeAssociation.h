#pragma once
// Association between a code and the grouping of the cases, per code row of the frequency
// table: the one-way analysis of variance F, the ordinal measures (Kendall's tau-a, tau-b and
// tau-c, Somers' symmetric D and the two asymmetric d, Goodman and Kruskal's gamma), Spearman's
// rho, Pearson's r and, for code occurrence, chi-square, each with its p value.
//
// x of a case is its group's rank in the variable's own order (FrequencyGroup::rank); y is the
// case's value for the code. A statistic that cannot be computed is MissingDouble (an empty
// cell). The ordinal measures count concordant and discordant pairs from the sorted cases
// (n log n) rather than pair by pair; the results are the same.

#include "analysis/frequency/CodeFrequency.h"
#include "analysis/numeric/Missing.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvanel
{

enum class AssociationStatistic {
    None,
    StudentF,
    TauA,
    TauB,
    TauC,
    SomersD,
    SomersDxy,
    SomersDyx,
    Gamma,
    Spearman,
    Pearson,
    ChiSquare
};

// The statistic list's texts in item order ("Chi-square" only with code occurrence).
QStringList AssociationNames(bool withChiSquare);

struct AssociationValue {
    double value = MissingDouble;
    double p = MissingDouble;
};

// The ordinal measure of the given kind (TauA..Gamma); fills OrdinalPairCounts.
double OrdinalAssociation(AssociationStatistic kind, const std::vector<double> &x,
                          const std::vector<double> &y);
// One-way F over the groups of x (as many groups as x has values); groups receives their number.
double OneWayF(const std::vector<double> &x, const std::vector<double> &y, int &groups);
double PearsonR(const std::vector<double> &x, const std::vector<double> &y);
// Mid-ranks (ties share the mean of their ranks), from 1.
std::vector<double> MidRanks(const std::vector<double> &v);
// Chi-square of the groups of x against y != 0; groups receives their number.
double ChiSquareStatistic(const std::vector<double> &x, const std::vector<double> &y, int &groups);

// One statistic with its p value (twoTails doubles the p of rho and r only).
AssociationValue ComputeAssociation(AssociationStatistic stat, const std::vector<double> &x,
                                    const std::vector<double> &y, bool twoTails);

// The statistic of every row of a frequency table, from its cases (the cases of removed columns
// are gone already; with "Percentage of words" the cases without words take no part).
std::vector<AssociationValue> AssociateTable(const FrequencyTable &t, AssociationStatistic stat,
                                             bool twoTails);

// The two cells' texts: F and chi-square with 3 decimals and at most 6 significant digits
// (1234.5678 gives "1234.570"), the rest by FormatNumber(v, 6, 3); "" for MissingDouble.
QString AssociationValueText(AssociationStatistic stat, double value);
QString AssociationPText(double p);

} // namespace corvanel
