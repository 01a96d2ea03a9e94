// The frequency chart built from table rows: the value axis rule on its worked examples, cell
// texts read as numbers, titles, the line chart's wider bottom axis, and the exchange of codes
// and groups (including the single-series case).

#include "analysis/freqchart/FreqChart.h"
#include "platform/charts/BarChart.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

FrequencyChartInput threeByTwo()
{
    FrequencyChartInput in;
    in.display = QStringLiteral("Column percent");
    in.percentages = true;
    in.count = QStringLiteral("Code frequency");
    in.variable = QStringLiteral("GENDER");
    in.headers = {QStringLiteral("Female"), QStringLiteral("Male")};
    in.codes = {QStringLiteral("Anger"), QStringLiteral("Joy"), QStringLiteral("Fear")};
    // Cells are indexed [code][group]. The empty Male cell for Anger checks that a blank cell
    // charts as 0 rather than being dropped.
    in.cells = {{QStringLiteral("12.5%"), QStringLiteral("")},
                {QStringLiteral("40%"), QStringLiteral("7.25%")},
                {QStringLiteral("3%"), QStringLiteral("1%")}};
    return in;
}

} // namespace

// Each row is a worked example of FitValueAxis. The maximum is 1.1 times the largest value, so 50
// gives 55 and 100 gives 110. A largest value of 0 still gives a maximum of 1. The increments are
// the ones listed, for example 6 for 50 and 0.5 for 2.
TEST(FreqChart, ValueAxisRule)
{
    struct Row {
        double largest, maximum, increment;
    };
    const Row rows[] = {{1.5, 1.65, 0.2}, {4, 4.4, 0.5}, {50, 55, 6},   {0, 1, 0.2},
                        {2, 2.2, 0.5},    {5, 5.5, 1},   {100, 110, 11}};
    for (const Row &r : rows) {
        // A fresh axis is passed in. FitValueAxis must switch it off automatic and start it at 0,
        // whatever the largest value.
        ChartAxis a;
        FitValueAxis(a, r.largest);
        EXPECT_FALSE(a.automatic);
        EXPECT_EQ(a.minimum, 0);
        // The largest value is streamed so that a failure names the row it came from.
        EXPECT_NEAR(a.maximum, r.maximum, 1e-12) << r.largest;
        EXPECT_NEAR(a.increment, r.increment, 1e-12) << r.largest;
    }
}

TEST(FreqChart, RowsBecomeSeriesOfTheGroups)
{
    // Cell texts become numbers: a trailing "%" is dropped, and empty or non-numeric text gives 0.
    EXPECT_EQ(ChartCellValue(QStringLiteral("12.5%")), 12.5);
    EXPECT_EQ(ChartCellValue(QString()), 0);
    EXPECT_EQ(ChartCellValue(QStringLiteral("7")), 7);
    EXPECT_EQ(ChartCellValue(QStringLiteral("x")), 0);
    // A comma decimal, as the table writes it under a German locale.
    const QLocale previous;
    // The default locale is saved and restored around this block, because QLocale::setDefault
    // changes number reading for every later test. EXPECT rather than ASSERT keeps the restore
    // reachable.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ChartCellValue(QStringLiteral("12,5%")), 12.5);
    // Under the German default, a point decimal is still read, so cells in either convention chart
    // the same.
    EXPECT_EQ(ChartCellValue(QStringLiteral("0.25")), 0.25);
    QLocale::setDefault(previous);

    // The title is built as "<display> of <count> by <variable>". The left axis takes the display,
    // the bottom axis the variable, and the right axis (the legend heading) "Categories".
    const ChartData c = BuildFrequencyChart(threeByTwo());
    EXPECT_EQ(c.title, QStringList{QStringLiteral("Column percent of Code frequency by GENDER")});
    EXPECT_EQ(c.leftAxis.title, QStringLiteral("Column percent"));
    EXPECT_EQ(c.bottomAxis.title, QStringLiteral("GENDER"));
    EXPECT_EQ(c.rightAxis.title, QStringLiteral("Categories"));
    // 3D starts off with these angles. The window test's drag expectations add to rotation 341 and
    // elevation 344.
    EXPECT_FALSE(c.view3D.enabled);
    EXPECT_EQ(c.view3D.depthPercent, 50);
    EXPECT_EQ(c.view3D.elevation, 344);
    EXPECT_EQ(c.view3D.rotation, 341);
    EXPECT_EQ(c.view3D.perspective, 25);
    EXPECT_EQ(c.view3D.zoom, 73);
    // There is one series per code, in code order, and one point per group header.
    ASSERT_EQ(c.series.size(), 3u);
    EXPECT_EQ(c.series[0].title, QStringLiteral("Anger"));
    ASSERT_EQ(c.series[0].points.size(), 2u);
    EXPECT_EQ(c.series[0].points[0], (ChartPoint{QStringLiteral("Female"), 12.5}));
    EXPECT_EQ(c.series[0].points[1], (ChartPoint{QStringLiteral("Male"), 0}));
    EXPECT_NEAR(c.leftAxis.maximum, 44, 1e-12); // 1.1 x 40
    EXPECT_EQ(c.leftAxis.increment, 4);         // round(4.4)
    // Percent displays show "%" after the axis values; counts do not.
    EXPECT_EQ(FormatAxisValue(12, c.leftAxis.valueFormat), QStringLiteral("12%"));
    // Only the display and the percentages flag differ, so any change in the axis label comes from
    // the flag.
    FrequencyChartInput counts = threeByTwo();
    counts.display = QStringLiteral("Count");
    counts.percentages = false;
    EXPECT_EQ(FormatAxisValue(12, BuildFrequencyChart(counts).leftAxis.valueFormat), QStringLiteral("12"));
}

