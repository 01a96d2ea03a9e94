/*
 * Lays out and paints bar and line charts, flat or in 3D, into a QPainter or an image. measure
 * sizes the bands around the plot (title, legend, axis labels and titles), and LayoutBarChart
 * takes them off the picture to get the plot rectangle and the axis ranges, plus a depth vector,
 * eye point and perspective for 3D. DrawBarChart calls both, so layout and painting always agree,
 * then paints in layers: background, titles, walls and grid, series clipped to the plot, then
 * axes, labels, point labels and legend over them. 3D bars go through drawBars3D, which collects
 * faces front to back (optionally culled against a Skyline) and paints them back to front.
 */
#include "platform/charts/BarChart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace corvanel
{

namespace
{

// Pixels kept free round the whole picture; Skyline declares its own kMargin, which hides this one
// inside that class.
constexpr int kMargin = 10;
constexpr int kGap = 4;

// Indices into chart.series of the visible series, in series order; the legend, the 3D rows and
// the 2D bar places all use this order, so 3D row r is the r-th visible series.
std::vector<int> visibleSeries(const ChartData &chart)
{
    std::vector<int> out;
    for (int i = 0; i < int(chart.series.size()); ++i)
        if (chart.series[std::size_t(i)].visible)
            out.push_back(i);
    return out;
}

// Turns CRLF and lone LF into CR before splitting, so "A\r\nB" and "A\nB" both give two lines; an
// empty title gives no lines, hence a zero-height band, but a title of spaces still counts one
// line.
QStringList titleLines(const QString &title)
{
    QString t = title;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return title.isEmpty() ? QStringList() : t.split(QLatin1Char('\r'));
}

// A font sized in pixels reports a point size of -1, so it only turns bold and keeps its size.
QFont boldFont(const QFont &base, double factor)
{
    QFont f = base;
    f.setBold(true);
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * factor);
    return f;
}

// An empty description or one QFont::fromString rejects yields fallback.
QFont fontOf(const QString &description, const QFont &fallback)
{
    QFont f;
    return !description.isEmpty() && f.fromString(description) ? f : fallback;
}

// Pixel sizes of the bands round the plot; zero means the band is left out.
struct Measures {
    QFont font, titleFont, leftFont, bottomFont, rightFont;
    int titleHeight = 0, legendWidth = 0, legendHeight = 0;
    int leftTitle = 0, leftLabels = 0, bottomLabels = 0, bottomTitle = 0, rightTitle = 0;
};

// Example for a legend of two series whose titles advance 30 and 50 px, font height 14: entries
// are 52 and 72 wide; in a top or bottom row legendWidth is 52+4+72+4 = 132, in a side column it
// is 72+8 = 80 wide and 2*(14+4)+4 = 40 high.
Measures measure(const ChartData &chart)
{
    Measures m;
    m.font = QFont();
    m.titleFont = ChartTitleFont(chart);
    m.leftFont = AxisTitleFont(chart.leftAxis);
    m.bottomFont = AxisTitleFont(chart.bottomAxis);
    m.rightFont = AxisTitleFont(chart.rightAxis);
    const QFontMetrics fm(m.font), tm(m.titleFont);
    const QStringList title = chart.title;
    bool anyTitle = false;
    for (const QString &l : title)
        anyTitle = anyTitle || !l.trimmed().isEmpty();
    // Once any line has text, every line of the title, blank ones too, takes a line of height,
    // matching the title drawing in DrawBarChart.
    m.titleHeight = anyTitle ? int(title.size()) * tm.height() + kGap : 0;
    if (chart.legendVisible) {
        const std::vector<int> shown = visibleSeries(chart);
        int widest = 0, sum = 0;
        for (int i : shown) {
            // Text plus a colour box as wide as a font line plus gaps; with the kGap added below
            // this equals the step DrawBarChart advances between row entries.
            const int w = fm.horizontalAdvance(chart.series[std::size_t(i)].title) + fm.height() + 2 * kGap;
            widest = std::max(widest, w);
            sum += w + kGap;
        }
        if (!shown.empty()) {
            if (chart.legendAlignment == LegendAlignment::Top ||
                chart.legendAlignment == LegendAlignment::Bottom) {
                m.legendHeight = fm.height() + 2 * kGap;
                m.legendWidth = sum;
            } else {
                m.legendWidth = widest + 2 * kGap;
                m.legendHeight = int(shown.size()) * (fm.height() + kGap) + kGap;
            }
        }
    }
    // Each axis title band is its line count times its own font's height, plus one gap when there
    // is any line.
    const int leftLines = int(titleLines(chart.leftAxis.title).size());
    m.leftTitle = leftLines * QFontMetrics(m.leftFont).height() + (leftLines ? kGap : 0);
    const AxisRange r = LeftAxisRange(chart);
    int widest = 0;
    // The same tick loop DrawBarChart runs; the 1e-6 of an increment keeps the last tick despite
    // rounding in the repeated addition, so 0..10 by 2.5 yields five labels.
    for (double v = r.minimum; v <= r.maximum + r.increment * 1e-6; v += r.increment)
        widest = std::max(widest, fm.horizontalAdvance(FormatAxisValue(v, chart.leftAxis.valueFormat)));
    // Room for the widest label, the gap and the 4-pixel tick mark DrawBarChart draws left of the
    // axis.
    m.leftLabels = widest + kGap + 4;
    m.bottomLabels = fm.height() + kGap + 4;
    const int bottomLines = int(titleLines(chart.bottomAxis.title).size());
    m.bottomTitle = bottomLines * QFontMetrics(m.bottomFont).height() + (bottomLines ? kGap : 0);
    const int rightLines = int(titleLines(chart.rightAxis.title).size());
    m.rightTitle = rightLines * QFontMetrics(m.rightFont).height() + (rightLines ? kGap : 0);
    return m;
}

// Style codes 1 to 4 pick dash patterns; any other code, zero or negative included, draws solid.
Qt::PenStyle gridPen(int style)
{
    switch (style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// The markers of one series, pen and brush set once.
void drawMarkers(QPainter &p, LineMarker marker, const QPolygonF &points, double r, const QColor &colour)
{
    // Stroked markers, no fill: Cross draws the upright pair of strokes, DiagonalCross the slanted
    // pair, Star both; all strokes go in one drawLines call.
    if (marker == LineMarker::Cross || marker == LineMarker::DiagonalCross || marker == LineMarker::Star) {
        p.setPen(QPen(colour, marker == LineMarker::Star ? 1.5 : 2));
        p.setBrush(Qt::NoBrush);
        QVector<QLineF> strokes;
        for (const QPointF &c : points) {
            if (marker != LineMarker::DiagonalCross) {
                strokes.append(QLineF(c.x() - r, c.y(), c.x() + r, c.y()));
                strokes.append(QLineF(c.x(), c.y() - r, c.x(), c.y() + r));
            }
            if (marker != LineMarker::Cross) {
                strokes.append(QLineF(c.x() - r, c.y() - r, c.x() + r, c.y() + r));
                strokes.append(QLineF(c.x() - r, c.y() + r, c.x() + r, c.y() - r));
            }
        }
        p.drawLines(strokes);
        return;
    }
    // Filled markers share a darker outline; rectangles are batched into a single drawRects.
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    if (marker == LineMarker::Rectangle) {
        QVector<QRectF> boxes;
        for (const QPointF &c : points)
            boxes.append(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        p.drawRects(boxes);
        return;
    }
    // Circle and the upward Triangle (apex at y - r, screen y growing down) are handled by name;
    // any other marker, DownTriangle among them, draws the triangle with its apex at the bottom.
    for (const QPointF &c : points) {
        if (marker == LineMarker::Circle)
            p.drawEllipse(c, r, r);
        else if (marker == LineMarker::Triangle)
            p.drawPolygon(QPolygonF{{c.x(), c.y() - r}, {c.x() + r, c.y() + r}, {c.x() - r, c.y() + r}});
        else
            p.drawPolygon(QPolygonF{{c.x(), c.y() + r}, {c.x() + r, c.y() - r}, {c.x() - r, c.y() - r}});
    }
}

void drawRotatedText(QPainter &p, const QRectF &box, const QString &text, bool up)
{
    p.save();
    p.translate(box.center());
    p.rotate(up ? -90 : 90);
    const QRectF r(-box.height() / 2, -box.width() / 2, box.height(), box.width());
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

// What the nearer series of a 3D chart already cover, per pixel column: one stretch of rows
// known to be painted over later. Boxes enter it row by row, front to back; a face of a row
// further back that lies inside it needs no painting, and a face that reaches below its top
// needs painting only down to there. Stretches keep a pixel's margin inside the boxes, faces
// are tested with another, so that edges and rounding never uncover a pixel.
class Skyline
{
  public:
    // Columns start with top at +1e30 and bottom at -1e30, so paintDownTo finds any face over an
    // empty column uncovered and paints it whole.
    explicit Skyline(int width)
        : m_top(std::size_t(std::max(0, width)), kEmpty), m_bottom(m_top.size(), -kEmpty)
    {
    }

    // A box: its front and back faces, pixel-aligned rectangles of the screen.
    void addBox(const QRectF &front, const QRectF &back)
    {
        // A column counts only when the whole pixel x..x+1 lies inside a face; where both faces
        // cover it, the top or bottom face joining them fills the rows between, so the union of
        // their rows is taken, while a column under one face alone takes that face's rows only.
        const double left = std::min(front.left(), back.left()),
                     right = std::max(front.right(), back.right());
        const int from = std::max(0, int(std::ceil(left))), to = std::min(width(), int(std::floor(right)));
        for (int x = from; x + 1 <= to; ++x) {
            const bool inFront = front.left() <= x && x + 1 <= front.right();
            const bool inBack = back.left() <= x && x + 1 <= back.right();
            double top, bottom;
            if (inFront && inBack) {
                top = std::min(front.top(), back.top());
                bottom = std::max(front.bottom(), back.bottom());
            } else if (inFront) {
                top = front.top();
                bottom = front.bottom();
            } else if (inBack) {
                top = back.top();
                bottom = back.bottom();
            } else {
                continue;
            }
            // The stretch is pulled in by kMargin at both ends; add drops it when that leaves
            // nothing, so boxes under about 2 px tall never cover anything.
            add(x, top + kMargin, bottom - kMargin);
        }
    }

    // How far down a face spanning the columns left..right and the rows top..bottom must be
    // painted: bottom when nothing covers it, top or less when all of it is covered.
    double paintDownTo(double left, double right, double top, double bottom) const
    {
        // One column beyond each side is checked too, so rounding at the face's edges cannot leave
        // a visible pixel unpainted.
        const int from = std::max(0, int(std::floor(left)) - 1);
        const int to = std::min(width() - 1, int(std::floor(right)) + 1);
        if (from > to)
            return top - 2 * kMargin; // off the picture
        double cover = -kEmpty;
        // Any column whose stretch ends above the face's bottom (plus margin) leaves the bottom
        // seen, and the whole face is painted; otherwise the face must be painted only down to the
        // lowest stretch top among the columns. Example: face rows 50..80 over columns covered
        // 60..200 and 55..200 gives 61.
        for (int x = from; x <= to; ++x) {
            if (m_bottom[std::size_t(x)] < bottom + kMargin)
                return bottom;
            cover = std::max(cover, m_top[std::size_t(x)]);
        }
        return cover + kMargin;
    }

  private:
    static constexpr double kEmpty = 1e30;
    static constexpr double kMargin = 1.0;

    int width() const { return int(m_top.size()); }

    // Each column keeps one stretch. Example: holding 100..150, a new 20..60 is apart and higher,
    // so it replaces it; a new 200..260 is apart and lower, so it is ignored; a new 140..180
    // merges into 100..180.
    void add(int x, double top, double bottom)
    {
        if (bottom <= top)
            return;
        double &t = m_top[std::size_t(x)], &b = m_bottom[std::size_t(x)];
        if (top <= b && bottom >= t) { // overlapping: the union is covered
            t = std::min(t, top);
            b = std::max(b, bottom);
        } else if (top < t) { // apart: keep the higher stretch, the one rows further back reach
            t = top;
            b = bottom;
        }
    }

    // Per column, screen rows of the covered stretch; y grows down, so a real stretch has top <
    // bottom.
    std::vector<double> m_top, m_bottom;
};

// Rounds the projected corners to whole pixels and orders them, so the rectangle has non-negative
// size whichever way the projection flipped it.
QRectF pixelRect(const QPointF &a, const QPointF &b)
{
    return QRectF(QPointF(std::round(std::min(a.x(), b.x())), std::round(std::min(a.y(), b.y()))),
                  QPointF(std::round(std::max(a.x(), b.x())), std::round(std::max(a.y(), b.y()))));
}

// One face of a 3D bar as it will be painted.
struct BarFace {
    enum Kind : unsigned char { Shadow, Front, Top, Bottom, Side };
    Kind kind;
    QPointF corner[4]; // a quadrilateral; Shadow and Front use corner[0] and corner[2] as a rectangle
};

// The 3D bars: series rows back to front; in a row the bars furthest from the viewer's side
// first, so that a bar's visible side is painted over by the neighbour that hides it. Faces
// that look away from the viewer are never painted (the faces towards it cover them).
void drawBars3D(QPainter &p, const ChartData &chart, const BarChartLayout &l, const std::vector<int> &shown,
                int width, bool cull)
{
    const ChartView3D &v = chart.view3D;
    const int n = int(shown.size());
    const double k = l.perspective;
    // Differentiating project at z = 0 gives an x change along depth of far.x - k * (x - eye.x);
    // the comparisons below use this to tell which way each face recedes. Example: with k = 0,
    // right sides show exactly when the depth runs to the right.
    const QPointF far = l.depth * (1.0 + k); // the viewer's side: see BarChartLayout::project
    // Each row owns 1/rows of the depth, and a bar fills barDepthPercent of its share: 3 rows at
    // 80% give 0.8/3, about 0.267, so row 1 spans depth 0.333 to 0.6.
    const double rowShare = std::clamp(v.barDepthPercent, 1, 100) / 100.0 / std::max(1, l.rows);
    Skyline sky(width);
    std::vector<std::vector<BarFace>> rows(std::size_t(std::max(0, n)));
    std::vector<std::pair<double, int>> order;
    std::vector<std::pair<QRectF, QRectF>> boxes;
    for (int row = 0; row < n; ++row) { // front to back: what is in front enters the skyline first
        const ChartSeries &s = chart.series[std::size_t(shown[std::size_t(row)])];
        const double z0 = l.rowDepth(row), z1 = z0 + rowShare;
        order.clear();
        for (int pt = 0; pt < int(s.points.size()); ++pt) {
            // Furthest from the viewer first: by the distance to its place across, or in a parallel
            // view (the viewer far off to the side the depth runs to) from the other end.
            const double centre = l.slotToX(pt);
            order.emplace_back(
                k > 0 ? -std::abs(k * (centre - l.eye.x()) - far.x()) : (far.x() < 0 ? -centre : centre), pt);
        }
        // Stable, so bars with equal keys keep their slot order.
        std::stable_sort(order.begin(), order.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<BarFace> &faces = rows[std::size_t(row)];
        boxes.clear();
        for (const auto &[key, pt] : order) {
            // In 3D each series has its own row, so each bar takes the whole group width (place 0
            // of 1).
            const QRectF r = l.barRect(0, 1, pt, s.points[std::size_t(pt)].value, v.barWidthPercent);
            const QRectF front = pixelRect(l.project(r.topLeft(), z0), l.project(r.bottomRight(), z0));
            const QRectF back = pixelRect(l.project(r.topLeft(), z1), l.project(r.bottomRight(), z1));
            boxes.emplace_back(front, back);
            // Without culling every face is kept. With culling, the face's bounding box is tested
            // against the skyline of the rows already processed, which are the nearer ones.
            auto push = [&](BarFace::Kind kind, QPointF a, QPointF b, QPointF c, QPointF d) {
                if (!cull) {
                    faces.push_back({kind, {a, b, c, d}});
                    return;
                }
                const double left = std::min({a.x(), b.x(), c.x(), d.x()});
                const double right = std::max({a.x(), b.x(), c.x(), d.x()});
                const double top = std::min({a.y(), b.y(), c.y(), d.y()});
                const double bottom = std::max({a.y(), b.y(), c.y(), d.y()});
                const double upTo = sky.paintDownTo(left, right, top, bottom);
                // Covered from its top down: nothing of it shows.
                if (upTo <= top - 1)
                    return; // wholly behind the nearer series
                if (upTo < bottom) {
                    // Cut off the covered lower part, where the cut runs below the face's top edge.
                    const double cut = upTo + 1;
                    if (kind == BarFace::Shadow || kind == BarFace::Front) {
                        c.setY(std::max(a.y() + 1, std::ceil(cut)));
                    } else if (kind == BarFace::Side && cut >= std::max(a.y(), b.y())) {
                        c.setY(std::min(c.y(), std::ceil(cut)));
                        d.setY(std::min(d.y(), std::ceil(cut)));
                    }
                }
                faces.push_back({kind, {a, b, c, d}});
            };
            if (v.barShadow) {
                // Three pixels right and up, pushed first among a bar's faces so the bar paints
                // over it.
                const QRectF shadow = front.translated(3, -3);
                push(BarFace::Shadow, shadow.topLeft(), shadow.topRight(), shadow.bottomRight(),
                     shadow.bottomLeft());
            }
            // A face looks towards the viewer when its far edge lies beyond its near one.
            if (k * (r.top() - l.eye.y()) > far.y())
                push(BarFace::Top, front.topLeft(), back.topLeft(), back.topRight(), front.topRight());
            else if (k * (r.bottom() - l.eye.y()) < far.y())
                push(BarFace::Bottom, front.bottomLeft(), back.bottomLeft(), back.bottomRight(),
                     front.bottomRight());
            // A right side shows when its back edge lies right of its front edge, a left side when
            // it lies left; a bar whose sides both recede inwards shows neither.
            if (k * (r.right() - l.eye.x()) < far.x())
                push(BarFace::Side, front.topRight(), back.topRight(), back.bottomRight(),
                     front.bottomRight());
            else if (k * (r.left() - l.eye.x()) > far.x())
                push(BarFace::Side, front.topLeft(), back.topLeft(), back.bottomLeft(), front.bottomLeft());
            push(BarFace::Front, front.topLeft(), front.topRight(), front.bottomRight(), front.bottomLeft());
        }
        // A row's boxes join the skyline only after all of its faces are pushed, so bars of one
        // row never hide one another here, only rows in front hide rows behind.
        if (cull)
            for (const auto &[front, back] : boxes)
                sky.addBox(front, back);
    }

    // Rows were collected front to back; painting starts at the back row so nearer rows cover it,
    // and within a row faces paint in pushed order: shadow, top or bottom, side, front.
    for (int row = n - 1; row >= 0; --row) {
        const int si = shown[std::size_t(row)];
        const QColor c = SeriesColor(chart, si);
        const QColor edge = c.darker(160), top = c.lighter(125), side = c.darker(130);
        const QColor shadow(0x60, 0x60, 0x60);
        const QPen edgePen(edge, 1);
        for (const BarFace &f : rows[std::size_t(row)]) {
            switch (f.kind) {
            case BarFace::Shadow:
                // Shadow and Front corners 0 and 2 are the rectangle's top-left and bottom-right,
                // as push stored them.
                p.fillRect(QRectF(f.corner[0], f.corner[2]).toRect(), shadow);
                break;
            case BarFace::Front: {
                // Integer rectangles take the raster engine's plain fill: the outline, then the
                // face inside it.
                const QRect r = QRectF(f.corner[0], f.corner[2]).toRect();
                p.fillRect(r, edge);
                // Bars 2 px or less across in either direction are filled in edge colour only.
                if (r.width() > 2 && r.height() > 2)
                    p.fillRect(r.adjusted(1, 1, -1, -1), c);
                break;
            }
            case BarFace::Top:
            case BarFace::Bottom:
            case BarFace::Side:
                p.setPen(edgePen);
                p.setBrush(f.kind == BarFace::Side ? side : top);
                p.drawConvexPolygon(f.corner, 4);
                break;
            }
        }
    }
}

} // namespace

// The chart's own title font when its description parses, otherwise the default font in bold at
// 1.2 times its point size.
QFont ChartTitleFont(const ChartData &chart)
{
    return fontOf(chart.titleFont, boldFont(QFont(), 1.2));
}

QFont AxisTitleFont(const ChartAxis &axis)
{
    return fontOf(axis.titleFont, QFont());
}

// Shifted by one and wrapped into 0..6 even for negative positions: position 0 gives Rectangle, 6
// gives Circle, -1 gives Circle.
LineMarker LineMarkerOf(int position)
{
    static const LineMarker byRemainder[7] = {
        LineMarker::Circle, LineMarker::Rectangle,    LineMarker::Triangle,     LineMarker::Cross,
        LineMarker::Star,   LineMarker::DownTriangle, LineMarker::DiagonalCross};
    return byRemainder[((position + 1) % 7 + 7) % 7];
}

// Cycles through the table by position, negative positions wrapping from its end: -1 gives the
// last entry.
QColor AutoSeriesColor(int position)
{
    static const QRgb colours[] = {0xFF0000, 0x00A000, 0xFFFF00, 0x0000FF, 0x808080,
                                   0xFF00FF, 0x000080, 0x008080, 0x800000, 0x800080,
                                   0x00FFFF, 0xC0C0C0, 0x008000, 0xFF8000, 0x400080};
    constexpr int n = int(sizeof(colours) / sizeof(colours[0]));
    return QColor(colours[((position % n) + n) % n]);
}

// The series' own colour wins when valid; a position outside the series list or an invalid colour
// falls back to the cycled colour.
QColor SeriesColor(const ChartData &chart, int position)
{
    const QColor own = position >= 0 && position < int(chart.series.size())
                           ? chart.series[std::size_t(position)].color
                           : QColor();
    return own.isValid() ? own : AutoSeriesColor(position);
}

// Reads a small number format: after the first '.', each '0' is a decimal always shown and each
// '#' one shown only when not zero; text after those digits is a suffix, and whatever precedes the
// dot is not shown. Without a dot, a leading run of '0', '#' and ',' is skipped, no grouping is
// done and the rest is the suffix. Example: "#,##0 %" with 3.7 gives "4 %".
QString FormatAxisValue(double value, const QString &format)
{
    int always = 0, optional = 0;
    QString suffix;
    const int dot = int(format.indexOf(QLatin1Char('.')));
    int end = 0;
    if (format.isEmpty()) {
        // No format: up to three decimals, trailing zeros dropped.
        optional = 3;
    } else {
        end = dot < 0 ? 0 : dot + 1;
        int i = end;
        while (i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#'))) {
            (format[i] == QLatin1Char('0') ? always : optional) += 1;
            ++i;
        }
        int digitsEnd = dot < 0 ? 0 : i;
        if (dot < 0)
            while (digitsEnd < format.size() &&
                   (format[digitsEnd] == QLatin1Char('0') || format[digitsEnd] == QLatin1Char('#') ||
                    format[digitsEnd] == QLatin1Char(',')))
                ++digitsEnd;
        suffix = format.mid(digitsEnd);
    }
    // Example: "0.0#" with 2.5 prints "2.50", and the trimming below leaves "2.5"; with no format,
    // 3 prints "3.000" and ends as "3".
    QString text = QString::number(value, 'f', always + optional);
    if (optional > 0) {
        int keep = int(text.size());
        const int point = int(text.indexOf(QLatin1Char('.')));
        // Trailing zeros go only among the optional decimals; the point goes too when no decimal
        // is left.
        while (keep > point + 1 + always && text[keep - 1] == QLatin1Char('0'))
            --keep;
        if (keep == point + 1)
            --keep;
        text.truncate(keep);
    }
    // A tiny negative value rounded to no decimals prints "-0"; it shows as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text + suffix;
}

// The longest series, visible or not, fixes how many slots the bottom axis has.
int PointCount(const ChartData &chart)
{
    std::size_t n = 0;
    for (const ChartSeries &s : chart.series)
        n = std::max(n, s.points.size());
    return int(n);
}

AxisRange LeftAxisRange(const ChartData &chart)
{
    AxisRange r;
    const ChartAxis &a = chart.leftAxis;
    // A manual range is used only when the axis is not automatic and maximum exceeds minimum; a
    // missing increment becomes a fifth of the span.
    if (!a.automatic && a.maximum > a.minimum) {
        r.minimum = a.minimum;
        r.maximum = a.maximum;
        r.increment = a.increment > 0 ? a.increment : (a.maximum - a.minimum) / 5;
    } else {
        // Starting lo and hi at 0 keeps zero inside an automatic range, so bars always have a
        // base; no data gives 0..1 by 0.2.
        double lo = 0, hi = 0;
        for (const ChartSeries &s : chart.series)
            for (const ChartPoint &p : s.points) {
                lo = std::min(lo, p.value);
                hi = std::max(hi, p.value);
            }
        if (hi <= lo)
            hi = lo + 1;
        // A fifth of the span rounded up to 1, 2, 2.5, 5 or 10 times a power of ten. Example:
        // values 0..37 give raw 7.4, step 10 and the range 0..40.
        const double raw = (hi - lo) / 5;
        const double power = std::pow(10.0, std::floor(std::log10(raw)));
        double step = power;
        for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
            if (f * power >= raw) {
                step = f * power;
                break;
            }
        r.increment = step;
        r.minimum = std::floor(lo / step) * step;
        r.maximum = std::ceil(hi / step) * step;
    }
    // Ticks are drawn every increment; far too many would only blacken the axis.
    if ((r.maximum - r.minimum) / r.increment > 200)
        r.increment = (r.maximum - r.minimum) / 200;
    return r;
}

// Positions are point indices with an increment of 1. Bar charts, and any chart of one point, get
// half a slot on each side so bars sit centred on slots: 4 points give -0.5..3.5; line charts run
// from the first point to the last, 0..3. A manual range is taken as it stands.
AxisRange BottomAxisRange(const ChartData &chart)
{
    AxisRange r;
    const ChartAxis &a = chart.bottomAxis;
    r.increment = 1;
    if (!a.automatic && a.maximum > a.minimum) {
        r.minimum = a.minimum;
        r.maximum = a.maximum;
        return r;
    }
    const int n = std::max(1, PointCount(chart));
    if (chart.kind == ChartKind::Bar || n == 1) {
        r.minimum = -0.5;
        r.maximum = n - 0.5;
    } else {
        r.minimum = 0;
        r.maximum = n - 1;
    }
    return r;
}

// Linear: the range minimum sits on the plot bottom and its maximum on the top; a zero or negative
// span counts as 1, avoiding a division by zero.
double BarChartLayout::valueToY(double value) const
{
    const double span = left.maximum - left.minimum;
    return plot.bottom() - (value - left.minimum) / (span > 0 ? span : 1) * plot.height();
}

// Linear from the bottom range minimum at the plot's left edge, with the same guard against a zero
// span.
double BarChartLayout::slotToX(double position) const
{
    const double span = bottom.maximum - bottom.minimum;
    return plot.left() + (position - bottom.minimum) / (span > 0 ? span : 1) * plot.width();
}

// Pixels per unit of position, one slot per point.
double BarChartLayout::slotWidth() const
{
    const double span = bottom.maximum - bottom.minimum;
    return plot.width() / (span > 0 ? span : 1);
}

// Bar k of n in slot p: the group takes widthPercent of the slot, centred on it, split evenly. The
// base is zero clamped into the range, so with 10..50 bars rise from 10; the value is clamped too,
// and negative values hang down. Example: slot 40 px at 80% gives a 32 px group, with bars 16 px
// wide when n = 2.
QRectF BarChartLayout::barRect(int k, int n, int p, double v, int widthPercent) const
{
    const double group = slotWidth() * std::clamp(widthPercent, 1, 100) / 100.0;
    const double each = group / std::max(1, n);
    const double x = slotToX(p) - group / 2 + k * each;
    const double base = valueToY(std::max(left.minimum, std::min(0.0, left.maximum)));
    const double top = valueToY(std::clamp(v, left.minimum, left.maximum));
    return QRectF(QPointF(x, std::min(top, base)), QPointF(x + each, std::max(top, base)));
}

// Row r starts at depth r/rows, the front row at 0; at least one row is assumed.
double BarChartLayout::rowDepth(int r) const
{
    return double(r) / std::max(1, rows);
}

QPointF BarChartLayout::project(const QPointF &front, double z) const
{
    // The viewer at the distance 1 / perspective in front of the eye point looks at a box whose
    // depth runs along `depth`: a point at depth z shrinks towards the eye point by 1 / (1 + kz)
    // and moves off along the depth by the same share of z (1 + k), so that the back wall's
    // centre lands at eye + depth whatever the perspective.
    const double k = perspective;
    // Example: k = 1 and z = 1 give a shrink of 0.5, so a front point 100 px from the eye lands 50
    // px from it, then moves by exactly depth.
    const double shrink = 1.0 / (1.0 + k * z);
    return eye + (front - eye) * shrink + depth * (z * (1.0 + k) * shrink);
}

BarChartLayout LayoutBarChart(const ChartData &chart, const QSize &size)
{
    const Measures m = measure(chart);
    BarChartLayout l;
    l.left = LeftAxisRange(chart);
    l.bottom = BottomAxisRange(chart);
    // The picture less its margins, then less the title band, the legend on its side (with a gap
    // beside a side legend), the axis bands and half a font line on top so the highest tick label
    // is not cut.
    QRectF area(kMargin, kMargin, size.width() - 2 * kMargin, size.height() - 2 * kMargin);
    area.setTop(area.top() + m.titleHeight);
    switch (chart.legendAlignment) {
    case LegendAlignment::Bottom:
        area.setBottom(area.bottom() - m.legendHeight);
        break;
    case LegendAlignment::Top:
        area.setTop(area.top() + m.legendHeight);
        break;
    case LegendAlignment::Left:
        area.setLeft(area.left() + m.legendWidth + (m.legendWidth ? kGap : 0));
        break;
    case LegendAlignment::Right:
        area.setRight(area.right() - m.legendWidth - (m.legendWidth ? kGap : 0));
        break;
    }
    area.setLeft(area.left() + m.leftTitle + m.leftLabels);
    area.setRight(area.right() - m.rightTitle - kGap);
    area.setBottom(area.bottom() - m.bottomLabels - m.bottomTitle);
    area.setTop(area.top() + QFontMetrics(m.font).height() / 2);
    if (chart.view3D.enabled) {
        const ChartView3D &v = chart.view3D;
        // A 3D layout has one depth row per visible series.
        l.rows = std::max(1, int(visibleSeries(chart).size()));
        // Zoom 73 is full size; below it the depth and the front face shrink, above it nothing
        // grows.
        const double scale = std::clamp(v.zoom, 1, 200) / 73.0;
        const double length = std::min(area.width(), area.height()) * 0.45 *
                              std::clamp(v.depthPercent, 1, 100) / 100.0 * std::min(1.0, scale);
        const double turn = (360 - v.rotation) * M_PI / 180.0;
        const double tilt = (360 - v.elevation) * M_PI / 180.0;
        // The sines of rotation and elevation are amplified and clamped to ±1, so moderate angles
        // already reach the full depth length. Example: rotation 20 gives a turn of 340°, sin
        // -0.342, times 2.2 is -0.75, so the depth runs 0.75 of its length to the left; an
        // orthogonal view uses 0.7 of it right and up.
        const double dx = v.orthogonal ? length * 0.7 : length * std::clamp(std::sin(turn) * 2.2, -1.0, 1.0);
        const double dy = v.orthogonal ? length * 0.7 : length * std::clamp(std::sin(tilt) * 2.5, -1.0, 1.0);
        l.depth = QPointF(dx, -dy);
        // The front face gives up the depth's extent on the side it runs to, so the back wall
        // stays inside the area.
        QRectF front = area;
        if (dx > 0)
            front.setRight(front.right() - dx);
        else
            front.setLeft(front.left() - dx);
        if (dy > 0)
            front.setTop(front.top() + dy);
        else
            front.setBottom(front.bottom() + dy);
        if (scale < 1) {
            const QPointF c = front.center();
            front = QRectF(c.x() - front.width() * scale / 2, c.y() - front.height() * scale / 2,
                           front.width() * scale, front.height() * scale);
        }
        l.plot = front;
        // Percent to 0..1; orthogonal forces 0, which makes project a parallel shift along the
        // depth.
        l.perspective = v.orthogonal ? 0.0 : std::clamp(v.perspective, 0, 100) / 100.0;
        l.eye = front.center();
    } else {
        l.plot = area;
    }
    // Keeps the plot at least a pixel each way on tiny pictures.
    if (l.plot.width() < 1)
        l.plot.setWidth(1);
    if (l.plot.height() < 1)
        l.plot.setHeight(1);
    return l;
}

void DrawBarChart(QPainter &p, const ChartData &chart, const QSize &size, const BarChartPaint &paint)
{
    const Measures m = measure(chart);
    const BarChartLayout l = LayoutBarChart(chart, size);
    const QFontMetrics fm(m.font);
    const std::vector<int> shown = visibleSeries(chart);
    const bool three = chart.view3D.enabled;
    // All painter state changed here is restored at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.setFont(m.font);

    // Titles.
    if (m.titleHeight > 0) {
        p.setFont(m.titleFont);
        const QFontMetrics tm(m.titleFont);
        // Every title line, blank ones too, one title-font line apart and centred across the whole
        // picture width.
        for (int i = 0; i < int(chart.title.size()); ++i)
            p.drawText(QRectF(0, kMargin + i * tm.height(), size.width(), tm.height()), Qt::AlignCenter,
                       chart.title[i]);
        p.setFont(m.font);
    }

    const QRectF &f = l.plot;
    // Walls and grid.
    const QRectF back = three ? QRectF(l.project(f.topLeft(), 1), l.project(f.bottomRight(), 1)) : f;
    if (three) {
        p.setPen(QPen(Qt::gray, 1));
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        p.drawRect(back);
        p.setBrush(QColor(0xE4, 0xE4, 0xE4));
        p.drawPolygon(QPolygonF{f.topLeft(), back.topLeft(), back.bottomLeft(), f.bottomLeft()});
        p.drawPolygon(QPolygonF{f.bottomLeft(), back.bottomLeft(), back.bottomRight(), f.bottomRight()});
    }
    const ChartAxis &la = chart.leftAxis;
    p.setBrush(Qt::NoBrush);
    for (double v = l.left.minimum; v <= l.left.maximum + l.left.increment * 1e-6; v += l.left.increment) {
        const double y = l.valueToY(v);
        // No grid line on the minimum, where the axis or floor already runs.
        if (la.grid && v > l.left.minimum + l.left.increment * 1e-6) {
            p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1, gridPen(la.gridStyle)));
            if (three) {
                // In 3D a grid line runs back along the left wall, then across the back wall.
                const QPointF far = l.project(QPointF(f.left(), y), 1);
                p.drawLine(QPointF(f.left(), y), far);
                p.drawLine(far, QPointF(back.right(), far.y()));
            } else {
                p.drawLine(QPointF(f.left(), y), QPointF(f.right(), y));
            }
        }
    }
    // Series.
    p.setClipRect(f.united(back).adjusted(0, -1, 1, 1).toAlignedRect());
    const int n = int(shown.size());
    if (chart.kind == ChartKind::Bar) {
        const int widthPercent = chart.view3D.barWidthPercent;
        if (three) {
            drawBars3D(p, chart, l, shown, size.width(), paint.cullHidden);
        } else {
            // Flat bars: the visible series stand side by side in each slot, series k in place k.
            for (int k = 0; k < n; ++k) {
                const int si = shown[std::size_t(k)];
                const ChartSeries &s = chart.series[std::size_t(si)];
                const QColor c = SeriesColor(chart, si);
                for (int pt = 0; pt < int(s.points.size()); ++pt) {
                    const QRectF r = l.barRect(k, n, pt, s.points[std::size_t(pt)].value, widthPercent);
                    if (chart.view3D.barShadow) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(QColor(0x60, 0x60, 0x60));
                        p.drawRect(r.translated(3, -3));
                    }
                    p.setPen(Qt::NoPen);
                    p.setBrush(c);
                    p.drawRect(r);
                    p.setPen(QPen(Qt::black, 1));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(r.adjusted(0, 0, -1, 0));
                }
            }
        }
    } else {
        // Lines are drawn segment by segment and without antialiasing: a stroke of a long wide
        // polyline, or antialiased wide segments, cost a hundred times more on the raster engine.
        p.setRenderHint(QPainter::Antialiasing, false);
        // In 3D the back row is drawn first so nearer ribbons cover it; flat lines go in series
        // order.
        for (int row = three ? n - 1 : 0; three ? row >= 0 : row < n; row += three ? -1 : 1) {
            const int si = shown[std::size_t(row)];
            const ChartSeries &s = chart.series[std::size_t(si)];
            const QColor c = SeriesColor(chart, si);
            QPolygonF line;
            for (int pt = 0; pt < int(s.points.size()); ++pt)
                line << QPointF(l.slotToX(pt), l.valueToY(std::clamp(s.points[std::size_t(pt)].value,
                                                                     l.left.minimum, l.left.maximum)));
            if (three) {
                // Each ribbon fills 80% of its row's depth.
                const double z0 = l.rowDepth(row), z1 = z0 + 0.8 / std::max(1, l.rows);
                QPolygonF nearEdge, farEdge;
                for (const QPointF &q : line) {
                    nearEdge << l.project(q, z0);
                    farEdge << l.project(q, z1);
                }
                p.setPen(QPen(c.darker(160), 1));
                const QColor rising = c.lighter(115);
                for (int k = 0; k + 1 < line.size(); ++k) {
                    const QPointF a = nearEdge[k], b = nearEdge[k + 1];
                    // Segments that climb on screen are filled lighter.
                    p.setBrush(b.y() < a.y() ? rising : c);
                    const QPointF quad[4] = {a, b, farEdge[k + 1], farEdge[k]};
                    p.drawConvexPolygon(quad, 4);
                }
            } else {
                // Two pixels wide: two one-pixel strokes, one pixel apart (the one-pixel pen has the
                // raster engine's fast path, a wider pen goes through its stroker).
                p.setPen(QPen(c, 1));
                p.setBrush(Qt::NoBrush);
                QVector<QLineF> segments;
                segments.reserve(line.size());
                for (int k = 0; k + 1 < line.size(); ++k)
                    segments.append(QLineF(line[k], line[k + 1]));
                p.drawLines(segments);
                // The second pass is shifted across each segment: steep segments one pixel right,
                // flat ones one pixel down.
                for (QLineF &segment : segments)
                    segment.translate(std::abs(segment.dy()) > std::abs(segment.dx()) ? QPointF(1, 0)
                                                                                      : QPointF(0, 1));
                p.drawLines(segments);
                // Markers follow the series index, not the row, so a series keeps its marker when
                // others are hidden.
                drawMarkers(p, LineMarkerOf(si), line, 3, c);
            }
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.setClipping(false);

    // Axes over the series.
    p.setPen(QPen(Qt::black, 1));
    // The axes lie on the front plot's left and bottom edges.
    p.drawLine(f.topLeft(), f.bottomLeft());
    p.drawLine(f.bottomLeft(), f.bottomRight());

    // The axes' values, labels and titles over the series too, which a view from the left or
    // from below carries out over them.
    p.setPen(Qt::black);
    // Tick labels are right-aligned in a box ending 6 px left of the axis, past the 4 px tick.
    for (double v = l.left.minimum; v <= l.left.maximum + l.left.increment * 1e-6; v += l.left.increment) {
        const double y = l.valueToY(v);
        p.drawLine(QPointF(f.left() - 4, y), QPointF(f.left(), y));
        p.drawText(QRectF(f.left() - m.leftLabels - 2, y - fm.height() / 2.0, m.leftLabels - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, FormatAxisValue(v, la.valueFormat));
    }
    // Axis titles, each in its font.
    p.setPen(Qt::black);
    p.setFont(m.leftFont);
    // The left title is turned to read upwards, left of the tick labels; the right title reads
    // downwards at the right edge, left of a right-hand legend.
    if (m.leftTitle > 0)
        drawRotatedText(p, QRectF(f.left() - m.leftLabels - m.leftTitle, f.top(), m.leftTitle, f.height()),
                        titleLines(la.title).join(QLatin1Char('\n')), true);
    p.setFont(m.bottomFont);
    if (m.bottomTitle > 0)
        p.drawText(QRectF(f.left(), f.bottom() + m.bottomLabels, f.width(), m.bottomTitle), Qt::AlignCenter,
                   titleLines(chart.bottomAxis.title).join(QLatin1Char('\n')));
    p.setFont(m.rightFont);
    if (m.rightTitle > 0)
        drawRotatedText(
            p,
            QRectF(size.width() - kMargin - m.rightTitle -
                       (chart.legendAlignment == LegendAlignment::Right ? m.legendWidth + kGap : 0),
                   f.top(), m.rightTitle, f.height()),
            titleLines(chart.rightAxis.title).join(QLatin1Char('\n')), false);
    p.setFont(m.font);

    // Point labels under their slots.
    const int points = PointCount(chart);
    // A slot's label comes from the first series, visible or not, that has that point; slots more
    // than a pixel outside the plot, as a manual range can make, are skipped. The label box is at
    // least a slot wide and widens to fit a longer label.
    for (int pt = 0; pt < points; ++pt) {
        QString label;
        for (const ChartSeries &s : chart.series)
            if (std::size_t(pt) < s.points.size()) {
                label = s.points[std::size_t(pt)].label;
                break;
            }
        const double x = l.slotToX(pt);
        if (x < f.left() - 1 || x > f.right() + 1)
            continue;
        p.drawLine(QPointF(x, f.bottom()), QPointF(x, f.bottom() + 4));
        const double w = std::max(l.slotWidth(), double(fm.horizontalAdvance(label) + 4));
        p.drawText(QRectF(x - w / 2, f.bottom() + 4, w, fm.height()), Qt::AlignHCenter | Qt::AlignTop, label);
    }

    // Legend.
    if (chart.legendVisible && !shown.empty()) {
        // Colour boxes are a font line less 4 px square, set 2 px down; a top or bottom legend is
        // centred, kept off the margin and shifted by legendOffset, a side legend is shifted down
        // by it, and entries step by the widths measure counted.
        const int box = fm.height() - 4;
        QPointF at;
        const bool row =
            chart.legendAlignment == LegendAlignment::Top || chart.legendAlignment == LegendAlignment::Bottom;
        if (row) {
            const double y = chart.legendAlignment == LegendAlignment::Bottom
                                 ? size.height() - kMargin - m.legendHeight
                                 : kMargin + m.titleHeight;
            at = QPointF(std::max<double>(kMargin, (size.width() - m.legendWidth) / 2.0) + chart.legendOffset,
                         y + kGap);
        } else {
            const double x = chart.legendAlignment == LegendAlignment::Left
                                 ? kMargin
                                 : size.width() - kMargin - m.legendWidth;
            at = QPointF(x + kGap, kMargin + m.titleHeight + chart.legendOffset + kGap);
        }
        for (int si : shown) {
            const QString &title = chart.series[std::size_t(si)].title;
            p.setPen(Qt::black);
            p.setBrush(SeriesColor(chart, si));
            p.drawRect(QRectF(at.x(), at.y() + 2, box, box));
            p.drawText(QPointF(at.x() + box + kGap, at.y() + fm.ascent()), title);
            if (row)
                at.rx() += fm.horizontalAdvance(title) + fm.height() + 3 * kGap;
            else
                at.ry() += fm.height() + kGap;
        }
    }
    p.restore();
}

// An RGB32 image of size, filled white and painted by DrawBarChart.
QImage RenderBarChart(const ChartData &chart, const QSize &size, const BarChartPaint &paint)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawBarChart(p, chart, size, paint);
    return image;
}

} // namespace corvanel
