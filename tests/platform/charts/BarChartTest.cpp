// Bar and line charts read back pixel by pixel: bar heights follow their values on a known
// axis, bars of one point stand side by side, line markers sit on their values, the 3D view
// draws boxes that follow rotation and elevation, leaving out hidden faces changes no pixel,
// the perspective draws depth edges that converge, and axis values take their format.

#include "platform/charts/BarChart.h"

#include <QImage>
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>

#include <cmath>
#include <tuple>

using namespace corvanel;

namespace
{

QRgb rgb(const QColor &c)
{
    return c.rgb() & 0xFFFFFF;
}

QRgb at(const QImage &image, double x, double y)
{
    return image.pixel(int(std::floor(x)), int(std::floor(y))) & 0xFFFFFF;
}

// Pixels of the colour in the column x.
int columnRun(const QImage &image, int x, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += (image.pixel(x, y) & 0xFFFFFF) == rgb(c);
    return n;
}

// A chart whose value axis runs from 0 to maximum in steps of increment, in 3D when asked.
ChartData fixedAxis(double maximum, double increment, bool threeD = false)
{
    ChartData c;
    c.leftAxis.automatic = false;
    c.leftAxis.minimum = 0;
    c.leftAxis.maximum = maximum;
    c.leftAxis.increment = increment;
    c.view3D.enabled = threeD;
    return c;
}

ChartData twoSeries()
{
    ChartData c = fixedAxis(10, 2);
    c.title = QStringList{QStringLiteral("Count of Code frequency by REGION")};
    c.leftAxis.title = QStringLiteral("Count");
    c.bottomAxis.title = QStringLiteral("REGION");
    c.series = {{QStringLiteral("A"), QColor(200, 0, 0), {{"North", 10}, {"South", 5}, {"East", 2.5}}},
                {QStringLiteral("B"), QColor(0, 0, 200), {{"North", 4}, {"South", 0}, {"East", 7.5}}}};
    return c;
}

// Pixels that differ between two pictures of one size.
int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

// Saved for a look when CORVANEL_GRAB_DIR names a folder.
void keep(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVANEL_GRAB_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Series of varied heights, some bars 0 and some at the axis's top, standing close together.
ChartData crowded(int seriesCount, int pointCount)
{
    ChartData c = fixedAxis(20, 5, true);
    for (int s = 0; s < seriesCount; ++s) {
        ChartSeries series;
        series.title = QStringLiteral("S%1").arg(s);
        for (int p = 0; p < pointCount; ++p) {
            const int h = (s * 7 + p * 13 + s * p * 3) % 23; // 0..22: zeros and values over the top
            series.points.push_back({QStringLiteral("P%1").arg(p), h % 5 == 0 ? 0.0 : double(h)});
        }
        c.series.push_back(series);
    }
    return c;
}

} // namespace

TEST(BarChart2D, BarHeightsFollowTheirValues)
{
    const ChartData c = twoSeries();
    const QSize size(480, 320);
    const QImage image = RenderBarChart(c, size);
    const BarChartLayout l = LayoutBarChart(c, size);
    ASSERT_GT(l.plot.height(), 150);
    // Three slots across the plot, the bars of one point side by side within 70 % of the slot.
    EXPECT_NEAR(l.slotWidth(), l.plot.width() / 3, 1e-9);
    for (int s = 0; s < 2; ++s) {
        const ChartSeries &series = c.series[std::size_t(s)];
        for (int p = 0; p < 3; ++p) {
            const double v = series.points[std::size_t(p)].value;
            const double slotLeft = l.plot.left() + p * l.plot.width() / 3;
            const double group = l.plot.width() / 3 * 0.7;
            const double x = slotLeft + (l.plot.width() / 3 - group) / 2 + group / 4 + s * group / 2;
            const int height = columnRun(image, int(x), series.color);
            EXPECT_NEAR(height, v / 10 * l.plot.height(), 2.0) << s << "," << p;
            if (v > 0) {
                const double top = l.plot.bottom() - v / 10 * l.plot.height();
                EXPECT_EQ(at(image, x, top + 3), rgb(series.color)) << s << "," << p;
                EXPECT_NE(at(image, x, top - 3), rgb(series.color)) << s << "," << p;
            }
        }
    }
}

TEST(BarChart2D, LineMarkersSitOnTheirValuesWithThePositionsStyle)
{
    ChartData c = twoSeries();
    c.kind = ChartKind::Line;
    c.bottomAxis.automatic = false;
    c.bottomAxis.minimum = -0.05;
    c.bottomAxis.maximum = 2.05;
    const QSize size(480, 320);
    const QImage image = RenderBarChart(c, size);
    const BarChartLayout l = LayoutBarChart(c, size);
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 3; ++p) {
            const double v = c.series[std::size_t(s)].points[std::size_t(p)].value;
            const double x = l.plot.left() + (p + 0.05) / 2.1 * l.plot.width();
            EXPECT_NEAR(l.slotToX(p), x, 1e-9);
            const double y = l.plot.bottom() - v / 10 * l.plot.height();
            if (v > 0 && v < 10) {
                EXPECT_EQ(at(image, x, y), rgb(c.series[std::size_t(s)].color)) << s << "," << p;
            }
        }
    const LineMarker expected[] = {LineMarker::Rectangle, LineMarker::Triangle,     LineMarker::Cross,
                                   LineMarker::Star,      LineMarker::DownTriangle, LineMarker::DiagonalCross,
                                   LineMarker::Circle,    LineMarker::Rectangle};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(LineMarkerOf(i), expected[i]) << i;
}

