#pragma once
// The scaling maps: labelled points in two dimensions (axes through the origin) or in three
// (a projected box with walls), painted on any QPainter, so the screen, pictures and the
// printer share one path.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace corvanel
{

// The point styles, in the order of the chart options' list.
enum class MapPointStyle {
    Square = 0,
    Circle,
    Triangle,
    DownTriangle,
    Cross,
    DiagonalCross,
    Diamond,
    SmallDot
};

// The look the chart options edit.
struct MapChartStyle {
    QColor background{0x80, 0xFF, 0xFF}; // the chart colour
    bool pointsVisible = true;
    MapPointStyle pointStyle = MapPointStyle::DownTriangle;
    bool shadow = false; // a dark copy of each point behind it
    int pointSize = 3;   // half the point's width in pixels
    int depth = 0;       // 3D: the points' depth in pixels (the shadow's offset; 0 gives 2)
    bool labelsTransparent = true;
    QColor labelBack{0xFF, 0xFF, 0xAA};
    bool labelFrame = false;
    int labelGap = 10; // pixels between a point and its label
    QFont labelFont;
    QColor labelColour = Qt::black;
    bool wallsVisible = false;
    bool wallTransparent = false;
    bool wallDark3D = false;
    bool showTitle = false;
    QString title;
    QFont titleFont;
    QColor titleColour = Qt::black;
};

struct MapChartPoint {
    double x = 0, y = 0, z = 0;
    QString label;
    QColor colour;
};

struct MapChartInput {
    std::vector<MapChartPoint> points;
    bool threeD = false;
    MapChartStyle style;
    // 2D: the value rectangle shown (left/top = smallest x/y); empty: fitted to the points.
    QRectF view;
    // 3D: the view of the box, in degrees and percent.
    double rotation = 336, elevation = 343;
    int perspective = 7, zoom = 73;
};

// Blank pixels around the plot area (above it the title takes its height as well).
constexpr int kMapMargin = 12;

// The 2D chart's value-to-pixel conversion.
struct MapTransform2D {
    QRectF plot;  // pixels
    QRectF range; // values: x from range.left() to range.right(), y from range.top() up to range.bottom()
    QPointF toPixel(double x, double y) const;
    QPointF toValue(const QPointF &pixel) const;
};

// The value rectangle that fits the points (10% around them; a flat extent gets 1 either side).
QRectF FitMapRange(const std::vector<MapChartPoint> &points);
// The plot area and range of a 2D chart of that size.
MapTransform2D LayoutMap2D(const MapChartInput &input, const QSize &size);
// Where a 3D point lands in a chart of that size, and its depth (larger is farther).
QPointF ProjectMap3D(const MapChartInput &input, const QSize &size, double x, double y, double z,
                     double *depth = nullptr);

// Where a point's label goes. A label sits above its point at the label gap; when that place is
// taken by an earlier label (points that coincide or lie close), it is stacked above or below
// the point, row after row, so labels never cover each other while there is room. The leader
// ties a label to its point, broken where it would cross another label.
struct MapLabelPlace {
    std::size_t point = 0; // index into MapChartInput::points
    QPointF anchor;        // the point's pixel
    QRectF box;            // the label's rectangle
    std::vector<QLineF> leader;
};
std::vector<MapLabelPlace> LayoutMapLabels(const MapChartInput &input, const QSize &size);

// Paints the chart over the rectangle (0, 0, size).
void DrawMapChart(QPainter &painter, const MapChartInput &input, const QSize &size);
QImage RenderMapChart(const MapChartInput &input, const QSize &size);

} // namespace corvanel
