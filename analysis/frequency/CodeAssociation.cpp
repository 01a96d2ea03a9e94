/*
 * Computes one association statistic, with its probability, for each code row of a frequency
 * table, between each case's group rank (x) and its value for the code (y), and formats both for
 * display. AssociateTable picks the cases, builds x once and y for each row, and calls
 * ComputeAssociation, which dispatches to OneWayF, OrdinalAssociation, PearsonR (on MidRanks for
 * Spearman) or ChiSquareStatistic and then to the matching probability function.
 * OrdinalAssociation also fills the shared OrdinalPairCounts record, and OrdinalTestProb, which
 * takes no arguments, is called right after it while that record holds the counts for this call. A
 * missing or non-finite value resets the result to an empty AssociationValue.
 */
#include "analysis/frequency/CodeAssociation.h"

#include "analysis/numeric/NumberText.h"
#include "analysis/numeric/Probability.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace corvanel
{

QStringList AssociationNames(bool withChiSquare)
{
    QStringList names{QCoreApplication::translate("CodeAssociation", "None"),
                      QCoreApplication::translate("CodeAssociation", "Student's F"),
                      QCoreApplication::translate("CodeAssociation", "Tau-a"),
                      QCoreApplication::translate("CodeAssociation", "Tau-b"),
                      QCoreApplication::translate("CodeAssociation", "Tau-c"),
                      QCoreApplication::translate("CodeAssociation", "Somers' D"),
                      QCoreApplication::translate("CodeAssociation", "Somers' Dxy"),
                      QCoreApplication::translate("CodeAssociation", "Somers' Dyx"),
                      QCoreApplication::translate("CodeAssociation", "Gamma"),
                      QCoreApplication::translate("CodeAssociation", "Spearman's Rho"),
                      QCoreApplication::translate("CodeAssociation", "Pearson's R")};
    // Chi-square is added last and only on request, so the other names keep the same indices
    // either way.
    if (withChiSquare)
        names.append(QCoreApplication::translate("CodeAssociation", "Chi-square"));
    return names;
}

namespace
{

// Dense ranks 0..m-1 of the values, and m.
std::vector<int> denseRanks(const std::vector<double> &v, int &distinct)
{
    // Example: {5, 2, 5, 9} gives the unique sorted values {2, 5, 9}, ranks {1, 0, 1, 2} and
    // distinct = 3. Values count as tied only when exactly equal.
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    distinct = int(sorted.size());
    std::vector<int> r(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        r[i] = int(std::lower_bound(sorted.begin(), sorted.end(), v[i]) - sorted.begin());
    return r;
}

// Sum over tie groups of t(t-1)/2 and of t(t-1)(t-2)/3.
void tieSums(const std::vector<int> &ranks, int distinct, std::int64_t &pairs, long double &cubic)
{
    // Example: a group of 3 tied values adds 3 tied pairs and 3·2·1/3 = 2 to the cubic sum; t(t−1)
    // is always even, so the integer division is exact.
    std::vector<std::int64_t> counts(std::size_t(distinct), 0);
    for (int r : ranks)
        ++counts[std::size_t(r)];
    pairs = 0;
    cubic = 0;
    for (std::int64_t t : counts) {
        pairs += t * (t - 1) / 2;
        cubic += static_cast<long double>(t) * (t - 1) * (t - 2) / 3.0L;
    }
}

} // namespace

double OrdinalAssociation(AssociationStatistic kind, const std::vector<double> &x,
                          const std::vector<double> &y)
{
    const std::size_t n = x.size();
    // The record is reset and n is stored even when too few cases return early, so counts from an
    // earlier call never remain.
    OrdinalPairCounts = OrdinalPairCountsRecord();
    OrdinalPairCounts.n = std::int64_t(n);
    if (n < 2)
        return MissingDouble;
    int mx = 0, my = 0;
    const std::vector<int> rx = denseRanks(x, mx);
    const std::vector<int> ry = denseRanks(y, my);
    tieSums(rx, mx, OrdinalPairCounts.tiedX, OrdinalPairCounts.tieSumX);
    tieSums(ry, my, OrdinalPairCounts.tiedY, OrdinalPairCounts.tieSumY);
    // Cases by x; the earlier x groups' y ranks in a Fenwick tree: a case is concordant with the
    // earlier cases of smaller y and discordant with those of greater y (ties in x or y neither).
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // The stable sort puts cases of equal x rank next to each other, so each x group is handled as
    // one block below.
    std::stable_sort(order.begin(), order.end(),
                     [&rx](std::size_t a, std::size_t b) { return rx[a] < rx[b]; });
    // One slot more than the y ranks because the Fenwick tree is indexed from 1; addTree shifts
    // each rank up by one.
    std::vector<std::int64_t> tree(std::size_t(my) + 1, 0);
    const auto addTree = [&tree](int i) {
        for (++i; i < int(tree.size()); i += i & -i)
            ++tree[std::size_t(i)];
    };
    const auto below = [&tree](int i) { // entries with rank < i
        std::int64_t s = 0;
        for (; i > 0; i -= i & -i)
            s += tree[std::size_t(i)];
        return s;
    };
    std::int64_t c = 0, d = 0, inTree = 0;
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start;
        while (end < n && rx[order[end]] == rx[order[start]])
            ++end;
        // Each case of a block is queried before any of the block is added, so pairs tied in x
        // count neither way. below(r) counts earlier y ranks under r (concordant) and inTree −
        // below(r+1) those above r (discordant); equal y ranks fall in neither. Example: x {1, 2,
        // 3}, y {1, 3, 2} give c = 2 and d = 1, so Tau-a = 2·1/(3·2) = 1/3.
        for (std::size_t k = start; k < end; ++k) {
            const int r = ry[order[k]];
            c += below(r);
            d += inTree - below(r + 1);
        }
        for (std::size_t k = start; k < end; ++k)
            addTree(ry[order[k]]);
        inTree += std::int64_t(end - start);
        start = end;
    }
    OrdinalPairCounts.concordant = c;
    OrdinalPairCounts.discordant = d;
    const double s = double(c - d);
    // A zero difference is 0 when some pair is untied, and missing when every pair is tied in x or
    // in y.
    if (s == 0)
        return c + d == 0 ? MissingDouble : 0.0;
    // nn is twice the number of pairs, and nx and ny are twice the pairs untied in x and in y.
    // Gamma's divisor c + d cannot be zero here, because s is not.
    const double nn = double(n) * double(n - 1);
    const double nx = nn - 2.0 * double(OrdinalPairCounts.tiedX);
    const double ny = nn - 2.0 * double(OrdinalPairCounts.tiedY);
    switch (kind) {
    case AssociationStatistic::TauA:
        return 2 * s / nn;
    case AssociationStatistic::TauB:
        return nx > 0 && ny > 0 ? 2 * s / (std::sqrt(nx) * std::sqrt(ny)) : MissingDouble;
    case AssociationStatistic::TauC: {
        // Tau-c uses the smaller number of distinct values of x and y; with only one, it is
        // missing.
        const double m = std::min(mx, my);
        return m > 1 ? 2 * m * s / (double(n) * double(n) * (m - 1)) : MissingDouble;
    }
    case AssociationStatistic::SomersD:
        // (nx + ny)/4 is the mean of the untied-in-x and untied-in-y pair counts.
        return nx + ny > 0 ? s / ((nx + ny) / 4) : MissingDouble;
    case AssociationStatistic::SomersDxy:
        return ny > 0 ? s / (ny / 2) : MissingDouble;
    case AssociationStatistic::SomersDyx:
        return nx > 0 ? s / (nx / 2) : MissingDouble;
    case AssociationStatistic::Gamma:
        return s / double(c + d);
    default:
        return MissingDouble;
    }
}

double OneWayF(const std::vector<double> &x, const std::vector<double> &y, int &groups)
{
    // Groups are keyed by the exact x value, and the number of groups is reported back for the
    // degrees of freedom.
    std::map<double, std::pair<double, double>> g; // x -> (count, sum)
    double total = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        auto &acc = g[x[i]];
        acc.first += 1;
        acc.second += y[i];
        total += y[i];
    }
    groups = int(g.size());
    const double n = double(x.size());
    const double k = double(g.size());
    // Needs at least two groups and more cases than groups, giving the F degrees of freedom k−1
    // and n−k.
    if (k < 2 || n - k <= 0)
        return MissingDouble;
    // Sums of squares from the group means (deviations, not differences of large sums).
    const double mean = total / n;
    double ssb = 0;
    for (const auto &[value, acc] : g) {
        const double m = acc.second / acc.first;
        ssb += acc.first * (m - mean) * (m - mean);
    }
    double ssw = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const auto &acc = g[x[i]];
        const double dev = y[i] - acc.second / acc.first;
        ssw += dev * dev;
    }
    // Missing when the group means are all equal or no group varies within itself.
    if (ssb * ssw == 0)
        return MissingDouble;
    return (ssb / (k - 1)) / (ssw / (n - k));
}

