/*
 * Draws a scatter map of labelled points, either flat or inside a rotatable 3D box, on a QPainter
 * or into an image. Both modes start in PlacePoints. It turns each point into a pixel, using the
 * 2D transform or the 3D view of the unit cube the points' padded box maps to, and in 3D into a
 * depth. DrawMapChart paints the background, the title, then axes or walls and the pointers, and
 * places and draws the labels last. LayoutMapLabels runs the same placement without painting, so
 * its boxes match what DrawMapChart draws for the same input and size. The title's height shifts
 * the plot area, so every layout depends on the title text and font.
 */
#include "platform/charts/MapChart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <utility>

namespace corvanel
{

QPointF MapTransform2D::toPixel(double x, double y) const
{
    // The pixel y is flipped, so range.top(), the smallest value, lands on the plot's bottom. For
    // example, with range left -1 and width 2 and plot left 10 and width 200, x = 0 maps to 10 +
    // 0.5 × 200 = 110.
    const double px = plot.left() + (x - range.left()) / range.width() * plot.width();
    const double py = plot.bottom() - (y - range.top()) / range.height() * plot.height();
    return {px, py};
}

QPointF MapTransform2D::toValue(const QPointF &pixel) const
{
    // The exact inverse of toPixel, flip included.
    const double x = range.left() + (pixel.x() - plot.left()) / plot.width() * range.width();
    const double y = range.top() + (plot.bottom() - pixel.y()) / plot.height() * range.height();
    return {x, y};
}

namespace
{

void Extent(double lo, double hi, double &a, double &b)
{
    // A zero or reversed span widens by 1 each way, so all x = 3 gives [2, 4]. Otherwise 10% is
    // added on each side, so [0, 10] becomes [-1, 11]. Either way later divisions by the span
    // never see zero.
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
    // One font height per title line, plus 4. A two-line title with height 16 takes 36 pixels.
    return fm.height() * int(input.style.title.count(QLatin1Char('\n')) + 1) + 4;
}

QRectF PlotArea(const MapChartInput &input, const QSize &size)
{
    const int top = kMapMargin + TitleHeight(input);
    // Width and height stay at 1 or more, so toValue never divides by a zero plot size on a tiny
    // chart.
    return QRectF(kMapMargin, top, std::max(1, size.width() - 2 * kMapMargin),
                  std::max(1, size.height() - top - kMapMargin));
}

void DrawPointer(QPainter &p, MapPointStyle style, const QPointF &c, double r, const QColor &colour)
{
    // The pen outlines each pointer in a darker shade of its fill. The cross styles replace the
    // pen with the plain colour and draw only lines. SmallDot ignores r and paints a fixed 2 × 2
    // square with no outline.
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

void DrawLabel(QPainter &p, const MapChartStyle &style, const MapLabelPlace &place, const QString &text)
{
    // Drawn in order: background, frame, then text, so the text stays on top.
    if (!style.labelsTransparent)
        p.fillRect(place.box, style.labelBack);
    if (style.labelFrame) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(place.box);
    }
    p.setPen(style.labelColour);
    p.drawText(place.box, Qt::AlignCenter, text);
}

void DrawTitle(QPainter &p, const MapChartInput &input, const QSize &size)
{
    // Zero means the title is hidden or empty.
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
    // With no points the box stays at zero, and Extent then turns each axis into [-1, 1].
    Box3D b{{0, 0, 0}, {0, 0, 0}};
    bool first = true;
    for (const auto &pt : points) {
        const double v[3] = {pt.x, pt.y, pt.z};
        for (int k = 0; k < 3; ++k) {
            // The first point seeds both lo and hi, so values that are all above or all below zero
            // are handled.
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
    // Angles are in degrees. At zoom 100 the cube's side equals the smaller side of the plot. The
    // perspective value is divided by 50, so 50 gives a factor of 1.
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
        // Turns about the vertical v axis, then tilts about the horizontal axis by the elevation.
        // z2 is the depth. f shrinks farther points: perspective 0 gives f = 1, a parallel view,
        // while factor 1 at z2 = 0.5 gives f = 1 / 1.5 ≈ 0.67. Screen y is flipped.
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
    // Builds a fresh View3D each call, so repeated calls recompute the sines and cosines.
    // PlacePoints builds one View3D and reuses it.
    return View3D(input, plot)(u, v, w, depth);
}

double Unit(double v, double lo, double hi)
{
    // Maps [lo, hi] to [-0.5, 0.5]. Because BoxOf pads each side by 10% of the span, the data
    // itself falls within about ±0.42 of the cube.
    return (v - lo) / (hi - lo) - 0.5;
}

void DrawWalls(QPainter &p, const MapChartInput &input, const QRectF &plot)
{
    const MapChartStyle &s = input.style;
    if (!s.wallsVisible)
        return;
    auto at = [&](double u, double v, double w) { return Project(input, plot, u, v, w, nullptr); };
    // The back face is w = 0.5, the left face u = -0.5 and the floor v = -0.5. The back is painted
    // after the two sides, so where they overlap on screen the back covers them.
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

// Where labels may go: the whole chart below the title.
QRectF LabelBounds(const MapChartInput &input, const QSize &size)
{
    // With a title, labels stay below it, from the plot area's top down. Without one, labels may
    // use the chart from its top edge.
    const double top = TitleHeight(input) > 0 ? PlotArea(input, size).top() : 0;
    return QRectF(0, top, size.width(), std::max(0.0, size.height() - top));
}

// The pixel of every point and, in 3D, its depth (larger is farther).
void PlacePoints(const MapChartInput &input, const QSize &size, std::vector<QPointF> &at,
                 std::vector<double> &depth)
{
    at.resize(input.points.size());
    // In 2D every depth stays 0.
    depth.assign(input.points.size(), 0);
    if (!input.threeD) {
        const MapTransform2D t = LayoutMap2D(input, size);
        for (std::size_t i = 0; i < input.points.size(); ++i)
            at[i] = t.toPixel(input.points[i].x, input.points[i].y);
        return;
    }
    // The box comes from all the points, and ProjectMap3D uses the same box, so outside
    // projections line up with the drawn points.
    const Box3D b = BoxOf(input.points);
    const View3D view(input, PlotArea(input, size));
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        const auto &pt = input.points[i];
        at[i] = view(Unit(pt.x, b.lo[0], b.hi[0]), Unit(pt.y, b.lo[1], b.hi[1]), Unit(pt.z, b.lo[2], b.hi[2]),
                     &depth[i]);
    }
}

// Rows a label may be stacked away from its point, each way.
constexpr int kMaxLabelRows = 16;

// The placed labels, found through a grid of square cells so a crowded map stays quick.
class LabelGrid
{
  public:
    explicit LabelGrid(double cell) : m_cell(cell) {}

    template <class F> void forEachNear(const QRectF &r, F f) const
    {
        // Visits every cell the rectangle touches, edges included. A label stored in several cells
        // can be reported more than once. overlaps only ORs the results, and a repeated leader cut
        // adds no further segment, so repeats are harmless.
        for (long long cy = key(r.top()); cy <= key(r.bottom()); ++cy)
            for (long long cx = key(r.left()); cx <= key(r.right()); ++cx) {
                const auto it = m_cells.find(cell(cx, cy));
                if (it != m_cells.end())
                    for (const std::size_t k : it->second)
                        f(k);
            }
    }
    bool overlaps(const QRectF &r, const std::vector<MapLabelPlace> &placed) const
    {
        bool hit = false;
        forEachNear(r, [&](std::size_t k) { hit = hit || placed[k].box.intersects(r); });
        return hit;
    }
    void add(const QRectF &r, std::size_t k)
    {
        for (long long cy = key(r.top()); cy <= key(r.bottom()); ++cy)
            for (long long cx = key(r.left()); cx <= key(r.right()); ++cx)
                m_cells[cell(cx, cy)].push_back(k);
    }

  private:
    // floor, not truncation, so -0.5 and 0.5 fall into different cells.
    long long key(double v) const { return static_cast<long long>(std::floor(v / m_cell)); }
    // Different cell pairs may share a key. That only adds candidates, because every caller tests
    // the boxes themselves.
    static long long cell(long long cx, long long cy) { return cx * 1000003LL + cy; }
    double m_cell;
    std::unordered_map<long long, std::vector<std::size_t>> m_cells;
};

std::vector<MapLabelPlace> LayoutLabels(const MapChartInput &input, const std::vector<QPointF> &at,
                                        const QRectF &bounds)
{
    const MapChartStyle &s = input.style;
    const double r = std::max(1, s.pointSize);
    const QFontMetrics fm(s.labelFont);
    const double h = fm.height();
    std::vector<MapLabelPlace> placed;
    // Cells are at least 16 pixels across, and four label heights on large fonts.
    LabelGrid grid(std::max(16.0, 4 * h));
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        const QString &text = input.points[i].label;
        if (text.isEmpty())
            continue;
        // The text width plus 2 pixels of padding on each side, centred on the point.
        const double w = fm.horizontalAdvance(text) + 4;
        const QPointF c = at[i];
        const double left = c.x() - w / 2.0;
        // The first choice sits labelGap above the pointer's top edge.
        const QRectF first(left, c.y() - r - s.labelGap - h, w, h);
        QRectF chosen = first;
        // Above, below, then a row farther above, a row farther below...
        for (int k = 0; k < 2 * kMaxLabelRows; ++k) {
            // Even k steps rows upwards and odd k steps rows downwards. With h = 14: k = 0 is the
            // first box, k = 1 is just below the pointer, k = 2 is 15 pixels above the first box,
            // and k = 3 is 15 pixels below k = 1.
            const int row = k / 2;
            const QRectF box = k % 2 == 0 ? first.translated(0, -row * (h + 1))
                                          : QRectF(left, c.y() + r + s.labelGap + row * (h + 1), w, h);
            // A box must lie wholly inside the bounds and touch no label placed earlier.
            if (bounds.contains(box) && !grid.overlaps(box, placed)) {
                chosen = box;
                break;
            }
        }
        // If none of the 32 tries fits, the label keeps its first position, even if it overlaps or
        // goes outside the bounds. Points that come earlier in the input get the better places.
        grid.add(chosen, placed.size());
        placed.push_back({i, c, chosen, {}});
    }
    // The leaders: straight up or down from the point to its label, broken by other labels.
    for (std::size_t n = 0; n < placed.size(); ++n) {
        MapLabelPlace &pl = placed[n];
        const double x = pl.anchor.x();
        // The label counts as above when its bottom edge is at or above the point's centre. The
        // leader then runs from the label's edge to the pointer's edge, r from the centre.
        const bool above = pl.box.bottom() <= pl.anchor.y();
        double y0 = above ? pl.box.bottom() : pl.anchor.y() + r;
        const double y1 = above ? pl.anchor.y() - r : pl.box.top();
        // No leader is drawn when the gap is under half a pixel.
        if (y1 - y0 < 0.5)
            continue;
        std::vector<std::pair<double, double>> cuts;
        grid.forEachNear(QRectF(x - 0.5, y0, 1, y1 - y0), [&](std::size_t k) {
            const QRectF &b = placed[k].box;
            // Only other labels that straddle the leader's x and overlap its span cut it.
            if (k != n && b.left() < x && b.right() > x && b.bottom() > y0 && b.top() < y1)
                cuts.push_back({b.top(), b.bottom()});
        });
        // The cuts are sorted by top and walked downwards. For example, with y0 = 10, y1 = 60 and
        // a cut at (20, 35), the leader becomes 10–20 and 35–60. Taking the max handles cuts that
        // overlap.
        std::sort(cuts.begin(), cuts.end());
        for (const auto &[top, bottom] : cuts) {
            if (top > y0)
                pl.leader.emplace_back(x, y0, x, std::min(top, y1));
            y0 = std::max(y0, bottom);
        }
        if (y1 > y0)
            pl.leader.emplace_back(x, y0, x, y1);
    }
    return placed;
}

void DrawLabels(QPainter &p, const MapChartInput &input, const std::vector<MapLabelPlace> &labels)
{
    const MapChartStyle &s = input.style;
    // All leaders are drawn first and every label after them, so no leader crosses label text.
    p.setPen(QPen(Qt::gray, 1));
    for (const MapLabelPlace &pl : labels)
        for (const QLineF &line : pl.leader)
            p.drawLine(line);
    for (const MapLabelPlace &pl : labels)
        DrawLabel(p, s, pl, input.points[pl.point].label);
}

} // namespace

std::vector<MapLabelPlace> LayoutMapLabels(const MapChartInput &input, const QSize &size)
{
    std::vector<QPointF> at;
    std::vector<double> depth;
    // The same point placement and bounds as DrawMapChart, so the boxes returned are the ones it
    // draws.
    PlacePoints(input, size, at, depth);
    return LayoutLabels(input, at, LabelBounds(input, size));
}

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
    // Built from corners, so top() holds the smaller y value. toPixel puts that value at the
    // plot's bottom.
    return QRectF(QPointF(a, c), QPointF(b, d));
}

MapTransform2D LayoutMap2D(const MapChartInput &input, const QSize &size)
{
    MapTransform2D t;
    t.plot = PlotArea(input, size);
    // A non-empty view overrides the fitted range.
    t.range = input.view.isEmpty() ? FitMapRange(input.points) : input.view;
    return t;
}

QPointF ProjectMap3D(const MapChartInput &input, const QSize &size, double x, double y, double z,
                     double *depth)
{
    // The box comes from all the points, so any (x, y, z) is projected in the same frame as the
    // drawn points.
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
    // Set after DrawTitle, which switches to the title font, so the labels drawn last use the
    // label font.
    painter.setFont(s.labelFont);
    std::vector<QPointF> at;
    std::vector<double> depth;
    PlacePoints(input, size, at, depth);
    if (!input.threeD) {
        const MapTransform2D t = LayoutMap2D(input, size);
        painter.save();
        // The clip reaches one pixel past the plot, so axes on its edge still show while pointers
        // beyond it are cut off.
        painter.setClipRect(t.plot.adjusted(-1, -1, 1, 1));
        // The axes through the origin.
        painter.setPen(QPen(Qt::black, 1));
        const QPointF o = t.toPixel(0, 0);
        // Each axis is drawn only when the origin lies within the plot on that axis.
        if (o.x() >= t.plot.left() && o.x() <= t.plot.right())
            painter.drawLine(QPointF(o.x(), t.plot.top()), QPointF(o.x(), t.plot.bottom()));
        if (o.y() >= t.plot.top() && o.y() <= t.plot.bottom())
            painter.drawLine(QPointF(t.plot.left(), o.y()), QPointF(t.plot.right(), o.y()));
        if (s.pointsVisible)
            for (std::size_t i = 0; i < input.points.size(); ++i)
                DrawPointer(painter, s.pointStyle, at[i], r, input.points[i].colour);
        painter.restore();
    } else {
        DrawWalls(painter, input, PlotArea(input, size));
        // Farthest first, so nearer points cover them.
        std::vector<std::size_t> order(input.points.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // A stable sort keeps input order among points of equal depth.
        std::stable_sort(order.begin(), order.end(),
                         [&depth](std::size_t a, std::size_t c) { return depth[a] > depth[c]; });
        if (s.pointsVisible)
            for (const std::size_t i : order) {
                const auto &pt = input.points[i];
                if (s.shadow) {
                    // The shadow is offset by depth, or by 2 pixels when depth is not positive. It
                    // is painted before its point, so the point covers it.
                    const double off = s.depth > 0 ? s.depth : 2;
                    DrawPointer(painter, s.pointStyle, at[i] + QPointF(off, off), r, pt.colour.darker(250));
                }
                DrawPointer(painter, s.pointStyle, at[i], r, pt.colour);
            }
    }
    // The labels over every point, so none is hidden.
    DrawLabels(painter, input, LayoutLabels(input, at, LabelBounds(input, size)));
    painter.restore();
}

QImage RenderMapChart(const MapChartInput &input, const QSize &size)
{
    // DrawMapChart fills the whole size with the background, which covers the image's
    // uninitialised pixels.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    DrawMapChart(p, input, size);
    // Ends painting before the image is returned.
    p.end();
    return image;
}

} // namespace corvanel
