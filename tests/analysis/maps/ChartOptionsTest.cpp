// The maps' chart options: fonts as one line of text and back, the starting settings of both
// charts, and every setting written to the program settings and read back.

#include "analysis/maps/ChartOptions.h"
#include "platform/ini/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvanel;

TEST(ChartFonts, TextFormAndBack)
{
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    arial.setBold(true);
    // The line is compared verbatim, so any change to the field order, the tab separators or the
    // flag letters written by FontToStr breaks this check.
    EXPECT_EQ(FontToStr(arial, Qt::black), "0\t-11\tArial\t0\t96\t8\tynnn");

    // Each row turns the flags on in a different mix, so two flags swapped in the text form fail
    // at least one row. For example, the second row has italic and underline on but strike off,
    // and the third row has only strike on.
    struct Row {
        QString family;
        int size;
        bool bold, italic, underline, strike, fixed;
        QColor colour;
    };
    const Row rows[] = {{"Times New Roman", 16, true, false, false, false, false, Qt::black},
                        {"DejaVu Sans Mono", 10, false, true, true, false, true, QColor(10, 20, 30)},
                        {"Liberation Serif", 12, false, false, false, true, false, QColor(255, 0, 128)}};
    for (const Row &r : rows) {
        QFont f(r.family);
        f.setPointSize(r.size);
        f.setBold(r.bold);
        f.setItalic(r.italic);
        f.setUnderline(r.underline);
        f.setStrikeOut(r.strike);
        f.setFixedPitch(r.fixed);
        // The parsed font is formatted again below and must give this exact text, so the text form
        // is stable on a second pass and not only readable once.
        const QString text = FontToStr(f, r.colour);
        QFont back;
        QColor colour;
        // ASSERT ends the whole test at the first row that fails to parse, so the checks below
        // never read a font that StrToFont left unset.
        ASSERT_TRUE(StrToFont(text, back, colour)) << text.toStdString();
        EXPECT_EQ(back.family(), r.family);
        EXPECT_EQ(back.pointSize(), r.size);
        EXPECT_EQ(back.bold(), r.bold);
        EXPECT_EQ(back.italic(), r.italic);
        EXPECT_EQ(back.underline(), r.underline);
        EXPECT_EQ(back.strikeOut(), r.strike);
        EXPECT_EQ(back.fixedPitch(), r.fixed);
        EXPECT_EQ(colour, r.colour);
        EXPECT_EQ(FontToStr(back, colour), text);
    }
    // Malformed lines leave the font and colour alone.
    for (const QString &bad :
         {QString(), QStringLiteral("0\t-11\tArial\t0\t96\t8\tyn"),
          QStringLiteral("x\t-11\tArial\t0\t96\t8\tynnn"), QStringLiteral("0\t-11\t\t0\t96\t8\tynnn"),
          QStringLiteral("0\t-11\tArial\t0\t96\t8\tyxnn")}) {
        QFont f(QStringLiteral("Courier"));
        f.setPointSize(9);
        QColor c = Qt::red;
        // The malformed lines are an empty one, one with only two flag letters, one with a
        // non-numeric first field, one with an empty family, and one with a flag letter other than
        // y or n. Courier at 9 points and red were set first, so any partial write before the
        // rejection shows up as a changed family, size or colour.
        EXPECT_FALSE(StrToFont(bad, f, c)) << bad.toStdString();
        EXPECT_EQ(f.family(), "Courier");
        EXPECT_EQ(f.pointSize(), 9);
        EXPECT_EQ(c, QColor(Qt::red));
    }
}

