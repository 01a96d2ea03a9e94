// The heat map engine: cosine similarities against sklearn, both trees and their cuts against
// scipy's average linkage and fcluster, the colour schemes at their limits and break points,
// the legend and sliders, the scale of a new heat map, cluster numbers and borders, the row
// orders and the merge-step table.

#include "analysis/heatmap/HeatMap.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace corvanel;

namespace
{

using Table = std::vector<std::vector<double>>;

// Reads a comma-separated fixture from the heatmap fixtures folder into rows of doubles. The first
// line is discarded as a header, and each later line becomes one row. If the file cannot be
// opened, a failure is recorded and an empty table is returned, so the test carries on rather than
// stopping here.
Table readTable(const std::string &name)
{
    const std::string path = std::string(CORVANEL_FIXTURES) + "/heatmap/" + name;
    std::ifstream in(path);
    Table rows;
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return rows;
    }
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) {
            double v = 0;
            // from_chars parses in the C locale whatever the process locale is. If it rejects a
            // cell, v keeps its initial 0, so the expectation fails but the row keeps its width.
            const auto res = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            EXPECT_TRUE(res.ec == std::errc()) << path << ": " << cell;
            row.push_back(v);
        }
        // A blank line yields no cells, so it adds no row; a trailing newline at the end of the
        // file therefore leaves no empty row behind.
        if (!row.empty())
            rows.push_back(std::move(row));
    }
    // Each fixture must hold at least one data row below its header.
    EXPECT_FALSE(rows.empty()) << path;
    return rows;
}

// A row-major matrix: cell (r, c) sits at cells[r * cols + c]. This is the layout that
// CosineSimilarities and ClusterHeatAxis receive.
struct Input {
    std::vector<double> cells;
    int rows = 0, cols = 0;
};

// Flattens table.csv row by row into that layout. The column count is taken from the first row, so
// every row is taken to be as wide as it.
Input tableInput()
{
    const Table t = readTable("table.csv");
    Input in;
    in.rows = int(t.size());
    in.cols = int(t.front().size());
    for (const auto &r : t)
        in.cells.insert(in.cells.end(), r.begin(), r.end());
    return in;
}

// Gives n distinct labels, for example labels("L", 3) gives L0, L1, L2.
QStringList labels(const QString &prefix, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(prefix + QString::number(i));
    return out;
}

// True when a and b group the items alike, whatever numbers each uses for its groups. For example
// {5,5,7} against {1,1,2} passes, while {5,5,7} against {1,2,2} fails at item 1 because 5 is
// already paired with 1. Only a's length is walked.
bool samePartition(const std::vector<int> &a, const std::vector<int> &b)
{
    std::map<int, int> ab, ba;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The pairing is checked both ways. Checking one way only would let two clusters of a map
        // onto a single cluster of b and still pass.
        if ((ab.count(a[i]) && ab[a[i]] != b[i]) || (ba.count(b[i]) && ba[b[i]] != a[i]))
            return false;
        ab[a[i]] = b[i];
        ba[b[i]] = a[i];
    }
    return true;
}

// Formats a colour as "r,g,b", so a failed comparison prints readable values; alpha plays no part.
std::string rgb(const QColor &c)
{
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

} // namespace

