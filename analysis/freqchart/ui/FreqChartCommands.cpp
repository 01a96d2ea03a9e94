/*
 * Registers ChartBtnClick as the code frequency window's chart hand-over, so that window's chart
 * request opens this chart.
 */
#include "analysis/freqchart/ui/FreqChartCommands.h"

#include "analysis/freqchart/ui/GraphDlg.h"
#include "analysis/frequency/ui/CodeFreqDlg.h"

namespace corvanel
{

void InstallFreqChartCommands(TMain &)
{
    SetFreqHandOver(FreqHandOver::Chart, [](TCodeFreqDlg &from) { ChartBtnClick(from); });
}

} // namespace corvanel
