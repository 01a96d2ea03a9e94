/*
 * Turns the table's chosen rows into bar chart data, one series per code row and one point per
 * group column, with the value axis fixed from the largest cell. It then rewrites that data in
 * place for the bar and line switch and for the exchange of codes and groups. ExchangeSeries calls
 * AsLineChart again, so a line chart's widened axis follows the new point count.
 */
#include "analysis/freqchart/FreqChart.h"

#include "platform/charts/BarChart.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace corvanel
{

double ChartCellValue(const QString &text)
{
    QString t = text.trimmed();
    // Only the first '%' goes, so "12.5%" reads as 12.5, not 0.125.
    const int percent = int(t.indexOf(QLatin1Char('%')));
    if (percent >= 0)
        t.remove(percent, 1);
    t = t.trimmed();
    // The table writes its numbers in the user's locale (a comma decimal in German).
    bool ok = false;
    // The C locale is tried first, and the user's locale only when that reading fails.
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale().toDouble(t, &ok);
    // Unreadable text and an infinite or NaN reading both chart as 0.
    return ok && std::isfinite(v) ? v : 0.0;
}

void FitValueAxis(ChartAxis &axis, double largest)
{
    axis.automatic = false;
    axis.minimum = 0;
    if (!(largest > 0)) {
        axis.maximum = 1;
        axis.increment = 0.2;
        return;
    }
    // Example: a largest value of 40 gives 0..44 in steps of round(4.4) = 4, and a largest value
    // of 8 gives 0..8.8 in steps of 1, since round(0.88) is 1.
    axis.maximum = 1.1 * largest;
    if (largest < 2)
        axis.increment = 0.2;
    else if (largest < 5)
        axis.increment = 0.5;
    else
        axis.increment = std::max(1.0, std::round(0.11 * largest));
}

ChartData BuildFrequencyChart(const FrequencyChartInput &in)
{
    ChartData c;
    c.kind = ChartKind::Bar;
    c.title = QStringList{
        QCoreApplication::translate("FreqChart", "%1 of %2 by %3").arg(in.display, in.count, in.variable)};
    c.leftAxis.title = in.display;
    c.bottomAxis.title = in.variable;
    c.rightAxis.title = QCoreApplication::translate("FreqChart", "Categories");
    c.legendAlignment = LegendAlignment::Bottom;
    c.legendOffset = 0;
    c.view3D = ChartView3D{};
    double largest = 0;
    // Rows stop at the shorter of the code names and the cell rows. A row with fewer cells than
    // headers gets 0 for the missing ones, since value() returns an empty string.
    for (std::size_t r = 0; r < std::size_t(in.codes.size()) && r < in.cells.size(); ++r) {
        ChartSeries s;
        s.title = in.codes[int(r)];
        for (int g = 0; g < int(in.headers.size()); ++g) {
            const double v = ChartCellValue(in.cells[r].value(g));
            largest = std::max(largest, v);
            s.points.push_back({in.headers[g], v});
        }
        c.series.push_back(std::move(s));
    }
    FitValueAxis(c.leftAxis, largest);
    c.bottomAxis.automatic = true;
    c.bottomAxis.minimum = 0;
    // One position per group index, so 5 columns give 0..4 and no columns give 0..0.
    c.bottomAxis.maximum = std::max(0, int(in.headers.size()) - 1);
    // The kind of value decides the axis labels, whatever language the display's name is in.
    c.leftAxis.valueFormat = in.percentages ? QStringLiteral("0.###%") : QStringLiteral("0.###");
    return c;
}

void AsBarChart(ChartData &chart)
{
    chart.kind = ChartKind::Bar;
    chart.bottomAxis.automatic = true;
}

void AsLineChart(ChartData &chart)
{
    chart.kind = ChartKind::Line;
    const int points = PointCount(chart);
    // Example: 5 points span 4 and widen by 0.1, giving -0.1..4.1; from 41 points on, the widening
    // stays at 1.
    const double span = std::max(0, points - 1);
    const double widen = std::min(1.0, 0.025 * span);
    chart.bottomAxis.automatic = false;
    chart.bottomAxis.minimum = -widen;
    chart.bottomAxis.maximum = span + widen;
    // Zero or one point leaves a span of 0, which would give an empty range.
    if (chart.bottomAxis.maximum <= chart.bottomAxis.minimum) {
        chart.bottomAxis.minimum = -0.5;
        chart.bottomAxis.maximum = 0.5;
    }
}

void ExchangeSeries(ChartData &chart)
{
    const std::size_t oldCount = chart.series.size();
    if (oldCount == 0)
        return;
    const ChartSeries &counted = chart.series[oldCount >= 2 ? 1 : 0];
    const std::size_t points = counted.points.size();
    std::vector<QColor> colours;
    for (std::size_t s = 0; s < oldCount; ++s)
        colours.push_back(SeriesColor(chart, int(s)));
    std::vector<ChartSeries> fresh;
    for (std::size_t p = 0; p < points; ++p) {
        ChartSeries s;
        s.title = counted.points[p].label;
        for (const ChartSeries &old : chart.series)
            s.points.push_back({old.title, p < old.points.size() ? old.points[p].value : 0.0});
        fresh.push_back(std::move(s));
    }
    for (std::size_t p = 0; p < points; ++p)
        colours.push_back(AutoSeriesColor(int(oldCount + p)));
    // New series k takes old series k's colour while there is one, else the automatic colour of
    // position k. For example, 2 series of 3 points give new series 0 and 1 the old colours, and
    // new series 2 gets AutoSeriesColor(2).
    for (std::size_t k = 0; k < fresh.size(); ++k)
        fresh[k].color = colours[k];
    chart.series = std::move(fresh);
    std::swap(chart.bottomAxis.title, chart.rightAxis.title);
    if (chart.kind == ChartKind::Line)
        AsLineChart(chart);
    else
        chart.bottomAxis.automatic = true;
}

} // namespace corvanel
