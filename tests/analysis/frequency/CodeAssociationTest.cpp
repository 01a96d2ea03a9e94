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

// Grouping variables of every kind, from the raw texts the table gives, through the tabulation:
// x is the group's rank in the variable's own order (logical False before True, dates by time,
// an empty value last, texts without regard to case), and with "Percentage of words" the cases
// without words take no part.
FrequencyTable tabulateTyped(const QString &kind, const QString &mode, const QList<QStringList> &rows)
{
    static const QMap<QString, FieldType> kinds{{"L", FieldType::Boolean},  {"D", FieldType::Date},
                                                {"T", FieldType::DateTime}, {"N", FieldType::Float},
                                                {"I", FieldType::Integer},  {"C", FieldType::String}};
    static const QMap<QString, CountMode> modes{{"frequency", CountMode::Frequency},
                                                {"occurrence", CountMode::Occurrence},
                                                {"count", CountMode::WordCount},
                                                {"words", CountMode::WordPercent}};
    FrequencyRequest request;
    request.codes = {QStringLiteral("A"), QStringLiteral("B")};
    request.groupField = 0;
    request.groupType = kinds.value(kind);
    request.count = modes.value(mode);
    FrequencyTabulator tab(request, [](const QString &raw) { return raw; });
    int recNo = 0;
    for (const QStringList &row : rows) {
        AnalysisDocument d;
        d.recNo = ++recNo;
        d.words = row[4].toInt();
        for (int code = 0; code < 2; ++code) {
            const int value = row[5 + code].toInt();
            // Counting modes get that many codings of one word, word modes one coding of that many.
            const bool words =
                request.count == CountMode::WordCount || request.count == CountMode::WordPercent;
            for (int k = 0; k < (words ? (value > 0 ? 1 : 0) : value); ++k) {
                AnalysisSegment s;
                s.code = request.codes[code];
                s.words = words ? value : 1;
                d.segments.push_back(s);
            }
        }
        tab.add(d, row[3]);
    }
    return tab.finish();
}

TEST(AssociationReferences, EveryKindOfGroupingAgreesWithScipy)
{
    QMap<int, QList<QStringList>> sets;
    for (const QStringList &row : readCsv(QStringLiteral("typed_cases.csv")))
        sets[row[0].toInt()].append(row);
    ASSERT_EQ(sets.size(), 10);
    const QList<QStringList> refs = readCsv(QStringLiteral("typed_refs.csv"));
    ASSERT_GT(refs.size(), 150);
    for (const QStringList &row : refs) {
        SCOPED_TRACE(row.join(QLatin1Char(',')).toStdString());
        const QList<QStringList> &cases = sets[row[0].toInt()];
        const FrequencyTable t = tabulateTyped(cases[0][1], cases[0][2], cases);
        const AssociationStatistic stat = statisticOf(row[2]);
        const int r = int(t.codes.indexOf(row[1]));
        ASSERT_GE(r, 0);
        const AssociationValue v = AssociateTable(t, stat, true)[std::size_t(r)];
        const double value = row[3].toDouble();
        EXPECT_NEAR(v.value, value, 1e-9 * std::max(1.0, std::fabs(value)));
        if (row.size() > 4 && !row[4].isEmpty()) {
            EXPECT_NEAR(v.p, row[4].toDouble(), 1e-9);
        }
    }
}

