// The scaling-map pictures read back pixel by pixel: a known configuration lands on the expected
// pixels, the axes cross at the origin, each point style stays within its size, labels sit above
// their points, and the 3D box is projected with its walls.

#include "platform/charts/MapChart.h"
#include "support/Ink.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace corvanel;

namespace
{

// These pure point colours are counted exactly, so anti-aliased edge pixels never count toward
// them.
const QColor kRed(220, 0, 0), kBlue(0, 0, 220), kGreen(0, 160, 0);

int CountColour(const QImage &image, const QRect &rect, const QColor &c)
{
    // Counts the pixels whose RGB equals c exactly, ignoring alpha, within the part of rect that
    // lies inside the image.
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (c.rgb() & 0xFFFFFF);
    return n;
}

QRgb At(const QImage &image, int x, int y)
{
    // Returns the pixel's RGB without alpha, so it compares equal to a QColor's rgb() & 0xFFFFFF
    // and to 0 for black.
    return image.pixel(x, y) & 0xFFFFFF;
}

MapChartInput ThreePoints()
{
    MapChartInput in;
    // The fields are x, y, z, label and colour. These three unlabelled points sit at (-1,-1),
    // (1,1) and (1,-1) in a fixed view from -2 to 2 on both axes.
    in.points = {{-1, -1, 0, {}, kRed}, {1, 1, 0, {}, kBlue}, {1, -1, 0, {}, kGreen}};
    in.style.pointStyle = MapPointStyle::Square;
    in.style.pointSize = 3;
    in.view = QRectF(QPointF(-2, -2), QPointF(2, 2));
    return in;
}

// A paint device that keeps, for every piece of text painted on it, the text and the rectangle
// it covers (from its baseline, width, ascent and descent), and every line.
class RecordingEngine : public QPaintEngine
{
  public:
    // Declaring every feature keeps QPainter from emulating any of them, so text arrives at
    // drawTextItem and lines at drawLines rather than being turned into paths.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // State changes, including any painter transform, are ignored, so the recorded coordinates are
    // exactly those handed to the engine.
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    // Keeps each line exactly as passed, so a test can look for a leader line by equality.
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            this->lines.push_back(lines[i]);
    }
    // The box is built from the baseline point p: its top is ascent above p, its height is ascent
    // plus descent, and its width is the item's width. For example, baseline y 100 with ascent 9
    // and descent 3 covers y 91 to 103.
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        texts.push_back({item.text(),
                         QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent())});
    }
    Type type() const override { return QPaintEngine::User; }

    struct Text {
        QString text;
        QRectF rect;
    };
    std::vector<Text> texts;
    std::vector<QLineF> lines;
};

class RecordingDevice : public QPaintDevice
{
  public:
    explicit RecordingDevice(const QSize &size) : m_size(size) {}
    // paintEngine() is const, hence the mutable engine it hands out; one engine records every
    // painter used on the device.
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

  protected:
    // Width and height come from the constructor. DPI is taken from a 1×1 RGB32 QImage, so fonts
    // measure here as they do on a QImage.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return QImage(1, 1, QImage::Format_RGB32).logicalDpiX();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmWidthMM:
            // 254/960 is millimetres per pixel at 96 dpi (25.4/96), so 500 px gives 132 mm after
            // integer division.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        default:
            // Any other metric reads as 0.
            return 0;
        }
    }

  private:
    QSize m_size;
};

// The texts drawn by the chart, each with its rectangle.
std::vector<RecordingEngine::Text> DrawnTexts(const MapChartInput &in, const QSize &size,
                                              std::vector<QLineF> *lines = nullptr)
{
    // The painter ends with its inner scope, before the records are read.
    RecordingDevice device(size);
    {
        QPainter p(&device);
        DrawMapChart(p, in, size);
    }
    // lines is optional, and nullptr skips copying them.
    if (lines)
        *lines = device.engine.lines;
    return device.engine.texts;
}

// Five points on one spot, three close to each other, and one alone far off.
MapChartInput Crowded(bool threeD)
{
    MapChartInput in;
    in.threeD = threeD;
    in.style.labelFont = QFont(QStringLiteral("DejaVu Sans"), 9);
    // The labels get an opaque back.
    in.style.labelsTransparent = false;
    const QColor cs[] = {kRed, kBlue, kGreen};
    // Five "Same place" points coincide at (0.2, 0.3, 0.1), with colours cycling red, blue, green.
    for (int i = 0; i < 5; ++i)
        in.points.push_back({0.2, 0.3, 0.1, QStringLiteral("Same place %1").arg(i + 1), cs[i % 3]});
    // Three "Near" points lie within 0.02 in x and 0.01 in y of each other, and "Alone" sits far
    // off at (0.9, -0.9, 0.5).
    for (int i = 0; i < 3; ++i)
        in.points.push_back(
            {-0.5 + i * 0.01, -0.4 + i * 0.005, -0.2, QStringLiteral("Near %1").arg(i + 1), cs[i % 3]});
    in.points.push_back({0.9, -0.9, 0.5, QStringLiteral("Alone"), kBlue});
    return in;
}

} // namespace

