/*
 * Tests the agreement computations. The cases cover the statistic formulas and their
 * zero-denominator cases and the overlap percentage of two spans. They also cover the code, total
 * and case rows of ComputeAgreementTable under the presence, frequency, overlap and importance
 * criteria, and computing a table into an earlier one. Seg and Doc build segments and documents
 * with short defaults. AgreementData takes codes, coders and an overlap threshold, collects
 * documents through addDocument, and exposes codes(), segments(), agree and disagree. The
 * reference tests read fixture CSVs of cases and expected statistics and compare within 1e-12.
 */
#include "analysis/agreement/Agreement.h"

#include "analysis/numeric/Missing.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace corvanel;

namespace
{

// Each segment counts one word by default and its text is a fixed placeholder. The name joins
// code, coder and start, so codings of one code and coder at different starts get different names.
AnalysisSegment Seg(const QString &code, const QString &coder, int start, int end, int words = 1)
{
    AnalysisSegment s;
    s.code = code;
    s.coder = coder;
    s.name = code + QStringLiteral(":46000&") + coder + QStringLiteral("%") + QString::number(start);
    s.startPos = start;
    s.endPos = end;
    s.words = words;
    s.text = QStringLiteral("text");
    return s;
}

// The defaults give a 100-word document in field 3. The importance test passes another field to
// give one case two documents.
AnalysisDocument Doc(int recNo, std::vector<AnalysisSegment> segments, int words = 100, int field = 3)
{
    AnalysisDocument d;
    d.recNo = recNo;
    d.field = field;
    d.words = words;
    d.segments = std::move(segments);
    return d;
}

// Rows hold code indices into data.codes(), so a row is found by comparing the code text. Returns
// nullptr when the code has no row.
const AgreementRow *RowOf(const AgreementTable &t, const AgreementData &data, const QString &code)
{
    for (const AgreementRow &r : t.rows)
        if (data.codes().at(r.code) == code)
            return &r;
    return nullptr;
}

// Lines of a fixture CSV without its header.
std::vector<QStringList> ReadCsv(const QString &name)
{
    QFile f(testutil::fixturePath(QStringLiteral("agreement/") + name));
    std::vector<QStringList> rows;
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return rows;
    }
    QTextStream in(&f);
    in.readLine();
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank lines are skipped, and fields are split on commas with no quoting.
        if (!line.isEmpty())
            rows.push_back(line.split(QLatin1Char(',')));
    }
    return rows;
}

// One document per case; each coder codes every code flagged for it once (codings of different
// coders do not overlap, which the presence criterion ignores).
AgreementData PresenceData(const std::vector<QStringList> &rows, const QStringList &codes,
                           const QStringList &coders)
{
    // Each CSV row holds a case number, a code, then one 0/1 flag per coder. Rows with the same
    // case number fill one document. std::map then adds the documents in ascending case number.
    // pos grows by 10 per coding across all rows.
    AgreementData data(codes, coders, 90);
    std::map<int, AnalysisDocument> docs;
    int pos = 0;
    for (const QStringList &r : rows) {
        AnalysisDocument &d = docs[r[0].toInt()];
        d.recNo = r[0].toInt();
        d.words = 50;
        for (int c = 0; c < coders.size(); ++c)
            if (r[2 + c] == QLatin1String("1")) {
                d.segments.push_back(Seg(r[1], coders[c], pos, pos + 5));
                pos += 10;
            }
    }
    for (auto &[rec, d] : docs)
        data.addDocument(d);
    return data;
}

const QStringList FixtureCodes{"ALPHA", "BETA", "GAMMA", "DELTA"};

} // namespace

