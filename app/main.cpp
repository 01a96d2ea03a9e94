// Corvanel: start-up.

#include "store/Globals.h"
#include "store/ui/Progress2.h"
#include "store/ui/WidgetPrompts.h"

#include <QApplication>
#include <QMainWindow>

using namespace corvanel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvanel"));
    InitializeGlobals(QCoreApplication::applicationFilePath());
    Prompts::install(std::make_unique<WidgetPrompts>());

    QMainWindow mainWindow;
    mainWindow.setObjectName(QStringLiteral("Main"));
    mainWindow.setWindowTitle(QStringLiteral("Corvanel"));
    mainWindow.resize(1024, 700);

    Progress2 = new TProgress2(&mainWindow);
    Progress2->installAsDisplay();

    mainWindow.show();
    const int result = app.exec();
    CleanupGlobals();
    return result;
}
