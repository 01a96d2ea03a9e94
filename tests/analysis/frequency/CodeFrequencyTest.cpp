// The code frequency table: counting modes, groups by raw value, removed columns and rows, the
// shown order, the displays, the shared table, the per-case file, stopping, and the sample
// project's counts against a plain Python tabulation (tools/refgen/frequency_refs.py).

#include "analysis/frequency/CodeFrequency.h"

#include "platform/table/DbfTable.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// A document of case recNo holding codings of the given codes, each of `words` words.
AnalysisDocument doc(int recNo, const QStringList &codes, int words = 1, int documentWords = 10, int slot = 0)
{
    AnalysisDocument d;
    d.recNo = recNo;
    d.slot = slot;
    d.words = documentWords;
    for (const QString &c : codes) {
        AnalysisSegment s;
        s.code = c;
        s.name = c + QStringLiteral(":1&Marie%1");
        s.words = words;
        d.segments.push_back(s);
    }
    return d;
}

QString oneDecimal(const QString &raw)
{
    return QString::number(raw.toDouble(), 'f', 1);
}

FrequencyTable tabulate(CountMode mode, const std::vector<std::pair<AnalysisDocument, QString>> &docs,
                        const QStringList &codes = {"A", "B", "C"}, bool byCase = false)
{
    FrequencyRequest r;
    r.codes = codes;
    r.count = mode;
    r.groupField = byCase ? -1 : 0;
    FrequencyTabulator t(r, oneDecimal);
    for (const auto &[d, g] : docs)
        t.add(d, g);
    return t.finish();
}

// Case 1 (group 2) has two documents coded A; case 2 (group 1) has B twice and A; case 3
// (group 2) has A; case 4 (group 9) has only codes outside the list.
std::vector<std::pair<AnalysisDocument, QString>> smallProject()
{
    return {{doc(1, {"A"}, 2, 10, 0), "2"},
            {doc(1, {"a"}, 3, 20, 1), "2"},
            {doc(2, {"B", "B", "A"}, 1, 5), "1"},
            {doc(3, {"A"}, 4, 40), "2"},
            {doc(4, {"Z"}, 1, 8), "9"}};
}

