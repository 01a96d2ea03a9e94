// The composed heat map picture read back pixel by pixel: every scheme's colour steps at the
// limits and in between, the legend swatches, a scale of zero width, cluster borders, the side
// trees and the row order when rows are not clustered.

#include "analysis/heatmap/HeatMapView.h"
#include "platform/charts/Palette.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Three codes by three groups; the displayed values are the counts themselves.
HeatMapData smallTable()
{
    HeatMapData d;
    d.rows = 3;
    d.cols = 3;
    d.counts = {0, 20, 40, 40, 20, 0, 10, 40, 30};
    d.shown = d.counts;
    d.codeNames = {"anger", "joy", "fear"};
    d.groupLabels = {"north", "south", "east"};
    d.codebookRank = {2, 0, 1};
    return d;
}

struct Placed {
    QImage image;
    HeatGridLayout grid;
    QPoint origin; // where the grid starts in the picture
};

Placed place(const HeatMapView &view, const HeatScale &scale)
{
    Placed p;
    p.image = view.picture(scale);
    p.grid = LayoutHeatGrid(view.gridInput(scale));
    const bool left = view.clusterRows, top = view.clusterColumns;
    p.origin = QPoint(left ? HeatMapView::LeftTreeWidth : 0, top ? HeatMapView::TopTreeHeight : 0);
    return p;
}

QRgb cellPixel(const Placed &p, int row, int col)
{
    return p.image.pixel(p.grid.cellRect(row, col).center() + p.origin);
}

std::string rgb(QRgb c)
{
    return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c));
}

} // namespace

TEST(HeatMapPicture, EveryCellAndSwatchTakesItsSchemeStep)
{
    HeatMapView view;
    ASSERT_TRUE(view.run(smallTable()));
    const HeatScale scale{0, 40};
    for (int s = 0; s < HeatSchemeCount; ++s) {
        SCOPED_TRACE(s);
        view.scheme = HeatScheme(s);
        const Placed p = place(view, scale);
        const std::vector<int> rows = view.rowOrder(), cols = view.columnOrder();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const double value =
                    view.data().shown[std::size_t(rows[std::size_t(r)] * 3 + cols[std::size_t(c)])];
                EXPECT_EQ(rgb(cellPixel(p, r, c)), rgb(HeatColor(view.scheme, value * 100 / 40).rgb()))
                    << "cell " << r << "," << c << " value " << value;
            }
        const HeatLegend legend = view.legend(scale);
        const QSize legendSize = HeatLegendSize(legend.labels, p.grid.font);
        const int swatchTop =
            p.origin.y() + p.grid.size.height() + 10 + legendSize.height() - HeatLegendSwatch;
        for (int i = 0; i < 11; ++i) {
            const QPoint at(p.origin.x() + p.grid.labelWidth + i * HeatLegendSwatch + HeatLegendSwatch / 2 -
                                1,
                            swatchTop + HeatLegendSwatch / 2 - 1);
            EXPECT_EQ(rgb(p.image.pixel(at)), rgb(HeatColor(view.scheme, i * 10).rgb())) << "swatch " << i;
        }
    }
}

TEST(HeatMapPicture, ScaleOfZeroWidthIsASingleStep)
{
    HeatMapView view;
    ASSERT_TRUE(view.run(smallTable()));
    view.scheme = HeatScheme::GrayScale;
    const Placed p = place(view, HeatScale{20, 20});
    const std::vector<int> rows = view.rowOrder(), cols = view.columnOrder();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double value =
                view.data().shown[std::size_t(rows[std::size_t(r)] * 3 + cols[std::size_t(c)])];
            EXPECT_EQ(qRed(cellPixel(p, r, c)), value >= 20 ? 255 : 0) << value;
        }
}

TEST(HeatMapPicture, BordersSideTreesAndRowOrder)
{
    HeatMapView view;
    ASSERT_TRUE(view.run(smallTable()));
    const HeatScale scale{0, 40};
    auto redAbove = [](const Placed &p, int row) {
        const QPoint at =
            p.origin + QPoint(p.grid.cellRect(row, 1).center().x(), p.grid.cellRect(row, 1).top());
        return p.image.pixel(at) == qRgb(255, 0, 0);
    };
    auto redLeft = [](const Placed &p, int col) {
        const QPoint at =
            p.origin + QPoint(p.grid.cellRect(1, col).left(), p.grid.cellRect(1, col).center().y());
        return p.image.pixel(at) == qRgb(255, 0, 0);
    };
    for (const int k : {1, 2, 3}) {
        SCOPED_TRACE(k);
        view.rowClusters = view.columnClusters = k;
        const Placed p = place(view, scale);
        const std::vector<int> rowNumbers = HeatClusterNumbers(view.rowAxis(), k);
        const std::vector<int> rows = view.rowOrder();
        int rowLines = 0;
        for (int r = 1; r < 3; ++r) {
            const bool differs = rowNumbers[std::size_t(rows[std::size_t(r)])] !=
                                 rowNumbers[std::size_t(rows[std::size_t(r - 1)])];
            EXPECT_EQ(redAbove(p, r), differs) << "row " << r;
            rowLines += differs;
        }
        EXPECT_EQ(rowLines, k - 1);
        int colLines = 0;
        for (int c = 1; c < 3; ++c)
            colLines += redLeft(p, c);
        EXPECT_EQ(colLines, k - 1);
        // The side trees hold ink; the tree bands have no label text in them.
        auto inked = [&](const QRect &r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (p.image.pixel(x, y) != qRgb(255, 255, 255))
                        return true;
            return false;
        };
        EXPECT_TRUE(inked(QRect(0, p.origin.y() + p.grid.headerHeight, HeatMapView::LeftTreeWidth,
                                p.grid.rows * p.grid.rowHeight)));
        EXPECT_TRUE(inked(QRect(p.origin.x() + p.grid.labelWidth, 0, p.grid.columns * p.grid.columnWidth,
                                HeatMapView::TopTreeHeight)));
    }
    // Rows not clustered, sorted by frequency: row sums 60, 60, 80 -> fear first, then anger and
    // joy in table order; no left tree and no row borders.
    view.clusterRows = false;
    view.rowSort = HeatRowSort::Frequency;
    EXPECT_EQ(view.rowOrder(), (std::vector<int>{2, 0, 1}));
    const Placed p = place(view, scale);
    EXPECT_EQ(p.image.width(),
              std::max(p.grid.size.width(),
                       p.grid.labelWidth + HeatLegendSize(view.legend(scale).labels, p.grid.font).width()));
    for (int r = 1; r < 3; ++r)
        EXPECT_FALSE(redAbove(p, r));
    view.rowSort = HeatRowSort::CodebookOrder;
    EXPECT_EQ(view.rowOrder(), (std::vector<int>{1, 2, 0}));
    // Ticking clustering again restores the leaf order.
    view.clusterRows = true;
    EXPECT_EQ(view.rowOrder(), HeatLeafOrder(view.rowAxis()));
    if (!qEnvironmentVariableIsEmpty("CORVANEL_GRAB_DIR"))
        place(view, scale).image.save(qEnvironmentVariable("CORVANEL_GRAB_DIR") + "/heatmap_picture.png");
}