TEST(ChartSettings, DefaultsSavedAndRead)
{
    const MapChartStyle flat = DefaultChartStyle("Chart1"), deep = DefaultChartStyle("Chart2");
    EXPECT_EQ(ColorToWindows(flat.background), 0x00FFFF80);
    EXPECT_EQ(flat.pointStyle, MapPointStyle::DownTriangle);
    EXPECT_EQ(deep.pointStyle, MapPointStyle::Square);
    EXPECT_EQ(ColorToWindows(flat.labelBack), 0x00AAFFFF);
    EXPECT_EQ(ColorToWindows(deep.labelBack), 0x00C4FFFF);
    EXPECT_EQ(flat.labelGap, 10);
    EXPECT_EQ(deep.labelGap, 8);
    EXPECT_FALSE(flat.wallsVisible);
    EXPECT_TRUE(deep.wallsVisible);
    EXPECT_EQ(flat.title, "2D Multidimensional Scaling");
    EXPECT_EQ(deep.title, "3D Multidimensional Scaling");
    EXPECT_FALSE(flat.showTitle);

    QTemporaryDir dir;
    // The file sits in a temporary directory that is removed when dir goes out of scope, so each
    // run starts with no saved sections.
    IniFile ini(dir.filePath("Corvanel.INI"), IniEncoding::Utf8);
    // Nothing saved: the starting settings stay.
    MapChartStyle same = flat;
    // No Chart1 section exists yet, so the reader must keep every field as it was; only the title
    // font, point style and background are compared here.
    ApplySavedChartSetting(ini, "Chart1", same);
    EXPECT_EQ(FontToStr(same.titleFont, same.titleColour), FontToStr(flat.titleFont, flat.titleColour));
    EXPECT_EQ(same.pointStyle, flat.pointStyle);
    EXPECT_EQ(same.background, flat.background);

    MapChartStyle edited = deep;
    edited.labelsTransparent = false;
    edited.labelBack = QColor(1, 2, 3);
    edited.labelFrame = true;
    edited.labelGap = 42;
    edited.pointsVisible = false;
    edited.pointStyle = MapPointStyle::Diamond;
    edited.shadow = true;
    edited.pointSize = 12;
    edited.background = QColor(200, 100, 50);
    edited.wallsVisible = false;
    edited.wallTransparent = true;
    edited.wallDark3D = true;
    edited.showTitle = true;
    edited.title = QStringLiteral("Codes of the interviews");
    edited.titleFont = QFont(QStringLiteral("DejaVu Serif"), 20);
    edited.titleColour = QColor(0, 0, 200);
    edited.labelFont = QFont(QStringLiteral("DejaVu Sans"), 7);
    edited.labelColour = QColor(90, 0, 0);
    // The section must hold exactly these keys in this order. There is no colour key, so the title
    // and label colours that are read back below must travel inside the two font lines, which
    // FontToStr writes together with a colour.
    ASSERT_TRUE(SaveChartSetting(ini, "Chart2", edited));
    EXPECT_EQ(
        ini.readSection("Chart2"),
        (QStringList{"Mark transparent", "Mark background", "Mark frame", "Mark gap", "Point visible",
                     "Point style", "Point 3D", "Point size", "Background", "Wall visible",
                     "Wall transparent", "Wall 3D", "Show Title", "Title", "Title font", "Marks font"}));
    // Saving one chart must not create a section for the other chart.
    EXPECT_FALSE(ini.sectionExists("Chart1"));

    // The saved values are read into fresh Chart2 defaults, so each check below can only pass if
    // the saved value overrides the default.
    MapChartStyle back = DefaultChartStyle("Chart2");
    ApplySavedChartSetting(ini, "Chart2", back);
    EXPECT_EQ(back.labelsTransparent, edited.labelsTransparent);
    EXPECT_EQ(back.labelBack, edited.labelBack);
    EXPECT_EQ(back.labelFrame, edited.labelFrame);
    EXPECT_EQ(back.labelGap, edited.labelGap);
    EXPECT_EQ(back.pointsVisible, edited.pointsVisible);
    EXPECT_EQ(back.pointStyle, edited.pointStyle);
    EXPECT_EQ(back.shadow, edited.shadow);
    EXPECT_EQ(back.pointSize, edited.pointSize);
    EXPECT_EQ(back.background, edited.background);
    EXPECT_EQ(back.wallsVisible, edited.wallsVisible);
    EXPECT_EQ(back.wallTransparent, edited.wallTransparent);
    EXPECT_EQ(back.wallDark3D, edited.wallDark3D);
    EXPECT_EQ(back.showTitle, edited.showTitle);
    EXPECT_EQ(back.title, edited.title);
    // Fonts are compared by family, and the title font also by point size; the label font's size
    // is not checked.
    EXPECT_EQ(back.titleFont.family(), "DejaVu Serif");
    EXPECT_EQ(back.titleFont.pointSize(), 20);
    EXPECT_EQ(back.titleColour, edited.titleColour);
    EXPECT_EQ(back.labelFont.family(), "DejaVu Sans");
    EXPECT_EQ(back.labelColour, edited.labelColour);

    // A point style outside the list and sizes out of range do not reach the chart.
    ini.writeInteger("Chart2", "Point style", 99);
    ini.writeInteger("Chart2", "Point size", 500);
    // A stored style of 99 is not a MapPointStyle and 500 is too large a point size. The reader
    // must end with Square, the Chart2 default style, and a size of 20, not with the stored
    // numbers.
    MapChartStyle guarded = DefaultChartStyle("Chart2");
    ApplySavedChartSetting(ini, "Chart2", guarded);
    EXPECT_EQ(guarded.pointStyle, MapPointStyle::Square);
    EXPECT_EQ(guarded.pointSize, 20);
}