TEST(CodeFrequencyCounts, EachModeCountsItsOwnWay)
{
    struct Case {
        CountMode mode;
        // cells of rows A and B, columns in order of meeting: group 2, group 1
        std::vector<std::vector<double>> cells;
        std::vector<std::vector<double>> caseValues; // cases 1..3, codes A, B, C
    };
    const Case cases[] = {
        {CountMode::Occurrence, {{2, 1}, {0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 0, 0}}},
        {CountMode::Frequency, {{3, 1}, {0, 2}}, {{2, 0, 0}, {1, 2, 0}, {1, 0, 0}}},
        {CountMode::WordCount, {{9, 1}, {0, 2}}, {{5, 0, 0}, {1, 2, 0}, {4, 0, 0}}},
        // words of the codings over the words of the group's (or case's) documents
        {CountMode::WordPercent,
         {{9.0 / 70 * 100, 20}, {0, 40}},
         {{5.0 / 30 * 100, 0, 0}, {20, 40, 0}, {10, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        const FrequencyTable t = tabulate(c.mode, smallProject());
        // Group 9 sums to 0 and goes with its case; code C sums to 0 and goes.
        EXPECT_EQ(t.codes, (QStringList{"A", "B"}));
        EXPECT_EQ(t.codeIndex, (std::vector<int>{0, 1}));
        ASSERT_EQ(t.groups.size(), 2u);
        EXPECT_EQ(t.groups[0].raw, QStringLiteral("2"));
        EXPECT_EQ(t.groups[0].cases, 2);
        EXPECT_EQ(t.groups[0].documents, 3);
        ASSERT_EQ(t.cells.size(), 2u);
        for (std::size_t r = 0; r < 2; ++r)
            for (std::size_t g = 0; g < 2; ++g)
                EXPECT_NEAR(t.cells[r][g], c.cells[r][g], 1e-12) << r << g;
        ASSERT_EQ(t.cases.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t v = 0; v < 3; ++v)
                EXPECT_NEAR(t.cases[k].values[v], c.caseValues[k][v], 1e-12) << k << v;
        EXPECT_EQ(t.recordCount, 4);
    }
}

TEST(CodeFrequencyGroups, AreToldApartByRawValueAndShownInNumericOrder)
{
    // 3.14 and 3.11 share the header "3.1" but stay two groups.
    const FrequencyTable t = tabulate(CountMode::Frequency, {{doc(1, {"A"}), "10"},
                                                             {doc(2, {"A"}), "3.14"},
                                                             {doc(3, {"A"}), "3.11"},
                                                             {doc(4, {"A"}), "-1"},
                                                             {doc(5, {"A"}), "2"}});
    ASSERT_EQ(t.groups.size(), 5u);
    EXPECT_EQ(t.groups[1].header, QStringLiteral("3.1"));
    EXPECT_EQ(t.groups[2].header, QStringLiteral("3.1"));
    EXPECT_EQ(t.shownOrder, (std::vector<int>{3, 4, 2, 1, 0})); // -1, 2, 3.11, 3.14, 10
    EXPECT_EQ(t.groups[3].rank, 1);
    EXPECT_EQ(t.groups[0].rank, 5);
    const FrequencyDisplay d = DisplayFrequency(t, DisplayMode::Count, 1);
    EXPECT_EQ(d.headers, (QStringList{"", "-1.0", "2.0", "3.1", "3.1", "10.0"}));

    // One value that is not a number keeps the shown order of meeting; an empty value is
    // "False" and ranks after every other value.
    const FrequencyTable text =
        tabulate(CountMode::Frequency, {{doc(1, {"A"}), "10"}, {doc(2, {"A"}), ""}, {doc(3, {"A"}), "2"}});
    EXPECT_EQ(text.shownOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(text.groups[1].header, EmptyGroupHeader());
    EXPECT_EQ(text.groups[0].rank, 2);
    EXPECT_EQ(text.groups[1].rank, 3);
    EXPECT_EQ(text.groups[2].rank, 1);
}

TEST(CodeFrequencyGroups, ByCaseEveryCaseHasAColumnAndNothingIsRemoved)
{
    const FrequencyTable t = tabulate(CountMode::Frequency, smallProject(), {"A", "B", "C"}, true);
    EXPECT_EQ(t.codes, (QStringList{"A", "B", "C"}));
    ASSERT_EQ(t.groups.size(), 4u);
    EXPECT_EQ(t.groups[3].header, QStringLiteral("4"));
    EXPECT_EQ(t.cells[0], (std::vector<double>{2, 1, 1, 0}));
    EXPECT_EQ(t.shownOrder, (std::vector<int>{0, 1, 2, 3}));
}

TEST(CodeFrequencyDisplay, PercentagesOfRowColumnTotalAndCategory)
{
    const FrequencyTable t = tabulate(CountMode::Occurrence, smallProject());
    // cells A: {2, 1}, B: {0, 1}; columns group 2 (2 cases), group 1 (1 case); shown 1, 2.
    struct Case {
        DisplayMode display;
        QStringList rowA, rowB;
    };
    const Case cases[] = {
        {DisplayMode::Count, {"1", "2"}, {"1", ""}}, // an empty cell stays blank
        {DisplayMode::RowPercent, {"33.3%", "66.7%"}, {"100.0%", "0.0%"}},
        {DisplayMode::ColumnPercent, {"50.0%", "100.0%"}, {"50.0%", "0.0%"}},
        {DisplayMode::TotalPercent, {"25.0%", "50.0%"}, {"25.0%", "0.0%"}},
        {DisplayMode::CategoryPercent, {"100.0%", "100.0%"}, {"100.0%", "0.0%"}},
    };
    for (const Case &c : cases) {
        const FrequencyDisplay d = DisplayFrequency(t, c.display, 1);
        ASSERT_EQ(d.texts.size(), 2u);
        QStringList a = d.texts[0], b = d.texts[1];
        // The comma-decimal run writes "33,3%".
        for (QString *s : {&a[0], &a[1], &b[0], &b[1]})
            s->replace(QLatin1Char(','), QLatin1Char('.'));
        EXPECT_EQ(a, c.rowA) << int(c.display);
        EXPECT_EQ(b, c.rowB) << int(c.display);
    }
    EXPECT_EQ(DisplayModeNames(CountMode::Occurrence).size(), 5);
    EXPECT_EQ(DisplayModeNames(CountMode::Frequency).size(), 4);
}

// Word count: a code whose codings in a column hold no words (punctuation, blanks) shows 0 there;
// a cell no coding touched stays blank. The other counts never meet a touched 0.
TEST(CodeFrequencyDisplay, ACodingOfNoWordsShowsZeroAndAnUntouchedCellStaysBlank)
{
    auto docs = smallProject();
    // Case 3 (group 2) gets a second document with a coding of B that covers no word.
    docs.insert(docs.begin() + 4, {doc(3, {"B"}, 0, 6, 1), "2"});
    struct Case {
        CountMode mode;
        bool byCase;
        QStringList rowB; // shown columns: group 1, group 2 (by case: cases 1 to 4)
    };
    const Case cases[] = {
        {CountMode::WordCount, false, {"2", "0"}},
        {CountMode::WordCount, true, {"", "2", "0", ""}},
        {CountMode::Frequency, false, {"2", "1"}},
        {CountMode::Occurrence, true, {"", "1", "1", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + c.byCase);
        const FrequencyTable t = tabulate(c.mode, docs, {"A", "B", "C"}, c.byCase);
        const FrequencyDisplay d = DisplayFrequency(t, DisplayMode::Count, 1);
        const int b = int(t.codes.indexOf(QStringLiteral("B")));
        ASSERT_GE(b, 0);
        EXPECT_EQ(d.texts[std::size_t(b)], c.rowB);
        // By case, C (never coded) keeps its row, every cell blank.
        if (c.byCase) {
            EXPECT_EQ(d.texts[2], (QStringList{"", "", "", ""}));
        }
    }
    // The shared table and the percentages read the same numbers: the 0 is a 0.
    const FrequencyTable words = tabulate(CountMode::WordCount, docs);
    PublishFrequencyTable(words);
    EXPECT_EQ(CodeByGroupTable->Get(2, 1), 0); // B in group 2, met first
    EXPECT_EQ(CodeByGroupTable->Get(2, 2), 2);
    QStringList column = DisplayFrequency(words, DisplayMode::ColumnPercent, 1).texts[1];
    for (QString &s : column)
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    EXPECT_EQ(column, (QStringList{"66.7%", "0.0%"}));
    ClearFrequencyTable();
}

TEST(CodeFrequencyShared, KeepsTheOrderOfMeetingAndTheCaseFile)
{
    const FrequencyTable t = tabulate(CountMode::Frequency, smallProject());
    PublishFrequencyTable(t);
    ASSERT_TRUE(CodeByGroupTable);
    EXPECT_EQ(CodeByGroupTable->RowCount(), 2);
    EXPECT_EQ(CodeByGroupTable->ColCount(), 2);
    EXPECT_EQ(CodeByGroupTable->Get(1, 1), 3); // A in group 2, met first
    EXPECT_EQ(CodeByGroupTable->Get(2, 2), 2);
    EXPECT_EQ(TableCodeNames, (QStringList{"A", "B"}));
    EXPECT_EQ(TableGroupValues, (QStringList{"2.0", "1.0"}));
    EXPECT_EQ(TableGroupKeys, (QStringList{"2", "1"}));
    EXPECT_EQ(GroupColumnCount, 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LXDATA.TAB"));
    ASSERT_TRUE(WriteFrequencyCaseFile(path, t, 3));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Header, the group's rank in the variable's order, one value per requested code.
    EXPECT_EQ(f.readAll(), QByteArray("2.0\t2\t2\t0\t0\r\n1.0\t1\t1\t2\t0\r\n2.0\t2\t1\t0\t0\r\n"));
    ClearFrequencyTable();
    EXPECT_FALSE(CodeByGroupTable);
}

// A full disk: the case file of the last run stays whole and the failure is told.
TEST(CodeFrequencyShared, OnAFullDiskTheCaseFileIsNotCut)
{
    testutil::SmallDisk disk;
    CORVANEL_NEED_SMALL_DISK(disk);
    const FrequencyTable t = tabulate(CountMode::Frequency, smallProject());
    const QString path = disk.filePath(QStringLiteral("LXDATA.TAB"));
    ASSERT_TRUE(WriteFrequencyCaseFile(path, t, 3));
    const QByteArray before = testutil::readBytes(path);
    FrequencyTable big = t;
    for (FrequencyGroup &g : big.groups)
        g.header = QString(6000, u'h');
    disk.fill();
    EXPECT_FALSE(WriteFrequencyCaseFile(path, big, 3));
    EXPECT_EQ(testutil::readBytes(path), before);
}

// ---- on a table

class FrequencyOnSample : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const QDir sample(QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample"));
        for (const char *name : {"SAMPLE.dbf", "SAMPLE.FPT"})
            ASSERT_TRUE(QFile::copy(sample.filePath(QString::fromLatin1(name)),
                                    dir.filePath(QString::fromLatin1(name))));
        table.setFileName(dir.filePath(QStringLiteral("SAMPLE.dbf")));
        table.open();
        doc = table.fieldIndex(QStringLiteral("INTERVIEW"));
        ASSERT_GE(doc, 0);
    }
    QTemporaryDir dir;
    DbfTable table;
    int doc = -1;
};

TEST_F(FrequencyOnSample, CountsAgreeWithAPlainTabulation)
{
    QFile f(QStringLiteral(CORVANEL_FIXTURES "/frequency/sample_counts.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.readLine();
    // variable/mode -> group -> code -> count
    QMap<QString, QMap<QString, QMap<QString, double>>> expected;
    QStringList allCodes;
    while (!f.atEnd()) {
        const QStringList row = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(','));
        if (row.size() < 5)
            continue;
        expected[row[0] + QLatin1Char('/') + row[1]][row[2]][row[3]] = row[4].toDouble();
        if (!allCodes.contains(row[3]))
            allCodes.append(row[3]);
    }
    ASSERT_EQ(expected.size(), 6);
    CodingWalkOptions walk;
    walk.access.emplace(QStringLiteral("11111111111111111111"), QStringLiteral("None"));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString variable = it.key().section(QLatin1Char('/'), 0, 0);
        FrequencyRequest r;
        r.codes = allCodes + QStringList{QStringLiteral("NoSuchCode")};
        r.fields = {doc};
        r.count =
            it.key().endsWith(QStringLiteral("occurrence")) ? CountMode::Occurrence : CountMode::Frequency;
        r.groupField = variable == QStringLiteral("<cases>") ? -1 : table.fieldIndex(variable);
        FrequencyTable t;
        ASSERT_TRUE(TabulateCodes(
            table, r, walk, [](const QString &raw) { return raw; }, t));
        SCOPED_TRACE(it.key().toStdString());
        const auto &groups = it.value();
        // The plain tabulation lists the groups that hold a coding; by case every case has
        // its column, empty or not.
        int coded = 0;
        for (std::size_t g = 0; g < t.groups.size(); ++g) {
            double sum = 0;
            for (const auto &row : t.cells)
                sum += row[g];
            coded += sum != 0;
        }
        EXPECT_EQ(coded, int(groups.size()));
        EXPECT_EQ(int(t.groups.size()), variable == QStringLiteral("<cases>") ? t.recordCount : coded);
        for (std::size_t g = 0; g < t.groups.size(); ++g)
            for (int row = 0; row < t.codes.size(); ++row)
                EXPECT_EQ(t.cells[std::size_t(row)][g], groups.value(t.groups[g].raw).value(t.codes[row], 0))
                    << t.groups[g].raw.toStdString() << " " << t.codes[row].toStdString();
        // Every expected cell is in the table.
        int cells = 0;
        for (const auto &codes : groups)
            cells += int(codes.size());
        int nonZero = 0;
        for (const auto &row : t.cells)
            for (double v : row)
                nonZero += v != 0;
        EXPECT_EQ(nonZero, cells);
        EXPECT_FALSE(t.codes.contains(QStringLiteral("NoSuchCode")) && variable != QStringLiteral("<cases>"));
    }
}

// The grouping field's kind comes from the table: the logical EMPLOYED (first case True) and the
// date INTERVDATE rank in their own order, not in the order of meeting.
TEST_F(FrequencyOnSample, GroupsRankInTheOrderOfTheFieldsKind)
{
    CodingWalkOptions walk;
    walk.access.emplace(QStringLiteral("11111111111111111111"), QStringLiteral("None"));
    for (const char *variable : {"EMPLOYED", "INTERVDATE"}) {
        FrequencyRequest r;
        r.codes = {QStringLiteral("Work"), QStringLiteral("Health"), QStringLiteral("Family")};
        r.fields = {doc};
        r.groupField = table.fieldIndex(QString::fromLatin1(variable));
        FrequencyTable t;
        ASSERT_TRUE(TabulateCodes(
            table, r, walk, [](const QString &raw) { return raw; }, t));
        ASSERT_GE(t.groups.size(), 2u) << variable;
        std::vector<std::pair<QString, int>> byRank;
        for (const FrequencyGroup &g : t.groups)
            byRank.emplace_back(g.raw, g.rank);
        std::sort(byRank.begin(), byRank.end(),
                  [](const auto &a, const auto &b) { return a.second < b.second; });
        for (std::size_t i = 0; i < byRank.size(); ++i)
            EXPECT_EQ(byRank[i].second, int(i) + 1);
        if (QLatin1String(variable) == QLatin1String("EMPLOYED")) {
            EXPECT_EQ(t.groups[0].raw, QStringLiteral("True")); // met first
            EXPECT_EQ(byRank.front().first, QStringLiteral("False"));
        } else {
            for (std::size_t i = 1; i < byRank.size(); ++i)
                EXPECT_LT(tabletext::parseDate(byRank[i - 1].first), tabletext::parseDate(byRank[i].first));
        }
    }
}

TEST_F(FrequencyOnSample, HonoursTheFilterAndAStopKeepsThePreviousTable)
{
    table.setFilter(QStringLiteral("GENDER = 1"));
    table.setFiltered(true);
    FrequencyRequest r;
    r.codes = {QStringLiteral("Work"), QStringLiteral("Health")};
    r.fields = {doc};
    r.groupField = table.fieldIndex(QStringLiteral("GENDER"));
    CodingWalkOptions walk;
    walk.access.emplace(QStringLiteral("11111111111111111111"), QStringLiteral("None"));
    FrequencyTable t;
    ASSERT_TRUE(TabulateCodes(
        table, r, walk, [](const QString &raw) { return raw; }, t));
    ASSERT_EQ(t.groups.size(), 1u);
    EXPECT_EQ(t.groups[0].raw, QStringLiteral("1"));
    EXPECT_EQ(t.recordCount, table.count());

    walk.stop = [] { return true; };
    r.groupField = -1;
    FrequencyTable kept = t;
    EXPECT_FALSE(TabulateCodes(
        table, r, walk, [](const QString &raw) { return raw; }, t));
    EXPECT_EQ(t.groups.size(), kept.groups.size());
    EXPECT_EQ(t.cells, kept.cells);
    EXPECT_FALSE(t.byCase);
}

} // namespace

#include "analysis/frequency/CodeListCounts.h"

namespace
{

TEST(CodeListCounting, CountsCodingsAndCases)
{
    CodeListTally tally({"Work", "Health", "Unused"});
    // Work twice in case 1 (two documents) and once in case 2; codes outside the list and the
    // code's case in another spelling.
    tally.add(doc(1, {"Work", "Other"}, 1, 1, 0));
    tally.add(doc(1, {"WORK"}, 1, 1, 1));
    tally.add(doc(2, {"Other", "work", "Health"}));
    ASSERT_EQ(tally.counts().size(), 3u);
    EXPECT_EQ(tally.counts()[0].codings, 3);
    EXPECT_EQ(tally.counts()[0].cases, 2);
    EXPECT_EQ(tally.counts()[1].codings, 1);
    EXPECT_EQ(tally.counts()[1].cases, 1);
    EXPECT_EQ(tally.counts()[2].codings, 0);
    EXPECT_EQ(tally.counts()[2].cases, 0);
}

// The code list's walk gives the plain tabulation's totals: codings of the frequency rows and
// cases of the occurrence rows.
TEST_F(FrequencyOnSample, CodeListTotalsAgreeWithThePlainTabulation)
{
    QFile f(QStringLiteral(CORVANEL_FIXTURES "/frequency/sample_counts.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QMap<QString, CodeCount> expected;
    while (!f.atEnd()) {
        const QStringList row = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(','));
        if (row.size() < 5 || row[0] != QStringLiteral("GENDER"))
            continue;
        (row[1] == QStringLiteral("frequency") ? expected[row[3]].codings : expected[row[3]].cases) +=
            row[4].toInt();
    }
    ASSERT_FALSE(expected.isEmpty());
    const QStringList codes = expected.keys();
    CodingWalkOptions walk;
    walk.fields = {doc};
    walk.access.emplace(QStringLiteral("11111111111111111111"), QStringLiteral("None"));
    std::vector<CodeCount> counts;
    ASSERT_TRUE(CountCodeList(table, codes + QStringList{"Nothing"}, walk, counts));
    ASSERT_EQ(counts.size(), std::size_t(codes.size() + 1));
    for (int i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(counts[std::size_t(i)].codings, expected[codes[i]].codings) << codes[i].toStdString();
        EXPECT_EQ(counts[std::size_t(i)].cases, expected[codes[i]].cases) << codes[i].toStdString();
    }
    EXPECT_EQ(counts.back().codings, 0);
}

} // namespace
