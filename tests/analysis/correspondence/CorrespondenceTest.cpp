// Correspondence analysis against R's ca package (tools/refgen/correspondence_refs.R): the
// eigenvalues are sv^2, the percentages the inertia shares, the group and code coordinates ca's
// standard colcoord and rowcoord, one sign per axis. Both ways to the codes' coordinates (the
// transposed pass and the transition formula) are checked.

#include "analysis/correspondence/Correspondence.h"
#include "analysis/numeric/Missing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

using namespace corvanel;

namespace
{

// A number of a fixture: always with a decimal point, whatever the locale.
double number(const std::string &text)
{
    return QByteArray::fromStdString(text).toDouble();
}

struct Reference {
    Matrix table;
    std::vector<double> eigenvalues, percentages;
    Matrix columns, rows;
};

std::vector<std::string> splitCsv(const std::string &line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ','))
        out.push_back(field);
    return out;
}

Reference readReference(const std::string &name)
{
    Reference ref;
    std::ifstream in(std::string(CORVANEL_FIXTURES) + "/correspondence/ca_" + name + ".csv");
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    std::getline(in, line);
    const auto size = splitCsv(line);
    const int r = std::stoi(size.at(0));
    for (int i = 0; i < r && std::getline(in, line); ++i) {
        std::vector<double> row;
        for (const auto &f : splitCsv(line))
            row.push_back(number(f));
        ref.table.push_back(row);
    }
    while (std::getline(in, line)) {
        const auto f = splitCsv(line);
        std::vector<double> v;
        const std::size_t from = f[0] == "eig" || f[0] == "pct" ? 1 : 2;
        for (std::size_t k = from; k < f.size(); ++k)
            v.push_back(number(f[k]));
        if (f[0] == "eig")
            ref.eigenvalues = v;
        else if (f[0] == "pct")
            ref.percentages = v;
        else if (f[0] == "col")
            ref.columns.push_back(v);
        else
            ref.rows.push_back(v);
    }
    return ref;
}

QStringList labels(const char *prefix, std::size_t n)
{
    QStringList out;
    for (std::size_t i = 0; i < n; ++i)
        out.append(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i + 1));
    return out;
}

// Equal up to one sign per axis.
void expectSameAxes(const Matrix &got, const Matrix &want, int axes, const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (int a = 0; a < axes; ++a) {
        double dot = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            dot += got[i][a] * want[i][a];
        const double sign = dot < 0 ? -1 : 1;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i][a], sign * want[i][a], 1e-9) << what << " item " << i << " axis " << a + 1;
    }
}

class AgainstR : public ::testing::TestWithParam<const char *>
{
};

