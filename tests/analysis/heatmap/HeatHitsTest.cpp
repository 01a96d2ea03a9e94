// The codings behind heat-map cells on a copy of the sample project, against the codings listed
// by an outside reader (tools/refgen/heatmap_hits_refs.py): every cell of two tabulations, a
// block of cells, the case filter, the coder's rights, and the walk reading only the chosen
// cases.

#include "analysis/heatmap/HeatHits.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace corvanel;

namespace
{

// One line of the reference file: record number, GENDER and EDUCATION values, code and bookmark
// name.
struct RefHit {
    int recNo = 0;
    QString gender, education, code, bookmark;
};

// An unopenable file gives an empty list, which SetUp's size check then rejects.
std::vector<RefHit> referenceHits()
{
    std::vector<RefHit> out;
    QFile f(QStringLiteral(CORVANEL_FIXTURES "/heatmap/sample_hits.csv"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // The header line is skipped.
    f.readLine();
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n'));
        const QStringList p = line.split(QLatin1Char(','));
        // Lines with fewer than five fields are skipped.
        if (p.size() < 5)
            continue;
        // Fields from the fifth on are joined back with commas, so a bookmark name holding commas
        // stays whole: "3,1,2,A,x,y" gives bookmark "x,y".
        out.push_back({p[0].toInt(), p[1], p[2], p[3], p.mid(4).join(QLatin1Char(','))});
    }
    return out;
}

// Twenty '1' rights and coder "None": the access each listing uses unless a test passes another.
const CoderAccess everyone{QStringLiteral("11111111111111111111"), QStringLiteral("None")};

class HeatHitsOnSample : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const QDir sample(QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample"));
        for (const char *name : {"SAMPLE.dbf", "SAMPLE.FPT"})
            ASSERT_TRUE(QFile::copy(sample.filePath(QString::fromLatin1(name)),
                                    dir.filePath(QString::fromLatin1(name))));
        // The table is opened on the copies in the temporary folder.
        table.setFileName(dir.filePath(QStringLiteral("SAMPLE.dbf")));
        table.open();
        doc = table.fieldIndex(QStringLiteral("INTERVIEW"));
        ASSERT_GE(doc, 0);
        refs = referenceHits();
        // More than 50 references guards against an empty or cut-short file.
        ASSERT_GT(refs.size(), 50u);
    }

    // Tabulates every reference code, in order of first appearance, by the given variable over the
    // INTERVIEW field.
    FrequencyTable tabulate(const QString &variable)
    {
        QStringList codes;
        for (const RefHit &h : refs)
            if (!codes.contains(h.code))
                codes.append(h.code);
        FrequencyRequest r;
        r.codes = codes;
        r.fields = {doc};
        r.groupField = table.fieldIndex(variable);
        CodingWalkOptions walk;
        walk.access = everyone;
        FrequencyTable t;
        // The group labeller wraps raw values in angle brackets, so labels differ from the raw
        // values the tests compare; EXPECT is used because an ASSERT cannot stand in a function
        // returning a value.
        EXPECT_TRUE(TabulateCodes(
            table, r, walk,
            [](const QString &raw) { return QStringLiteral("<") + raw + QStringLiteral(">"); }, t));
        return t;
    }

    // Lists the codings in the block of the given code rows and group columns.
    std::vector<HeatHit> hits(const FrequencyTable &t, const std::vector<int> &rows,
                              const std::vector<int> &groups, const CoderAccess &access = everyone)
    {
        CodingWalkOptions walk;
        walk.access = access;
        std::vector<HeatHit> out;
        EXPECT_TRUE(ListHeatHits(table, t, HeatHitRequest{rows, groups, {doc}}, walk, out));
        return out;
    }

    QTemporaryDir dir;
    DbfTable table;
    int doc = -1;
    std::vector<RefHit> refs;
};

// Each hit becomes "recNo/bookmark"; the lists are compared in order, so hits must come in
// reference-file order.
QStringList keys(const std::vector<HeatHit> &hits)
{
    QStringList out;
    for (const HeatHit &h : hits)
        out.append(QString::number(h.recNo) + QLatin1Char('/') + h.bookmark);
    return out;
}

} // namespace

