/*
 * Implements the two sibling-program commands of the Analyze menu and the retrieval window's
 * export of its hits to a new project, and installs them as handlers. RunStatisticsProgram closes
 * the case table, minimises the main window while the program runs, and reopens the table before
 * any caught exception is rethrown. ExportRetrievedSegments turns the hit rows into a
 * SegmentExportSource and asks for a project file name. It refuses the open project's own name,
 * confirms any replacement, then runs ExportSegmentProject with a progress meter and shows its
 * errors.
 */
#include "workspace/handover/ui/HandoverCommands.h"

#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/project/ProjectStaging.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/handover/SegmentExport.h"
#include "workspace/handover/ui/CADialog.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/SiblingPrograms.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/CodeRetrieveDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QStatusBar>

namespace corvanel
{

void RunStatisticsProgram(TMain &main)
{
    // Does nothing without an open project; a missing program is reported before the table is
    // touched.
    if (ProjectFileName.isEmpty())
        return;
    if (!SiblingProgramExists(SiblingProgram::Statistics)) {
        Prompts::instance().errorBox(MissingSiblingMessage(SiblingProgram::Statistics));
        return;
    }
    main.PostDocument();
    DbfTable &table = DM.Table1;
    std::exception_ptr failure;
    try {
        // The statistics program opens the table itself.
        table.closeIndexes();
        table.close();
        // Cleared so the next content-analysis hand-over derives the index name again from the
        // case table.
        IndexFileName.clear();
        const Qt::WindowStates shown = main.windowState();
        main.showMinimized();
        RunAndWait(SiblingProgramPath(SiblingProgram::Statistics), {ProjectFileName}, ProgramFolder);
        main.setWindowState(shown);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reopened whatever happened: new fields the program added show in the variables grid, and the
    // case list starts again at its first case.
    main.ReopenDataFile();
    if (failure)
        std::rethrow_exception(failure);
}

// Exports only when the retrieval's hits belong to the open project (names compared without case)
// and the case table is open.
void ExportRetrievedSegments(TCodeRetrieveDlg &dlg)
{
    if (dlg.hitProject().isEmpty() ||
        QString::compare(dlg.hitProject(), ProjectFileName, Qt::CaseInsensitive) != 0 || !DM.Table1.isOpen())
        return;
    const HitModel &hits = *dlg.Hits;
    SegmentExportSource source;
    source.rows.reserve(std::size_t(hits.hitCount()));
    const int key = dlg.keyColumn();
    for (int h : hits.hitsInOrder()) {
        const QStringList &row = hits.hit(h);
        SegmentExportRow r;
        // Rows whose key column does not parse are dropped; columns 1, 3 and 5 give the category,
        // the case description and the coder, and an absent column gives an empty string.
        if (!ParseHitKey(row.value(key), r))
            continue;
        r.category = row.value(1);
        r.caseDescription = row.value(3);
        r.coder = row.value(5);
        source.rows.push_back(std::move(r));
    }
    source.codes = dlg.CodeList1->itemTexts();
    // Blob variables are passed as the document variables.
    for (const VariableRef &v : VarList)
        if (v && v->FieldType == FieldTypeNumber(FieldType::Blob))
            source.documentVariables.append(v->Name);
    const QStringList headers = hits.headers();
    // Added columns start at firstAddedColumn in the headers; a header that no longer names a
    // project variable is skipped, so the source can hold fewer added variables than the hits
    // show.
    for (int i = 0; i < dlg.addedVariableCount(); ++i) {
        const QString name = headers.value(dlg.firstAddedColumn() + i);
        const int index = VariableIndex(name);
        if (index < 0)
            continue;
        const VariableRef &v = VarList.at(index);
        source.added.append({v->Name, v->FieldType, v->Width, UsedLabelLines(index)});
    }

    QString folder = ProjectFolder;
    QString chosen = Prompts::instance().saveFileName(
        QCoreApplication::translate("HandoverCommands", "Save As"), folder,
        QCoreApplication::translate("HandoverCommands", "Project file") + QStringLiteral(" (*.lpj)"));
    if (chosen.isEmpty())
        return;
    // Only a name without any suffix gets ".lpj": "study" becomes "study.lpj", while "study.txt"
    // is kept as given.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".lpj");
    const QString dataFile = SegmentProjectDataFile(chosen);
    // A replacement that a stopped program left in that folder is settled before its files are
    // looked at.
    RecoverProjectStaging(QFileInfo(dataFile).absolutePath());
    // The export may not write over the tables of the project that is open.
    if (IsOpenProjectTable(dataFile, ProjectFileName)) {
        Prompts::instance().messageBox(QCoreApplication::translate(
            "HandoverCommands", "Cannot create a project with the current project name."));
        return;
    }
    const QStringList existing = ExistingProjectFiles(dataFile);
    if (!existing.isEmpty() &&
        !Prompts::instance().confirmYesNo(
            QCoreApplication::translate("HandoverCommands",
                                        "The project %1 exists (%2). Its files will be replaced. Continue?")
                .arg(QDir::toNativeSeparators(QFileInfo(dataFile).completeBaseName()),
                     existing.join(QStringLiteral(", ")))))
        return;

    dlg.StatusBar->show();
    dlg.Meter->setValue(0);
    DbfTable &table = DM.Table1;
    table.disableControls();
    try {
        const SegmentExportResult r =
            ExportSegmentProject(table, dataFile, source, [&dlg](int done, int total) {
                dlg.Meter->setValue(total > 0 ? qRound(done * 100.0 / total) : 0);
                // User input is excluded, so the meter repaints without the user acting on windows
                // during the export.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        table.enableControls();
        dlg.StatusBar->hide();
        // Reported only after the export finished and the meter was hidden.
        if (r.missing > 0)
            Prompts::instance().messageBox(
                QCoreApplication::translate(
                    "HandoverCommands",
                    "%1 coded segment(s) were no longer found in their documents and were left out.")
                    .arg(r.missing));
    } catch (const AppError &e) {
        table.enableControls();
        dlg.StatusBar->hide();
        ShowErrorBox(e.message());
    } catch (const std::exception &e) {
        table.enableControls();
        dlg.StatusBar->hide();
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
}

// Registers the handlers by command name. The dialog is created for each command and destroyed
// when exec returns, so its destructor saves the form state each time. The retrieval window's
// export hook is set only if that window exists when this runs.
void InstallHandoverCommands(TMain &main)
{
    TMain *window = &main;
    main.SetCommandHandler(QStringLiteral("RunLexorn"), [window] {
        TCADialog dialog(window);
        dialog.exec();
    });
    main.SetCommandHandler(QStringLiteral("RunNumbrix"), [window] { RunStatisticsProgram(*window); });
    if (CodeRetrieveDlg)
        CodeRetrieveDlg->ExportHits = [](TCodeRetrieveDlg &dlg) { ExportRetrievedSegments(dlg); };
}

} // namespace corvanel