TEST_P(AgainstR, EigenvaluesSharesAndCoordinates)
{
    const Reference ref = readReference(GetParam());
    ASSERT_FALSE(ref.table.empty());
    const std::size_t rows = ref.table.size(), cols = ref.table[0].size();
    const int axes = std::min<int>(3, int(std::min(rows, cols)) - 1);
    for (SecondPass second : {SecondPass::Transposed, SecondPass::Transition, SecondPass::Automatic}) {
        const CorrespondenceResult r =
            RunCorrespondence(ref.table, labels("C", rows), labels("G", cols), second);
        EXPECT_EQ(r.axisCount, axes);
        ASSERT_EQ(r.eigenvalues.size(), ref.eigenvalues.size());
        for (std::size_t k = 0; k < ref.eigenvalues.size(); ++k) {
            EXPECT_NEAR(r.eigenvalues[k], ref.eigenvalues[k], 1e-12) << k;
            EXPECT_NEAR(r.percentages[k], ref.percentages[k], 1e-9) << k;
        }
        expectSameAxes(r.groupCoordinates, ref.columns, axes, "group");
        expectSameAxes(r.codeCoordinates, ref.rows, axes, "code");

        // The codes' signs agree with their projections of the first pass: a code's standard
        // coordinate is its principal coordinate divided by the axis's root.
        const CorrespondencePass first = CorrespondenceAnalysisPass(ref.table, axes);
        for (int a = 0; a < axes; ++a)
            for (std::size_t c = 0; c < rows; ++c)
                EXPECT_NEAR(r.codeCoordinates[c][a] * std::sqrt(r.eigenvalues[a]), first.projections[c][a],
                            1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, AgainstR,
                         ::testing::Values("codes_6x4", "codes_4x6", "codes_3x5", "codes_2x2", "codes_12x7",
                                           "codes_7x7"));

// The printed tables: eigenvalues with their shares and cumulated shares, labels cut to 18
// characters, one column per axis.
TEST(CorrespondenceTables, PrintsEigenvaluesAndCoordinates)
{
    const Reference ref = readReference("codes_3x5");
    QStringList codes{QStringLiteral("A code whose name is long"), QStringLiteral("B"), QStringLiteral("C")};
    const CorrespondenceResult r = RunCorrespondence(ref.table, codes, labels("G", 5));
    const QStringList &s = r.statistics;
    ASSERT_GE(s.size(), 5 + 2 + 5 + 5 + 5 + 3);
    EXPECT_EQ(s[1], QStringLiteral("EIGENVALUES"));
    EXPECT_EQ(s[3], QStringLiteral("   Eigenvalues     Percentages    Cumul. Percent"));
    EXPECT_EQ(s[4], QStringLiteral("   -----------     -----------    --------------"));
    EXPECT_EQ(s[5], QString::asprintf("%12.3f %15.3f %16.3f", ref.eigenvalues[0], ref.percentages[0],
                                      ref.percentages[0]));
    EXPECT_EQ(s[6], QString::asprintf("%12.3f %15.3f %16.3f", ref.eigenvalues[1], ref.percentages[1],
                                      ref.percentages[0] + ref.percentages[1]));
    EXPECT_EQ(s[8], QStringLiteral("VARIABLES COORDINATES"));
    EXPECT_EQ(s[10], QStringLiteral("          Item.        Axes 1  Axes 2  Axes 3"));
    EXPECT_TRUE(s[12].startsWith(QStringLiteral("   G1                ")));
    EXPECT_EQ(s[12].size(), 3 + 18 + 2 * 8); // two axes
    const int words = int(s.indexOf(QStringLiteral("WORDS/CATEGORIES COORDINATES")));
    ASSERT_GT(words, 0);
    EXPECT_TRUE(s[words + 4].startsWith(QStringLiteral("   A code whose name  "))); // cut to 18
    EXPECT_EQ(s[words + 4].mid(3 + 18),
              QString::asprintf(" %7.3f %7.3f", r.codeCoordinates[0][0], r.codeCoordinates[0][1]));
    EXPECT_EQ(s.size(), words + 4 + 3);
}

// A rank-1 table (every row proportional to every other) has no inertia: its eigenvalues are 0,
// their shares 0/0 are undefined and left empty, and nothing shows a negative zero.
TEST(CorrespondenceTables, RankOneTableShowsNoUndefinedShares)
{
    const Matrix tables[] = {{{1, 2, 3}, {2, 4, 6}, {3, 6, 9}},
                             {{5, 1, 2, 7}, {10, 2, 4, 14}, {15, 3, 6, 21}, {0.5, 0.1, 0.2, 0.7}},
                             {{3, 7}, {6, 14}}};
    for (const Matrix &table : tables) {
        for (SecondPass second : {SecondPass::Transposed, SecondPass::Transition}) {
            const CorrespondenceResult r =
                RunCorrespondence(table, labels("C", table.size()), labels("G", table[0].size()), second);
            ASSERT_FALSE(r.eigenvalues.empty());
            for (std::size_t k = 0; k < r.eigenvalues.size(); ++k) {
                EXPECT_EQ(r.eigenvalues[k], 0.0) << k;
                EXPECT_FALSE(std::signbit(r.eigenvalues[k])) << k;
                EXPECT_EQ(r.percentages[k], MissingDouble) << k;
            }
            const QStringList &s = r.statistics;
            ASSERT_GE(s.size(), 6);
            EXPECT_EQ(s[5], QStringLiteral("       0.000") + QString(1 + 15 + 1 + 16, QLatin1Char(' ')));
            for (const QString &line : s)
                EXPECT_FALSE(line.contains(QLatin1String("-0.000"))) << line.toStdString();
        }
    }
    // The table writer: an undefined share leaves its cell and the cumulative one blank; a
    // negative value that rounds to 0 is written without its sign.
    const QStringList lines = EigenvalueTableLines({0.4, -1e-9}, {100.0, MissingDouble});
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[5], QStringLiteral("       0.400         100.000          100.000"));
    EXPECT_EQ(lines[6], QStringLiteral("       0.000") + QString(33, QLatin1Char(' ')));
    const QStringList coords = CoordinateTableLines(true, {QStringLiteral("G")}, {{-0.0001, -0.25}});
    EXPECT_EQ(coords.constLast(), QStringLiteral("   G                    0.000  -0.250"));
}

// Tables the analysis refuses before computing, each naming what is wrong.
TEST(CorrespondenceTables, RefusesEmptyRowsAndColumns)
{
    struct Case {
        Matrix table;
        const char *names;
    };
    const std::vector<Case> cases = {
        {{{1, 2, 3}, {0, 0, 0}, {4, 1, 2}}, "C2"},
        {{{1, 0, 3}, {2, 0, 1}, {4, 0, 2}}, "G2"},
        {{{1, 2}}, "two codes"},
    };
    for (const Case &c : cases) {
        try {
            RunCorrespondence(c.table, labels("C", c.table.size()), labels("G", c.table[0].size()));
            ADD_FAILURE() << c.names;
        } catch (const CorrespondenceError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.names))) << e.message().toStdString();
        }
    }
}

// The eigen solver on a small symmetric matrix: A v = lambda v, ascending order.
TEST(CorrespondenceTables, TridiagonalSolverFindsEigenpairs)
{
    const Matrix a = {{4, 1, -2, 2}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}};
    Matrix z = a;
    std::vector<double> d, e;
    HouseholderTridiagonalize(z, d, e);
    TridiagonalQL(d, e, z);
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            EXPECT_LE(d[k - 1], d[k]);
        }
        for (int i = 0; i < 4; ++i) {
            double av = 0;
            for (int j = 0; j < 4; ++j)
                av += a[i][j] * z[j][k];
            EXPECT_NEAR(av, d[k] * z[i][k], 1e-12);
        }
    }
    EXPECT_NEAR(d[0] + d[1] + d[2] + d[3], 8.0, 1e-12); // the trace
    EXPECT_EQ(SignTransfer(0, -2), 2);
    EXPECT_EQ(SignTransfer(-1, 2), -2);
}

} // namespace
