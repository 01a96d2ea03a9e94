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

constexpr int kMargin = 10;
constexpr int kGap = 4;

std::vector<int> visibleSeries(const ChartData &chart)
{
    std::vector<int> out;
    for (int i = 0; i < int(chart.series.size()); ++i)
        if (chart.series[std::size_t(i)].visible)
            out.push_back(i);
    return out;
}

QStringList titleLines(const QString &title)
{
    QString t = title;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return title.isEmpty() ? QStringList() : t.split(QLatin1Char('\r'));
}

QFont boldFont(const QFont &base, double factor)
{
    QFont f = base;
    f.setBold(true);
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * factor);
    return f;
}

struct Measures {
    QFont font, titleFont;
    int titleHeight = 0, legendWidth = 0, legendHeight = 0;
    int leftTitle = 0, leftLabels = 0, bottomLabels = 0, bottomTitle = 0, rightTitle = 0;
};

Measures measure(const ChartData &chart)
{
    Measures m;
    m.font = QFont();
    m.titleFont = boldFont(m.font, 1.2);
    const QFontMetrics fm(m.font), tm(m.titleFont);
    const QStringList title = chart.title;
    bool anyTitle = false;
    for (const QString &l : title)
        anyTitle = anyTitle || !l.trimmed().isEmpty();
    m.titleHeight = anyTitle ? int(title.size()) * tm.height() + kGap : 0;
    if (chart.legendVisible) {
        const std::vector<int> shown = visibleSeries(chart);
        int widest = 0, sum = 0;
        for (int i : shown) {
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
    const int leftLines = int(titleLines(chart.leftAxis.title).size());
    m.leftTitle = leftLines * fm.height() + (leftLines ? kGap : 0);
    const AxisRange r = LeftAxisRange(chart);
    int widest = 0;
    for (double v = r.minimum; v <= r.maximum + r.increment * 1e-6; v += r.increment)
        widest = std::max(widest, fm.horizontalAdvance(FormatAxisValue(v, chart.leftAxis.valueFormat)));
    m.leftLabels = widest + kGap + 4;
    m.bottomLabels = fm.height() + kGap + 4;
    const int bottomLines = int(titleLines(chart.bottomAxis.title).size());
    m.bottomTitle = bottomLines * fm.height() + (bottomLines ? kGap : 0);
    const int rightLines = int(titleLines(chart.rightAxis.title).size());
    m.rightTitle = rightLines * fm.height() + (rightLines ? kGap : 0);
    return m;
}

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
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    if (marker == LineMarker::Rectangle) {
        QVector<QRectF> boxes;
        for (const QPointF &c : points)
            boxes.append(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        p.drawRects(boxes);
        return;
    }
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

} // namespace

LineMarker LineMarkerOf(int position)
{
    static const LineMarker byRemainder[7] = {
        LineMarker::Circle, LineMarker::Rectangle,    LineMarker::Triangle,     LineMarker::Cross,
        LineMarker::Star,   LineMarker::DownTriangle, LineMarker::DiagonalCross};
    return byRemainder[((position + 1) % 7 + 7) % 7];
}

QColor AutoSeriesColor(int position)
{
    static const QRgb colours[] = {0xFF0000, 0x00A000, 0xFFFF00, 0x0000FF, 0x808080,
                                   0xFF00FF, 0x000080, 0x008080, 0x800000, 0x800080,
                                   0x00FFFF, 0xC0C0C0, 0x008000, 0xFF8000, 0x400080};
    constexpr int n = int(sizeof(colours) / sizeof(colours[0]));
    return QColor(colours[((position % n) + n) % n]);
}

QColor SeriesColor(const ChartData &chart, int position)
{
    const QColor own = position >= 0 && position < int(chart.series.size())
                           ? chart.series[std::size_t(position)].color
                           : QColor();
    return own.isValid() ? own : AutoSeriesColor(position);
}

QString FormatAxisValue(double value, const QString &format)
{
    int always = 0, optional = 0;
    QString suffix;
    const int dot = int(format.indexOf(QLatin1Char('.')));
    int end = 0;
    if (format.isEmpty()) {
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
    QString text = QString::number(value, 'f', always + optional);
    if (optional > 0) {
        int keep = int(text.size());
        const int point = int(text.indexOf(QLatin1Char('.')));
        while (keep > point + 1 + always && text[keep - 1] == QLatin1Char('0'))
            --keep;
        if (keep == point + 1)
            --keep;
        text.truncate(keep);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text + suffix;
}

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
    if (!a.automatic && a.maximum > a.minimum) {
        r.minimum = a.minimum;
        r.maximum = a.maximum;
        r.increment = a.increment > 0 ? a.increment : (a.maximum - a.minimum) / 5;
    } else {
        double lo = 0, hi = 0;
        for (const ChartSeries &s : chart.series)
            for (const ChartPoint &p : s.points) {
                lo = std::min(lo, p.value);
                hi = std::max(hi, p.value);
            }
        if (hi <= lo)
            hi = lo + 1;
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

double BarChartLayout::valueToY(double value) const
{
    const double span = left.maximum - left.minimum;
    return plot.bottom() - (value - left.minimum) / (span > 0 ? span : 1) * plot.height();
}

double BarChartLayout::slotToX(double position) const
{
    const double span = bottom.maximum - bottom.minimum;
    return plot.left() + (position - bottom.minimum) / (span > 0 ? span : 1) * plot.width();
}

double BarChartLayout::slotWidth() const
{
    const double span = bottom.maximum - bottom.minimum;
    return plot.width() / (span > 0 ? span : 1);
}

QRectF BarChartLayout::barRect(int k, int n, int p, double v, int widthPercent) const
{
    const double group = slotWidth() * std::clamp(widthPercent, 1, 100) / 100.0;
    const double each = group / std::max(1, n);
    const double x = slotToX(p) - group / 2 + k * each;
    const double base = valueToY(std::max(left.minimum, std::min(0.0, left.maximum)));
    const double top = valueToY(std::clamp(v, left.minimum, left.maximum));
    return QRectF(QPointF(x, std::min(top, base)), QPointF(x + each, std::max(top, base)));
}

QPointF BarChartLayout::rowOffset(int r) const
{
    return depth * (double(r) / std::max(1, rows));
}

BarChartLayout LayoutBarChart(const ChartData &chart, const QSize &size)
{
    const Measures m = measure(chart);
    BarChartLayout l;
    l.left = LeftAxisRange(chart);
    l.bottom = BottomAxisRange(chart);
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
        l.rows = std::max(1, int(visibleSeries(chart).size()));
        const double scale = std::clamp(v.zoom, 1, 200) / 73.0;
        const double length = std::min(area.width(), area.height()) * 0.45 *
                              std::clamp(v.depthPercent, 1, 100) / 100.0 * std::min(1.0, scale) *
                              (1 + std::clamp(v.perspective, 0, 100) / 200.0);
        const double turn = (360 - v.rotation) * M_PI / 180.0;
        const double tilt = (360 - v.elevation) * M_PI / 180.0;
        const double dx = v.orthogonal ? length * 0.7 : length * std::clamp(std::sin(turn) * 2.2, -1.0, 1.0);
        const double dy = v.orthogonal ? length * 0.7 : length * std::clamp(std::sin(tilt) * 2.5, -1.0, 1.0);
        l.depth = QPointF(dx, -dy);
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
    } else {
        l.plot = area;
    }
    if (l.plot.width() < 1)
        l.plot.setWidth(1);
    if (l.plot.height() < 1)
        l.plot.setHeight(1);
    return l;
}

void DrawBarChart(QPainter &p, const ChartData &chart, const QSize &size)
{
    const Measures m = measure(chart);
    const BarChartLayout l = LayoutBarChart(chart, size);
    const QFontMetrics fm(m.font);
    const std::vector<int> shown = visibleSeries(chart);
    const bool three = chart.view3D.enabled;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.setFont(m.font);

    // Titles.
    if (m.titleHeight > 0) {
        p.setFont(m.titleFont);
        const QFontMetrics tm(m.titleFont);
        for (int i = 0; i < int(chart.title.size()); ++i)
            p.drawText(QRectF(0, kMargin + i * tm.height(), size.width(), tm.height()), Qt::AlignCenter,
                       chart.title[i]);
        p.setFont(m.font);
    }

    const QRectF &f = l.plot;
    const QPointF d = l.depth;
    // Walls and grid.
    if (three) {
        p.setPen(QPen(Qt::gray, 1));
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        p.drawRect(f.translated(d));
        p.setBrush(QColor(0xE4, 0xE4, 0xE4));
        p.drawPolygon(QPolygonF{f.topLeft(), f.topLeft() + d, f.bottomLeft() + d, f.bottomLeft()});
        p.drawPolygon(QPolygonF{f.bottomLeft(), f.bottomLeft() + d, f.bottomRight() + d, f.bottomRight()});
    }
    const ChartAxis &la = chart.leftAxis;
    p.setBrush(Qt::NoBrush);
    for (double v = l.left.minimum; v <= l.left.maximum + l.left.increment * 1e-6; v += l.left.increment) {
        const double y = l.valueToY(v);
        if (la.grid && v > l.left.minimum + l.left.increment * 1e-6) {
            p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1, gridPen(la.gridStyle)));
            if (three) {
                p.drawLine(QPointF(f.left(), y), QPointF(f.left(), y) + d);
                p.drawLine(QPointF(f.left(), y) + d, QPointF(f.right(), y) + d);
            } else {
                p.drawLine(QPointF(f.left(), y), QPointF(f.right(), y));
            }
        }
        p.setPen(Qt::black);
        p.drawLine(QPointF(f.left() - 4, y), QPointF(f.left(), y));
        p.drawText(QRectF(f.left() - m.leftLabels - 2, y - fm.height() / 2.0, m.leftLabels - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, FormatAxisValue(v, la.valueFormat));
    }
    // Axis titles.
    p.setPen(Qt::black);
    if (m.leftTitle > 0)
        drawRotatedText(p, QRectF(f.left() - m.leftLabels - m.leftTitle, f.top(), m.leftTitle, f.height()),
                        titleLines(la.title).join(QLatin1Char('\n')), true);
    if (m.bottomTitle > 0)
        p.drawText(QRectF(f.left(), f.bottom() + m.bottomLabels, f.width(), m.bottomTitle), Qt::AlignCenter,
                   titleLines(chart.bottomAxis.title).join(QLatin1Char('\n')));
    if (m.rightTitle > 0)
        drawRotatedText(
            p,
            QRectF(size.width() - kMargin - m.rightTitle -
                       (chart.legendAlignment == LegendAlignment::Right ? m.legendWidth + kGap : 0),
                   f.top(), m.rightTitle, f.height()),
            titleLines(chart.rightAxis.title).join(QLatin1Char('\n')), false);

    // Point labels under their slots.
    const int points = PointCount(chart);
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

    // Series.
    p.setClipRect((QRectF(f.left(), std::min(f.top(), f.top() + d.y()) - 1, f.width() + std::abs(d.x()) + 1,
                          f.height() + std::abs(d.y()) + 2))
                      .toAlignedRect());
    const int n = int(shown.size());
    if (chart.kind == ChartKind::Bar) {
        const int widthPercent = chart.view3D.barWidthPercent;
        if (three) {
            for (int row = n - 1; row >= 0; --row) {
                const int si = shown[std::size_t(row)];
                const ChartSeries &s = chart.series[std::size_t(si)];
                const QColor c = SeriesColor(chart, si);
                const QPen edge(c.darker(160), 1);
                const QBrush topBrush(c.lighter(125)), sideBrush(c.darker(130)), frontBrush(c);
                const QPointF off = l.rowOffset(row);
                const QPointF deep = d / double(std::max(1, l.rows)) *
                                     (std::clamp(chart.view3D.barDepthPercent, 1, 100) / 100.0);
                std::vector<int> order(s.points.size());
                for (std::size_t i = 0; i < order.size(); ++i)
                    order[i] = int(i);
                if (d.x() < 0)
                    std::reverse(order.begin(), order.end());
                for (int pt : order) {
                    const QRectF r =
                        l.barRect(0, 1, pt, s.points[std::size_t(pt)].value, widthPercent).translated(off);
                    if (chart.view3D.barShadow) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(QColor(0x60, 0x60, 0x60));
                        p.drawRect(r.translated(3, -3));
                    }
                    p.setPen(edge);
                    p.setBrush(topBrush);
                    p.drawPolygon(
                        QPolygonF{r.topLeft(), r.topLeft() + deep, r.topRight() + deep, r.topRight()});
                    p.setBrush(sideBrush);
                    if (deep.x() >= 0)
                        p.drawPolygon(QPolygonF{r.topRight(), r.topRight() + deep, r.bottomRight() + deep,
                                                r.bottomRight()});
                    else
                        p.drawPolygon(QPolygonF{r.topLeft(), r.topLeft() + deep, r.bottomLeft() + deep,
                                                r.bottomLeft()});
                    p.setBrush(frontBrush);
                    p.drawRect(r);
                }
            }
        } else {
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
        for (int row = three ? n - 1 : 0; three ? row >= 0 : row < n; row += three ? -1 : 1) {
            const int si = shown[std::size_t(row)];
            const ChartSeries &s = chart.series[std::size_t(si)];
            const QColor c = SeriesColor(chart, si);
            QPolygonF line;
            for (int pt = 0; pt < int(s.points.size()); ++pt)
                line << QPointF(l.slotToX(pt), l.valueToY(std::clamp(s.points[std::size_t(pt)].value,
                                                                     l.left.minimum, l.left.maximum)));
            if (three) {
                const QPointF off = l.rowOffset(row);
                const QPointF deep = d / double(std::max(1, l.rows)) * 0.8;
                p.setPen(QPen(c.darker(160), 1));
                for (int k = 0; k + 1 < line.size(); ++k) {
                    const QPointF a = line[k] + off, b = line[k + 1] + off;
                    p.setBrush(b.y() < a.y() ? c.lighter(115) : c);
                    p.drawPolygon(QPolygonF{a, b, b + deep, a + deep});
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
                for (QLineF &segment : segments)
                    segment.translate(std::abs(segment.dy()) > std::abs(segment.dx()) ? QPointF(1, 0)
                                                                                      : QPointF(0, 1));
                p.drawLines(segments);
                drawMarkers(p, LineMarkerOf(si), line, 3, c);
            }
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.setClipping(false);

    // Axes over the series.
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(f.topLeft(), f.bottomLeft());
    p.drawLine(f.bottomLeft(), f.bottomRight());

    // Legend.
    if (chart.legendVisible && !shown.empty()) {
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

QImage RenderBarChart(const ChartData &chart, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawBarChart(p, chart, size);
    return image;
}

} // namespace corvanel
