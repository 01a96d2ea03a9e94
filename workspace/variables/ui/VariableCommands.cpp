/*
 * Copies the main window's case-dialog hooks, points the delete and properties hooks at modal
 * windows, and installs the set back.
 */
#include "workspace/variables/ui/VariableCommands.h"

#include "workspace/main/ui/Main.h"
#include "workspace/variables/ui/DelVarDlg.h"
#include "workspace/variables/ui/VarPropertiesDlg.h"

#include <QListWidget>

namespace corvanel
{

void InstallVariableCommands(TMain &main)
{
    CaseDialogHooks hooks = main.CaseDialogs();
    hooks.DeleteVariables = [&main](const QStringList &fields, QStringList &toDelete, int &left) {
        TDelVarDlg dlg(&main);
        dlg.SrcList->addItems(fields);
        const bool ok = dlg.exec() == QDialog::Accepted;
        // The names and the count left are filled even when the window is cancelled; ok tells the
        // caller which case it was.
        toDelete = TDelVarDlg::names(dlg.DstList);
        left = dlg.SrcList->count();
        return ok;
    };
    hooks.VariableProperties = [&main](const QString &name) {
        TVarPropertiesDlg dlg(&main);
        // Cleared before loading, so the result reports only this editor session.
        dlg.CaseListAffected = false;
        dlg.LoadLabels(name);
        dlg.exec();
        return dlg.CaseListAffected;
    };
    main.SetCaseDialogs(std::move(hooks));
}

} // namespace corvanel
