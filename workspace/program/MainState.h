#pragma once
// Program-wide state of the main window's unit, read and written by the windows of the
// workspace and of the analyses on the user-interface thread.

#include <QString>

namespace corvanel
{

// The first-activation work of the main window has not run yet.
extern bool FirstActivation;
// The Ctrl key is held: set from every key press and release the main window sees.
extern bool CtrlKeyDown;
// The case list is being rebuilt: the case table's scroll handler and the tree's focus
// handler do nothing meanwhile.
extern bool CaseListBusy;
// The variables grid is being refilled: its editor, selection and exit handlers do nothing.
extern bool GridLoading;
// The editor of the variables-grid cell being edited is a pick list (labels or True/False).
extern bool EditorIsValueList;
// Number of cases the last case-list rebuild walked (those that pass the filter).
extern int ListedCaseCount;
// Name of the document or memo variable shown in the document editor.
extern QString CurrentDocumentVar;
// Decimals of percentages in the analysis windows (program setting "Precision").
extern int Precision;

} // namespace corvanel
