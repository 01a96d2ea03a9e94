// The scaling-map pictures read back pixel by pixel: a known configuration lands on the expected
// pixels, the axes cross at the origin, each point style stays within its size, labels sit above
// their points, and the 3D box is projected with its walls.

#include "platform/charts/MapChart.h"
#include "support/Ink.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace corvanel;

namespace
{

const QColor kRed(220, 0, 0), kBlue(0, 0, 220), kGreen(0, 160, 0);

int CountColour(const QImage &image, const QRect &rect, const QColor &c)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (c.rgb() & 0xFFFFFF);
    return n;
}

QRgb At(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

MapChartInput ThreePoints()
{
    MapChartInput in;
    in.points = {{-1, -1, 0, {}, kRed}, {1, 1, 0, {}, kBlue}, {1, -1, 0, {}, kGreen}};
    in.style.pointStyle = MapPointStyle::Square;
    in.style.pointSize = 3;
    in.view = QRectF(QPointF(-2, -2), QPointF(2, 2));
    return in;
}

} // namespace

TEST(MapChart2D, KnownConfigurationLandsOnItsPixels)
{
    const MapChartInput in = ThreePoints();
    const QSize size(2 * kMapMargin + 200, 2 * kMapMargin + 200);
    const QImage image = RenderMapChart(in, size);
    const MapTransform2D t = LayoutMap2D(in, size);
    EXPECT_EQ(t.plot, QRectF(kMapMargin, kMapMargin, 200, 200));
    // (x, y) lands at margin + (x + 2) / 4 * 200 across and margin + (2 - y) / 4 * 200 down.
    struct Row {
        int point;
        int px, py;
    };
    const Row rows[] = {{0, kMapMargin + 50, kMapMargin + 150},
                        {1, kMapMargin + 150, kMapMargin + 50},
                        {2, kMapMargin + 150, kMapMargin + 150}};
    for (const Row &r : rows) {
        const auto &pt = in.points[std::size_t(r.point)];
        const QPointF c = t.toPixel(pt.x, pt.y);
        EXPECT_NEAR(c.x(), r.px, 1e-9);
        EXPECT_NEAR(c.y(), r.py, 1e-9);
        const QPointF back = t.toValue(c);
        EXPECT_NEAR(back.x(), pt.x, 1e-12);
        EXPECT_NEAR(back.y(), pt.y, 1e-12);
        // The square's inside has the point's colour; its whole body stays within 4 pixels.
        EXPECT_EQ(At(image, r.px, r.py), pt.colour.rgb() & 0xFFFFFF) << r.point;
        EXPECT_GT(CountColour(image, QRect(r.px - 4, r.py - 4, 9, 9), pt.colour), 10);
        EXPECT_EQ(CountColour(image, QRect(r.px - 12, r.py - 12, 25, 25), pt.colour),
                  CountColour(image, QRect(r.px - 4, r.py - 4, 9, 9), pt.colour));
        EXPECT_EQ(At(image, r.px + 8, r.py + 8), in.style.background.rgb() & 0xFFFFFF);
    }
    // The axes cross at the origin, the middle of the plot.
    const int ox = kMapMargin + 100, oy = kMapMargin + 100;
    EXPECT_EQ(At(image, ox, kMapMargin + 20), 0u);
    EXPECT_EQ(At(image, kMapMargin + 20, oy), 0u);
    EXPECT_EQ(At(image, ox + 20, oy + 20), in.style.background.rgb() & 0xFFFFFF);
}

TEST(MapChart2D, PointStylesStayWithinTheirSize)
{
    for (int s = 0; s <= int(MapPointStyle::SmallDot); ++s) {
        SCOPED_TRACE(s);
        MapChartInput in;
        in.points = {{0.5, 0.5, 0, {}, kRed}};
        in.style.pointStyle = MapPointStyle(s);
        in.style.pointSize = 6;
        in.view = QRectF(QPointF(-1, -1), QPointF(1, 1));
        const QSize size(2 * kMapMargin + 100, 2 * kMapMargin + 100);
        const QImage image = RenderMapChart(in, size);
        const int cx = kMapMargin + 75, cy = kMapMargin + 25;
        const int inside = CountColour(image, QRect(cx - 7, cy - 7, 15, 15), kRed);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(CountColour(image, image.rect(), kRed), inside);
        // Hidden points draw nothing of their colour.
        in.style.pointsVisible = false;
        EXPECT_EQ(CountColour(RenderMapChart(in, size), image.rect(), kRed), 0);
    }
}

TEST(MapChart2D, LabelsSitAboveTheirPointsAndFitTheView)
{
    MapChartInput in = ThreePoints();
    in.view = QRectF();
    in.points[1].label = QStringLiteral("Trust");
    in.style.labelsTransparent = false;
    in.style.labelBack = QColor(255, 255, 170);
    in.style.labelGap = 10;
    const QSize size(300, 300);
    const QImage image = RenderMapChart(in, size);
    const MapTransform2D t = LayoutMap2D(in, size);
    // The fitted range holds every point inside the plot.
    for (const auto &pt : in.points)
        EXPECT_TRUE(t.plot.contains(t.toPixel(pt.x, pt.y)));
    const QPointF c = t.toPixel(1, 1);
    const int above =
        CountColour(image, QRect(int(c.x()) - 40, 0, 80, int(c.y()) - 3 - 10), in.style.labelBack);
    const int below = CountColour(image, QRect(int(c.x()) - 40, int(c.y()) + 4, 80, 300), in.style.labelBack);
    EXPECT_GT(above, 20);
    EXPECT_EQ(below, 0);
    // A transparent label leaves no background.
    in.style.labelsTransparent = true;
    EXPECT_EQ(CountColour(RenderMapChart(in, size), image.rect(), in.style.labelBack), 0);
}

