// The chart options dialog over two map views (offscreen): its starting settings, the walls and
// pointer rules, colours from its palette, and the settings it keeps; the map view's zooming.

#include "analysis/maps/ui/OpChartDlg.h"
#include "analysis/maps/ChartOptions.h"
#include "analysis/maps/ui/MapView.h"
#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"
#include "support/WidgetDriving.h"
#include "workspace/program/UiLanguage.h"

#include "WindowLanguages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

using namespace corvanel;

namespace
{

class ChartOptionsDialog : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    TMapView chart1{false}, chart2{true};
    void SetUp() override
    {
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        chart1.setStyle(DefaultChartStyle("Chart1"));
        chart2.setStyle(DefaultChartStyle("Chart2"));
    }
    void TearDown() override { ProgramIniFile.clear(); }
};

void clickBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

TEST_F(ChartOptionsDialog, DesignedChartsWallsPointersAndKeptSettings)
{
    {
        TOpChartDlg d(&chart1, &chart2);
        EXPECT_TRUE(d.ChartSection.isEmpty());
        // No saved section: both charts as designed.
        for (const char *section : {"Chart1", "Chart2"}) {
            const MapChartStyle want = DefaultChartStyle(section);
            const MapChartStyle &got = QString(section) == "Chart1" ? chart1.style() : chart2.style();
            EXPECT_EQ(got.pointStyle, want.pointStyle) << section;
            EXPECT_EQ(got.pointSize, want.pointSize) << section;
            EXPECT_EQ(got.labelGap, want.labelGap) << section;
            EXPECT_EQ(got.background, want.background) << section;
        }
        EXPECT_FALSE(QFile::exists(ProgramIniFile)) << "nothing is written until the user changes something";

        d.ChartSection = "Chart2";
        d.LoadChartSetting();
        d.show();
        EXPECT_EQ(d.PointStyle->currentText(), "Square");
        EXPECT_TRUE(d.WallVisible->isChecked());
        d.PageControl1->setCurrentIndex(2);
        QCoreApplication::processEvents();
        // Transparent walls: clear brushes; walls hidden: clear whatever "Transparent" says.
        clickBox(d.WallTransparent);
        EXPECT_TRUE(chart2.style().wallsVisible);
        EXPECT_TRUE(chart2.style().wallTransparent);
        clickBox(d.WallTransparent);
        EXPECT_FALSE(chart2.style().wallTransparent);
        clickBox(d.WallVisible);
        EXPECT_FALSE(chart2.style().wallsVisible);
        EXPECT_TRUE(chart2.style().wallTransparent);
        // "Size:" 10 on the 3D chart: 10 x 10 pointers and a depth of 6.
        d.PageControl1->setCurrentIndex(0);
        d.PointerSize->setValue(10);
        EXPECT_EQ(chart2.style().pointSize, 10);
        EXPECT_EQ(chart2.style().depth, 6);
        // A colour of the palette for the labels' background.
        d.PageControl1->setCurrentIndex(1);
        QAction *red = d.MarksBackColor->menu()->findChild<QAction *>("Colour9");
        ASSERT_TRUE(red);
        red->trigger();
        EXPECT_EQ(chart2.style().labelBack, QColor(255, 0, 0));
        // "&Other" asks for any colour.
        d.pickColour = [](QColor &c) {
            c = QColor(1, 2, 3);
            return true;
        };
        d.FrameColor->menu()->findChild<QAction *>("Other")->trigger();
        EXPECT_EQ(chart2.style().background, QColor(1, 2, 3));
        EXPECT_EQ(chart1.style().background, DefaultChartStyle("Chart1").background)
            << "the other chart is left";
    }
    IniFile ini(ProgramIniFile, IniEncoding::Utf8);
    EXPECT_EQ(ini.readInteger("Chart2", "Point size", -1), 10);
    EXPECT_FALSE(ini.readBool("Chart2", "Wall visible", true));
    EXPECT_EQ(ini.readInteger("Chart2", "Mark background", -1), 0x0000FF);
    EXPECT_EQ(ini.readInteger("Chart2", "Background", -1), 0x030201);
    // A new dialog applies them to fresh charts.
    TMapView fresh1(false), fresh2(true);
    fresh1.setStyle(DefaultChartStyle("Chart1"));
    fresh2.setStyle(DefaultChartStyle("Chart2"));
    TOpChartDlg again(&fresh1, &fresh2);
    EXPECT_EQ(fresh2.style().pointSize, 10);
    EXPECT_EQ(fresh2.style().depth, 6);
    EXPECT_FALSE(fresh2.style().wallsVisible);
    EXPECT_EQ(fresh2.style().background, QColor(1, 2, 3));
    EXPECT_EQ(fresh1.style().pointSize, 3);
}