double PearsonR(const std::vector<double> &x, const std::vector<double> &y)
{
    double mx = 0, my = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // A running update: before the means move, each case adds i/(i+1)·dx·dy to the co-moment.
        // Example: x = {1, 3}: the first case adds 0 (mean 1), the second adds ½·1·2·2 = 2 (mean
        // 2), which is the sum of squared deviations of {1, 3}. y must have at least as many
        // entries as x; empty input gives missing.
        const double f = 1.0 / double(i + 1);
        const double dx = x[i] - mx;
        const double dy = y[i] - my;
        sxy += f * double(i) * dx * dy;
        syy += f * double(i) * dy * dy;
        sxx += f * double(i) * dx * dx;
        my = f * (y[i] + double(i) * my);
        mx = f * (x[i] + double(i) * mx);
    }
    return sxx * syy > 0 ? sxy / std::sqrt(sxx * syy) : MissingDouble;
}

std::vector<double> MidRanks(const std::vector<double> &v)
{
    std::vector<std::size_t> order(v.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&v](std::size_t a, std::size_t b) { return v[a] < v[b]; });
    std::vector<double> ranks(v.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j < order.size() && v[order[j]] == v[order[i]])
            ++j;
        // Tied values share the mean of their positions: {10, 20, 20, 30} gives 1, 2.5, 2.5, 4,
        // since i = 1 and j = 3 give 2 + 1/2.
        const double rank = double(i + 1) + double(j - i - 1) / 2.0;
        for (std::size_t k = i; k < j; ++k)
            ranks[order[k]] = rank;
        i = j;
    }
    return ranks;
}

