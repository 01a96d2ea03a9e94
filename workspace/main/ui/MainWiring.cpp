// How the main window's parts meet: the case commands show the descriptor, filter and
// variable-definition windows, and the case list follows the project's descriptor and filter.

#include "workspace/main/ui/Main.h"

#include "platform/richtext/RichEditor.h"
#include "store/project/CurrentProject.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DataModule.h"
#include "store/schema/FilterExpression.h"
#include "workspace/cases/CaseList.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/cases/ui/NewFileForm.h"
#include "workspace/cases/ui/SimpleQuery.h"
#include "workspace/cases/ui/VariablesGrid.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/coding/ui/WalkProgressBar.h"

#include <QComboBox>
#include <QLabel>

namespace corvanel
{

void TMain::connectCaseDialogs()
{
    CaseDialogHooks hooks;
    hooks.CaseDescriptor = [](CaseListOptions &options) {
        if (!CaseDescForm || !CaseDescForm->Execute())
            return false;
        options.description = DescriptionTemplate;
        options.groupVariables = GroupVariables;
        options.tree = CaseListAsTree;
        return true;
    };
    hooks.Filter = [](QString &filter) {
        if (!SimpleQuery)
            return int(QDialog::Rejected);
        const int result = SimpleQuery->Execute();
        if (result == TSimpleQuery::IgnoreResult)
            return FilterIgnoreResult;
        if (result == QDialog::Accepted)
            filter = FilterExpression;
        return result;
    };
    hooks.AddVariables = [this] {
        NewProjectMode = false;
        TNewFileForm form(this);
        form.exec();
    };
    SetCaseDialogs(std::move(hooks));

    // The notes window saves the closing project's note and lets it go before the project's
    // name is cleared.
    // An unsaved edit of the shown document is posted while the table is still open, whatever
    // closes the project (Exit, another project, log-off).
    connect(&CurrentProject::instance(), &CurrentProject::projectClosing, this, [this] {
        PostDocument();
        if (KeepNote)
            KeepNote->setProject(QString());
    });
    // Documents written by a walk over the cases: the one on show is read again, so that the next
    // edit or move does not save the copy read before.
    connect(&CurrentProject::instance(), &CurrentProject::documentsRewritten, this, [this] {
        if (m_document && m_document->isBound() && DM.Table1.isOpen() && m_document->reloadIfRewritten())
            RefreshMarks(this, true);
    });
    // Nothing of the closed project stays on show: its cases, variables, codes and the filter's
    // count, whatever closed it (another project, New, Import, log-off).
    connect(&CurrentProject::instance(), &CurrentProject::projectClosed, this, [this] {
        StatusText->clear();
        ListedCaseCount = 0;
        if (m_caseWidgetsReleased)
            return;
        m_caseTree->clear();
        m_caseGrid->clear();
        DataGrid->clearContents();
        DataGrid->setRowCount(0);
        if (Codes)
            Codes->clear();
        CaptionCase->setText(tr(" CASES:"));
    });

    // What the case list and the document pane know of the command states.
    AddViewContextProvider([this](MainViewContext &c) {
        c.treeMode = m_treeMode;
        if (m_document && m_document->isBound()) {
            c.documentShown = true;
            c.rtfDocument = m_document->isDocument();
            c.variableReadOnly = IsDocumentReadOnly();
        }
    });
}

void TMain::syncCaseOptions()
{
    // The project's descriptor and filter are kept by the project state; the list follows them.
    if (!DescriptionTemplate.isEmpty())
        CaseOptions.description = DescriptionTemplate;
    CaseOptions.groupVariables = GroupVariables;
    CaseOptions.tree = CaseListAsTree;
    CaseOptions.filter = FilterExpression;
}

void TMain::ClearDocument()
{
    if (m_document)
        m_document->unbind();
    if (TheMemo)
        TheMemo->clear();
    if (TextList)
        TextList->clear();
}

bool TMain::endWalk(const WalkResult &r)
{
    const bool completed = ReportWalkEnd(r);
    CurrentProject::instance().notifyDocumentsRewritten(); // the document on show is read again
    RefreshMarks(this, true);
    return completed;
}

} // namespace corvanel
