#pragma once
// Program-wide state of the main window's unit, read and written by the windows of the
// workspace and of the analyses on the user-interface thread.

#include <QString>

namespace corvanel {

// The first-activation work of the main window has not run yet.
extern bool FirstActivation;
// The Ctrl key is held: set from every key press and release the main window sees.
extern bool CtrlKeyDown;
// The case list is being rebuilt: the case table's scroll handler and the tree's focus
// handler do nothing meanwhile.
extern bool CaseListBusy;
// The variables grid is being refilled: its editor, selection and exit handlers do nothing.
extern bool GridLoading;
// Decimals of percentages in the analysis windows (program setting "Precision").
extern int Precision;

} // namespace corvanel
