/*
 * Moves the look of a map chart between a MapChartStyle and the settings file. Colours are stored
 * as packed integers and fonts as one tab-separated line. Every other field is stored under its
 * own key. DefaultChartStyle gives the starting values. ApplySavedChartSetting then lays stored
 * keys over them, each read falling back to the value already held. SaveChartSetting writes the
 * same keys back, so a saved style reads back as it was, apart from what the colour and font forms
 * drop.
 */
#include "analysis/maps/ChartOptions.h"

#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace corvanel
{

QColor ColorFromWindows(int value)
{
    // The low byte is red, the next green and the third blue; the top byte is ignored. Example:
    // 0x00332211 gives red 0x11, green 0x22, blue 0x33.
    const unsigned v = unsigned(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int ColorToWindows(const QColor &colour)
{
    // Alpha is not stored, so a translucent colour comes back opaque after a round trip.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QString FontToStr(const QFont &font, const QColor &colour, int pixelsPerInch)
{
    // A font whose pointSize() is not positive falls back to its fractional size, rounded.
    const int size = font.pointSize() > 0 ? font.pointSize() : int(std::lround(font.pointSizeF()));
    // Example: 16 points at 96 pixels per inch give 16 * 96 / 72 = 21.33, rounded to 21 and stored
    // as -21.
    const int height = -int(std::lround(size * pixelsPerInch / 72.0));
    const QChar tab = QLatin1Char('\t');
    QString text;
    text += QString::number(ColorToWindows(colour)) + tab;
    text += QString::number(height) + tab;
    text += font.family() + tab;
    text += QString::number(font.fixedPitch() ? 2 : 0) + tab;
    text += QString::number(pixelsPerInch) + tab;
    text += QString::number(size) + tab;
    // The four flags form a four-letter tail with no tab after it, which is the shape StrToFont
    // checks for.
    for (const bool flag : {font.bold(), font.italic(), font.underline(), font.strikeOut()})
        text += QLatin1Char(flag ? 'y' : 'n');
    return text;
}

bool StrToFont(const QString &text, QFont &font, QColor &colour)
{
    const QStringList f = text.split(QLatin1Char('\t'));
    // Six tab-ended fields plus the flags split into exactly seven parts. Any other count, or a
    // flag field that is not four letters, is refused before font or colour is touched.
    if (f.size() != 7 || f[6].size() != 4)
        return false;
    bool ok[4] = {};
    const int c = f[0].toInt(&ok[0]);
    // The height is only checked to be a number. The point size in field 5 sets the font, and the
    // pixels-per-inch field is not read.
    f[1].toInt(&ok[1]);
    const int pitch = f[3].toInt(&ok[2]);
    const int size = f[5].toInt(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || f[2].isEmpty() || size <= 0)
        return false;
    for (const QChar ch : f[6])
        if (ch != QLatin1Char('y') && ch != QLatin1Char('n'))
            return false;
    font.setFamily(f[2]);
    font.setPointSize(size);
    font.setFixedPitch(pitch == 2);
    font.setBold(f[6][0] == QLatin1Char('y'));
    font.setItalic(f[6][1] == QLatin1Char('y'));
    font.setUnderline(f[6][2] == QLatin1Char('y'));
    font.setStrikeOut(f[6][3] == QLatin1Char('y'));
    colour = ColorFromWindows(c);
    return true;
}

MapChartStyle DefaultChartStyle(const QString &section)
{
    // Any other section name, a misspelt one included, gets the 2D values.
    const bool deep = section.compare(QLatin1String("Chart2"), Qt::CaseInsensitive) == 0;
    MapChartStyle s;
    s.background = ColorFromWindows(0x00FFFF80);
    s.pointsVisible = true;
    s.pointStyle = deep ? MapPointStyle::Square : MapPointStyle::DownTriangle;
    s.pointSize = deep ? 5 : 3;
    s.shadow = false;
    s.labelsTransparent = true;
    s.labelFrame = false;
    s.labelBack = ColorFromWindows(deep ? 0x00C4FFFF : 0x00AAFFFF);
    s.labelGap = deep ? 8 : 10;
    s.wallsVisible = deep;
    s.wallTransparent = false;
    s.wallDark3D = false;
    s.showTitle = false;
    s.title = deep ? QCoreApplication::translate("MapChart", "3D Multidimensional Scaling")
                   : QCoreApplication::translate("MapChart", "2D Multidimensional Scaling");
    s.titleFont = QFont(QStringLiteral("Times New Roman"));
    s.titleFont.setPointSize(16); // height -21 at 96 pixels per inch
    s.titleFont.setBold(true);
    s.titleColour = Qt::black;
    return s;
}

void ApplySavedChartSetting(const IniFile &ini, const QString &section, MapChartStyle &s)
{
    s.labelsTransparent = ini.readBool(section, QStringLiteral("Mark transparent"), s.labelsTransparent);
    s.labelBack = ColorFromWindows(
        ini.readInteger(section, QStringLiteral("Mark background"), ColorToWindows(s.labelBack)));
    s.labelFrame = ini.readBool(section, QStringLiteral("Mark frame"), s.labelFrame);
    // Out-of-range numbers are clamped rather than refused: a stored gap of 250 becomes 100, and a
    // point size of 0 becomes 1.
    s.labelGap = std::clamp(ini.readInteger(section, QStringLiteral("Mark gap"), s.labelGap), 0, 100);
    s.pointsVisible = ini.readBool(section, QStringLiteral("Point visible"), s.pointsVisible);
    const int style = ini.readInteger(section, QStringLiteral("Point style"), int(s.pointStyle));
    // A style number outside the enum range is ignored and the current style kept, unlike the
    // clamped sizes.
    if (style >= 0 && style <= int(MapPointStyle::SmallDot))
        s.pointStyle = MapPointStyle(style);
    s.shadow = ini.readBool(section, QStringLiteral("Point 3D"), s.shadow);
    s.pointSize = std::clamp(ini.readInteger(section, QStringLiteral("Point size"), s.pointSize), 1, 20);
    s.background = ColorFromWindows(
        ini.readInteger(section, QStringLiteral("Background"), ColorToWindows(s.background)));
    s.wallsVisible = ini.readBool(section, QStringLiteral("Wall visible"), s.wallsVisible);
    s.wallTransparent = ini.readBool(section, QStringLiteral("Wall transparent"), s.wallTransparent);
    s.wallDark3D = ini.readBool(section, QStringLiteral("Wall 3D"), s.wallDark3D);
    s.showTitle = ini.readBool(section, QStringLiteral("Show Title"), s.showTitle);
    s.title = ini.readString(section, QStringLiteral("Title"), s.title);
    // The fallback is the current font in text form, so a missing key parses back to the same
    // font. A malformed stored line makes StrToFont return false and leaves font and colour as
    // they were.
    StrToFont(ini.readString(section, QStringLiteral("Title font"), FontToStr(s.titleFont, s.titleColour)),
              s.titleFont, s.titleColour);
    StrToFont(ini.readString(section, QStringLiteral("Marks font"), FontToStr(s.labelFont, s.labelColour)),
              s.labelFont, s.labelColour);
}

bool SaveChartSetting(IniFile &ini, const QString &section, const MapChartStyle &s)
{
    // The writes are joined with &= rather than &&, so a failed key does not stop the later ones
    // from being attempted. The result is false if any single write failed.
    bool ok = true;
    ok &= ini.writeBool(section, QStringLiteral("Mark transparent"), s.labelsTransparent);
    ok &= ini.writeInteger(section, QStringLiteral("Mark background"), ColorToWindows(s.labelBack));
    ok &= ini.writeBool(section, QStringLiteral("Mark frame"), s.labelFrame);
    ok &= ini.writeInteger(section, QStringLiteral("Mark gap"), s.labelGap);
    ok &= ini.writeBool(section, QStringLiteral("Point visible"), s.pointsVisible);
    ok &= ini.writeInteger(section, QStringLiteral("Point style"), int(s.pointStyle));
    ok &= ini.writeBool(section, QStringLiteral("Point 3D"), s.shadow);
    ok &= ini.writeInteger(section, QStringLiteral("Point size"), s.pointSize);
    ok &= ini.writeInteger(section, QStringLiteral("Background"), ColorToWindows(s.background));
    ok &= ini.writeBool(section, QStringLiteral("Wall visible"), s.wallsVisible);
    ok &= ini.writeBool(section, QStringLiteral("Wall transparent"), s.wallTransparent);
    ok &= ini.writeBool(section, QStringLiteral("Wall 3D"), s.wallDark3D);
    ok &= ini.writeBool(section, QStringLiteral("Show Title"), s.showTitle);
    ok &= ini.writeString(section, QStringLiteral("Title"), s.title);
    ok &= ini.writeString(section, QStringLiteral("Title font"), FontToStr(s.titleFont, s.titleColour));
    ok &= ini.writeString(section, QStringLiteral("Marks font"), FontToStr(s.labelFont, s.labelColour));
    return ok;
}

} // namespace corvanel