TEST(BarChart3D, BoxesFollowRotationAndElevation)
{
    ChartData c = twoSeries();
    c.view3D.enabled = true;
    const QSize size(480, 320);
    const BarChartLayout l = LayoutBarChart(c, size);
    EXPECT_GT(l.depth.x(), 0); // the default view runs off to the right and up
    EXPECT_LT(l.depth.y(), 0);
    EXPECT_EQ(l.rows, 2);
    const QImage image = RenderBarChart(c, size);
    // The front series' front face and its lighter top.
    const QRectF front = l.barRect(0, 1, 0, 10, 70);
    EXPECT_EQ(at(image, front.center().x(), front.center().y()), rgb(QColor(200, 0, 0)));
    EXPECT_EQ(at(image, front.center().x() + 2, front.top() - 2), rgb(QColor(200, 0, 0).lighter(125)));

    ChartData turned = c;
    turned.view3D.rotation = 20; // past the front: the depth runs off to the left
    turned.view3D.elevation = 10;
    const BarChartLayout t = LayoutBarChart(turned, size);
    EXPECT_LT(t.depth.x(), 0);
    EXPECT_GT(t.depth.y(), 0);
    EXPECT_NE(RenderBarChart(turned, size), image);
}

TEST(BarChart3D, LeavingOutHiddenFacesChangesNoPixel)
{
    struct View {
        const char *name;
        int rotation, elevation, perspective;
        bool orthogonal, shadow;
        int width, depth, series, points;
    };
    const View views[] = {
        {"default", 341, 344, 25, false, false, 70, 100, 12, 15},
        {"parallel", 341, 344, 0, false, false, 70, 100, 12, 15},
        {"strong", 341, 344, 100, false, false, 70, 100, 12, 15},
        {"from the left and below", 20, 10, 40, false, false, 70, 100, 12, 15},
        {"parallel from the left and below", 20, 10, 0, false, false, 90, 100, 12, 15},
        {"orthogonal", 341, 344, 25, true, false, 70, 100, 12, 15},
        {"touching bars", 345, 340, 25, false, false, 100, 100, 10, 12},
        {"thin rows with shadows", 341, 344, 25, false, true, 60, 40, 10, 12},
        {"many series", 350, 348, 25, false, false, 80, 100, 40, 30},
        {"two series", 341, 344, 25, false, false, 70, 100, 2, 5},
    };
    const QSize size(640, 420);
    for (const View &v : views) {
        ChartData c = crowded(v.series, v.points);
        c.view3D.rotation = v.rotation;
        c.view3D.elevation = v.elevation;
        c.view3D.perspective = v.perspective;
        c.view3D.orthogonal = v.orthogonal;
        c.view3D.barShadow = v.shadow;
        c.view3D.barWidthPercent = v.width;
        c.view3D.barDepthPercent = v.depth;
        const QImage culled = RenderBarChart(c, size);
        BarChartPaint everything;
        everything.cullHidden = false;
        const QImage full = RenderBarChart(c, size, everything);
        keep(culled, QStringLiteral("bars3d-") + QString::fromLatin1(v.name).replace(QLatin1Char(' '), '-'));
        EXPECT_EQ(differingPixels(culled, full), 0) << v.name;
        // The picture is not blank: the front series' colour shows.
        int front = 0;
        for (int x = 0; x < size.width(); x += 3)
            front += columnRun(culled, x, SeriesColor(c, 0));
        EXPECT_GT(front, 500) << v.name;
    }
}