// The free-marginal cases fit (po - 0.5) / 0.5 with po = (a + b) / (a + b + d). Six of 8 gives
// 0.5, 1 of 1 gives 1, 0 of 1 gives -1, and no pairs at all gives MissingDouble.
TEST(AgreementStatisticTest, FormulasAndZeroDenominators)
{
    struct Case {
        AgreementStatisticKind kind;
        double a, b, d, expected;
    };
    const Case cases[] = {
        {AgreementStatisticKind::FreeMarginal, 0, 1, 0, 1.0},
        {AgreementStatisticKind::FreeMarginal, 0, 0, 1, -1.0},
        {AgreementStatisticKind::FreeMarginal, 3, 3, 2, 0.5},
        // pe = ((3 + 1) / 8)^2 + ((3 + 1) / 8)^2 = 0.5; po = 0.75
        {AgreementStatisticKind::ScottsPi, 3, 3, 2, 0.5},
        // 1 - 2 * 15 / (8 * 8)
        {AgreementStatisticKind::Alpha, 3, 3, 2, 1 - 30.0 / 64},
        {AgreementStatisticKind::ScottsPi, 0, 4, 0, MissingDouble}, // pe = 1
        {AgreementStatisticKind::Alpha, 0, 4, 0, MissingDouble},    // (2A + D) = 0
        {AgreementStatisticKind::FreeMarginal, 0, 0, 0, MissingDouble},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(AgreementStatistic(c.kind, c.a, c.b, c.d), c.expected)
            << int(c.kind) << " " << c.a << " " << c.b << " " << c.d;
}

TEST(AgreementStatisticTest, OverlapPercent)
{
    struct Case {
        int s1, e1, s2, e2;
        double expected;
    };
    // Spans that only touch give 0. The later pairs repeat cases with the two spans swapped, so
    // the result must not depend on their order.
    const Case cases[] = {
        {0, 10, 5, 15, 10.0 / 15 * 100},
        {0, 10, 0, 10, 100},
        {0, 10, 10, 20, 0},
        {10, 20, 0, 10, 0},
        {0, 20, 5, 10, 25},
        {5, 10, 0, 20, 25},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(SegmentOverlapPercent(c.s1, c.e1, c.s2, c.e2), c.expected) << c.s1 << "-" << c.e1;
}

// ann and bob both code X and only ann codes Y. So X agrees once on presence and Y gets one
// disagreement, which the free-marginal statistic turns into 1 and -1. The totals add both codes'
// counts.
TEST(AgreementTableTest, PresenceOfTwoCodesInOneCase)
{
    AgreementData data({"X", "Y"}, {"ann", "bob"}, 90);
    data.addDocument(Doc(1, {Seg("X", "ann", 0, 10), Seg("X", "bob", 0, 10), Seg("Y", "ann", 20, 30)}));
    const AgreementTable t =
        ComputeAgreementTable(data, AgreementCriterion::Presence, AgreementStatisticKind::FreeMarginal);
    ASSERT_EQ(t.rows.size(), 2u);
    const AgreementRow *x = RowOf(t, data, "X");
    const AgreementRow *y = RowOf(t, data, "Y");
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->present, 1);
    EXPECT_EQ(x->disagree, 0);
    EXPECT_DOUBLE_EQ(x->percent, 100);
    EXPECT_DOUBLE_EQ(x->statistic, 1);
    EXPECT_EQ(y->disagree, 1);
    EXPECT_DOUBLE_EQ(y->percent, 0);
    EXPECT_DOUBLE_EQ(y->statistic, -1);
    EXPECT_EQ(t.total.present, 1);
    EXPECT_EQ(t.total.disagree, 1);
    // The case list: one row per case and code, "Yes"/"No" as 1/0 per coder.
    ASSERT_EQ(t.caseRows.size(), 2u);
    // values is a fixed-size array (its sizeof is compared further down), so the slot after the
    // two coders exists and holds MissingDouble.
    EXPECT_EQ(t.caseRows[1].values[0], 1);
    EXPECT_EQ(t.caseRows[1].values[1], 0);
    EXPECT_DOUBLE_EQ(t.caseRows[1].percent, 0);
    EXPECT_EQ(t.caseRows[1].values[2], MissingDouble);
}

// A table computed in the place of an earlier one (the window's change of criterion) is the
// table computed afresh, whatever the earlier one held: more case rows, fewer, or none.
TEST(AgreementTableTest, TableInThePlaceOfAnEarlierOneIsTheFreshTable)
{
    // Case r varies bob's X end with r % 3 and his Z end with r. That gives the small data (3
    // cases) and the large data (9 cases) tables with different values and sizes.
    const auto fill = [](AgreementData &data, int cases) {
        for (int r = 1; r <= cases; ++r)
            data.addDocument(
                Doc(r,
                    {Seg("X", "ann", 0, 10), Seg("X", "bob", 0, 10 + r % 3), Seg("Y", "ann", 20, 30),
                     Seg("Y", "cid", 22, 30), Seg("Z", "bob", 40, 50 + r)},
                    100 + r));
    };
    AgreementData small({"X", "Y", "Z"}, {"ann", "bob", "cid"}, 50),
        large({"X", "Y", "Z"}, {"ann", "bob", "cid"}, 50);
    fill(small, 3);
    fill(large, 9);
    // Doubles are compared bit by bit with memcmp, so two identical NaN values count as equal,
    // which == would not do. The whole values array is compared the same way.
    const auto same = [](const AgreementTable &a, const AgreementTable &b) {
        const auto rowsEqual = [](const AgreementRow &x, const AgreementRow &y) {
            return x.code == y.code && x.absent == y.absent && x.present == y.present &&
                   x.disagree == y.disagree && std::memcmp(&x.percent, &y.percent, sizeof(double)) == 0 &&
                   std::memcmp(&x.statistic, &y.statistic, sizeof(double)) == 0;
        };
        if (a.rows.size() != b.rows.size() || a.caseRows.size() != b.caseRows.size() ||
            !rowsEqual(a.total, b.total))
            return false;
        for (std::size_t i = 0; i < a.rows.size(); ++i)
            if (!rowsEqual(a.rows[i], b.rows[i]))
                return false;
        for (std::size_t i = 0; i < a.caseRows.size(); ++i) {
            const AgreementCaseRow &x = a.caseRows[i], &y = b.caseRows[i];
            if (x.recNo != y.recNo || x.code != y.code ||
                std::memcmp(&x.percent, &y.percent, sizeof(double)) != 0 ||
                std::memcmp(x.values.data(), y.values.data(), sizeof(x.values)) != 0)
                return false;
        }
        return true;
    };
    // Every pair of earlier and current data, every earlier criterion and criterion, and each
    // statistic: 2 x 2 x 4 x 4 x 3 = 192 runs.
    for (const AgreementData *earlierData : {&small, &large})
        for (const AgreementData *data : {&small, &large})
            for (int earlier = 0; earlier < 4; ++earlier)
                for (int criterion = 0; criterion < 4; ++criterion)
                    for (int statistic = 0; statistic < 3; ++statistic) {
                        AgreementTable previous = ComputeAgreementTable(
                            *earlierData, AgreementCriterion(earlier), AgreementStatisticKind(statistic));
                        const AgreementTable fresh = ComputeAgreementTable(
                            *data, AgreementCriterion(criterion), AgreementStatisticKind(statistic));
                        const AgreementTable reused =
                            ComputeAgreementTable(*data, AgreementCriterion(criterion),
                                                  AgreementStatisticKind(statistic), std::move(previous));
                        // Checks that the fresh table is not empty, so the comparison cannot pass
                        // on two empty tables.
                        EXPECT_FALSE(fresh.rows.empty());
                        EXPECT_TRUE(same(reused, fresh)) << earlier << " " << criterion << " " << statistic;
                    }
}

TEST(AgreementTableTest, FrequencyRatiosAndAbsenceCountedOncePerCase)
{
    struct Case {
        int first, second;
        double present, disagree;
    };
    // ann codes X first times and bob second times. The expected values fit the smaller count over
    // the larger as present and the rest as disagree: 2 and 4 give 0.5 and 0.5, 3 and 0 give 0 and
    // 1.
    const Case cases[] = {{3, 0, 0, 1}, {2, 4, 0.5, 0.5}, {2, 2, 1, 0}};
    for (const Case &c : cases) {
        AgreementData data({"X", "Z"}, {"ann", "bob"}, 90);
        std::vector<AnalysisSegment> segs;
        int pos = 0;
        for (int i = 0; i < c.first; ++i, pos += 20)
            segs.push_back(Seg("X", "ann", pos, pos + 5));
        for (int i = 0; i < c.second; ++i, pos += 20)
            segs.push_back(Seg("X", "bob", pos, pos + 5));
        segs.push_back(Seg("Z", "bob", 1000, 1010)); // both coders in the document
        data.addDocument(Doc(1, segs));
        const AgreementTable t =
            ComputeAgreementTable(data, AgreementCriterion::Frequency, AgreementStatisticKind::FreeMarginal);
        const AgreementRow *x = RowOf(t, data, "X");
        ASSERT_TRUE(x);
        EXPECT_DOUBLE_EQ(x->present, c.present) << c.first << "/" << c.second;
        EXPECT_DOUBLE_EQ(x->disagree, c.disagree) << c.first << "/" << c.second;
    }

    // Five coders: a case where nobody used X agrees once on its absence.
    const QStringList five{"a", "b", "c", "d", "e"};
    // Case 1 has all five coders on X and case 2 all five on Y. For X, case 1 gives 5 x 4 / 2
    // agreeing pairs and case 2 gives the single absence.
    AgreementData data({"X", "Y"}, five, 90);
    std::vector<AnalysisSegment> first, second;
    for (int i = 0; i < 5; ++i) {
        first.push_back(Seg("X", five[i], 0, 10));
        second.push_back(Seg("Y", five[i], 0, 10));
    }
    data.addDocument(Doc(1, first));
    data.addDocument(Doc(2, second));
    const AgreementTable t =
        ComputeAgreementTable(data, AgreementCriterion::Presence, AgreementStatisticKind::FreeMarginal);
    const AgreementRow *x = RowOf(t, data, "X");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->absent, 1);
    EXPECT_EQ(x->present, 10); // ten pairs of five coders
}

