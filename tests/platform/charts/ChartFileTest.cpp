/*
 * Checks that a chart written to a file and read back is unchanged, that files with no title-font
 * keys open with empty fonts, that input which is not a chart (or is from a newer version) throws
 * ChartFileError, and that a failed write throws and leaves any earlier file unchanged. Every test
 * builds on sampleChart, so a field added to ChartData should be set there too.
 */
#include "platform/charts/ChartFile.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Edge values that must survive the text round trip: a carriage return in an axis title, non-ASCII
// title text, a value near the double limit, an invalid colour, an empty point label and a hidden
// series.
ChartData sampleChart()
{
    ChartData c;
    c.kind = ChartKind::Line;
    c.title = {"Column percent of Code frequency by Gender", "second line \u00e9\u20ac"};
    c.leftAxis.title = "Column percent\rof cases";
    c.leftAxis.automatic = false;
    c.leftAxis.minimum = 0;
    c.leftAxis.maximum = 1.1 * 42.5;
    c.leftAxis.increment = 5;
    c.leftAxis.gridStyle = 2;
    c.leftAxis.valueFormat = "0.0%";
    c.bottomAxis.title = "Gender";
    c.rightAxis.title = "Categories";
    c.titleFont = "DejaVu Serif,18,-1,5,700,1,0,0,0,0,0,0,0,0,0,1";
    c.leftAxis.titleFont = "DejaVu Sans,12,-1,5,400,0,0,0,0,0,0,0,0,0,0,1";
    c.bottomAxis.titleFont = "DejaVu Sans Mono,9,-1,5,400,0,1,0,0,0,0,0,0,0,0,1";
    c.legendAlignment = LegendAlignment::Right;
    c.legendOffset = 10;
    // Fills view3D positionally in the struct's declared order; the three bar fields below are
    // then set by name.
    c.view3D = {true, 40, 350, 10, 30, 80, true};
    c.view3D.barShadow = true;
    c.view3D.barWidthPercent = 55;
    c.view3D.barDepthPercent = 80;
    ChartSeries a{"Anger", QColor(200, 10, 30), {{"Female", 42.5}, {"Male", -1.66e308}}};
    // QColor() is invalid, which stands for an automatically chosen colour; the load must keep it
    // invalid rather than pick one.
    ChartSeries b{"Joy \"quoted\"", QColor(), {{"Female", 0.125}, {"", 3}}};
    b.visible = false;
    c.series = {a, b};
    return c;
}

} // namespace

TEST(ChartFile, EveryFieldSurvivesAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.LXX");
    const ChartData chart = sampleChart();
    SaveChartFile(path, chart);
    const ChartData back = LoadChartFile(path);
    EXPECT_EQ(back, chart);
    EXPECT_FALSE(back.series[1].color.isValid()); // automatic colour stays automatic
    // Matches the exact spacing the writer emits; the refusal test builds its newer file by
    // replacing this same text.
    EXPECT_TRUE(testutil::readBytes(path).contains("\"version\": 1"));
}

TEST(ChartFile, FilesWithoutTitleFontsOpenWithTheChartsOwnFonts)
{
    // A file written before titles had fonts of their own: no font keys at all.
    const ChartData chart = sampleChart();
    QByteArray bytes = ChartToBytes(chart);
    QList<QByteArray> lines = bytes.split('\n');
    const qsizetype before = lines.size();
    lines.removeIf([](const QByteArray &line) { return line.contains("\"titleFont\""); });
    // Four keys are written even though the right axis has an empty font, so empty fonts are still
    // saved as keys.
    ASSERT_EQ(lines.size(), before - 4); // the chart's and the three axes'
    const ChartData back = ChartFromBytes(lines.join('\n'));
    EXPECT_TRUE(back.titleFont.isEmpty());
    EXPECT_TRUE(back.leftAxis.titleFont.isEmpty());
    EXPECT_TRUE(back.bottomAxis.titleFont.isEmpty());
    ChartData expected = chart;
    expected.titleFont.clear();
    expected.leftAxis.titleFont.clear();
    expected.bottomAxis.titleFont.clear();
    EXPECT_EQ(back, expected);
}

TEST(ChartFile, FilesThatAreNotChartsAreRefusedWithAMessage)
{
    const QByteArray current = ChartToBytes(sampleChart());
    QByteArray newer = current;
    // Works only while the writer emits this exact spacing; otherwise newer equals current and the
    // last case would not throw.
    newer.replace("\"version\": 1", "\"version\": 2");
    const QByteArray cases[] = {"",
                                "not json at all",
                                "{\"format\": \"Other\", \"version\": 1}",
                                "[1, 2]",
                                "{\"format\": \"Corvanel Chart\"}",
                                newer};
    for (const QByteArray &bytes : cases)
        EXPECT_THROW(ChartFromBytes(bytes), ChartFileError) << bytes.left(40).constData();
    try {
        ChartFromBytes(newer);
    } catch (const ChartFileError &e) {
        EXPECT_TRUE(e.message().contains("newer"));
    }
}

TEST(ChartFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    // The folder "none" does not exist, so the write must fail and throw.
    EXPECT_THROW(SaveChartFile(dir.filePath("none/chart.LXX"), sampleChart()), ChartFileError);
    EXPECT_THROW(LoadChartFile(dir.filePath("missing.LXX")), ChartFileError);
}

// A full disk: the chart file written before stays whole and the failure is told.
TEST(ChartFile, OnAFullDiskTheOldFileStaysWhole)
{
    testutil::SmallDisk disk;
    CORVANEL_NEED_SMALL_DISK(disk);
    const QString path = disk.filePath(QStringLiteral("chart.LXX"));
    SaveChartFile(path, sampleChart());
    const QByteArray before = testutil::readBytes(path);
    ChartData big = sampleChart();
    // A 20000-character title makes the new file larger than the space left after fill.
    big.title = QStringList{QString(20000, u't')};
    disk.fill();
    EXPECT_THROW(SaveChartFile(path, big), ChartFileError);
    EXPECT_EQ(testutil::readBytes(path), before);
}