// Compares the whole n-by-n similarity matrix with sklearn's, once over the table's rows and once
// over its columns, as byRows chooses.
TEST(HeatMapClustering, CosineSimilaritiesMatchSklearnOnBothAxes)
{
    const Input in = tableInput();
    for (const bool byRows : {true, false}) {
        SCOPED_TRACE(byRows ? "rows" : "columns");
        const Table ref = readTable(byRows ? "rows_cosine.csv" : "columns_cosine.csv");
        const int n = byRows ? in.rows : in.cols;
        ASSERT_EQ(int(ref.size()), n);
        const std::vector<float> s = CosineSimilarities(in.cells, in.rows, in.cols, byRows);
        // s is row-major, so the similarity of items i and j is at s[i * n + j].
        ASSERT_EQ(s.size(), std::size_t(n * n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(s[std::size_t(i * n + j)], ref[std::size_t(i)][std::size_t(j)], 1e-6)
                    << i << "," << j;
    }
}

TEST(HeatMapClustering, TreesAndCutsMatchScipyAverageLinkageOnCosine)
{
    const Input in = tableInput();
    for (const bool byRows : {true, false}) {
        SCOPED_TRACE(byRows ? "rows" : "columns");
        const std::string axisName = byRows ? "rows" : "columns";
        const Table heights = readTable(axisName + "_heights.csv");
        const Table cuts = readTable(axisName + "_maxclust.csv");
        const int n = byRows ? in.rows : in.cols;
        HeatAxis axis;
        ASSERT_TRUE(ClusterHeatAxis(in.cells, in.rows, in.cols, byRows, labels("L", n), axis));
        ASSERT_EQ(axis.tree.levels.size(), std::size_t(n - 1));
        // Levels hold similarities, so 1 - level is the cosine distance that scipy reports as the
        // merge height. For example, a merge at similarity 0.8 must match a height of 0.2.
        for (int j = 0; j < n - 1; ++j)
            EXPECT_NEAR(1.0 - axis.tree.levels[std::size_t(j)], heights[std::size_t(j)][0], 3e-6)
                << "merge " << j + 1;
        // Each fixture row is k, followed by scipy's cluster id for each item in turn.
        for (const auto &row : cuts) {
            const int k = int(row[0]);
            const std::vector<int> expected(row.begin() + 1, row.end());
            const std::vector<int> got = HeatClusterNumbers(axis, k);
            EXPECT_TRUE(samePartition(got, expected)) << "k = " << k;
            // Besides grouping the items as scipy does, the cut must give exactly k distinct
            // numbers.
            EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), std::size_t(k)) << "k = " << k;
            // Each cluster carries the smallest sorted position among its members.
            std::map<int, int> smallest;
            for (int i = 0; i < n; ++i) {
                const int pos = axis.sortedPosition[std::size_t(i)];
                // The first member seen of each scipy cluster stores its sorted position; later
                // members can only lower it.
                auto [it, fresh] = smallest.emplace(expected[std::size_t(i)], pos);
                if (!fresh)
                    it->second = std::min(it->second, pos);
            }
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(got[std::size_t(i)], smallest[expected[std::size_t(i)]])
                    << "k = " << k << " item " << i;
        }
        // The leaf order keeps every cluster of every cut in one block.
        const std::vector<int> order = HeatLeafOrder(axis);
        // For every k from 1 to n, exactly k - 1 borders means each of the k clusters forms one
        // unbroken run in leaf order. A split cluster would add borders.
        for (int k = 1; k <= n; ++k) {
            const std::vector<int> numbers = HeatClusterNumbers(axis, k);
            const std::vector<bool> borders = HeatClusterBorders(order, numbers);
            EXPECT_EQ(std::count(borders.begin(), borders.end(), true), k - 1) << "k = " << k;
            // The first row in the order never has a border above it.
            EXPECT_FALSE(borders.front());
        }
    }
}

