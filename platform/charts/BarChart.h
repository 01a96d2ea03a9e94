#pragma once
// Bar and line charts of a ChartData, in 2D or 3D, painted on any QPainter: the screen, pictures,
// SVG and the printer share one path. The left axis carries the values (title, range, increment,
// grid, value format), the bottom axis one slot per point, the legend lists the visible series.
//
// 2D: bars of one point stand side by side in its slot; lines join the points' centres with a
// marker at each point. 3D: every series gets a depth row of its own, front to back (bars as
// boxes, lines as ribbons, no markers); the depth runs off along the direction that rotation
// and elevation give, its length set by the depth percent and the zoom. "Orthogonal" and a
// perspective of 0 give a parallel projection; otherwise the viewer stands in front of the
// plot's centre, the nearer the stronger the perspective, and the far end of the depth shrinks
// towards a vanishing point.

#include "platform/charts/ChartData.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>

class QPainter;

namespace corvanel
{

// The markers of the line series, by position (i + 1) mod 7: 1 rectangle, 2 triangle, 3 cross,
// 4 star, 5 down triangle, 6 diagonal cross, 0 circle.
enum class LineMarker { Rectangle, Triangle, Cross, Star, DownTriangle, DiagonalCross, Circle };
LineMarker LineMarkerOf(int position);

// The automatic colour of the series at a position.
QColor AutoSeriesColor(int position);
// The series' own colour, else the automatic one.
QColor SeriesColor(const ChartData &chart, int position);

// A value in an axis's value format: "0.0" style (digits after the point: '0' always shown, '#'
// when not zero), then any literal suffix such as "%". An empty format shows up to 3 decimals.
QString FormatAxisValue(double value, const QString &format);

// The fonts of the chart's title and of an axis's title: their own when set, else the chart's.
QFont ChartTitleFont(const ChartData &chart);
QFont AxisTitleFont(const ChartAxis &axis);

struct AxisRange {
    double minimum = 0, maximum = 1, increment = 0.2;
};

struct BarChartLayout {
    QRectF plot;   // the front face of the plot area, pixels
    QPointF depth; // 3D: the offset of the back wall's centre from the front's (0 in 2D)
    AxisRange left, bottom;
    int rows = 1;           // depth rows (visible series in 3D; 1 in 2D)
    double perspective = 0; // 3D: 0 parallel; else the depth over the viewer's distance
    QPointF eye;            // 3D: the point of the front plane the viewer faces
    // 3D: a point of the front plane carried to the depth z (0 front, 1 back wall).
    QPointF project(const QPointF &front, double z) const;
    double valueToY(double value) const;
    double slotToX(double position) const; // a point position (0 = first point) to pixels
    double slotWidth() const;              // pixels of one point's slot
    // 2D bar of the visible series k of n at point p, value v.
    QRectF barRect(int k, int n, int p, double v, int widthPercent) const;
    // 3D: the depth of the front of depth row r (0 to 1).
    double rowDepth(int r) const;
};

// How the chart is painted. Faces that the nearer series cover entirely, or in part, are left
// out of the 3D bars; a picture drawn with every face looks the same.
struct BarChartPaint {
    bool cullHidden = true;
};

// The left axis range: the axis's own when not automatic, else 0 (or the smallest value) to a
// rounded maximum; the bottom axis: the axis's own when not automatic, else the slots of the
// points (half a slot beyond the ends for bars).
AxisRange LeftAxisRange(const ChartData &chart);
AxisRange BottomAxisRange(const ChartData &chart);
int PointCount(const ChartData &chart);

BarChartLayout LayoutBarChart(const ChartData &chart, const QSize &size);
void DrawBarChart(QPainter &painter, const ChartData &chart, const QSize &size,
                  const BarChartPaint &paint = {});
QImage RenderBarChart(const ChartData &chart, const QSize &size, const BarChartPaint &paint = {});

} // namespace corvanel
