/*
 * Registers a hand-over so that the code frequency window's correspondence action opens the
 * correspondence dialog on that window.
 */
#include "analysis/correspondence/ui/CorrespondenceCommands.h"

#include "analysis/correspondence/ui/PcoDlg.h"
#include "analysis/frequency/ui/CodeFreqDlg.h"

namespace corvanel
{

void InstallCorrespondenceCommands(TMain &)
{
    SetFreqHandOver(FreqHandOver::Correspondence, [](TCodeFreqDlg &from) { PCOBtnClick(from); });
}

} // namespace corvanel
