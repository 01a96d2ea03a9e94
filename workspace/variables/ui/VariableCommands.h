#pragma once
// Plugs the delete-variables window and the variable editor into the main window's variable
// commands.

namespace corvanel
{

class TMain;

void InstallVariableCommands(TMain &main);

} // namespace corvanel
