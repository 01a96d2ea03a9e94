// Corvanel: start-up.

#include "store/Globals.h"
#include "store/ui/CaseDescForm.h"
#include "store/ui/Progress2.h"
#include "store/ui/WidgetPrompts.h"
#include "workspace/Application.h"
#include "workspace/Main.h"
#include "workspace/SimpleQuery.h"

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

    // The data module DM exists from the program's start; the main window plugs into it.
    Main = new TMain;
    // The splash window is created and shown here once it exists (a failure to show it is
    // ignored).

    // Windows that live until the program ends, in this order: section retrieval, heat-map
    // hits, message window, case descriptor, case filter, progress, text retrieval, coding
    // retrieval, start window, project notes, value editing, code sequences, segment resize,
    // program settings. Each joins this list when it is built.
    CaseDescForm = new TCaseDescForm(Main);
    SimpleQuery = new TSimpleQuery(Main);
    Progress2 = new TProgress2(Main);
    Progress2->installAsDisplay();

    // The splash window is hidden here.
    Main->showMaximized();
    const int result = app.exec();
    delete Main;
    CleanupGlobals();
    return result;
}
