/*
 * Defines the program-wide flags and counters declared in the header, with their starting values.
 */
#include "workspace/program/MainState.h"

namespace corvanel
{

bool FirstActivation = true;
bool CtrlKeyDown = false;
bool CaseListBusy = false;
bool GridLoading = false;
int Precision = 1;
bool EditorIsValueList = false;
int ListedCaseCount = 0;
QString CurrentDocumentVar;

} // namespace corvanel
