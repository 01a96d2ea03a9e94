#pragma once
// Plugs the heat map into the program: the hit list made at start-up, and the code frequency
// window's heat-map button.

namespace corvanel
{

class TMain;
class TCodeFreqDlg;
struct HeatMapData;

void InstallHeatmapCommands(TMain &main);

// The code frequency window's hand-over: forces the display the heat map shows (the table is
// tabulated again only when the display changes), copies the table, sets the scale maximum,
// clusters and shows the heat map modally.
void OpenHeatMap(TCodeFreqDlg &from);

// The heat map's input from the code frequency window's current table and display.
HeatMapData HeatMapDataFrom(const TCodeFreqDlg &from);

} // namespace corvanel
