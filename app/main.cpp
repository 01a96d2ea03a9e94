// Corvanel: start-up.

#include "workspace/main/ui/Main.h"
#include "analysis/agreement/ui/CoderStat.h"
#include "analysis/compute/ui/ComputeVarDlg.h"
#include "analysis/cooccurrence/ui/CooccurrenceCommands.h"
#include "analysis/correspondence/ui/CorrespondenceCommands.h"
#include "analysis/freqchart/ui/FreqChartCommands.h"
#include "analysis/frequency/ui/FrequencyCommands.h"
#include "analysis/heatmap/ui/HeatmapCommands.h"
#include "analysis/sequences/ui/CodeSequenceForm.h"
#include "store/base/Globals.h"
#include "store/base/ui/Progress2.h"
#include "store/base/ui/WidgetPrompts.h"
#include "store/project/ui/CaseDescForm.h"
#include "workspace/cases/ui/SimpleQuery.h"
#include "workspace/document/ui/DocumentCommands.h"
#include "workspace/handover/ui/HandoverCommands.h"
#include "workspace/main/ui/Application.h"
#include "workspace/main/ui/IntroScreen.h"
#include "workspace/merge/ui/MergeCommands.h"
#include "workspace/program/ui/Intro.h"
#include "workspace/program/ui/SettingDlg.h"
#include "workspace/program/ui/UseHTMLHelp.h"
#include "workspace/retrieval/ui/CodeRetrieveDlg.h"
#include "workspace/retrieval/ui/RetrievalCommands.h"
#include "workspace/retrieval/ui/SearchDlg.h"
#include "workspace/retrieval/ui/SegmentationDlg.h"
#include "workspace/variables/ui/VariableCommands.h"

using namespace corvanel;

int main(int argc, char **argv)
{
    // The application object; the interface language is switched later by the main window,
    // from the translations built into the program.
    Application app(argc, argv);
    // The application title. Not set as the display name: the window system would append it to
    // every window caption ("Corvanel v1.1 — Corvanel").
    QApplication::setApplicationName(QStringLiteral("Corvanel"));
    InitializeGlobals(QCoreApplication::applicationFilePath());
    Prompts::install(std::make_unique<WidgetPrompts>());

    // Help requests and F1 go to the user guide built into the program.
    InstallHelpHandler();

    // The data module DM exists from the program's start; the main window plugs into it.
    Main = new TMain;
    // The windows above the main window plug in their commands.
    InstallRetrievalCommands(*Main);
    // The analysis windows plug their commands into the main window.
    InstallFrequencyCommands(*Main);
    InstallHeatmapCommands(*Main);
    InstallDocumentCommands(*Main);
    InstallVariableCommands(*Main);
    InstallMergeCommands(*Main);
    InstallCooccurrenceCommands(*Main);
    InstallFreqChartCommands(*Main);
    InstallCorrespondenceCommands(*Main);
    // The splash window; a failure to show it is ignored.
    auto *splash = new TIntro;
    try {
        splash->show();
        QCoreApplication::processEvents();
    } catch (...) {
    }

    // Windows that live until the program ends, in this order: section retrieval, heat-map
    // hits, message window, case descriptor, case filter, progress, text retrieval, coding
    // retrieval, start window, project notes, value editing, code sequences, segment resize,
    // program settings. Each joins this list when it is built.
    SegmentationDlg = new TSegmentationDlg(Main);
    CaseDescForm = new TCaseDescForm(Main);
    SimpleQuery = new TSimpleQuery(Main);
    Progress2 = new TProgress2(Main);
    Progress2->installAsDisplay();
    SearchDlg = new TSearchDlg(Main);
    CodeRetrieveDlg = new TCodeRetrieveDlg(Main);
    // The hand-overs to the sibling programs and the retrieval window's export of its hits.
    InstallHandoverCommands(*Main);
    IntroScreen = new TIntroScreen(Main);
    InstallSequenceCommands(*Main);
    SettingDlg = new TSettingDlg(Main);

    // The analysis windows plug their commands into the main window.
    InstallAgreementCommands(*Main);
    InstallComputeCommands(*Main);

    splash->hide();
    delete splash;
    Main->showMaximized();
    const int result = app.exec();
    delete Main;
    RemoveHelpHandler();
    CleanupGlobals();
    return result;
}
