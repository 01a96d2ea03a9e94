#pragma once
// The coded segments report of the coding retrieval window, written into a report window from
// the hit grid's rows (CodingRetrievalHeaders / CodingHitRow), in the order the grid shows them.

namespace corvanel
{

class HitModel;
class TReportDlg;

// Clears the report and, for every hit: "CASE: " and the case; "CODE: ", "CODER: " and "DATE: "
// on one line; "VARIABLE: " when the project has more than one document variable; each added
// variable's header and value; then the segment's text between blank paragraphs. Labels are
// written in the report's label emphasis, values in its value emphasis.
void FillCodingReport(TReportDlg &report, const HitModel &hits, int documentVariables, int addedVariables);

} // namespace corvanel
