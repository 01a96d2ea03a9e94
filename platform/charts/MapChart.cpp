#include "platform/charts/MapChart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvanel
{

QPointF MapTransform2D::toPixel(double x, double y) const
{
    const double px = plot.left() + (x - range.left()) / range.width() * plot.width();
    const double py = plot.bottom() - (y - range.top()) / range.height() * plot.height();
    return {px, py};
}

QPointF MapTransform2D::toValue(const QPointF &pixel) const
{
    const double x = range.left() + (pixel.x() - plot.left()) / plot.width() * range.width();
    const double y = range.top() + (plot.bottom() - pixel.y()) / plot.height() * range.height();
    return {x, y};
}

namespace
{

void Extent(double lo, double hi, double &a, double &b)
{
    if (hi - lo <= 0) {
        a = lo - 1;
        b = hi + 1;
        return;
    }
    const double pad = (hi - lo) * 0.1;
    a = lo - pad;
    b = hi + pad;
}

int TitleHeight(const MapChartInput &input)
{
    if (!input.style.showTitle || input.style.title.isEmpty())
        return 0;
    const QFontMetrics fm(input.style.titleFont);
    return fm.height() * int(input.style.title.count(QLatin1Char('\n')) + 1) + 4;
}

QRectF PlotArea(const MapChartInput &input, const QSize &size)
{
    const int top = kMapMargin + TitleHeight(input);
    return QRectF(kMapMargin, top, std::max(1, size.width() - 2 * kMapMargin),
                  std::max(1, size.height() - top - kMapMargin));
}

void DrawPointer(QPainter &p, MapPointStyle style, const QPointF &c, double r, const QColor &colour)
{
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    switch (style) {
    case MapPointStyle::Square:
        p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        break;
    case MapPointStyle::Circle:
        p.drawEllipse(c, r, r);
        break;
    case MapPointStyle::Triangle:
        p.drawPolygon(QPolygonF(
            {QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y() + r), QPointF(c.x() - r, c.y() + r)}));
        break;
    case MapPointStyle::DownTriangle:
        p.drawPolygon(QPolygonF(
            {QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() - r), QPointF(c.x(), c.y() + r)}));
        break;
    case MapPointStyle::Cross:
        p.setPen(QPen(colour, 1));
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        break;
    case MapPointStyle::DiagonalCross:
        p.setPen(QPen(colour, 1));
        p.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
        p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
        break;
    case MapPointStyle::Diamond:
        p.drawPolygon(QPolygonF({QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y()),
                                 QPointF(c.x(), c.y() + r), QPointF(c.x() - r, c.y())}));
        break;
    case MapPointStyle::SmallDot:
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(c.x() - 1, c.y() - 1, 2, 2));
        break;
    }
}

void DrawLabel(QPainter &p, const MapChartStyle &style, const QPointF &at, double r, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFontMetrics fm(style.labelFont);
    const int w = fm.horizontalAdvance(text) + 4, h = fm.height();
    const QRectF box(at.x() - w / 2.0, at.y() - r - style.labelGap - h, w, h);
    if (!style.labelsTransparent)
        p.fillRect(box, style.labelBack);
    if (style.labelFrame) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }
    if (style.labelGap > 0) {
        p.setPen(QPen(Qt::gray, 1));
        p.drawLine(QPointF(at.x(), at.y() - r), QPointF(at.x(), box.bottom()));
    }
    p.setPen(style.labelColour);
    p.drawText(box, Qt::AlignCenter, text);
}

void DrawTitle(QPainter &p, const MapChartInput &input, const QSize &size)
{
    if (TitleHeight(input) == 0)
        return;
    p.setFont(input.style.titleFont);
    p.setPen(input.style.titleColour);
    p.drawText(QRectF(0, kMapMargin / 2.0, size.width(), TitleHeight(input)), Qt::AlignHCenter | Qt::AlignTop,
               input.style.title);
}

struct Box3D {
    double lo[3], hi[3];
};

Box3D BoxOf(const std::vector<MapChartPoint> &points)
{
    Box3D b{{0, 0, 0}, {0, 0, 0}};
    bool first = true;
    for (const auto &pt : points) {
        const double v[3] = {pt.x, pt.y, pt.z};
        for (int k = 0; k < 3; ++k) {
            if (first || v[k] < b.lo[k])
                b.lo[k] = v[k];
            if (first || v[k] > b.hi[k])
                b.hi[k] = v[k];
        }
        first = false;
    }
    for (int k = 0; k < 3; ++k)
        Extent(b.lo[k], b.hi[k], b.lo[k], b.hi[k]);
    return b;
}

// The chart's view of the unit cube (each coordinate in [-0.5, 0.5]), its angles worked out once.
struct View3D {
    View3D(const MapChartInput &input, const QRectF &plot)
        : ca(std::cos(input.rotation * std::numbers::pi / 180)),
          sa(std::sin(input.rotation * std::numbers::pi / 180)),
          ce(std::cos(input.elevation * std::numbers::pi / 180)),
          se(std::sin(input.elevation * std::numbers::pi / 180)), perspective(input.perspective / 50.0),
          scale(std::min(plot.width(), plot.height()) * input.zoom / 100.0), centre(plot.center())
    {
    }
    // Turn about the vertical axis, then tilt towards the viewer.
    QPointF operator()(double u, double v, double w, double *depth) const
    {
        const double x1 = u * ca + w * sa;
        const double z1 = -u * sa + w * ca;
        const double y2 = v * ce - z1 * se;
        const double z2 = v * se + z1 * ce;
        const double f = 1.0 / (1.0 + z2 * perspective);
        if (depth)
            *depth = z2;
        return {centre.x() + x1 * f * scale, centre.y() - y2 * f * scale};
    }
    double ca, sa, ce, se, perspective, scale;
    QPointF centre;
};