TEST(AgreementTableTest, OverlapGroups)
{
    struct Case {
        const char *what;
        int s2, e2;
        double threshold;
        double agree, disagree;
    };
    // ann's span is always 0-10 and bob's varies. Adjacent spans share nothing and disagree even
    // at threshold 0, while one shared character is enough to agree there. Agree and disagree
    // count codings, 2 for the pair.
    const Case cases[] = {
        {"66.7% below 90%", 5, 15, 90, 0, 2},
        {"66.7% at 60%", 5, 15, 60, 2, 0},
        {"identical", 0, 10, 90, 2, 0},
        {"adjacent at 0%", 10, 20, 0, 0, 2},
        {"one shared character at 0%", 9, 20, 0, 2, 0},
    };
    for (const Case &c : cases) {
        AgreementData data({"X"}, {"ann", "bob"}, c.threshold);
        data.addDocument(Doc(1, {Seg("X", "ann", 0, 10), Seg("X", "bob", c.s2, c.e2)}));
        EXPECT_EQ(data.agree(0), c.agree) << c.what;
        EXPECT_EQ(data.disagree(0), c.disagree) << c.what;
    }

    // Different codes may share a group; only same-code codings of different coders agree.
    AgreementData data({"X", "Y"}, {"ann", "bob", "cid"}, 90);
    data.addDocument(Doc(7, {Seg("X", "ann", 0, 10), Seg("Y", "bob", 0, 10), Seg("X", "cid", 0, 10),
                             Seg("X", "ann", 50, 60)}));
    ASSERT_EQ(data.segments().size(), 4u);
    // ann's first X and bob's Y cover the same span, so they fall in one group.
    EXPECT_EQ(data.segments()[0].group, data.segments()[1].group);
    EXPECT_EQ(data.agree(0), 2);    // ann and cid: 2 x 1
    EXPECT_EQ(data.disagree(0), 4); // (3 - 2) x 2 for the group, (3 - 1) x 1 for ann's second
    EXPECT_EQ(data.disagree(1), 2); // bob alone on Y: (3 - 1) x 1
    const AgreementSegment &annFirst = data.segments()[0];
    // agreeWith and disagreeWith hold indices into segments(): ann's first coding agrees with
    // cid's (index 2) and disagrees with bob's (index 1).
    EXPECT_EQ(annFirst.agreeWith, std::vector<int>{2});
    EXPECT_EQ(annFirst.disagreeWith, std::vector<int>{1});

    // A document that a single chosen coder coded adds nothing.
    AgreementData single({"X"}, {"ann", "bob"}, 90);
    // eve is not a chosen coder, so her coding is dropped and only ann is left. That gives no
    // segments and no rows.
    single.addDocument(Doc(1, {Seg("X", "ann", 0, 10), Seg("X", "ann", 20, 30), Seg("X", "eve", 20, 30)}));
    EXPECT_TRUE(single.segments().empty());
    EXPECT_TRUE(ComputeAgreementTable(single, AgreementCriterion::Overlap, AgreementStatisticKind::ScottsPi)
                    .rows.empty());
}

