#pragma once
// What a chart window shows, without any widget: titles, axes, legend, 3D view and the
// series with their labelled points. A chart window fills its chart from this and hands it
// back for the chart file (ChartFile.h).

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvanel
{

enum class ChartKind { Bar, Line };
enum class LegendAlignment { Left, Right, Top, Bottom };

struct ChartAxis {
    QString title;         // lines joined by CR
    bool automatic = true; // range computed from the data
    double minimum = 0;
    double maximum = 0;
    double increment = 0;
    bool grid = true;
    int gridStyle = 0;   // 0 solid, 1 dashed, 2 dotted, 3 dash dot, 4 dash dot dot
    QString valueFormat; // e.g. "0.0" or "0.0%"
    QString titleFont;   // the title's font (QFont::toString()); empty: the chart's own

    bool operator==(const ChartAxis &) const = default;
};

struct ChartPoint {
    QString label;
    double value = 0;

    bool operator==(const ChartPoint &) const = default;
};

struct ChartSeries {
    QString title;
    QColor color; // invalid: the automatic colour of its position
    std::vector<ChartPoint> points;
    bool visible = true; // shown in the chart and its legend

    bool operator==(const ChartSeries &) const = default;
};

struct ChartView3D {
    bool enabled = false;
    int depthPercent = 50;
    int elevation = 344;
    int rotation = 341;
    int perspective = 25;
    int zoom = 73;
    bool orthogonal = false;
    // Bar charts: a dark copy of each bar behind it, the bar's share of its slot and its share
    // of its depth row, in percent.
    bool barShadow = false;
    int barWidthPercent = 70;
    int barDepthPercent = 100;

    bool operator==(const ChartView3D &) const = default;
};

struct ChartData {
    ChartKind kind = ChartKind::Bar;
    QStringList title;    // title lines
    QString titleFont;    // the title's font (QFont::toString()); empty: the chart's own
    ChartAxis leftAxis;   // values
    ChartAxis bottomAxis; // groups
    ChartAxis rightAxis;  // its title names the kind of series
    bool legendVisible = true;
    LegendAlignment legendAlignment = LegendAlignment::Bottom;
    int legendOffset = 0;
    ChartView3D view3D;
    std::vector<ChartSeries> series;

    bool operator==(const ChartData &) const = default;
};

} // namespace corvanel
