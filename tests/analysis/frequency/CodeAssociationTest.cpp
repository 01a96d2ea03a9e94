// The association tests against scipy (tools/refgen/frequency_refs.py) and the edge cases.
//
// Conventions where the references differ from ours, checked here as such:
// - scipy's p of spearmanr and pearsonr is two-sided: it equals our p with "2 tails"; the
//   one-tailed p is half of it.
// - scipy's kendalltau and somersd p values use other variances of S (the full tie-corrected
//   variance, and the asymptotic standard error of d); our ordinal p is the normal tail of S over
//   the product form of the variance, so only the measures themselves are compared.
// - scipy's somersd(x, y) is d(y|x), pairs tied in x left out: our "Somers' Dyx".

#include "analysis/frequency/CodeAssociation.h"
#include "analysis/numeric/Probability.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace corvanel;

namespace
{

struct Reference {
    int set = 0;
    QString statistic;
    double value = 0;
    std::optional<double> p;
};

QList<QStringList> readCsv(const QString &name)
{
    QFile f(QStringLiteral(CORVANEL_FIXTURES "/frequency/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QList<QStringList> rows;
    bool header = true;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (header) {
            header = false;
            continue;
        }
        if (!line.isEmpty())
            rows.append(line.split(QLatin1Char(',')));
    }
    return rows;
}

AssociationStatistic statisticOf(const QString &name)
{
    static const QMap<QString, AssociationStatistic> map{
        {"F", AssociationStatistic::StudentF},          {"TauA", AssociationStatistic::TauA},
        {"TauB", AssociationStatistic::TauB},           {"TauC", AssociationStatistic::TauC},
        {"SomersD", AssociationStatistic::SomersD},     {"SomersDxy", AssociationStatistic::SomersDxy},
        {"SomersDyx", AssociationStatistic::SomersDyx}, {"Gamma", AssociationStatistic::Gamma},
        {"Spearman", AssociationStatistic::Spearman},   {"Pearson", AssociationStatistic::Pearson},
        {"ChiSquare", AssociationStatistic::ChiSquare}};
    return map.value(name, AssociationStatistic::None);
}

TEST(AssociationReferences, AgreeWithScipy)
{
    QMap<int, std::pair<std::vector<double>, std::vector<double>>> sets;
    for (const QStringList &row : readCsv(QStringLiteral("association_cases.csv"))) {
        auto &s = sets[row[0].toInt()];
        s.first.push_back(row[1].toDouble());
        s.second.push_back(row[2].toDouble());
    }
    const QList<QStringList> refs = readCsv(QStringLiteral("association_refs.csv"));
    ASSERT_GT(refs.size(), 60);
    int compared = 0;
    for (const QStringList &row : refs) {
        const auto &[x, y] = sets[row[0].toInt()];
        const AssociationStatistic stat = statisticOf(row[1]);
        ASSERT_NE(stat, AssociationStatistic::None) << row[1].toStdString();
        SCOPED_TRACE(row.join(QLatin1Char(',')).toStdString());
        const double value = row[2].toDouble();
        const AssociationValue two = ComputeAssociation(stat, x, y, true);
        const AssociationValue one = ComputeAssociation(stat, x, y, false);
        EXPECT_NEAR(two.value, value, 1e-9 * std::max(1.0, std::fabs(value)));
        EXPECT_EQ(one.value, two.value);
        if (row.size() > 3 && !row[3].isEmpty()) {
            const double p = row[3].toDouble();
            // The tails choice touches only the correlations (see above).
            const bool correlation =
                stat == AssociationStatistic::Spearman || stat == AssociationStatistic::Pearson;
            EXPECT_NEAR(two.p, p, 1e-9);
            EXPECT_NEAR(one.p, correlation ? p / 2 : p, 1e-9);
        }
        ++compared;
    }
    EXPECT_EQ(compared, refs.size());
}

TEST(AssociationEdges, EmptyWhereNothingCanBeComputed)
{
    const std::vector<double> oneGroup{1, 1, 1, 1};
    const std::vector<double> varied{0, 1, 2, 1};
    const std::vector<double> twoGroups{1, 1, 2, 2};
    const std::vector<double> constant{3, 3, 3, 3};
    struct Case {
        AssociationStatistic stat;
        std::vector<double> x;
        std::vector<double> y;
    };
    const Case cases[] = {
        {AssociationStatistic::StudentF, oneGroup, varied},        // a single group
        {AssociationStatistic::StudentF, twoGroups, {1, 1, 1, 1}}, // SSB = SSW = 0
        {AssociationStatistic::TauA, twoGroups, constant},         // every pair tied in y
        {AssociationStatistic::Gamma, twoGroups, constant},
        {AssociationStatistic::TauC, oneGroup, varied},       // a single x value, S = 0 and C + D = 0
        {AssociationStatistic::Pearson, twoGroups, constant}, // no variance
        {AssociationStatistic::Spearman, oneGroup, varied},
        {AssociationStatistic::ChiSquare, twoGroups, {0, 0, 0, 0}}, // nobody has the code
    };
    for (const Case &c : cases) {
        const AssociationValue v = ComputeAssociation(c.stat, c.x, c.y, true);
        EXPECT_EQ(v.value, MissingDouble) << int(c.stat);
        EXPECT_EQ(v.p, MissingDouble) << int(c.stat);
        EXPECT_EQ(AssociationValueText(c.stat, v.value), QString());
        EXPECT_EQ(AssociationPText(v.p), QString());
    }
}

// A code present in every case of one group and in none of the other: tau-a is
// +-2 * n1 * n2 / (n (n - 1)), its sign set by the groups' order.
TEST(AssociationEdges, TauAOfASeparatingCode)
{
    const std::vector<double> x{1, 1, 1, 2, 2};
    const std::vector<double> inFirst{1, 1, 1, 0, 0};
    const std::vector<double> inSecond{0, 0, 0, 1, 1};
    const double expected = 2.0 * 3 * 2 / (5.0 * 4);
    EXPECT_DOUBLE_EQ(OrdinalAssociation(AssociationStatistic::TauA, x, inFirst), -expected);
    EXPECT_DOUBLE_EQ(OrdinalAssociation(AssociationStatistic::TauA, x, inSecond), expected);
    EXPECT_EQ(OrdinalPairCounts.concordant, 6);
    EXPECT_EQ(OrdinalPairCounts.discordant, 0);
    EXPECT_EQ(OrdinalAssociation(AssociationStatistic::Gamma, x, inSecond), 1.0);
}

TEST(AssociationEdges, MidRanksShareTheirPlaces)
{
    EXPECT_EQ(MidRanks({10, 20, 10, 5, 20, 20}), (std::vector<double>{2.5, 5, 2.5, 1, 5, 5}));
}

} // namespace