// Identical spans give two agreeing codings, no absences and no disagreements. That fits the pe =
// 1 and zero-denominator cases of the first test, so both statistics are MissingDouble.
TEST(AgreementTableTest, PerfectOverlapLeavesStatisticsEmpty)
{
    AgreementData data({"X"}, {"ann", "bob"}, 90);
    data.addDocument(Doc(1, {Seg("X", "ann", 0, 10), Seg("X", "bob", 0, 10)}));
    for (AgreementStatisticKind kind : {AgreementStatisticKind::ScottsPi, AgreementStatisticKind::Alpha}) {
        const AgreementTable t = ComputeAgreementTable(data, AgreementCriterion::Overlap, kind);
        ASSERT_EQ(t.rows.size(), 1u);
        EXPECT_EQ(t.rows[0].absent, 0);
        EXPECT_EQ(t.rows[0].present, 2);
        EXPECT_DOUBLE_EQ(t.rows[0].percent, 100);
        EXPECT_EQ(t.rows[0].statistic, MissingDouble);
        EXPECT_EQ(t.total.statistic, MissingDouble);
    }
}

TEST(AgreementTableTest, ImportanceOverTheCaseDocuments)
{
    // Two document variables of one case: the coders and words of both count, so no coder goes
    // beyond 100 % of the case's words; a case whose documents have no words gives no value.
    AgreementData data({"X"}, {"ann", "bob"}, 90);
    data.addDocument(Doc(1, {Seg("X", "ann", 0, 10, 30), Seg("X", "bob", 0, 10, 15)}, 40, 3));
    data.addDocument(Doc(1, {Seg("X", "ann", 0, 10, 20), Seg("X", "bob", 50, 60, 10)}, 60, 4));
    data.addDocument(Doc(2, {Seg("X", "ann", 0, 1, 0), Seg("X", "bob", 0, 1, 0)}, 0, 3));
    const AgreementTable t =
        ComputeAgreementTable(data, AgreementCriterion::Importance, AgreementStatisticKind::FreeMarginal);
    ASSERT_EQ(t.caseRows.size(), 2u);
    EXPECT_DOUBLE_EQ(t.caseRows[0].values[0], 50.0); // (30 + 20) / 100
    EXPECT_DOUBLE_EQ(t.caseRows[0].values[1], 25.0); // (15 + 10) / 100
    EXPECT_DOUBLE_EQ(t.caseRows[0].percent, 50.0);   // ratio 25 / 50
    EXPECT_EQ(t.caseRows[1].values[0], MissingDouble);
    const AgreementRow *x = RowOf(t, data, "X");
    ASSERT_TRUE(x);
    // Case 1 is split by its ratio: 0.5 as present and the remaining 0.5 as disagreement.
    EXPECT_DOUBLE_EQ(x->present, 0.5);
    EXPECT_DOUBLE_EQ(x->disagree, 0.5);
    EXPECT_DOUBLE_EQ(x->absent, 1); // case 2: no words on either side
}