TEST(HeatMapClustering, CutsAtTheEndsAndTiesFollowTheScan)
{
    // Rows 0/2 and 1/3 have the same profile: two pairs of similarity 1, the later pair in the
    // scan (1, 3) merges first.
    const std::vector<double> t = {1, 0, 2, 0, 3, 1, 1, 0, 2, 0, 3, 1, 5, 5, 1};
    HeatAxis axis;
    ASSERT_TRUE(ClusterHeatAxis(t, 5, 3, true, {"d", "C", "b", "a", "e"}, axis));
    // mergeFirst and mergeSecond hold 1-based item numbers. The first merge joins items 2 and 4 (C
    // and a), and the second joins items 1 and 3 (d and b).
    EXPECT_EQ(axis.tree.mergeFirst.front(), 2);
    EXPECT_EQ(axis.tree.mergeSecond.front(), 4);
    EXPECT_EQ(axis.tree.mergeFirst[1], 1);
    EXPECT_EQ(axis.tree.mergeSecond[1], 3);
    // Sorted without regard to case: a, b, C, d, e.
    EXPECT_EQ(axis.sortedPosition, (std::vector<int>{4, 3, 2, 1, 5}));
    // With one cluster, every item carries the smallest sorted position, which is 1.
    EXPECT_EQ(HeatClusterNumbers(axis, 1), std::vector<int>(5, 1));
    // With k = n each item is alone, so it keeps its own sorted position. A k above n, such as 50,
    // gives the same result.
    EXPECT_EQ(HeatClusterNumbers(axis, 5), axis.sortedPosition);
    EXPECT_EQ(HeatClusterNumbers(axis, 50), axis.sortedPosition);
    // Three clusters: {d, b} -> 2 (b), {C, a} -> 1 (a), {e} -> 5.
    EXPECT_EQ(HeatClusterNumbers(axis, 3), (std::vector<int>{2, 1, 2, 1, 5}));
    // n - 1 lines, one per merge. The first line gives the labels of the first merge and its
    // similarity to three decimals, separated by tabs.
    const QStringList merges = HeatMergeLines(axis);
    ASSERT_EQ(merges.size(), 4);
    EXPECT_EQ(merges.front(), QStringLiteral("C\ta\t1.000"));
    // The lines are the item count, then the five labels, then the four merges. tree[6] is the
    // first merge, given as its 1-based items.
    const QStringList tree = HeatTreeLines(axis);
    ASSERT_EQ(tree.size(), 1 + 5 + 4);
    EXPECT_EQ(tree.front(), QStringLiteral("5"));
    EXPECT_EQ(tree[6], QStringLiteral("2 4"));
}

TEST(HeatMapClustering, StepTableRefersToNodesByItemEvenWithRepeatedLabels)
{
    // Four columns, two of them labelled alike: the nodes follow the items, not the labels.
    const std::vector<double> t = {9, 1, 8, 1, 1, 9, 1, 7, 2, 2, 3, 2};
    HeatAxis axis;
    ASSERT_TRUE(ClusterHeatAxis(t, 3, 4, false, {"x", "x", "y", "z"}, axis));
    const std::vector<HeatStepRow> steps = HeatClusteringSteps(axis);
    ASSERT_EQ(steps.size(), 3u);
    // lastNode[item] holds the step of the latest merge that took in that 1-based item, or 0 while
    // the item is still a leaf; index 0 is unused.
    std::vector<int> lastNode(5, 0);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const int a = axis.tree.mergeFirst[s], b = axis.tree.mergeSecond[s];
        // Builds the text the step table should show for an item. Once the item has been merged at
        // step s it is " Node s"; before that it is the item's own label after a space. This keeps
        // the two columns labelled x apart.
        auto expect = [&](int item) {
            return lastNode[std::size_t(item)] ? QStringLiteral(" Node %1").arg(lastNode[std::size_t(item)])
                                               : QLatin1Char(' ') + axis.labels[item - 1];
        };
        EXPECT_EQ(steps[s].node, int(s) + 1);
        EXPECT_EQ(steps[s].first, expect(a));
        EXPECT_EQ(steps[s].second, expect(b));
        EXPECT_EQ(steps[s].level, QString::number(axis.tree.levels[s], 'f', 3));
        // Both items named by this merge now stand for node s + 1 in any later step.
        lastNode[std::size_t(a)] = lastNode[std::size_t(b)] = int(s) + 1;
    }
    // The last merge joins two clusters formed earlier.
    EXPECT_TRUE(steps.back().first.startsWith(QStringLiteral(" Node ")));
}