TEST(AssociationGroups, RankInTheVariablesOwnOrder)
{
    struct Case {
        FieldType type;
        QStringList raw;        // one case each, in walk order
        std::vector<int> ranks; // of the groups in order of meeting
    };
    const Case cases[] = {
        {FieldType::Boolean, {"True", "False", "True", "False"}, {2, 1}},
        {FieldType::Boolean, {"", "True", "False"}, {3, 2, 1}},
        {FieldType::Float, {"2", "", "1"}, {2, 3, 1}},
        {FieldType::Integer, {"10", "9", "-1"}, {3, 2, 1}},
        {FieldType::Date, {"12/01/2023", "01/15/2024", "", "11/30/2022"}, {2, 3, 4, 1}},
        {FieldType::DateTime,
         {"01/15/2024 09:30:00", "01/15/2024 08:00:00", "12/31/2023 23:59:59"},
         {3, 2, 1}},
        {FieldType::String, {"beta", "", "Delta", "alpha"}, {2, 4, 3, 1}},
        {FieldType::Unknown, {"10", "", "2"}, {2, 3, 1}},
    };
    for (const Case &c : cases) {
        FrequencyRequest request;
        request.codes = {QStringLiteral("A")};
        request.groupField = 0;
        request.groupType = c.type;
        FrequencyTabulator tab(request, [](const QString &raw) { return raw; });
        int recNo = 0;
        for (const QString &raw : c.raw) {
            AnalysisDocument d;
            d.recNo = ++recNo;
            AnalysisSegment s;
            s.code = QStringLiteral("A");
            d.segments.push_back(s);
            tab.add(d, raw);
        }
        const FrequencyTable typed = tab.finish();
        std::vector<int> ranks;
        for (const FrequencyGroup &g : typed.groups)
            ranks.push_back(g.rank);
        EXPECT_EQ(ranks, c.ranks) << c.raw.join(QLatin1Char('|')).toStdString();
    }
}

// A code in the True cases of a logical variable met True first: tau-a is positive (x of False
// is 1, of True 2), not the sign of the order of meeting.
TEST(AssociationGroups, LogicalFalseBeforeTrue)
{
    QList<QStringList> rows;
    for (const char *raw : {"True", "False", "True", "False"})
        rows.append({"1", "L", "frequency", raw, "10", raw == QLatin1String("True") ? "1" : "0", "1"});
    const FrequencyTable t = tabulateTyped(QStringLiteral("L"), QStringLiteral("frequency"), rows);
    const AssociationValue tau = AssociateTable(t, AssociationStatistic::TauA, true)[0];
    EXPECT_NEAR(tau.value, 2.0 / 3.0, 1e-12);
}

// "Percentage of words": a case without words has no line in the case file and no part in the
// statistics.
TEST(AssociationGroups, CasesWithoutWordsTakeNoPart)
{
    // Group 1: 50 % and a case without words; group 2: 10 % and 20 %.
    const QList<QStringList> rows{{"1", "N", "words", "1", "100", "50", "0"},
                                  {"1", "N", "words", "1", "0", "0", "0"},
                                  {"1", "N", "words", "2", "100", "10", "0"},
                                  {"1", "N", "words", "2", "100", "20", "0"}};
    const FrequencyTable t = tabulateTyped(QStringLiteral("N"), QStringLiteral("words"), rows);
    const std::vector<double> x{1, 2, 2}, y{50, 10, 20};
    EXPECT_NEAR(AssociateTable(t, AssociationStatistic::Pearson, true)[0].value, PearsonR(x, y), 1e-12);
    EXPECT_NEAR(PearsonR(x, y), -0.9707253433941511, 1e-12);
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

namespace
{

// F and chi-square: 3 decimals and at most 6 significant digits; the other measures by
// FormatNumber(v, 6, 3) (tested with it). The comma-decimal run writes ",".
TEST(AssociationTexts, FAndChiSquareKeepSixSignificantDigits)
{
    struct Case {
        AssociationStatistic stat;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {AssociationStatistic::StudentF, 1234.5678, "1234.570"},
        {AssociationStatistic::ChiSquare, 1234.5678, "1234.570"},
        {AssociationStatistic::StudentF, 98765.4321, "98765.400"},
        {AssociationStatistic::ChiSquare, 1000.0004, "1000.000"},
        {AssociationStatistic::StudentF, 999.9994, "999.999"},
        {AssociationStatistic::StudentF, 12.3456, "12.346"},
        {AssociationStatistic::ChiSquare, 0.5, "0.500"},
    };
    for (const Case &c : cases) {
        QString text = AssociationValueText(c.stat, c.value);
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.value;
    }
}

} // namespace
