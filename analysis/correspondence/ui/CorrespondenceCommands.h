#pragma once

namespace corvanel
{

class TMain;

// Plugs the correspondence analysis into the code frequency window's correspondence button.
void InstallCorrespondenceCommands(TMain &main);

} // namespace corvanel
