#pragma once
// The main window's commands of this folder: "Coding by Variables..." opens the code frequency
// window, the code list commands ("List..." of the code menu and of the code tree's popup) the
// code list.

namespace corvanel
{

class TMain;

void InstallFrequencyCommands(TMain &main);

} // namespace corvanel
