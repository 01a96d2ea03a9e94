/*
 * Runs the main window's project merge command. It asks for the other project's file and refuses
 * the open project's own table. It reads the shared variables through TMergeDlg and stops when no
 * document variable is common. It then gives the dialog hooks into the main window: codebook,
 * categories, case descriptions, code parts, progress, backup, and reopening or closing the
 * project. Record walks are flagged busy and the table controls are disabled while the dialog
 * runs. Afterwards it shows a result text and, when there are coding rows, the result grid, then
 * returns to a remembered case.
 */
#include "workspace/merge/ui/MergeCommands.h"

#include "platform/richtext/RichEditor.h"
#include "platform/table/TableError.h"
#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/base/Prompts.h"
#include "store/schema/DataModule.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/coding/SegmentCommands.h"
#include "workspace/coding/ui/RichEditorSegments.h"
#include "workspace/coding/ui/SegmentDialogs.h"
#include "workspace/main/ui/Main.h"
#include "workspace/merge/ui/MergeDlg.h"
#include "workspace/merge/ui/MergedHitDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace corvanel
{

namespace
{

// Translates under the dialog's context, so texts marked with QT_TRANSLATE_NOOP in
// "corvanel::TMergeDlg" find their translations here.
QString mergeText(const char *text)
{
    return QCoreApplication::translate("corvanel::TMergeDlg", text);
}

MergeHooks mainHooks(TMain *main)
{
    MergeHooks h;
    // Loads the other project's codes, then saves the merged codebook; a failed save throws, which
    // makes the merge fail and its snapshot restore the project.
    h.MergeCodebook = [main](const QString &otherFile) {
        main->LoadCode(otherFile, true);
        // A codebook that cannot be written stops the merge: the project then goes back whole.
        if (!ProjectFileName.isEmpty() && !main->Codes->saveFile(ProjectFileName))
            throw AppError(TMain::tr("Cannot write the codes to %1")
                               .arg(QDir::toNativeSeparators(ProjectCompanion(QStringLiteral("lpj")))));
        emit main->Codes->codebookChanged();
    };
    // Walks every code tree item and takes the first code whose text matches; the result is its
    // parent's text, or empty when it has no parent or no item matches.
    h.CategoryOfCode = [main](const QString &code) {
        for (const CodeTreeItem *item : main->Codes->items())
            if (item->IsCode() && item->Text == code)
                return item->Parent ? item->Parent->Text : QString();
        return QString();
    };
    // Moves DM.Table1 to the record as a side effect, so the description is read from that current
    // case.
    h.CaseDescription = [main](int recNo) {
        DM.Table1.go(recNo);
        QString desc;
        main->GetDesc(desc);
        return desc;
    };
    h.CodeInfo = [main](const QString &name, QString &code, QString &date, QString &coder, QString &comment) {
        main->GetCodeInfo(name, code, date, coder, comment);
    };
    // The timer is shared so the copied Progress lambda keeps it alive; updates are shown at most
    // every 50 ms, but 100 per cent always is.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    h.Progress = [timer](int percent) {
        if (timer->elapsed() >= 50 || percent >= 100) {
            SetProgressCases(QStringLiteral("%1 %").arg(percent));
            QCoreApplication::processEvents();
            timer->restart();
        }
        // Returns the global abort flag, which merge2Click clears before the dialog runs, so a
        // stop requested during the merge reaches ProjectMerge.
        return AbortRequested;
    };
    return h;
}

// The key is record, start, length and document variable, joined by tabs; a key with fewer than
// four parts is ignored.
void showPlace(TMain *main, const QString &key, const QString &name, bool isBookmark)
{
    const QStringList parts = key.split(QLatin1Char('\t'));
    if (parts.size() < 4)
        return;
    main->MoveToRecord(parts[0].toInt());
    // Switches and reloads the document only when another variable is shown and that variable
    // exists in the list.
    if (main->TextList->currentText() != parts[3]) {
        const int i = main->TextList->findText(parts[3], Qt::MatchExactly);
        if (i >= 0) {
            main->TextList->setCurrentIndex(i);
            main->LoadMemo(true);
        }
    }
    if (isBookmark)
        main->TheMemo->selectBookmark(name);
    else
        main->TheMemo->setSelection(parts[1].toInt(), parts[2].toInt());
}

// Lifts the memo's read-only state for the assignment and restores it even when an error box was
// shown; returns true once the bookmark was added, even if the refresh or the post then failed.
bool assignCoding(TMain *main, const QString &name)
{
    RichEditor *memo = main->TheMemo;
    const bool readOnly = memo->isReadOnly();
    memo->setReadOnly(false);
    bool added = false;
    try {
        main->AddBookmark(name, false);
        added = true;
        main->RefreshMarks(main, true);
        memo->setSelection(memo->selectionStart(), 0);
        main->PostDocument();
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
    memo->setReadOnly(readOnly);
    return added;
}

// The resize window of the coding side on the shown document's selection; each press moves one
// boundary of the selection, which the user then assigns a coding to.
void resizeSelection(TMain *main, int top, int left)
{
    RichEditorSegments doc(*main->TheMemo);
    SegmentResize model(doc);
    TResizeDlg dlg(main);
    dlg.adjustSize();
    dlg.Tag = top;
    ResizeDlgLeft = left;
    dlg.setModel(&model, [main] { main->TheMemo->ensureCursorVisible(); });
    dlg.exec();
}

// The result window's callbacks capture locals by reference, which holds because hits.exec runs
// before this function returns.
void merge2Click(TMain *main)
{
    // An unsaved edit of the shown document goes into the table first: the merge rewrites the
    // documents there.
    main->PostDocument();
    TMergeDlg dlg(main);
    TMergedHitDlg hits(main);
    const QString filter = TMain::tr(" Corvanel project file") +
                           QStringLiteral(" (*.lpj *.ppj *.LPJ *.PPJ);;") + TMain::tr("Numbrix data file") +
                           QStringLiteral(" (*.dbf *.DBF)");
    const QString file = Prompts::instance().openFileName(TMain::tr("Open"), ProjectFolder, filter);
    if (file.isEmpty())
        return;
    if (IsSameProjectFile(file, ProjectFileName)) {
        Prompts::instance().messageBox(
            mergeText(QT_TRANSLATE_NOOP("corvanel::TMergeDlg", "Cannot merge a file to itself!")));
        return;
    }
    // The case on show when the command ends: the one open before the merge, or the one a row
    // of the result window showed last.
    int remembered = DM.Table1.recNo();
    // Returns to the remembered case only when it is still within the table, then re-enables the
    // controls that were disabled for the merge.
    const auto backToCase = [main, &remembered] {
        DbfTable &t = DM.Table1;
        if (t.isOpen() && remembered >= 1 && remembered <= t.recordCount())
            main->MoveToRecord(remembered);
        if (!t.isOpen())
            return; // closed after a merge that could not be put back
        t.enableControls();
        main->ReadRecord(false);
        main->RefreshMarks(main, true);
    };
    try {
        dlg.ReadFileInfo(file);
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
        backToCase();
        return;
    }
    if (!dlg.HasCommonDocument()) {
        Prompts::instance().messageBox(mergeText(QT_TRANSLATE_NOOP(
            "corvanel::TMergeDlg", "Cannot merge this file! No matching document variable.")));
        backToCase();
        return;
    }
    dlg.Hooks = mainHooks(main);
    dlg.RunBackup = [main] {
        main->BackupCmdClick();
        return main->BackupMade;
    };
    dlg.ReopenProject = [main] {
        main->ReopenDataFile();
        main->LoadCode(ProjectFileName, false);
    };
    dlg.CloseProject = [main] { main->CloseThefile(); };
    MergeRunning = true;
    DM.Table1.disableControls();
    const bool wasBusy = RecordWalkBusy;
    RecordWalkBusy = true;
    AbortRequested = false;
    // The busy and running flags are put back on every path; after an exception the case is
    // restored and the exception passed on.
    int result = QDialog::Rejected;
    try {
        result = dlg.exec();
    } catch (...) {
        RecordWalkBusy = wasBusy;
        MergeRunning = false;
        backToCase();
        throw;
    }
    RecordWalkBusy = wasBusy;
    MergeRunning = false;
    ShowProgress(false);
    if (result == QDialog::Accepted) {
        const ProjectMerge &m = *dlg.Merge();
        const QString text = MergeResultText(m);
        if (!text.isEmpty())
            Prompts::instance().messageBox(QStringLiteral("MERGE RESULTS\r\n\r\n") + text);
        // The dialog may leave DM.Table1 closed, so it is opened before the record list is
        // reloaded.
        if (!DM.Table1.isOpen())
            DM.Table1.open();
        DM.Table1.enableControls();
        main->LoadRecordList(remembered);
        // The result grid opens only when at least one coding was added, left unmatched or placed
        // unsure.
        if (m.AddedCodingCount + m.UnmatchedCodingCount + m.NotSureCount > 0) {
            hits.SetRows(m);
            hits.ShowPlace = [main, &remembered](const QString &key, const QString &name, bool isBookmark) {
                showPlace(main, key, name, isBookmark);
                if (DM.Table1.isOpen() && !DM.Table1.isEmpty())
                    remembered = DM.Table1.recNo();
            };
            hits.AssignCoding = [main](const QString &name) { return assignCoding(main, name); };
            hits.ResizeSelection = [main](int top, int left) { resizeSelection(main, top, left); };
            hits.exec();
        }
        DM.Table1.disableControls();
    }
    backToCase();
}

} // namespace

// Example: 2 variables, 0 cases, 5 added codings give "  2 new variable(s)", a blank line, then "
// 5 new coded segment(s)". The blank line follows only when the first group wrote something. All
// counts zero give an empty text, and the caller then shows no box.
QString MergeResultText(const ProjectMerge &m)
{
    QString text;
    const auto line = [&text](int count, const char *what) {
        if (count > 0)
            text += QStringLiteral("  ") + QString::number(count) + mergeText(what) + QStringLiteral("\r\n");
    };
    line(m.MergedVariableCount, QT_TRANSLATE_NOOP("corvanel::TMergeDlg", " new variable(s)"));
    line(m.ImportedCaseCount, QT_TRANSLATE_NOOP("corvanel::TMergeDlg", " new case(s)"));
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    line(m.AddedCodingCount, QT_TRANSLATE_NOOP("corvanel::TMergeDlg", " new coded segment(s)"));
    line(m.UnmatchedCodingCount, QT_TRANSLATE_NOOP("corvanel::TMergeDlg", " unmatched coded segment(s)"));
    return text;
}

void InstallMergeCommands(TMain &main)
{
    TMain *window = &main;
    // The handler keeps a pointer to the window, which must outlive the registered command.
    main.SetCommandHandler(QStringLiteral("Merge2"), [window] { merge2Click(window); });
}

} // namespace corvanel
