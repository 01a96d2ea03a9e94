/*
 * Defines the program-wide flags and the precision setting, with their starting values.
 */
#include "workspace/MainState.h"

namespace corvanel {

bool FirstActivation = true;
bool CtrlKeyDown = false;
bool CaseListBusy = false;
bool GridLoading = false;
int Precision = 1;

} // namespace corvanel
