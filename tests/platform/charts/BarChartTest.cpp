// Bar and line charts read back pixel by pixel: bar heights follow their values on a known
// axis, bars of one point stand side by side, line markers sit on their values, the 3D view
// draws boxes that follow rotation and elevation, and axis values take their format.

#include "platform/charts/BarChart.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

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

ChartData twoSeries()
{
    ChartData c;
    c.title = QStringList{QStringLiteral("Count of Code frequency by REGION")};
    c.leftAxis.title = QStringLiteral("Count");
    c.leftAxis.automatic = false;
    c.leftAxis.minimum = 0;
    c.leftAxis.maximum = 10;
    c.leftAxis.increment = 2;
    c.bottomAxis.title = QStringLiteral("REGION");
    c.series = {{QStringLiteral("A"), QColor(200, 0, 0), {{"North", 10}, {"South", 5}, {"East", 2.5}}},
                {QStringLiteral("B"), QColor(0, 0, 200), {{"North", 4}, {"South", 0}, {"East", 7.5}}}};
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