// The trees are shrunk into their bands; their joins must still show: in the group tree above
// the grid a join runs across at least the distance of two neighbouring columns, in the code
// tree beside it down at least the distance of two neighbouring rows.
TEST(HeatMapPicture, SideTreesKeepTheirJoinsWhenShrunk)
{
    HeatMapView view;
    ASSERT_TRUE(view.run(smallTable()));
    const HeatScale scale{0, 40};
    const Placed p = place(view, scale);
    const auto ink = [&](int x, int y) { return p.image.pixel(x, y) != qRgb(255, 255, 255); };
    const QRect top(p.origin.x() + p.grid.labelWidth, 0, p.grid.columns * p.grid.columnWidth,
                    HeatMapView::TopTreeHeight);
    int across = 0;
    for (int y = top.top(); y <= top.bottom(); ++y)
        for (int x = top.left(), run = 0; x <= top.right(); ++x) {
            run = ink(x, y) ? run + 1 : 0;
            across = std::max(across, run);
        }
    EXPECT_GE(across, p.grid.columnWidth);
    const QRect left(0, p.origin.y() + p.grid.headerHeight, HeatMapView::LeftTreeWidth,
                     p.grid.rows * p.grid.rowHeight);
    int down = 0;
    for (int x = left.left(); x <= left.right(); ++x)
        for (int y = left.top(), run = 0; y <= left.bottom(); ++y) {
            run = ink(x, y) ? run + 1 : 0;
            down = std::max(down, run);
        }
    EXPECT_GE(down, p.grid.rowHeight);
}

// The legend's labels, turned up over their swatches, stay inside the room the legend asks for,
// whatever their length, language and font size: a picture made to that room cuts none of them.
// The legend is painted with room to spare around it, and no mark may fall outside its room.
TEST(HeatMapPicture, LegendLabelsStayInsideTheirRoom)
{
    std::array<QColor, 11> swatches;
    for (int i = 0; i < 11; ++i)
        swatches[std::size_t(i)] = HeatColor(HeatScheme::Monochrome1, i * 10);
    const auto labelsFrom = [](double top, const QString &format) {
        std::array<QString, 11> labels;
        for (int i = 0; i < 11; ++i)
            labels[std::size_t(i)] =
                format.arg(QString::number(top * i / 10, 'f', 1)
                               .replace('.', format.contains(QStringLiteral(" %")) ? ',' : '.'));
        return labels;
    };
    struct Case {
        double top;
        const char *format;
        int pointSize;
    } cases[] = {
        {52, "%1%", 8},      {100, "%1%", 9},   {100, "%1 %", 9}, // French percentages
        {123456.7, "%1", 9}, {100, "%1 %", 14}, {2.5, "%1", 24},  {99999.9, "%1 %", 20},
    };
    for (const Case &c : cases) {
        const std::array<QString, 11> labels = labelsFrom(c.top, QString::fromLatin1(c.format));
        const QFont font(QStringLiteral("DejaVu Sans"), c.pointSize);
        SCOPED_TRACE(labels[10].toStdString() + " at " + std::to_string(c.pointSize) + "pt");
        const QPoint at(200, 200);
        const QSize room = HeatLegendSize(labels, font);
        QImage image(room + QSize(400, 400), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        const QRect painted = PaintHeatLegend(p, at, swatches, labels, font);
        p.end();
        EXPECT_EQ(painted, QRect(at, room));
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    ink = ink.united(QRect(x, y, 1, 1));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(QRect(at, room).contains(ink))
            << "ink " << ink.left() << "," << ink.top() << " to " << ink.right() << "," << ink.bottom()
            << "; room " << at.x() << "," << at.y() << " to " << at.x() + room.width() - 1 << ","
            << at.y() + room.height() - 1;
    }
}
