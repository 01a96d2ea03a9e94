// The main window's export of the case table.

#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/transfer/ExportData.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ui/OutputServices.h"

#include <QApplication>
#include <QFileInfo>

namespace corvanel
{

// The case table's cursor position is saved here and always restored. The export then runs under a
// wait cursor, and the window reads back the case it showed before. Nothing happens without an
// open project, an open table and right "14".
void TMain::ExportDataClick()
{
    // The case table's contents leave the program: the right to see variables' contents.
    if (ProjectFileName.isEmpty() || !DM.Table1.isOpen() || !caseRights("14"))
        return;
    // Any unsaved edit of the shown document is posted before the table is read for export.
    if (PostPendingDocument)
        PostPendingDocument();
    const int record = DM.Table1.recNo();

    QList<FileFilter> filters;
    for (const ExportFilter &f : ExportDataFilters())
        filters.append(FileFilter{f.description, f.masks, f.extension});
    WidgetOutputDialogs dialogs;
    const SaveChoice choice =
        dialogs.saveFile(tr("Export Data"), QFileInfo(ProjectFileName).absolutePath(), filters, true, 1);
    if (choice.fileName.isEmpty())
        return;
    const QList<ExportFilter> all = ExportDataFilters();
    // The dialog's filter index is 1-based: index 2 takes the second filter's extension. An index
    // of 0 or past the list gives an empty extension, which is passed on to ExportFileName as it
    // is.
    const QString extension = choice.filterIndex >= 1 && choice.filterIndex <= all.size()
                                  ? all.at(choice.filterIndex - 1).extension
                                  : QString();
    const QString fileName = ExportFileName(choice.fileName, extension);

    // Whatever happens, the window comes back to the case it showed.
    struct Restore {
        TMain *main;
        int record;
        // Being a destructor, this runs on every exit after the object is built, whether by return
        // or by an exception.
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            DbfTable &t = DM.Table1;
            if (!t.isOpen())
                return;
            // A saved number outside 1..recordCount is not sought; the current record is read
            // again instead.
            if (record > 0 && record <= t.recordCount())
                t.go(record);
            main->ReadRecord(false);
        }
    } restore{this, record};
    // The wait cursor is set after Restore exists, so Restore's restoreOverrideCursor balances
    // exactly this one call.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExportCaseTable(fileName);
}

} // namespace corvanel
