// The zoomable picture: the view modes, visible parts and scroll ranges, the fitting zoom, and
// the control scrolled with the keyboard painting only what is seen.

#include "analysis/controls/ui/ImagePlus.h"
#include "analysis/controls/ImagePlusView.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvanel;

TEST(ImagePlusView, ModesVisiblePartsAndRanges)
{
    struct Case {
        const char *what;
        QSize client, picture;
        int zoom;
        QPoint offset;
        int mode;
        QRect source;
        QSize drawn;
        int rangeX, rangeY;
    };
    const Case cases[] = {
        {"fits: drawn at its zoomed size",
         {105, 105},
         {50, 40},
         100,
         {7, 9},
         0,
         {0, 0, 50, 40},
         {50, 40},
         0,
         0},
        {"fits at 200 %", {105, 105}, {50, 40}, 200, {0, 0}, 0, {0, 0, 50, 40}, {100, 80}, 0, 0},
        {"wider than the control, lower",
         {105, 105},
         {300, 50},
         100,
         {20, 5},
         1,
         {20, 0, 105, 50},
         {105, 50},
         195,
         0},
        {"offset beyond the end is held",
         {105, 105},
         {300, 50},
         100,
         {999, 0},
         1,
         {195, 0, 105, 50},
         {105, 50},
         195,
         0},
        {"taller than the control",
         {200, 100},
         {200, 1000},
         100,
         {0, 300},
         3,
         {0, 300, 200, 100},
         {200, 100},
         0,
         900},
        {"narrower and taller",
         {200, 100},
         {150, 1000},
         100,
         {10, 300},
         2,
         {0, 300, 150, 100},
         {150, 100},
         0,
         900},
        {"larger both ways at 50 %",
         {100, 100},
         {400, 300},
         50,
         {50, 60},
         3,
         {50, 60, 200, 200},
         {100, 100},
         200,
         100},
        {"empty picture", {100, 100}, {0, 0}, 100, {0, 0}, 0, {}, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ImagePlusView v = ComputeImagePlusView(c.client, c.picture, c.zoom, c.offset.x(), c.offset.y());
        EXPECT_EQ(v.mode, c.mode);
        EXPECT_EQ(v.source, c.source);
        EXPECT_EQ(v.drawn, c.drawn);
        EXPECT_EQ(v.rangeX, c.rangeX);
        EXPECT_EQ(v.rangeY, c.rangeY);
    }
    EXPECT_EQ(FitZoom({105, 105}, {420, 210}), 25);
    EXPECT_EQ(FitZoom({105, 105}, {50000, 10}), 1) << "never below 1";
}

TEST(ImagePlus, ScrollsWithKeysAndPaintsOnlyTheVisibleBand)
{
    TImagePlus w;
    w.resize(220, 160);
    w.setScrollBarsWanted(true);
    std::vector<QRect> asked;
    const QSize size(w.viewport()->width(), 5000);
    w.setPictureSource(size, [&](QPainter &p, const QRect &r) {
        asked.push_back(r);
        for (int y = r.top() - r.top() % 100; y <= r.bottom(); y += 100)
            p.fillRect(QRect(0, y, size.width(), 50), QColor(y / 100 % 2 ? Qt::red : Qt::blue));
    });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The vertical bar took its room: the picture is wider than the client now, but the source
    // was given the width the client had; either way the vertical bar scrolls the picture.
    EXPECT_GT(w.verticalScrollBar()->maximum(), 4000);
    asked.clear();
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_PageDown);
    QTest::keyClick(&w, Qt::Key_PageDown);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.offset().y(), 2 * w.verticalScrollBar()->pageStep());
    w.repaint();
    ASSERT_FALSE(asked.empty());
    for (const QRect &r : asked) {
        EXPECT_LE(r.height(), w.viewport()->height() + 1);
        EXPECT_EQ(r.top(), w.offset().y());
    }
    // What is shown is the picture's band at the offset.
    const QImage shot = w.viewport()->grab().toImage();
    const int y0 = w.offset().y();
    for (int y = 0; y < 40; y += 13) {
        const int py = y0 + y;
        const QColor expected = (py % 100) < 50 ? QColor(py / 100 % 2 ? Qt::red : Qt::blue) : QColor();
        if (expected.isValid()) {
            EXPECT_EQ(shot.pixelColor(5, y), expected) << py;
        }
    }
    QTest::keyClick(&w, Qt::Key_End);
    EXPECT_EQ(w.offset().y(), w.verticalScrollBar()->maximum());
    // A zoom below 1 is held at 1; fitting shows the whole picture without bars.
    w.setZoom(0);
    EXPECT_EQ(w.zoom(), 1);
    w.setAutoFit(true);
    EXPECT_EQ(w.view().mode, 0);
    EXPECT_EQ(w.zoom(), FitZoom(w.viewport()->size(), size));
    w.clearPicture();
    EXPECT_TRUE(w.view().source.isEmpty());
}