TEST(MapChartLabels, CoincidingAndNearPointsKeepTheirLabelsApart)
{
    const QSize size(500, 400);
    for (const bool threeD : {false, true}) {
        SCOPED_TRACE(threeD ? "3D" : "2D");
        // A gap of 10 and no gap at all are both tried, in 2D and in 3D.
        for (const int gap : {10, 0}) {
            SCOPED_TRACE(gap);
            MapChartInput in = Crowded(threeD);
            in.style.labelGap = gap;
            // One place per point is expected, each tied back to its point by pl.point.
            const std::vector<MapLabelPlace> places = LayoutMapLabels(in, size);
            ASSERT_EQ(places.size(), in.points.size());
            // What was drawn: every label once, whole, inside the chart, none over another.
            std::vector<QLineF> lines;
            const auto texts = DrawnTexts(in, size, &lines);
            // Every label text here is distinct, so one drawn text per point means each label is
            // drawn exactly once.
            ASSERT_EQ(texts.size(), in.points.size());
            for (std::size_t i = 0; i < texts.size(); ++i) {
                // Each drawn rectangle must lie fully inside the chart and share no area with any
                // other.
                EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(texts[i].rect))
                    << texts[i].text.toStdString();
                for (std::size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(texts[i].rect.intersects(texts[j].rect))
                        << texts[i].text.toStdString() << " / " << texts[j].text.toStdString();
            }
            // Each label's drawn text lies in its laid-out box, which stays near its point and is
            // tied to it by its leader, which crosses no other label.
            for (const MapLabelPlace &pl : places) {
                const QString &label = in.points[pl.point].label;
                const auto drawn =
                    std::find_if(texts.begin(), texts.end(), [&](const auto &t) { return t.text == label; });
                ASSERT_NE(drawn, texts.end());
                // The drawn text must fit its laid-out box with one pixel of slack. The box must
                // be centred on the point's x to within half a pixel, and its centre must stay
                // within 120 px of the point vertically.
                EXPECT_TRUE(pl.box.adjusted(-1, -1, 1, 1).contains(drawn->rect)) << label.toStdString();
                EXPECT_NEAR(pl.box.center().x(), pl.anchor.x(), 0.5);
                EXPECT_LT(std::abs(pl.box.center().y() - pl.anchor.y()), 120) << label.toStdString();
                // The way from point to label is covered by the leader and by labels in between.
                const double r = in.style.pointSize, x = pl.anchor.x();
                // y grows downward, so a box whose bottom is at or above the point's y lies above
                // it. The way to cover then runs from the box bottom down to the point's top edge
                // (anchor y − pointSize); otherwise it runs from the point's bottom edge to the
                // box top.
                const bool above = pl.box.bottom() <= pl.anchor.y();
                double from = above ? pl.box.bottom() : pl.anchor.y() + r;
                const double to = above ? pl.anchor.y() - r : pl.box.top();
                std::vector<std::pair<double, double>> cover;
                // Each leader segment must be vertical at the point's x and must be among the
                // lines actually painted.
                for (const QLineF &line : pl.leader) {
                    EXPECT_EQ(line.x1(), x);
                    EXPECT_EQ(line.x2(), x);
                    cover.push_back({std::min(line.y1(), line.y2()), std::max(line.y1(), line.y2())});
                    const bool painted =
                        std::any_of(lines.begin(), lines.end(), [&](const QLineF &l) { return l == line; });
                    EXPECT_TRUE(painted);
                }
                for (const MapLabelPlace &other : places) {
                    // Only other boxes that strictly straddle x are considered. Each may cover
                    // part of the way, but no leader segment may reach into one by more than half
                    // a pixel.
                    if (other.point == pl.point || other.box.left() >= x || other.box.right() <= x)
                        continue;
                    cover.push_back({other.box.top(), other.box.bottom()});
                    for (const QLineF &line : pl.leader) {
                        const bool crosses = std::min(line.y1(), line.y2()) < other.box.bottom() - 0.5 &&
                                             std::max(line.y1(), line.y2()) > other.box.top() + 0.5;
                        EXPECT_FALSE(crosses) << label.toStdString();
                    }
                }
                // Sorted by top, the intervals are swept downward, and any interval starting
                // within 1.01 px of the reach so far extends it. For example, with anchor y 200,
                // pointSize 3 and box bottom 150, the sweep runs from 150 to 197, and a leader
                // from 150 to 197 brings it to 197.
                std::sort(cover.begin(), cover.end());
                for (const auto &[top, bottom] : cover)
                    if (top <= from + 1.01)
                        from = std::max(from, bottom);
                EXPECT_GE(from, to - 1.01) << label.toStdString();
            }
        }
    }
    // A lone point's label keeps its place above the point, at the gap.
    MapChartInput in = Crowded(false);
    const auto places = LayoutMapLabels(in, size);
    const MapLabelPlace &alone = places.back();
    // With the default labelGap, the lone label's bottom lies exactly pointSize plus the gap above
    // the point's centre.
    EXPECT_NEAR(alone.box.bottom(), alone.anchor.y() - in.style.pointSize - in.style.labelGap, 1e-9);
}