TEST(HeatMapColours, SchemesAtLimitsAndBreakPointsRoundHalfToEven)
{
    // x is a position on the legend's 0..100 scale, and expected is the colour as "r,g,b".
    struct Case {
        HeatScheme scheme;
        double x;
        const char *expected;
    };
    // 2.55 x at x = 50 is 127.5 exactly and goes to 128; 10.2 x at 12.5 is 127.5 -> 128;
    // 5.1 x at 2.5 is 12.75 -> 13; 2.55 x at 30 is 76.5 -> 76 (the even neighbour).
    const Case cases[] = {
        {HeatScheme::Monochrome1, 0, "0,0,0"},
        {HeatScheme::Monochrome1, 100, "255,255,0"},
        {HeatScheme::Monochrome1, 50, "128,128,0"},
        {HeatScheme::Monochrome1, 30, "76,76,0"},
        {HeatScheme::Monochrome1, 10, "26,26,0"},
        {HeatScheme::Monochrome2, 0, "0,0,0"},
        {HeatScheme::Monochrome2, 50, "255,255,0"},
        {HeatScheme::Monochrome2, 2.5, "13,13,0"},
        {HeatScheme::Monochrome2, 75, "255,255,128"},
        {HeatScheme::Monochrome2, 100, "255,255,255"},
        {HeatScheme::Multicolor1, 0, "0,0,0"},
        {HeatScheme::Multicolor1, 12.5, "0,0,128"},
        {HeatScheme::Multicolor1, 25, "0,0,255"},
        {HeatScheme::Multicolor1, 50, "255,255,255"},
        {HeatScheme::Multicolor1, 62.5, "255,255,128"},
        {HeatScheme::Multicolor1, 75, "255,255,0"},
        {HeatScheme::Multicolor1, 100, "255,0,0"},
        {HeatScheme::Multicolor2, 0, "0,0,255"},
        {HeatScheme::Multicolor2, 25, "0,128,128"},
        {HeatScheme::Multicolor2, 50, "255,255,0"},
        {HeatScheme::Multicolor2, 100, "255,0,0"},
        {HeatScheme::Multicolor3, 0, "0,255,0"},
        {HeatScheme::Multicolor3, 50, "0,0,0"},
        {HeatScheme::Multicolor3, 100, "255,0,0"},
        {HeatScheme::GrayScale, 0, "0,0,0"},
        {HeatScheme::GrayScale, 50, "128,128,128"},
        {HeatScheme::GrayScale, 100, "255,255,255"},
        {HeatScheme::GrayScale, 150, "255,255,255"},
        {HeatScheme::GrayScale, -4, "0,0,0"},
    };
    // The GrayScale cases at 150 and -4 show that positions outside 0..100 take the colour of the
    // nearer end.
    for (const Case &c : cases)
        EXPECT_EQ(rgb(HeatColor(c.scheme, c.x)), c.expected) << int(c.scheme) << " at " << c.x;
}

TEST(HeatMapColours, LegendStepsLabelsAndCellPositions)
{
    {
        // With a scale of 0..40 and no sliders, the eleven labels step by 4 with one decimal.
        // position maps a value linearly onto 0..100 and clamps outside it: 20 gives 50, 75 gives
        // 100 and -3 gives 0.
        const HeatLegend l = ComputeHeatLegend({0, 40}, {});
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(l.labels[std::size_t(i)], QString::number(4 * i) + QStringLiteral(".0%"));
        EXPECT_DOUBLE_EQ(l.position(20), 50);
        EXPECT_DOUBLE_EQ(l.position(40), 100);
        EXPECT_DOUBLE_EQ(l.position(75), 100);
        EXPECT_DOUBLE_EQ(l.position(-3), 0);
    }
    {
        // A top of 5 gives steps of 0.5, so the labels need two decimals.
        const HeatLegend l = ComputeHeatLegend({0, 5}, {});
        EXPECT_EQ(l.decimals, 2);
        EXPECT_EQ(l.labels[0], QStringLiteral("0.00%"));
        EXPECT_EQ(l.labels[1], QStringLiteral("0.50%"));
        EXPECT_EQ(l.labels[10], QStringLiteral("5.00%"));
    }
    {
        // Sliders at 20 and 70 of a scale 10..60: low 20, high 45.
        HeatSliders s;
        // The sliders act as percentages of the 50-wide span above 10: 20 % gives 10 + 10 = 20 and
        // 70 % gives 10 + 35 = 45. The value 32.5 lies halfway between them, so its position is
        // 50.
        s.setMinimum(20);
        s.setMaximum(70);
        const HeatLegend l = ComputeHeatLegend({10, 60}, s);
        EXPECT_DOUBLE_EQ(l.low, 20);
        EXPECT_NEAR(l.high, 45, 1e-9);
        EXPECT_NEAR(l.position(32.5), 50, 1e-9);
        EXPECT_EQ(l.labels[10], QStringLiteral("45.0%"));
    }
    {
        // Equal limits: a single step at the limit.
        const HeatLegend l = ComputeHeatLegend({10, 10}, {});
        // With no span, position becomes a step: 0 below the limit and 100 at or above it.
        EXPECT_EQ(l.factor, 0);
        EXPECT_EQ(l.position(9.99), 0);
        EXPECT_EQ(l.position(10), 100);
        EXPECT_EQ(l.position(80), 100);
        EXPECT_EQ(l.labels[0], l.labels[10]);
    }
}

