#pragma once
// Plugs the merge command (Project > Maintenance > Merge...) into the main window.

#include <QString>

namespace corvanel
{

class TMain;
void InstallMergeCommands(TMain &main);

// The text of "MERGE RESULTS" from the merge's counters ('' when every counter is 0).
class ProjectMerge;
QString MergeResultText(const ProjectMerge &merge);

} // namespace corvanel