TEST(MapChart2D, TitleTakesTheTopBand)
{
    MapChartInput in = ThreePoints();
    in.style.showTitle = true;
    in.style.title = QStringLiteral("2D Multidimensional Scaling");
    in.style.titleColour = QColor(120, 0, 120);
    const QSize size(400, 300);
    const MapTransform2D t = LayoutMap2D(in, size);
    EXPECT_GT(t.plot.top(), kMapMargin);
    const QImage image = RenderMapChart(in, size);
    EXPECT_GT(testutil::inkCount(image, QRect(0, 0, 400, int(t.plot.top())), in.style.titleColour,
                                 in.style.background),
              0);
    in.style.showTitle = false;
    EXPECT_EQ(LayoutMap2D(in, size).plot.top(), kMapMargin);
}

TEST(MapChart3D, BoxIsProjectedWithWalls)
{
    MapChartInput in;
    in.threeD = true;
    in.style.pointStyle = MapPointStyle::Square;
    in.style.pointSize = 4;
    in.style.background = QColor(0x80, 0xFF, 0xFF);
    in.points = {{-100, -100, -100, {}, kRed}, {100, 100, 100, {}, kBlue}, {0, 0, 0, {}, kGreen}};
    const QSize size(400, 400);
    // The middle of the box is the middle of the plot, whatever the view.
    for (const double rotation : {0.0, 336.0, 45.0}) {
        in.rotation = rotation;
        const QPointF mid = ProjectMap3D(in, size, 0, 0, 0);
        EXPECT_NEAR(mid.x(), 200, 1e-9);
        EXPECT_NEAR(mid.y(), kMapMargin + (400 - 2 * kMapMargin) / 2.0, 1e-9);
    }
    in.rotation = 336;
    // Opposite corners project symmetrically without perspective, and perspective makes the
    // farther one smaller.
    in.perspective = 0;
    const QPointF a = ProjectMap3D(in, size, -100, -100, -100), b = ProjectMap3D(in, size, 100, 100, 100);
    const QPointF mid = ProjectMap3D(in, size, 0, 0, 0);
    EXPECT_NEAR((a + b).x() / 2, mid.x(), 1e-9);
    EXPECT_NEAR((a + b).y() / 2, mid.y(), 1e-9);
    in.perspective = 7;

    in.style.wallsVisible = true;
    in.style.wallTransparent = false;
    QImage image = RenderMapChart(in, size);
    EXPECT_GT(CountColour(image, image.rect(), Qt::white), 1000);
    EXPECT_GT(CountColour(image, image.rect(), QColor(0xE0, 0xE0, 0xE0)), 1000);
    for (const auto &pt : in.points) {
        const QPointF c = ProjectMap3D(in, size, pt.x, pt.y, pt.z);
        EXPECT_TRUE(QRectF(0, 0, 400, 400).contains(c));
        EXPECT_EQ(At(image, int(std::lround(c.x())), int(std::lround(c.y()))), pt.colour.rgb() & 0xFFFFFF);
    }
    in.style.wallDark3D = true;
    EXPECT_GT(CountColour(RenderMapChart(in, size), image.rect(), QColor(0xC0, 0xC0, 0xC0)), 1000);
    in.style.wallTransparent = true;
    image = RenderMapChart(in, size);
    EXPECT_LT(CountColour(image, image.rect(), Qt::white), 10);
    // Hidden walls draw nothing, not even their edges.
    in.style.wallsVisible = false;
    in.style.wallTransparent = false;
    in.style.labelFont = QFont(QStringLiteral("DejaVu Sans"), 1);
    for (auto &pt : in.points)
        pt.label.clear();
    image = RenderMapChart(in, size);
    EXPECT_LT(CountColour(image, image.rect(), Qt::white), 10);
    EXPECT_EQ(CountColour(image, image.rect(), QColor(0xC0, 0xC0, 0xC0)), 0);
    EXPECT_LT(CountColour(image, image.rect(), Qt::black), 10);
}

TEST(MapChartPictures, LabelledMapsOfTwentyItems)
{
    // Twenty items on a spiral, four clusters: every label is painted, in 2D and in 3D.
    MapChartInput in;
    const QColor clusters[] = {kRed, kBlue, kGreen, QColor(200, 120, 0)};
    for (int i = 0; i < 20; ++i) {
        const double a = i * 0.7, r = 0.2 + i * 0.05;
        in.points.push_back({r * std::cos(a), r * std::sin(a), (i % 5) * 0.2 - 0.4,
                             QStringLiteral("Code %1").arg(i + 1), clusters[i % 4]});
    }
    in.style.labelFont = QFont(QStringLiteral("DejaVu Sans"), 8);
    const QSize size(500, 400);
    const QImage flat = RenderMapChart(in, size);
    in.threeD = true;
    in.style.pointStyle = MapPointStyle::Square;
    in.style.pointSize = 4;
    in.style.wallsVisible = true;
    in.style.showTitle = true;
    in.style.title = QStringLiteral("3D Multidimensional Scaling");
    in.style.titleFont = QFont(QStringLiteral("DejaVu Serif"), 14, QFont::Bold);
    const QImage deep = RenderMapChart(in, size);
    const QString folder = qEnvironmentVariable("CORVANEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        flat.save(folder + QStringLiteral("/map2d.png"));
        deep.save(folder + QStringLiteral("/map3d.png"));
    }
    // Label text is black; every cluster colour shows.
    for (const QImage &image : {flat, deep}) {
        EXPECT_GT(testutil::inkCount(image, image.rect(), Qt::black), 200);
        for (const QColor &c : clusters)
            EXPECT_GT(CountColour(image, image.rect(), c), 20);
    }
}