TEST(HeatMapColours, SlidersLimitsAndTheScaleOfANewHeatMap)
{
    // The sliders stay at least one apart. Lowering the maximum to 1 pulls the minimum to 0, and
    // raising the minimum to 99 pushes the maximum to 100. The maximum at 30 then pulls the
    // minimum from 99 to 29, and a minimum of 10 leaves the maximum alone.
    HeatSliders s;
    s.setMaximum(1);
    EXPECT_EQ(s.minimum, 0);
    s.setMinimum(99);
    EXPECT_EQ(s.maximum, 100);
    s.setMaximum(30);
    EXPECT_EQ(s.minimum, 29);
    s.setMinimum(10);
    EXPECT_EQ(s.maximum, 30);

    // Limits pass when the minimum is not above the maximum, so equal limits pass.
    EXPECT_TRUE(HeatLimitsAcceptable(10, 10));
    EXPECT_TRUE(HeatLimitsAcceptable(0, 10));
    EXPECT_FALSE(HeatLimitsAcceptable(20, 10));

    struct Case {
        double keptMinimum, largest, maximum, minimum;
    };
    // A largest value above 5 is rounded up to the new maximum (40.3 becomes 41), otherwise it is
    // kept (4.5 and 40). The kept minimum survives only when it lies strictly below that maximum:
    // 12 stays, while 41 against 41 and 50 against 7 fall back to 0.
    for (const Case &c : {Case{0, 40.3, 41, 0}, Case{0, 4.5, 4.5, 0}, Case{0, 40, 40, 0},
                          Case{12, 40.3, 41, 12}, Case{41, 40.3, 41, 0}, Case{50, 7, 7, 0}}) {
        HeatScale scale{c.keptMinimum, 100};
        StartHeatScale(scale, c.largest);
        EXPECT_EQ(scale.maximum, c.maximum) << c.largest;
        EXPECT_EQ(scale.minimum, c.minimum) << c.keptMinimum << " " << c.largest;
    }
}

TEST(HeatMapOrder, RowsSortByNameFrequencyOrCodebook)
{
    const QStringList names{"beta", "Alpha", "gamma", "delta"};
    const std::vector<double> sums{10, 30, 30, 5};
    const std::vector<int> rank{2, -1, 0, 1};
    // By name, ignoring case: Alpha, beta, delta, gamma.
    EXPECT_EQ(HeatRowOrder(HeatRowSort::CodeName, names, sums, rank), (std::vector<int>{1, 0, 3, 2}));
    // Largest sum first; the tie at 30 keeps Alpha ahead of gamma, as in the input.
    EXPECT_EQ(HeatRowOrder(HeatRowSort::Frequency, names, sums, rank), (std::vector<int>{1, 2, 0, 3}));
    // Ascending rank, so Alpha's -1 comes first and beta's 2 comes last.
    EXPECT_EQ(HeatRowOrder(HeatRowSort::CodebookOrder, names, sums, rank), (std::vector<int>{1, 2, 3, 0}));
}
