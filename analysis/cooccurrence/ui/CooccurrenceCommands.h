#pragma once
// The main window's command of the co-occurrence window ("Coding Co-occurrences...").

namespace corvanel
{

class TMain;

void InstallCooccurrenceCommands(TMain &main);

} // namespace corvanel
