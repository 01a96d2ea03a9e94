#pragma once

namespace corvanel
{

class TMain;

// Plugs the frequency chart into the code frequency window's chart button.
void InstallFreqChartCommands(TMain &main);

} // namespace corvanel
