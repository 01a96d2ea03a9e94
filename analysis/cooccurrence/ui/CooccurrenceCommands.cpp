/*
 * Binds the main window's "Bycode1" command to opening a new modal TDendrogram dialog, built
 * afresh on each run.
 */
#include "analysis/cooccurrence/ui/CooccurrenceCommands.h"

#include "analysis/cooccurrence/ui/Dendrogram.h"
#include "workspace/main/ui/Main.h"

namespace corvanel
{

void InstallCooccurrenceCommands(TMain &main)
{
    main.SetCommandHandler(QStringLiteral("Bycode1"), [&main] {
        TDendrogram window(&main);
        window.exec();
    });
}

} // namespace corvanel
