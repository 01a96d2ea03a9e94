#pragma once
// The look of the two scaling-map charts, "Chart1" (2D) and "Chart2" (3D): their starting
// settings, the keys they are kept under in the program settings and the one-line text form of
// a font.

#include "platform/charts/MapChart.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace corvanel
{

class IniFile;

// The font as one line: colour, height, name, pitch (0 default, 2 fixed), pixels per inch and
// size, each followed by a tab, then "y" or "n" for bold, italic, underline and strike-out.
// Colours are Windows values (0x00BBGGRR) in decimal; the height is minus the pixel height.
QString FontToStr(const QFont &font, const QColor &colour, int pixelsPerInch = 96);
// Reads that line back; false (font and colour untouched) when it is malformed.
bool StrToFont(const QString &text, QFont &font, QColor &colour);

// 0x00BBGGRR to a colour and back.
QColor ColorFromWindows(int value);
int ColorToWindows(const QColor &colour);

// The starting settings of "Chart1" (2D) or "Chart2" (3D).
MapChartStyle DefaultChartStyle(const QString &section);
// The saved settings of section applied over style; a missing key keeps the style's value.
void ApplySavedChartSetting(const IniFile &ini, const QString &section, MapChartStyle &style);
// Every key of the style into section; false when the file could not be written.
bool SaveChartSetting(IniFile &ini, const QString &section, const MapChartStyle &style);

} // namespace corvanel