TEST(MapChart2D, KnownConfigurationLandsOnItsPixels)
{
    const MapChartInput in = ThreePoints();
    // The margins leave a 200 by 200 plot.
    const QSize size(2 * kMapMargin + 200, 2 * kMapMargin + 200);
    const QImage image = RenderMapChart(in, size);
    const MapTransform2D t = LayoutMap2D(in, size);
    EXPECT_EQ(t.plot, QRectF(kMapMargin, kMapMargin, 200, 200));
    // (x, y) lands at margin + (x + 2) / 4 * 200 across and margin + (2 - y) / 4 * 200 down.
    struct Row {
        int point;
        int px, py;
    };
    // Traced through the mapping, (-1,-1) lands a quarter across and three quarters down, at
    // margin + 50, margin + 150.
    const Row rows[] = {{0, kMapMargin + 50, kMapMargin + 150},
                        {1, kMapMargin + 150, kMapMargin + 50},
                        {2, kMapMargin + 150, kMapMargin + 150}};
    for (const Row &r : rows) {
        const auto &pt = in.points[std::size_t(r.point)];
        const QPointF c = t.toPixel(pt.x, pt.y);
        EXPECT_NEAR(c.x(), r.px, 1e-9);
        EXPECT_NEAR(c.y(), r.py, 1e-9);
        // toValue must invert toPixel to within 1e-12.
        const QPointF back = t.toValue(c);
        EXPECT_NEAR(back.x(), pt.x, 1e-12);
        EXPECT_NEAR(back.y(), pt.y, 1e-12);
        // The square's inside has the point's colour; its whole body stays within 4 pixels.
        EXPECT_EQ(At(image, r.px, r.py), pt.colour.rgb() & 0xFFFFFF) << r.point;
        // There must be more than ten pixels of the point colour within 4 px of the centre, and no
        // more in a 25 by 25 square, so nothing of the colour lies farther out. A pixel 8 px off
        // diagonally must be plain background.
        EXPECT_GT(CountColour(image, QRect(r.px - 4, r.py - 4, 9, 9), pt.colour), 10);
        EXPECT_EQ(CountColour(image, QRect(r.px - 12, r.py - 12, 25, 25), pt.colour),
                  CountColour(image, QRect(r.px - 4, r.py - 4, 9, 9), pt.colour));
        EXPECT_EQ(At(image, r.px + 8, r.py + 8), in.style.background.rgb() & 0xFFFFFF);
    }
    // The axes cross at the origin, the middle of the plot.
    const int ox = kMapMargin + 100, oy = kMapMargin + 100;
    // The origin's column is black 20 px below the plot top, and its row is black 20 px in from
    // the left. A pixel 20 px off both axes is background.
    EXPECT_EQ(At(image, ox, kMapMargin + 20), 0u);
    EXPECT_EQ(At(image, kMapMargin + 20, oy), 0u);
    EXPECT_EQ(At(image, ox + 20, oy + 20), in.style.background.rgb() & 0xFFFFFF);
}