// The two-coder reference rows hold a code or TOTAL, then the free-marginal, Scott's pi and alpha
// values. Column 1 + k therefore matches kinds[k].
TEST(AgreementReferenceTest, TwoCodersAgainstAnnotationTask)
{
    const auto rows = ReadCsv("two_coders.csv");
    const auto refs = ReadCsv("two_coders_ref.csv");
    ASSERT_EQ(refs.size(), 5u);
    const AgreementData data = PresenceData(rows, FixtureCodes, {"c1", "c2"});
    const AgreementStatisticKind kinds[] = {AgreementStatisticKind::FreeMarginal,
                                            AgreementStatisticKind::ScottsPi, AgreementStatisticKind::Alpha};
    for (int k = 0; k < 3; ++k) {
        const AgreementTable t = ComputeAgreementTable(data, AgreementCriterion::Presence, kinds[k]);
        for (const QStringList &ref : refs) {
            // TOTAL selects the table's total row; any other first field is looked up by code.
            const AgreementRow *row = ref[0] == QLatin1String("TOTAL") ? &t.total : RowOf(t, data, ref[0]);
            ASSERT_TRUE(row) << ref[0].toStdString();
            EXPECT_NEAR(row->statistic, ref[1 + k].toDouble(), 1e-12) << ref[0].toStdString() << " " << k;
        }
    }
}

// The four-coder reference holds Scott's pi in column 1 and free-marginal in column 2, the reverse
// of the two-coder file's order.
TEST(AgreementReferenceTest, FourCodersAgainstFleissKappa)
{
    const auto rows = ReadCsv("four_coders.csv");
    const auto refs = ReadCsv("four_coders_ref.csv");
    ASSERT_EQ(refs.size(), 5u);
    const AgreementData data = PresenceData(rows, FixtureCodes, {"c1", "c2", "c3", "c4"});
    const AgreementTable pi =
        ComputeAgreementTable(data, AgreementCriterion::Presence, AgreementStatisticKind::ScottsPi);
    const AgreementTable free =
        ComputeAgreementTable(data, AgreementCriterion::Presence, AgreementStatisticKind::FreeMarginal);
    for (const QStringList &ref : refs) {
        const bool total = ref[0] == QLatin1String("TOTAL");
        const AgreementRow *p = total ? &pi.total : RowOf(pi, data, ref[0]);
        const AgreementRow *f = total ? &free.total : RowOf(free, data, ref[0]);
        ASSERT_TRUE(p && f) << ref[0].toStdString();
        EXPECT_NEAR(p->statistic, ref[1].toDouble(), 1e-12) << ref[0].toStdString();
        EXPECT_NEAR(f->statistic, ref[2].toDouble(), 1e-12) << ref[0].toStdString();
    }
}
