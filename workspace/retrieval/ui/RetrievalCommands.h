#pragma once
// The main window's commands that open the retrieval windows: text, section and coding
// retrieval.

namespace corvanel
{

class TMain;

// Plugs the three retrieval commands into the main window; a window is made on its first use
// when the start-up did not make it.
void InstallRetrievalCommands(TMain &main);

} // namespace corvanel