double ChiSquareStatistic(const std::vector<double> &x, const std::vector<double> &y, int &groups)
{
    std::map<double, std::pair<double, double>> g; // group -> (without, with)
    double without = 0, with = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Groups are x rounded to the nearest whole number; a nonzero y counts as "with", zero as
        // "without", which gives a two-column table.
        auto &row = g[std::nearbyint(x[i])];
        if (y[i] != 0) {
            row.second += 1;
            with += 1;
        } else {
            row.first += 1;
            without += 1;
        }
    }
    groups = int(g.size());
    const double n = without + with;
    // When every case falls on one side, an expected count would be zero, so the result is
    // missing; each group row has at least one case, so no expected count below is zero.
    if (n == 0 || without == 0 || with == 0)
        return MissingDouble;
    double chi = 0;
    for (const auto &[value, row] : g) {
        const double cases = row.first + row.second;
        const double e0 = without * cases / n;
        const double e1 = with * cases / n;
        chi += (row.first - e0) * (row.first - e0) / e0 + (row.second - e1) * (row.second - e1) / e1;
    }
    return chi;
}

AssociationValue ComputeAssociation(AssociationStatistic stat, const std::vector<double> &x,
                                    const std::vector<double> &y, bool twoTails)
{
    AssociationValue out;
    const double n = double(x.size());
    switch (stat) {
    case AssociationStatistic::None:
        break;
    case AssociationStatistic::StudentF: {
        int k = 0;
        out.value = OneWayF(x, y, k);
        // The F probability uses k−1 and n−k degrees of freedom, with k the group count that
        // OneWayF reports.
        if (out.value != MissingDouble)
            out.p = FProb(out.value, k - 1, n - k);
        break;
    }
    case AssociationStatistic::TauA:
    case AssociationStatistic::TauB:
    case AssociationStatistic::TauC:
    case AssociationStatistic::SomersD:
    case AssociationStatistic::SomersDxy:
    case AssociationStatistic::SomersDyx:
    case AssociationStatistic::Gamma:
        out.value = OrdinalAssociation(stat, x, y);
        if (out.value != MissingDouble)
            out.p = OrdinalTestProb();
        break;
    case AssociationStatistic::Spearman:
    case AssociationStatistic::Pearson: {
        out.value =
            stat == AssociationStatistic::Spearman ? PearsonR(MidRanks(x), MidRanks(y)) : PearsonR(x, y);
        if (out.value != MissingDouble) {
            out.p = CorrelationProb(out.value, n);
            // Only the correlation p is doubled for two tails, capped at 1.
            if (twoTails && out.p != MissingDouble)
                out.p = std::min(1.0, 2 * out.p);
        }
        break;
    }
    case AssociationStatistic::ChiSquare: {
        int k = 0;
        out.value = ChiSquareStatistic(x, y, k);
        if (out.value != MissingDouble)
            out.p = ChiSquareProb(k - 1, out.value);
        break;
    }
    }
    // A missing or infinite value clears the p as well, so a row shows neither.
    if (out.value == MissingDouble || !std::isfinite(out.value))
        out = AssociationValue();
    return out;
}