TEST(BarChart3D, ANeighbourCoversTheSideItHides)
{
    // Touching bars of one height: where the depth runs off to one side, each bar's side face on
    // that side lies behind its neighbour's front, which must be painted over it.
    ChartData c = fixedAxis(10, 2, true);
    c.view3D.barWidthPercent = 100;
    const QColor colour(0, 120, 200);
    c.series = {{QStringLiteral("A"), colour, {{"a", 8}, {"b", 8}, {"c", 8}, {"d", 8}}}};
    const QSize size(560, 360);
    struct View {
        int rotation, perspective;
        bool orthogonal;
    };
    for (const View v : {View{341, 0, false}, View{20, 0, false}, View{341, 40, false}, View{20, 40, false},
                         View{341, 25, true}}) {
        c.view3D.rotation = v.rotation;
        c.view3D.perspective = v.perspective;
        c.view3D.orthogonal = v.orthogonal;
        const QImage image = RenderBarChart(c, size);
        const BarChartLayout l = LayoutBarChart(c, size);
        const bool right = l.depth.x() > 0;
        EXPECT_EQ(right, v.rotation > 180 || v.orthogonal) << v.rotation;
        const double y = l.valueToY(4);
        for (int p = 1; p <= 2; ++p) {
            const QRectF bar = l.barRect(0, 1, p, 8, 100);
            // Three pixels inside the front face, next to the neighbour whose side runs behind it.
            const double x = right ? bar.left() + 3 : bar.right() - 4;
            EXPECT_EQ(at(image, x, y), rgb(colour)) << v.rotation << " " << v.perspective << " " << p;
        }
    }
}

TEST(BarChart3D, PerspectiveDrawsConvergingDepthEdges)
{
    // One series of two tall bars at either end: their side faces, by their width in pixels
    // along a row halfway up, and the back corners of their tops.
    ChartData c = fixedAxis(10, 2, true);
    c.legendVisible = false;
    c.view3D.depthPercent = 100;
    c.view3D.zoom = 100;
    const QColor colour(200, 0, 0);
    c.series = {{QStringLiteral("A"), colour, {{"West", 8}, {"Mid", 0}, {"East", 8}}}};
    const QSize size(600, 400);
    const QColor side = colour.darker(130);
    struct Measured {
        int leftSide, rightSide;
        QPointF leftBack, rightBack; // the back top-right corner of each bar, as laid out
        QImage image;
    };
    auto measure = [&](int perspective, bool orthogonal) {
        ChartData d = c;
        d.view3D.perspective = perspective;
        d.view3D.orthogonal = orthogonal;
        Measured m;
        m.image = RenderBarChart(d, size);
        const BarChartLayout l = LayoutBarChart(d, size);
        const double y = l.valueToY(7);
        auto sideWidth = [&](int point) {
            const QRectF bar = l.barRect(0, 1, point, 8, d.view3D.barWidthPercent);
            int n = 0;
            for (int x = int(bar.left()); x < int(bar.right() + l.depth.x() + 4); ++x)
                n += at(m.image, x, y) == rgb(side);
            return n;
        };
        m.leftSide = sideWidth(0);
        m.rightSide = sideWidth(2);
        m.leftBack = l.project(l.barRect(0, 1, 0, 8, d.view3D.barWidthPercent).topRight(), 1);
        m.rightBack = l.project(l.barRect(0, 1, 2, 8, d.view3D.barWidthPercent).topRight(), 1);
        // The laid-out back corner is where the picture draws it: the top face's colour just
        // below and to the left of it, the wall's colour above and to the right.
        for (const QPointF &corner : {m.leftBack, m.rightBack}) {
            EXPECT_EQ(at(m.image, corner.x() - 8, corner.y() + 2), rgb(colour.lighter(125)))
                << perspective << orthogonal << " " << corner.x() << "," << corner.y();
            EXPECT_NE(at(m.image, corner.x() + 2, corner.y() - 2), rgb(colour.lighter(125)))
                << perspective << orthogonal << " " << corner.x() << "," << corner.y();
        }
        return m;
    };
    const BarChartLayout flat = LayoutBarChart(c, size);
    const Measured parallel = measure(0, false);
    const Measured strong = measure(80, false);
    keep(parallel.image, QStringLiteral("bars3d-perspective-0"));
    keep(strong.image, QStringLiteral("bars3d-perspective-80"));
    // Parallel: every depth edge runs the same way and as far, so both side faces are as wide
    // as the depth offset and the back corners sit at front + depth.
    EXPECT_GT(parallel.leftSide, 20);
    EXPECT_NEAR(parallel.leftSide, parallel.rightSide, 1);
    EXPECT_NEAR(parallel.leftSide, flat.depth.x(), 2);
    const QRectF leftBar = flat.barRect(0, 1, 0, 8, 70), rightBar = flat.barRect(0, 1, 2, 8, 70);
    EXPECT_NEAR((parallel.leftBack - leftBar.topRight()).x(), (parallel.rightBack - rightBar.topRight()).x(),
                1e-9);
    EXPECT_NEAR((parallel.leftBack - leftBar.topRight()).y(), (parallel.rightBack - rightBar.topRight()).y(),
                1e-9);
    // Perspective: the far ends of the depth edges draw together, towards a vanishing point to
    // the right, so the left bar's side face is wider than the right bar's and the two back
    // corners are nearer each other than the front ones.
    EXPECT_GT(strong.leftSide, strong.rightSide + 5);
    EXPECT_LT(strong.rightBack.x() - strong.leftBack.x(), rightBar.right() - leftBar.right() - 20);
    EXPECT_LT(strong.rightBack.y() - strong.leftBack.y(), 1e-9);
    EXPECT_NE(strong.image, parallel.image);
    // "Orthogonal" is parallel whatever the perspective.
    EXPECT_EQ(differingPixels(measure(80, true).image, measure(0, true).image), 0);
}