TEST(MapViewZoom, BandsZoomInAndOut)
{
    TMapView view(false);
    view.resize(400, 300);
    view.setPoints({{-1, -1, 0, "a", Qt::red}, {1, 1, 0, "b", Qt::blue}});
    view.show();
    int zooms = 0;
    view.OnZoom = [&] { ++zooms; };
    // Without "Zoom In" a band does nothing.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 80));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 160));
    EXPECT_TRUE(view.input().view.isEmpty());
    view.setZoomAllowed(true);
    const MapTransform2D t = LayoutMap2D(view.input(), view.size());
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 80));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 160));
    EXPECT_EQ(zooms, 1);
    const QRectF v = view.input().view;
    EXPECT_NEAR(v.left(), t.toValue(QPointF(100, 80)).x(), 1e-9);
    EXPECT_NEAR(v.top(), t.toValue(QPointF(200, 160)).y(), 1e-9);
    // To the upper left: the whole map again.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 160));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 80));
    EXPECT_TRUE(view.input().view.isEmpty());
    EXPECT_EQ(zooms, 2);

    // 3D: the box grows by the ratio of the chart to the band; the other way returns to 73 %.
    TMapView deep(true);
    deep.resize(400, 300);
    deep.show();
    deep.setZoomAllowed(true);
    QTest::mousePress(&deep, Qt::LeftButton, {}, QPoint(100, 75));
    QTest::mouseRelease(&deep, Qt::LeftButton, {}, QPoint(300, 225));
    const QRect band = QRect(QPoint(100, 75), QPoint(300, 225));
    EXPECT_EQ(deep.zoomPercent(),
              int(std::lround(73 * std::min(400.0 / band.width(), 300.0 / band.height()))));
    EXPECT_GT(deep.zoomPercent(), 140);
    QTest::mousePress(&deep, Qt::LeftButton, {}, QPoint(300, 225));
    QTest::mouseRelease(&deep, Qt::LeftButton, {}, QPoint(100, 75));
    EXPECT_EQ(deep.zoomPercent(), 73);
}

// Opened on each chart, the chart options follow a switch to French at run time and show every
// text whole on every page at a size that fits 1024 x 768, in both languages.
TEST_F(ChartOptionsDialog, WholeInBothLanguages)
{
    UiLanguage::setTranslationFolder(QStringLiteral(":/i18n"));
    UiLanguage::activate(UiLanguage::English);
    for (const char *section : {"Chart1", "Chart2"}) {
        SCOPED_TRACE(section);
        const auto checkWindow = [&](TOpChartDlg &d) {
            QStringList colours; // the colours offered are named by their value
            for (const QAction *a : d.findChildren<QAction *>())
                if (QColor::isValidColorName(a->text()))
                    colours << a->text();
            analysistest::WindowCheck check;
            check.data = colours;
            check.showPage = [&d](int page) {
                if (page >= d.PageControl1->count())
                    return false;
                d.PageControl1->setCurrentIndex(page);
                return true;
            };
            analysistest::expectWholeInBothLanguages(&d, QStringLiteral("chart-options-%1").arg(section),
                                                     check);
        };
        TOpChartDlg d(&chart1, &chart2);
        bool shown = false;
        testutil::onNextDialog([&](QDialog *) {
            shown = true;
            checkWindow(d);
            d.reject();
        });
        d.Edit(QString::fromLatin1(section));
        EXPECT_TRUE(shown);
    }
}
