/*
 * Registers the main window's three retrieval commands. Each handler makes its dialog on first
 * use, parented to the main window, and reuses it afterwards through a shared global pointer.
 */
#include "workspace/retrieval/ui/RetrievalCommands.h"

#include "workspace/main/ui/Main.h"
#include "workspace/retrieval/ui/CodeRetrieveDlg.h"
#include "workspace/retrieval/ui/SearchDlg.h"
#include "workspace/retrieval/ui/SegmentationDlg.h"

namespace corvanel
{

void InstallRetrievalCommands(TMain &main)
{
    TMain *parent = &main;
    main.SetCommandHandler(QStringLiteral("TextRetrieval1"), [parent] {
        if (!SearchDlg)
            SearchDlg = new TSearchDlg(parent);
        SearchDlg->ShowFromMenu();
    });
    main.SetCommandHandler(QStringLiteral("SectionRetrieval1"), [parent] {
        if (!SegmentationDlg)
            SegmentationDlg = new TSegmentationDlg(parent);
        // The section dialog is told to refresh before it runs modally through exec, while the
        // text and coding windows open modeless.
        SectionRetrievalNeedsRefresh = true;
        SegmentationDlg->exec();
    });
    main.SetCommandHandler(QStringLiteral("CodingRetrieval1"), [parent] {
        if (!CodeRetrieveDlg)
            CodeRetrieveDlg = new TCodeRetrieveDlg(parent);
        CodeRetrieveDlg->ShowFirstPage();
    });
}

} // namespace corvanel
