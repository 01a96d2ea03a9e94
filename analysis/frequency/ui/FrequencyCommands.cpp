/*
 * Registers the frequency commands on the main window. Codestatistics1 closes any live code
 * frequency window, then opens a new modeless one that deletes itself when closed. List1 and List2
 * both open the code list modally.
 */
#include "analysis/frequency/ui/FrequencyCommands.h"

#include "analysis/frequency/ui/CodeFreqDlg.h"
#include "analysis/frequency/ui/CodeListDlg.h"
#include "workspace/main/Main.h"

namespace corvanel
{

void InstallFrequencyCommands(TMain &main)
{
    TMain *window = &main;
    main.SetCommandHandler(QStringLiteral("Codestatistics1"), [window] {
        if (CodeFreqDlg)
            CodeFreqDlg->close();
        auto *dlg = new TCodeFreqDlg(window);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->show();
    });
    const auto codeList = [window] {
        // The code list lives on the stack only for exec(), so each run of the command rebuilds
        // it, and its counts are walked afresh when shown.
        TCodeListDlg dlg(window);
        dlg.exec();
    };
    main.SetCommandHandler(QStringLiteral("List1"), codeList);
    main.SetCommandHandler(QStringLiteral("List2"), codeList);
}

} // namespace corvanel