TEST_F(HeatHitsOnSample, EveryCellListsTheCodingsOfItsCodeInItsGroup)
{
    for (const QString &variable : {QStringLiteral("GENDER"), QStringLiteral("EDUCATION")}) {
        SCOPED_TRACE(variable.toStdString());
        const FrequencyTable t = tabulate(variable);
        ASSERT_GE(t.codes.size(), 2);
        ASSERT_GE(t.groups.size(), 2u);
        int total = 0;
        for (int r = 0; r < t.codes.size(); ++r)
            for (int g = 0; g < int(t.groups.size()); ++g) {
                QStringList expected;
                for (const RefHit &h : refs)
                    if (h.code == t.codes[r] &&
                        (variable == QStringLiteral("GENDER") ? h.gender : h.education) ==
                            t.groups[std::size_t(g)].raw)
                        expected.append(QString::number(h.recNo) + QLatin1Char('/') + h.bookmark);
                const std::vector<HeatHit> found = hits(t, {r}, {g});
                // Expected hits keep reference-file order, filtered by code and by the group's raw
                // value.
                EXPECT_EQ(keys(found), expected) << t.codes[r].toStdString() << " in " << g;
                // The table's count of the cell is the number of its codings.
                EXPECT_EQ(double(found.size()), t.cells[std::size_t(r)][std::size_t(g)]);
                for (const HeatHit &h : found) {
                    EXPECT_EQ(h.code, t.codes[r]);
                    EXPECT_EQ(h.group, g);
                    EXPECT_EQ(h.field, doc);
                    // Hit text is trimmed and holds no control characters below 32.
                    EXPECT_EQ(h.text, h.text.trimmed());
                    for (const QChar c : h.text)
                        EXPECT_GE(c.unicode(), 32) << h.bookmark.toStdString();
                }
                total += int(found.size());
            }
        // Each coding falls in exactly one cell, so the cells together list every reference.
        EXPECT_EQ(total, int(refs.size()));
    }
}

TEST_F(HeatHitsOnSample, ABlockOfCellsListsBothCodesInBothGroups)
{
    const FrequencyTable t = tabulate(QStringLiteral("EDUCATION"));
    ASSERT_GE(t.codes.size(), 3);
    ASSERT_GE(t.groups.size(), 3u);
    const std::vector<int> rows{0, 2}, groups{1, 2};
    QStringList expected;
    for (const RefHit &h : refs)
        if ((h.code == t.codes[0] || h.code == t.codes[2]) &&
            (h.education == t.groups[1].raw || h.education == t.groups[2].raw))
            expected.append(QString::number(h.recNo) + QLatin1Char('/') + h.bookmark);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(keys(hits(t, rows, groups)), expected);
    // Rows and groups given twice or out of order change nothing.
    EXPECT_EQ(keys(hits(t, {2, 0, 2}, {2, 1, 1})), expected);
}

TEST_F(HeatHitsOnSample, FollowsTheFilterAndTheCodersRights)
{
    const FrequencyTable t = tabulate(QStringLiteral("EDUCATION"));
    std::vector<int> allRows(std::size_t(t.codes.size())), allGroups(t.groups.size());
    for (std::size_t i = 0; i < allRows.size(); ++i)
        allRows[i] = int(i);
    for (std::size_t i = 0; i < allGroups.size(); ++i)
        allGroups[i] = int(i);
    EXPECT_EQ(int(hits(t, allRows, allGroups).size()), int(refs.size()));

    // Another coder without the right to see others' codings sees none of the sample's.
    const CoderAccess other{QStringLiteral("00000000000000000000"), QStringLiteral("Marie")};
    EXPECT_TRUE(hits(t, allRows, allGroups, other).empty());

    // The case filter stays in force.
    table.setFilter(QStringLiteral("GENDER = 1"));
    table.setFiltered(true);
    QStringList expected;
    for (const RefHit &h : refs)
        if (h.gender == QStringLiteral("1"))
            expected.append(QString::number(h.recNo) + QLatin1Char('/') + h.bookmark);
    EXPECT_EQ(keys(hits(t, allRows, allGroups)), expected);
}

TEST_F(HeatHitsOnSample, OnlyTheChosenCasesAreRead)
{
    const FrequencyTable t = tabulate(QStringLiteral("GENDER"));
    // The record numbers of the cases in group 0, in ascending order as binary_search needs.
    const std::vector<int> cases = HeatHitCases(t, {0});
    ASSERT_FALSE(cases.empty());
    // Fewer cases than records, so the walk below skips some.
    ASSERT_LT(cases.size(), std::size_t(table.recordCount()));
    for (const FrequencyCase &c : t.cases)
        EXPECT_EQ(std::binary_search(cases.begin(), cases.end(), c.recNo), c.group == 0);

    CaseWalk walk(table);
    walk.setFields({doc});
    // The walk reads only the listed records and visits no others.
    walk.setRecordFilter([&](int recNo) { return std::binary_search(cases.begin(), cases.end(), recNo); });
    std::vector<int> read;
    walk.run([&](const CaseDocument &d) { read.push_back(d.recNo); });
    EXPECT_EQ(read, cases);
    EXPECT_EQ(walk.recordsVisited(), int(cases.size()));
}

TEST_F(HeatHitsOnSample, AStoppedListingSaysSo)
{
    const FrequencyTable t = tabulate(QStringLiteral("GENDER"));
    CodingWalkOptions walk;
    walk.access = everyone;
    // Stop answers true at once, so the listing reports false and leaves out empty.
    walk.stop = [] { return true; };
    std::vector<HeatHit> out;
    EXPECT_FALSE(ListHeatHits(table, t, HeatHitRequest{{0, 1}, {0, 1}, {doc}}, walk, out));
    EXPECT_TRUE(out.empty());
}
