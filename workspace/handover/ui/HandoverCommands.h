#pragma once
// The hand-over commands of the main window's Analyze menu (content analysis, statistical
// analysis) and the coding retrieval window's export of its hits as a new project.

namespace corvanel
{

class TMain;
class TCodeRetrieveDlg;

void InstallHandoverCommands(TMain &main);
// The statistics program on the closed case table, waited for; the table reopened after.
void RunStatisticsProgram(TMain &main);
// The retrieval window's "Export retrieved segments to new project file".
void ExportRetrievedSegments(TCodeRetrieveDlg &dialog);

} // namespace corvanel