// Each row pairs a point count with its widening, min(1, 0.025 × (points − 1)). For example, 3
// points widen by 0.05, so the axis runs from −0.05 to 2.05. From 41 points on, the widening stays
// at 1.
TEST(FreqChart, LinesWidenTheBottomAxisAtMostByOne)
{
    struct Row {
        int points;
        double widen;
    };
    for (const Row &r : {Row{2, 0.025}, Row{3, 0.05}, Row{41, 1.0}, Row{101, 1.0}}) {
        ChartData c;
        ChartSeries s;
        // Point p has label "p" and value p, so the bottom axis covers positions 0 to points − 1.
        for (int p = 0; p < r.points; ++p)
            s.points.push_back({QString::number(p), double(p)});
        c.series.push_back(s);
        AsLineChart(c);
        EXPECT_EQ(c.kind, ChartKind::Line);
        EXPECT_NEAR(c.bottomAxis.minimum, -r.widen, 1e-12) << r.points;
        EXPECT_NEAR(c.bottomAxis.maximum, r.points - 1 + r.widen, 1e-12) << r.points;
        // Going back to bars undoes the widening. The axis turns automatic again, and its range
        // starts half a position before the first point.
        AsBarChart(c);
        EXPECT_TRUE(c.bottomAxis.automatic);
        EXPECT_EQ(BottomAxisRange(c).minimum, -0.5);
    }
}

TEST(FreqChart, ExchangeSwapsCodesAndGroups)
{
    ChartData c = BuildFrequencyChart(threeByTwo());
    // A full copy is kept to compare against after a second exchange.
    const ChartData before = c;
    ExchangeSeries(c);
    ASSERT_EQ(c.series.size(), 2u);
    EXPECT_EQ(c.series[0].title, QStringLiteral("Female"));
    EXPECT_EQ(c.series[1].title, QStringLiteral("Male"));
    ASSERT_EQ(c.series[1].points.size(), 3u);
    // The exchange transposes the table. Male's Joy cell, 7.25%, becomes point 1 of series 1.
    EXPECT_EQ(c.series[1].points[1], (ChartPoint{QStringLiteral("Joy"), 7.25}));
    // The axis titles trade places with the roles: codes now run along the bottom and the groups
    // fill the legend.
    EXPECT_EQ(c.bottomAxis.title, QStringLiteral("Categories"));
    EXPECT_EQ(c.rightAxis.title, QStringLiteral("GENDER"));
    // The new series take the colours of the first positions.
    EXPECT_EQ(c.series[0].color, AutoSeriesColor(0));
    EXPECT_EQ(c.series[1].color, AutoSeriesColor(1));
    // Exchanged twice: the values come back.
    ExchangeSeries(c);
    // Only titles and points are compared, so a double exchange is expected to restore the values,
    // not the colours.
    ASSERT_EQ(c.series.size(), before.series.size());
    for (std::size_t s = 0; s < c.series.size(); ++s) {
        EXPECT_EQ(c.series[s].title, before.series[s].title);
        EXPECT_EQ(c.series[s].points, before.series[s].points);
    }

    // One code: its points make the series.
    FrequencyChartInput one = threeByTwo();
    // With one code and its single row of cells, the exchange still yields one series per group,
    // each holding one point.
    one.codes = {QStringLiteral("Anger")};
    one.cells.resize(1);
    ChartData single = BuildFrequencyChart(one);
    ExchangeSeries(single);
    ASSERT_EQ(single.series.size(), 2u);
    EXPECT_EQ(single.series[0].points, (std::vector<ChartPoint>{{QStringLiteral("Anger"), 12.5}}));
}
