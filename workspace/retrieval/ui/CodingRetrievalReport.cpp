/*
 * Builds the coded segments report by writing each hit of the hit model, in the order the model
 * gives them, into a report window through ClearText, AddText and AppendText. Each hit becomes a
 * block of labelled fields followed by the segment text. When it is done, the cursor and the
 * scroll position are put back at the top so the report is read from its first hit.
 */
#include "workspace/retrieval/ui/CodingRetrievalReport.h"

#include "platform/richtext/RichEditor.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/ReportDlg.h"

#include <QCoreApplication>
#include <QTextCursor>

namespace corvanel
{

void FillCodingReport(TReportDlg &report, const HitModel &hits, int documentVariables, int addedVariables)
{
    // Style numbers passed to AppendText: 3 writes labels bold and dark blue, 1 writes values
    // bold.
    constexpr int Label = 3, Value = 1;
    report.ClearText();
    report.setPageMarginTwips(720);
    const QStringList headers = hits.headers();
    const int variableColumn = 10;
    // Added variables come right after the document variable column when that column is shown
    // (more than one document variable), otherwise they take its place. For example, with 3
    // document variables and 2 added ones they are read from columns 11 and 12; with 1 document
    // variable and 2 added ones, from columns 10 and 11.
    const int firstAdded = documentVariables >= 2 || addedVariables == 0 ? 11 : 10;
    for (int h : hits.hitsInOrder()) {
        const QStringList &row = hits.hit(h);
        // Rows shorter than the column asked for give an empty value instead of reading out of
        // range.
        const auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        report.AddText(QString(), 0);
        report.AppendText(QCoreApplication::translate("CodingRetrievalReport", "CASE: "), Label);
        report.AppendText(cell(3), Value);
        report.AddText(QString(), 0);
        report.AppendText(QCoreApplication::translate("CodingRetrievalReport", "CODE: "), Label);
        report.AppendText(cell(2) + QStringLiteral("  "), Value);
        report.AppendText(QCoreApplication::translate("CodingRetrievalReport", "\tCODER: "), Label);
        report.AppendText(cell(5) + QStringLiteral("  "), Value);
        report.AppendText(QCoreApplication::translate("CodingRetrievalReport", "\tDATE: "), Label);
        report.AppendText(cell(6), Value);
        if (documentVariables > 1) {
            report.AddText(QString(), 0);
            report.AppendText(QCoreApplication::translate("CodingRetrievalReport", "VARIABLE: "), Label);
            report.AppendText(cell(variableColumn), Value);
        }
        for (int a = 0; a < addedVariables; ++a) {
            const int c = firstAdded + a;
            report.AddText(QString(), 0);
            report.AppendText(headers.value(c) + QStringLiteral(": "), Label);
            report.AppendText(cell(c), Value);
        }
        report.AddText(QString(), 0);
        // The segment text gets its own paragraph with 500 twips (25 points) above it. The empty
        // paragraph after it, with 300 twips (15 points), separates this hit from the next.
        report.AddText(cell(4), 500);
        report.AddText(QString(), 300);
    }
    // Without this the cursor stays at the end of the last appended text and the window opens
    // scrolled to the bottom.
    QTextCursor start(report.RtfMemo->document());
    report.RtfMemo->setTextCursor(start);
    report.RtfMemo->setVerticalScrollOffset(0);
}

} // namespace corvanel
