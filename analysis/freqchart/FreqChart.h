#pragma once
// The frequency chart's data: one series per chosen code row with a point per group column,
// the value axis fitted to the largest value, the switch between bars and lines, and the
// exchange of codes and groups. The chart window shows what these build.

#include "platform/charts/ChartData.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvanel
{

// A cell's text charted as a number: the text without its first "%" read with a decimal point or
// in the user's locale (as the table writes it), 0 when empty or not a number.
double ChartCellValue(const QString &text);

// The value axis for a largest value: 0 to 1.1 x largest, in steps of 0.2 below 2, 0.5 below 5,
// else the whole number nearest to 0.11 x largest. A largest value of 0 (or below) gives 0..1.
void FitValueAxis(ChartAxis &axis, double largest);

struct FrequencyChartInput {
    QString display;                // the display choice ("Count", "Column percent", ...)
    bool percentages = false;       // the cells are percentages (every display but the count)
    QString count;                  // the count choice ("Code frequency", ...)
    QString variable;               // the grouping variable's name
    QStringList headers;            // the group columns' headers
    QStringList codes;              // the chosen rows' code names, in table order
    std::vector<QStringList> cells; // the chosen rows' cell texts, one per group column
};

ChartData BuildFrequencyChart(const FrequencyChartInput &input);

// Every series as bars (the bottom axis automatic) or as lines (the bottom axis widened on both
// sides by 2.5 % of its span, at most by 1).
void AsBarChart(ChartData &chart);
void AsLineChart(ChartData &chart);

// Codes and groups change roles: one series per point (titled with the point's label), one
// point per old series (labelled with its title); the bottom and right axis titles change
// places and the new series take the colours of the first positions. With a single series the
// points are counted in it.
void ExchangeSeries(ChartData &chart);

} // namespace corvanel