std::vector<AssociationValue> AssociateTable(const FrequencyTable &t, AssociationStatistic stat,
                                             bool twoTails)
{
    // A case without words has no percentages: it takes no part (nor a line in the case file).
    std::vector<const FrequencyCase *> cases;
    cases.reserve(t.cases.size());
    // In word-percent mode, cases with no words are left out. x and every y are built from this
    // same list, so their lengths always match.
    for (const FrequencyCase &c : t.cases)
        if (t.count != CountMode::WordPercent || c.words > 0)
            cases.push_back(&c);
    std::vector<double> x;
    x.reserve(cases.size());
    for (const FrequencyCase *c : cases)
        x.push_back(t.groups[std::size_t(c->group)].rank);
    std::vector<AssociationValue> out;
    for (std::size_t r = 0; r < t.cells.size(); ++r) {
        const std::size_t k = std::size_t(t.codeIndex[r]);
        std::vector<double> y;
        y.reserve(cases.size());
        for (const FrequencyCase *c : cases)
            y.push_back(k < c->values.size() ? c->values[k] : 0.0);
        out.push_back(ComputeAssociation(stat, x, y, twoTails));
    }
    return out;
}

namespace
{

QString numberText(double v)
{
    // Trimmed so the padding from FormatNumber does not show.
    return QString::fromStdString(FormatNumber(v, 6, 3, QLocale().decimalPoint().toStdString())).trimmed();
}

} // namespace

QString AssociationValueText(AssociationStatistic stat, double value)
{
    if (value == MissingDouble)
        return QString();
    if (stat == AssociationStatistic::StudentF || stat == AssociationStatistic::ChiSquare) {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // From 1000 on, 3 decimals would give more than 6 significant digits: cut to 6 first.
        const double shown = std::fabs(value) >= 1000 ? QString::number(value, 'g', 6).toDouble() : value;
        return locale.toString(shown, 'f', 3);
    }
    return numberText(value);
}

QString AssociationPText(double p)
{
    return p == MissingDouble ? QString() : numberText(p);
}

} // namespace corvanel