TEST(MapChart2D, PointStylesStayWithinTheirSize)
{
    // Every style from 0 to SmallDot is tried. The point sits at (0.5, 0.5) in a view from -1 to 1
    // over a 100 px plot, which puts it 75 px across and 25 px down from the margin.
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
        // With size 6, every red pixel must lie within 7 px of the centre: the count in the 15 by
        // 15 square must equal the image-wide count and must not be zero.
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
    // An empty view makes the chart fit its range to the points.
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
    // The "above" region is an 80 px column over the (1,1) point, from the top down to 13 px above
    // its centre (pointSize 3 plus gap 10). The "below" region starts 4 px under the centre. The
    // label back may show only above.
    const int above =
        CountColour(image, QRect(int(c.x()) - 40, 0, 80, int(c.y()) - 3 - 10), in.style.labelBack);
    const int below = CountColour(image, QRect(int(c.x()) - 40, int(c.y()) + 4, 80, 300), in.style.labelBack);
    EXPECT_GT(above, 20);
    EXPECT_EQ(below, 0);
    // A transparent label leaves no background.
    in.style.labelsTransparent = true;
    // With transparent labels, no pixel anywhere has the label back colour.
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
    // Showing the title pushes the plot's top below kMapMargin; without the title the top is
    // exactly kMapMargin.
    EXPECT_GT(t.plot.top(), kMapMargin);
    const QImage image = RenderMapChart(in, size);
    // Title ink, blended with the background, must appear in the band above the plot.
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
    // The points mark opposite corners and the centre of a cube 200 units wide.
    in.points = {{-100, -100, -100, {}, kRed}, {100, 100, 100, {}, kBlue}, {0, 0, 0, {}, kGreen}};
    const QSize size(400, 400);
    // The middle of the box is the middle of the plot, whatever the view.
    for (const double rotation : {0.0, 336.0, 45.0}) {
        in.rotation = rotation;
        // For each rotation tried, the cube's centre projects to x 200 and to y halfway between
        // the top and bottom margins.
        const QPointF mid = ProjectMap3D(in, size, 0, 0, 0);
        EXPECT_NEAR(mid.x(), 200, 1e-9);
        EXPECT_NEAR(mid.y(), kMapMargin + (400 - 2 * kMapMargin) / 2.0, 1e-9);
    }
    in.rotation = 336;
    // Opposite corners project symmetrically without perspective, and perspective makes the
    // farther one smaller.
    in.perspective = 0;
    // With perspective 0, a and b are mirror images about the centre's projection.
    const QPointF a = ProjectMap3D(in, size, -100, -100, -100), b = ProjectMap3D(in, size, 100, 100, 100);
    const QPointF mid = ProjectMap3D(in, size, 0, 0, 0);
    EXPECT_NEAR((a + b).x() / 2, mid.x(), 1e-9);
    EXPECT_NEAR((a + b).y() / 2, mid.y(), 1e-9);
    // Perspective 7 stays set for the wall checks below.
    in.perspective = 7;

    in.style.wallsVisible = true;
    in.style.wallTransparent = false;
    QImage image = RenderMapChart(in, size);
    // Opaque walls must give more than 1000 white pixels and more than 1000 pixels of 0xE0 grey.
    EXPECT_GT(CountColour(image, image.rect(), Qt::white), 1000);
    EXPECT_GT(CountColour(image, image.rect(), QColor(0xE0, 0xE0, 0xE0)), 1000);
    for (const auto &pt : in.points) {
        const QPointF c = ProjectMap3D(in, size, pt.x, pt.y, pt.z);
        EXPECT_TRUE(QRectF(0, 0, 400, 400).contains(c));
        // Each point's rounded projection must lie inside the image and carry the point's exact
        // colour, so points show over the walls.
        EXPECT_EQ(At(image, int(std::lround(c.x())), int(std::lround(c.y()))), pt.colour.rgb() & 0xFFFFFF);
    }
    in.style.wallDark3D = true;
    // With wallDark3D, more than 1000 pixels must turn 0xC0 grey.
    EXPECT_GT(CountColour(RenderMapChart(in, size), image.rect(), QColor(0xC0, 0xC0, 0xC0)), 1000);
    in.style.wallTransparent = true;
    image = RenderMapChart(in, size);
    // Transparent walls must leave fewer than 10 pure white pixels on the cyan background.
    EXPECT_LT(CountColour(image, image.rect(), Qt::white), 10);
    // Hidden walls draw nothing, not even their edges.
    in.style.wallsVisible = false;
    in.style.wallTransparent = false;
    // A 1-point font and empty labels keep text from adding white or black pixels. What remains
    // must be nearly free of white and black, with no 0xC0 grey, edges included.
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
        // Point i sits at angle 0.7·i on a radius growing from 0.2 by 0.05 per step. Its z cycles
        // from -0.4 to 0.4 in steps of 0.2, and its cluster colour is i mod 4.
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
    // When CORVANEL_GRAB_DIR is set, the four pictures are saved there as PNG files; otherwise
    // nothing is written.
    const QString folder = qEnvironmentVariable("CORVANEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        flat.save(folder + QStringLiteral("/map2d.png"));
        deep.save(folder + QStringLiteral("/map3d.png"));
        RenderMapChart(Crowded(false), size).save(folder + QStringLiteral("/map2d-crowded.png"));
        RenderMapChart(Crowded(true), size).save(folder + QStringLiteral("/map3d-crowded.png"));
    }
    // Label text is black; every cluster colour shows.
    for (const QImage &image : {flat, deep}) {
        // Each picture must have more than 200 pixels of black label ink and more than 20 exact
        // pixels of every cluster colour.
        EXPECT_GT(testutil::inkCount(image, image.rect(), Qt::black), 200);
        for (const QColor &c : clusters)
            EXPECT_GT(CountColour(image, image.rect(), c), 20);
    }
}