TEST(BarChartTitles, TitlesTakeTheirFonts)
{
    ChartData c = twoSeries();
    c.legendVisible = false;
    const QSize size(480, 360);
    // Rows of the title band that hold ink, and the first row of the value axis's line.
    auto titleInk = [&](const QImage &image, int axisX) {
        int axisTop = 0;
        while (axisTop < image.height() && (image.pixel(axisX, axisTop) & 0xFFFFFF) != 0)
            ++axisTop;
        int first = -1, last = -1;
        for (int y = 0; y < axisTop - 8; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        return std::make_tuple(first < 0 ? 0 : last - first + 1, axisTop);
    };
    const BarChartLayout plain = LayoutBarChart(c, size);
    const auto [plainInk, plainTop] = titleInk(RenderBarChart(c, size), int(plain.plot.left()));

    QFont big = ChartTitleFont(c);
    big.setPointSizeF(big.pointSizeF() * 2.5);
    ChartData large = c;
    large.titleFont = big.toString();
    EXPECT_EQ(ChartTitleFont(large).toString(), big.toString());
    const BarChartLayout l = LayoutBarChart(large, size);
    const QImage picture = RenderBarChart(large, size);
    keep(picture, QStringLiteral("bars-large-title"));
    const auto [largeInk, largeTop] = titleInk(picture, int(l.plot.left()));
    EXPECT_GT(plainInk, 5);
    EXPECT_GT(largeInk, plainInk * 2); // the title's letters stand taller
    // The plot starts lower by the taller title band.
    EXPECT_NEAR(largeTop - plainTop, QFontMetrics(big).height() - QFontMetrics(ChartTitleFont(c)).height(),
                2);

    // A larger left axis title takes more room: the plot starts further right.
    ChartData left = c;
    QFont wide = AxisTitleFont(c.leftAxis);
    wide.setPointSizeF(wide.pointSizeF() * 3);
    left.leftAxis.titleFont = wide.toString();
    EXPECT_NEAR(LayoutBarChart(left, size).plot.left() - plain.plot.left(),
                QFontMetrics(wide).height() - QFontMetrics(AxisTitleFont(c.leftAxis)).height(), 1);
    EXPECT_NE(RenderBarChart(left, size), RenderBarChart(c, size));
}

TEST(BarChartAxis, ValuesTakeTheirFormat)
{
    struct Row {
        double value;
        const char *format, *text;
    };
    const Row rows[] = {{1.65, "0.###%", "1.65%"}, {12.5, "0.###%", "12.5%"}, {4, "0.###", "4"},
                        {0.2, "0.0", "0.2"},       {55, "0.###", "55"},       {3.14159, "", "3.142"},
                        {-0.0, "0.#", "0"}};
    for (const Row &r : rows)
        EXPECT_EQ(FormatAxisValue(r.value, QString::fromLatin1(r.format)), QString::fromLatin1(r.text))
            << r.format;
}