QPointF Project(const MapChartInput &input, const QRectF &plot, double u, double v, double w, double *depth)
{
    return View3D(input, plot)(u, v, w, depth);
}

double Unit(double v, double lo, double hi)
{
    return (v - lo) / (hi - lo) - 0.5;
}

void DrawWalls(QPainter &p, const MapChartInput &input, const QRectF &plot)
{
    const MapChartStyle &s = input.style;
    if (!s.wallsVisible)
        return;
    auto at = [&](double u, double v, double w) { return Project(input, plot, u, v, w, nullptr); };
    const QPolygonF back({at(-0.5, -0.5, 0.5), at(0.5, -0.5, 0.5), at(0.5, 0.5, 0.5), at(-0.5, 0.5, 0.5)});
    const QPolygonF left(
        {at(-0.5, -0.5, -0.5), at(-0.5, -0.5, 0.5), at(-0.5, 0.5, 0.5), at(-0.5, 0.5, -0.5)});
    const QPolygonF bottom(
        {at(-0.5, -0.5, -0.5), at(0.5, -0.5, -0.5), at(0.5, -0.5, 0.5), at(-0.5, -0.5, 0.5)});
    const bool fill = !s.wallTransparent;
    const QColor side = s.wallDark3D ? QColor(0xC0, 0xC0, 0xC0) : QColor(0xE0, 0xE0, 0xE0);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill ? QBrush(side) : QBrush(Qt::NoBrush));
    p.drawPolygon(left);
    p.drawPolygon(bottom);
    p.setBrush(fill ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    p.drawPolygon(back);
}

} // namespace

QRectF FitMapRange(const std::vector<MapChartPoint> &points)
{
    if (points.empty())
        return QRectF(-1, -1, 2, 2);
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const auto &pt : points) {
        x0 = std::min(x0, pt.x);
        x1 = std::max(x1, pt.x);
        y0 = std::min(y0, pt.y);
        y1 = std::max(y1, pt.y);
    }
    double a, b, c, d;
    Extent(x0, x1, a, b);
    Extent(y0, y1, c, d);
    return QRectF(QPointF(a, c), QPointF(b, d));
}

MapTransform2D LayoutMap2D(const MapChartInput &input, const QSize &size)
{
    MapTransform2D t;
    t.plot = PlotArea(input, size);
    t.range = input.view.isEmpty() ? FitMapRange(input.points) : input.view;
    return t;
}

QPointF ProjectMap3D(const MapChartInput &input, const QSize &size, double x, double y, double z,
                     double *depth)
{
    const Box3D b = BoxOf(input.points);
    return Project(input, PlotArea(input, size), Unit(x, b.lo[0], b.hi[0]), Unit(y, b.lo[1], b.hi[1]),
                   Unit(z, b.lo[2], b.hi[2]), depth);
}

void DrawMapChart(QPainter &painter, const MapChartInput &input, const QSize &size)
{
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), input.style.background);
    DrawTitle(painter, input, size);
    const MapChartStyle &s = input.style;
    const double r = std::max(1, s.pointSize);
    painter.setFont(s.labelFont);
    if (!input.threeD) {
        const MapTransform2D t = LayoutMap2D(input, size);
        painter.setClipRect(t.plot.adjusted(-1, -1, 1, 1));
        // The axes through the origin.
        painter.setPen(QPen(Qt::black, 1));
        const QPointF o = t.toPixel(0, 0);
        if (o.x() >= t.plot.left() && o.x() <= t.plot.right())
            painter.drawLine(QPointF(o.x(), t.plot.top()), QPointF(o.x(), t.plot.bottom()));
        if (o.y() >= t.plot.top() && o.y() <= t.plot.bottom())
            painter.drawLine(QPointF(t.plot.left(), o.y()), QPointF(t.plot.right(), o.y()));
        for (const auto &pt : input.points) {
            const QPointF c = t.toPixel(pt.x, pt.y);
            if (s.pointsVisible)
                DrawPointer(painter, s.pointStyle, c, r, pt.colour);
            DrawLabel(painter, s, c, r, pt.label);
        }
        painter.restore();
        return;
    }
    const QRectF plot = PlotArea(input, size);
    DrawWalls(painter, input, plot);
    // Farthest first, so nearer points cover them.
    struct Placed {
        QPointF at;
        double depth;
        std::size_t index;
    };
    std::vector<Placed> placed;
    placed.reserve(input.points.size());
    const Box3D b = BoxOf(input.points);
    const View3D view(input, plot);
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        const auto &pt = input.points[i];
        double depth = 0;
        const QPointF at = view(Unit(pt.x, b.lo[0], b.hi[0]), Unit(pt.y, b.lo[1], b.hi[1]),
                                Unit(pt.z, b.lo[2], b.hi[2]), &depth);
        placed.push_back({at, depth, i});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &c) { return a.depth > c.depth; });
    for (const Placed &pl : placed) {
        const auto &pt = input.points[pl.index];
        if (s.pointsVisible) {
            if (s.shadow) {
                const double off = s.depth > 0 ? s.depth : 2;
                DrawPointer(painter, s.pointStyle, pl.at + QPointF(off, off), r, pt.colour.darker(250));
            }
            DrawPointer(painter, s.pointStyle, pl.at, r, pt.colour);
        }
        DrawLabel(painter, s, pl.at, r, pt.label);
    }
    painter.restore();
}

QImage RenderMapChart(const MapChartInput &input, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    DrawMapChart(p, input, size);
    p.end();
    return image;
}

} // namespace corvanel
