// The main window's case list, current case, variables grid and document binding: the service
// methods ReadRecord, MoveToRecord, GetDesc, LoadRecordList, MoveToAdjacentCase, the document
// chooser and the case and variable commands.

#include "workspace/main/ui/Main.h"

#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"
#include "store/base/ui/FormState.h"
#include "store/schema/CaseListRules.h"
#include "store/schema/DataModule.h"
#include "store/schema/DictionaryEdits.h"
#include "store/schema/VariableDictionary.h"
#include "store/users/Users.h"
#include "workspace/cases/CaseList.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/cases/ui/NewRecordDlg.h"
#include "workspace/cases/ui/VariablesGrid.h"
#include "workspace/main/ui/SplitterWnd.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanel
{

namespace
{

// Events of one widget handed to a function (true: consumed).
class EventHook : public QObject
{
  public:
    // The hook becomes a child of target, so it is destroyed with that widget, and it sees
    // target's events before the widget does; the handler's true return consumes the event.
    EventHook(QObject *target, std::function<bool(QEvent *)> handler)
        : QObject(target), m_handler(std::move(handler))
    {
        // Every hook gets the same object name so that releaseCaseWidgets can find them all with
        // findChildren and delete them together.
        setObjectName(Name);
        target->installEventFilter(this);
    }
    // The watched object is ignored because each hook is installed on exactly one target.
    bool eventFilter(QObject *, QEvent *event) override { return m_handler(event); }
    // The name every hook carries, so that the window can remove them all.
    static inline const QString Name = QStringLiteral("caseEventHook");

  private:
    // The handlers built in buildCaseWidgets capture this window, which is why releaseCaseWidgets
    // deletes the hooks before teardown.
    std::function<bool(QEvent *)> m_handler;
};

// While the case tree is built, events are pumped at most once per this many milliseconds. The
// progress bar still repaints, but the build does not pay for event processing on every record.
constexpr int PumpIntervalMs = 50;

// Tests right number n against PadRights of the user's rights. The numbers are the ones callers
// pass, such as 2, 3 and 14 through caseRights, 4 for document editing and 5 for the code panel.
bool right(int n)
{
    return HasRight(PadRights(UserRights), n);
}

// An AppError shows its own message; any other std::exception shows what() decoded as UTF-8.
void showTableError(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        ShowErrorBox(app->message());
    else
        ShowErrorBox(QString::fromUtf8(e.what()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Widgets

void TMain::buildCaseWidgets()
{
    // Two models are built: the tree for grouped mode and the grid for the flat list.
    // showCaseListMode decides which view is visible, and LoadRecordList fills one and clears the
    // other.
    m_caseTree = new CaseTreeModel(this);
    m_caseTree->setIcons(QApplication::style()->standardIcon(QStyle::SP_DirIcon),
                         QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    m_caseGrid = new CaseGridModel(this);

    // A change of the current node reaches RecordListItemFocused, which moves the table to that
    // case.
    RecordList = new QTreeView(Pane1);
    RecordList->setObjectName(QStringLiteral("RecordList"));
    RecordList->setHeaderHidden(true);
    RecordList->setUniformRowHeights(true);
    RecordList->setSelectionMode(QAbstractItemView::SingleSelection);
    RecordList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RecordList->setModel(m_caseTree);
    RecordList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RecordList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { RecordListItemFocused(current); });
    delete Pane1->layout()->takeAt(1); // the stretch below the caption
    // The list takes the removed stretch's place with stretch factor 1, so it fills the pane under
    // the caption.
    static_cast<QVBoxLayout *>(Pane1->layout())->addWidget(RecordList, 1);

    DBGrid1 = new QTableView(Pane1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_caseGrid);
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->verticalHeader()->hide();
    // Rows have a fixed height of font height plus 4 pixels, e.g. 20 pixels for a 16-pixel font,
    // so all rows are the same size.
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setShowGrid(false);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->hide();
    static_cast<QVBoxLayout *>(Pane1->layout())->addWidget(DBGrid1, 1);
    // A row change moves the table only when the user makes it. The change is ignored during
    // syncGridRow (m_syncingGrid), during a list rebuild (CaseListBusy) and during an import.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncingGrid || CaseListBusy || ImportInProgress || !current.isValid())
                    return;
                RunQuietly([&] {
                    // The edited document is posted before go, so it is stored in the record it
                    // was loaded from and not in the next one.
                    PostDocument();
                    DM.Table1.go(m_caseGrid->recordAt(current.row()));
                });
            });
    // Only the key press that DBGrid1KeyDown accepts (Ctrl+Delete) is consumed. After release,
    // every event passes through.
    new EventHook(DBGrid1, [this](QEvent *e) {
        return !m_caseWidgetsReleased && e->type() == QEvent::KeyPress &&
               DBGrid1KeyDown(static_cast<QKeyEvent *>(e));
    });

    // Both views share this handler: the requested position is in the view's coordinates and is
    // mapped to global coordinates for the popup.
    const auto popup = [this](QWidget *view) {
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
            Menu(QStringLiteral("RecordPopupMenu"))->popup(view->mapToGlobal(at));
        });
    };
    popup(RecordList);
    popup(DBGrid1);
    // Any mouse button press on the case caption opens the case popup and is consumed. A resize is
    // passed on after the grid column is refitted to the new caption width.
    new EventHook(CaptionCase, [this](QEvent *e) {
        if (m_caseWidgetsReleased)
            return false;
        if (e->type() == QEvent::MouseButtonPress) {
            Menu(QStringLiteral("RecordPopupMenu"))
                ->popup(static_cast<QMouseEvent *>(e)->globalPosition().toPoint());
            return true;
        }
        if (e->type() == QEvent::Resize)
            captionCaseResize();
        return false;
    });

    // The variables grid replaces Pane2's stretch in the same way as the case list replaces
    // Pane1's.
    DataGrid = new VariablesGrid(Pane2);
    DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    delete Pane2->layout()->takeAt(1);
    static_cast<QVBoxLayout *>(Pane2->layout())->addWidget(DataGrid, 1);
    // The grid receives the first and second tab fields of the grouping setting and the
    // description template, joined by single spaces.
    DataGrid->groupingAndTemplate = [this] {
        return GetTabField(CaseOptions.groupVariables, 1) + QLatin1Char(' ') +
               GetTabField(CaseOptions.groupVariables, 2) + QLatin1Char(' ') + CaseOptions.description;
    };
    // The connection is queued, so the case list is rebuilt from the event loop after the grid has
    // finished its store, not inside the grid's signal emission.
    connect(
        DataGrid, &VariablesGrid::valueStored, this,
        [this](bool affectsCaseList) {
            // Only a value that changes the case list triggers a reload; the reload tries to keep
            // the current record.
            if (affectsCaseList)
                RunGuarded(QStringLiteral("Main"), QStringLiteral("DataGridCellValidate"),
                           [this] { LoadRecordList(DM.Table1.recNo()); });
        },
        Qt::QueuedConnection);
    connect(DataGrid, &VariablesGrid::documentRowActivated, this, [this](const QString &name) {
        // The document row's name must match a chooser item exactly; an unlisted name does
        // nothing.
        const int i = TextList->findText(name, Qt::MatchExactly);
        if (i < 0)
            return;
        TextList->setCurrentIndex(i);
        RunGuarded(QStringLiteral("Main"), QStringLiteral("DataGridDblClickCell"),
                   [this] { LoadMemo(true); });
    });
    // Leaving the grid rereads the current record without resetting the variable names.
    connect(DataGrid, &VariablesGrid::leftGrid, this, [this] { RunQuietly([this] { ReadRecord(false); }); });
    connect(DataGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        Menu(QStringLiteral("VarPopup"))->popup(DataGrid->viewport()->mapToGlobal(at));
    });

    // The document chooser sits on the document caption, after its text.
    auto *captionRow = new QHBoxLayout(CaptionDoc);
    // The 110-pixel left margin keeps the chooser clear of the caption's own text.
    captionRow->setContentsMargins(110, 0, 2, 0);
    TextList = new QComboBox(CaptionDoc);
    TextList->setObjectName(QStringLiteral("TextList"));
    TextList->setMinimumWidth(160);
    captionRow->addWidget(TextList);
    captionRow->addStretch(1);
    // activated is emitted only for a user's choice. FillDocumentList sets the index itself and
    // therefore calls LoadMemo(false) on its own.
    connect(TextList, &QComboBox::activated, this, [this] {
        RunGuarded(QStringLiteral("Main"), QStringLiteral("LoadMemo"), [this] { LoadMemo(true); });
    });

    TheMemo = new RichEditor(DocumentPanel);
    TheMemo->setObjectName(QStringLiteral("TheMemo"));
    DocumentPanel->layout()->addWidget(TheMemo);
    // The binding ties the editor to Table1; bind, unbind, refresh and postIfModified below all go
    // through it.
    m_document = std::make_unique<DocumentBinding>(TheMemo, DM.Table1);
}

void TMain::releaseCaseWidgets()
{
    // The flag is set first, so any hook that still receives an event ignores it.
    m_caseWidgetsReleased = true;
    // The hooks' handlers use this window: they go before the window stops being a TMain, so
    // that no event of a child destroyed later reaches them.
    for (QObject *hook : findChildren<QObject *>(EventHook::Name))
        delete hook;
    // disconnect(this) removes only the connections whose receiver is this window; other receivers
    // keep theirs.
    if (DataGrid)
        DataGrid->disconnect(this);
    if (RecordList)
        RecordList->selectionModel()->disconnect(this);
    if (DBGrid1)
        DBGrid1->selectionModel()->disconnect(this);
    if (TextList)
        TextList->disconnect(this);
}

void TMain::wireCaseCommands()
{
    // Through the command wrapper, which checks the rights when the command runs.
    wire("Add1", &TMain::Add1Click);
    // Each pair of names reaches one handler, so the toolbar and menu versions of a command behave
    // the same way.
    wire("Addcase1", &TMain::Add1Click);
    wire("Delete1", &TMain::Delete1Click);
    wire("Deleterecord1", &TMain::Deleterecord1Click);
    wire("FilterCmd", &TMain::FilterCmdClick);
    wire("Filtercases1", &TMain::FilterCmdClick);
    wire("CaseDescriptor", &TMain::CaseDescriptorClick);
    wire("Casedescriptor1", &TMain::CaseDescriptorClick);
    wire("Expandall1", &TMain::Expandall1Click);
    wire("Expandall2", &TMain::Expandall1Click);
    wire("Collapseall1", &TMain::Collapseall1Click);
    wire("Collapseall2", &TMain::Collapseall1Click);
    wire("Add2", &TMain::Add2Click);
    wire("Addvariables1", &TMain::Add2Click);
    wire("Delete2", &TMain::Delete2Click);
    wire("Deletevariables1", &TMain::Delete2Click);
    wire("Editlabels1", &TMain::Editlabels1Click);
    wire("Editproperties1", &TMain::Editlabels1Click);
    wire("Compute1", &TMain::Compute1Click);
    // Commands whose dialog hook has not been plugged in start disabled.
    updateCaseCommands();
}

// Disables the filter, descriptor and variable commands whose hook in m_caseDialogs is empty. A
// set hook leaves the action's enabled state unchanged.
void TMain::updateCaseCommands()
{
    // Only takes away: the rights and the project state (ApplyCommandStates) give.
    const auto enable = [this](std::initializer_list<const char *> names, bool on) {
        // A name that Command does not find yields null and is skipped.
        for (const char *name : names)
            if (QAction *action = Command(QLatin1String(name)); action && !on)
                action->setEnabled(false);
    };
    const CaseDialogHooks &h = m_caseDialogs;
    enable({"FilterCmd", "Filtercases1"}, bool(h.Filter));
    enable({"CaseDescriptor", "Casedescriptor1"}, bool(h.CaseDescriptor));
    enable({"Add2", "Addvariables1"}, bool(h.AddVariables));
    enable({"Delete2", "Deletevariables1"}, bool(h.DeleteVariables));
    enable({"Editlabels1", "Editproperties1"}, bool(h.VariableProperties));
    enable({"Compute1"}, bool(h.ComputeVariables));
}

// Replaces all the hooks at once. An empty hook keeps its commands disabled, and its handler also
// returns early when it is called.
void TMain::SetCaseDialogs(CaseDialogHooks hooks)
{
    m_caseDialogs = std::move(hooks);
    ApplyCommandStates(); // gives what the rights allow and the plugged windows make possible
}

// Only the compute hook changes; the other hooks stay as they are.
void TMain::SetComputeVariablesHook(std::function<void()> hook)
{
    m_caseDialogs.ComputeVariables = std::move(hook);
    ApplyCommandStates();
}

void TMain::showCaseListMode(bool tree)
{
    // m_treeMode is read by LoadRecordList, MoveToRecord, syncGridRow and MoveToAdjacentCase to
    // choose between the tree and the grid path.
    m_treeMode = tree;
    RecordList->setVisible(tree);
    DBGrid1->setVisible(!tree);
}

void TMain::captionCaseResize()
{
    // The single column is the caption width less 20, but at least 20: a 300-pixel caption gives
    // 280, a 30-pixel caption gives 20.
    if (DBGrid1)
        DBGrid1->setColumnWidth(0, qMax(20, CaptionCase->width() - 20));
}

// In grid mode, puts the grid's selection on record recNo without moving the table again.
// m_syncingGrid makes the row-change handler ignore this change. A record that is not listed
// clears the selection.
void TMain::syncGridRow(int recNo)
{
    if (m_treeMode)
        return;
    const int row = m_caseGrid->rowOfRecord(recNo);
    m_syncingGrid = true;
    if (row >= 0) {
        const QModelIndex index = m_caseGrid->index(row, 0);
        DBGrid1->setCurrentIndex(index);
        DBGrid1->scrollTo(index);
    } else {
        DBGrid1->clearSelection();
    }
    m_syncingGrid = false;
}

bool TMain::caseRights(const char *rights) const
{
    // Every comma-separated number must be a right the user holds, so "2,14" needs both 2 and 14.
    // An empty list passes.
    for (const QString &n : QString::fromLatin1(rights).split(u',', Qt::SkipEmptyParts))
        if (!right(n.toInt()))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Services

void TMain::LoadRecordList(int recNo)
{
    DbfTable &t = DM.Table1;
    // The method returns only when the table is closed and has no file name; a closed table with a
    // file name is opened below.
    if (!t.isOpen() && t.fileName().isEmpty())
        return;
    PostDocument();

    ProgressBar1->setValue(0);
    ProgressBar1->show();
    captionCaseResize();
    showCaseListMode(CaseOptions.tree);
    // Pumping events without user input lets the progress bar and the cursor appear, while no
    // click can act on a list that is half built.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // While CaseListBusy is set, the tree and grid selection handlers leave the table alone during
    // the model reset.
    CaseListBusy = true;
    int count = 0;
    // A failure is held so that the progress bar, the controls, the busy flag, the cursor and the
    // caption are all restored before it is rethrown.
    std::exception_ptr failure;
    try {
        const QString expression = CaseIndexExpression(CaseOptions.groupVariables);
        t.disableControls();
        if (!t.isOpen())
            t.open();
        IndexFileName = CompanionFile(t.fileName(), QStringLiteral("IDX"));
        // The index is rebuilt only after a filter or descriptor change has set
        // IndexRebuildNeeded.
        if (IndexRebuildNeeded) {
            t.closeIndexes();
            try {
                // With no grouping expression the index key is RECNO(), which keeps record order.
                // A failed creation is reported, the indexes are closed and the list is built
                // unindexed.
                t.createIndex(IndexFileName, QStringLiteral("MAIN"),
                              expression.isEmpty() ? QStringLiteral("RECNO()") : expression);
            } catch (const std::exception &) {
                ShowErrorBox(tr("Cannot create index: ") + expression);
                t.closeIndexes();
            }
        }
        t.setFilter(CaseOptions.filter);
        // Filtering is on only when the filter text is not empty.
        t.setFiltered(!CaseOptions.filter.isEmpty());

        CaseDescriber describer;
        int mainVar = -1, secondVar = -1;
        // mainVar and secondVar come back as indexes into VarList, or stay -1 when there is no
        // such grouping variable.
        GroupingVariables(CaseOptions.groupVariables, mainVar, secondVar);
        describer.mainField = mainVar >= 0 ? t.fieldIndex(VarList.at(mainVar)->Name) : -1;
        // A second grouping field is used only when the main one was found in the table.
        describer.secondField =
            secondVar >= 0 && describer.mainField >= 0 ? t.fieldIndex(VarList.at(secondVar)->Name) : -1;
        // The template, with a leading space, and its fields are kept in members because GetDesc
        // expands the same description later.
        m_descTemplate = QLatin1Char(' ') + CaseOptions.description;
        m_descFields = DescriptionFieldsOf(m_descTemplate, t.fieldNames());
        describer.descriptionTemplate = m_descTemplate;
        describer.fields = m_descFields;
        describer.prepare(t);

        if (m_treeMode) {
            m_caseGrid->clear();
            m_caseTree->clear();
            // The range is at least 0..1: with an empty table a 0..0 range would turn the
            // QProgressBar into a busy indicator.
            ProgressBar1->setRange(0, qMax(1, t.recordCount()));
            QElapsedTimer pumped;
            pumped.start();
            // The callback receives the number of records done; the bar follows every call, but
            // events are pumped only every PumpIntervalMs.
            CaseListContent content = BuildCaseTree(t, describer, [&](int done) {
                ProgressBar1->setValue(done);
                if (pumped.elapsed() >= PumpIntervalMs) {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    pumped.restart();
                }
            });
            count = content.listed;
            // Updates are paused while the content is swapped and collapsed, so the tree repaints
            // once.
            RecordList->setUpdatesEnabled(false);
            m_caseTree->setContent(std::move(content));
            RecordList->collapseAll();
            RecordList->setUpdatesEnabled(true);
        } else {
            m_caseTree->clear();
            // In grid mode the listed record numbers are the grid's rows, and their number is the
            // count.
            std::vector<int> records = ListedRecords(t);
            count = int(records.size());
            m_caseGrid->setRecords(std::move(records), &t, describer);
            captionCaseResize();
        }
    } catch (...) {
        failure = std::current_exception();
    }

    ProgressBar1->hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    t.enableControls();
    CaseListBusy = false;
    // The list shows record recNo when it lists it, else its first case.
    int target = recNo;
    const bool listed =
        m_treeMode ? m_caseTree->indexOfRecord(recNo).isValid() : m_caseGrid->rowOfRecord(recNo) >= 0;
    // A recNo of 0, or one that the list does not show, selects the first case instead. In the
    // tree this is the first top entry: the entry itself when it is a case (image 2 or more), else
    // the first child of that group. With no top entry the target stays 0.
    if (recNo == 0 || !listed) {
        target = 0;
        if (m_treeMode) {
            for (const CaseListEntry &e : m_caseTree->content().top) {
                target =
                    e.image >= 2 ? e.recNo : m_caseTree->content().cases[size_t(e.children.front())].recNo;
                break;
            }
        } else {
            // In grid mode the first case is the record in the grid's first row.
            target = m_caseGrid->recordAt(0);
        }
    }
    RunQuietly([&] {
        // Nothing to select: the display is refreshed from wherever the table stands.
        if (target > 0) {
            MoveToRecord(target);
        } else {
            if (t.isOpen())
                t.first(); // nothing is listed: the table has no current case
            ReadRecord(false);
        }
    });
    // The flag is cleared even when the build failed, so the next reload does not rebuild the
    // index again unless a command sets it anew.
    IndexRebuildNeeded = false;
    // The cursor is restored only if an override is still active.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ListedCaseCount = count;
    // The caption combines the filter, the listed count and the table's total, with 0 as the total
    // when the table is closed.
    CaptionCase->setText(CasesCaption(CaseOptions.filter, count, t.isOpen() ? t.recordCount() : 0));
    fitLeftColumnToCaptions();
    if (failure)
        std::rethrow_exception(failure);
}

// resetNames rebuilds the variable names before the values are shown. The status reads record /
// total, e.g. "3 / 120", with 0 as the record for an empty or closed table. Errors stay quiet
// through RunQuietly.
void TMain::ReadRecord(bool resetNames)
{
    RunQuietly([&] {
        DbfTable &t = DM.Table1;
        if (resetNames)
            DataGrid->resetNames(t);
        DataGrid->showValues(t, UserRights);
        const int recNo = t.isOpen() && !t.isEmpty() ? t.recNo() : 0;
        StatusText->setText(QStringLiteral("%1 / %2").arg(recNo).arg(t.isOpen() ? t.recordCount() : 0));
        m_document->refresh();
        TheMemo->setVerticalScrollOffset(0);
        RefreshMarks(this, true);
    });
}

void TMain::MoveToRecord(int recNo)
{
    DbfTable &t = DM.Table1;
    // In tree mode a record missing from the tree moves nothing. Selecting its node normally moves
    // the table through RecordListItemFocused; when the table is already there, the method
    // returns.
    if (m_treeMode && !RecordWalkBusy) {
        const QModelIndex index = m_caseTree->indexOfRecord(recNo);
        if (!index.isValid())
            return;
        RecordList->setCurrentIndex(index);
        RecordList->scrollTo(index);
        if (t.isOpen() && t.recNo() == recNo)
            return;
    }
    // During a record walk (RecordWalkBusy) only the table moves: no posting, no view selection
    // and no grid sync.
    if (!RecordWalkBusy)
        PostDocument();
    t.go(recNo);
    if (!RecordWalkBusy)
        syncGridRow(recNo);
}

void TMain::GetDesc(QString &desc)
{
    const DbfTable &t = DM.Table1;
    const bool hasRecord = t.isOpen() && !t.isEmpty();
    // With no current record the description is expanded with record 0 and empty field values.
    desc =
        ExpandDescription(m_descTemplate, hasRecord ? t.recNo() : 0, m_descFields, [&](const QString &name) {
            return hasRecord ? FormatFieldValue(name, t.text(name)) : QString();
        });
}

void TMain::MoveToAdjacentCase(int step)
{
    RunQuietly([&] {
        DbfTable &t = DM.Table1;
        if (!t.isOpen() || t.isEmpty())
            return;
        // The grid is a flat list, so the table itself steps back or forward and the grid follows
        // it.
        if (!m_treeMode) {
            PostDocument();
            if (step < 0)
                t.prior();
            else
                t.next();
            syncGridRow(t.recNo());
            return;
        }
        // The nodes in tree order, groups included; the selection moves to the next case node.
        std::vector<QModelIndex> order;
        const QAbstractItemModel *m = m_caseTree;
        for (int row = 0; row < m->rowCount(); ++row) {
            const QModelIndex top = m->index(row, 0);
            order.push_back(top);
            for (int child = 0; child < m->rowCount(top); ++child)
                order.push_back(m->index(child, 0, top));
        }
        // When the tree has no current node, the node of the table's current record is the
        // starting point; a start that is not found does nothing.
        QModelIndex current = RecordList->currentIndex();
        if (!current.isValid())
            current = m_caseTree->indexOfRecord(t.recNo());
        const auto it = std::find(order.begin(), order.end(), current);
        if (it == order.end())
            return;
        int recNo = 0;
        // Group nodes (image below 2) are skipped in the direction of the step. Only the sign
        // counts, and 0 goes forward. For the order G1, c5, c7, G2, c9 at c7, +1 lands on c9.
        for (auto p = it;;) {
            if (step < 0 ? p == order.begin() : std::next(p) == order.end())
                return; // no case node before the first or after the last
            p = step < 0 ? std::prev(p) : std::next(p);
            if (p->data(CaseImageRole).toInt() >= 2) {
                recNo = p->data(CaseRecNoRole).toInt();
                break;
            }
        }
        MoveToRecord(recNo);
    });
}

void TMain::RecordListItemFocused(const QModelIndex &index)
{
    // A group node (image below 2) selects nothing in the table.
    if (CaseListBusy || ImportInProgress || !index.isValid())
        return;
    if (index.data(CaseImageRole).toInt() < 2)
        return;
    RunQuietly([&] {
        PostDocument();
        DM.Table1.go(index.data(CaseRecNoRole).toInt()); // its scroll handler shows the case
    });
}

bool TMain::DBGrid1KeyDown(QKeyEvent *event)
{
    // Only Ctrl alone counts among Shift, Ctrl, Alt and Meta, so Ctrl+Shift+Delete passes through
    // to the grid. Once Ctrl+Delete is matched, it is consumed even if rights or the answer stop
    // the deletion.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() != Qt::Key_Delete || held != Qt::ControlModifier)
        return false;
    RunQuietly([this] {
        // Ctrl+Delete asks the rights and the question of the popup's command, but keeps the
        // list as it is: the grid follows the packed table.
        if (!caseRights("2,14") || !DM.Table1.isOpen() || DM.Table1.isEmpty())
            return;
        if (!ConfirmYesNo(tr("Are you sure you want to delete this case?")))
            return;
        PostDocument();
        const int deleted = DM.Table1.recNo();
        DM.Table1.deleteRecord();
        // after is the table's position after the deletion. Packing renumbers the later records,
        // so deleting 5 while the table stands on 6 ends on record 5, and standing on 4 stays on
        // 4.
        const int after = DM.Table1.isEmpty() ? 0 : DM.Table1.recNo();
        DM.Table1.pack();
        const int target = after > deleted ? after - 1 : after;
        // Only the grid's record list is reset; the tree and the caption are not rebuilt as
        // LoadRecordList would do.
        m_caseGrid->resetRecords(ListedRecords(DM.Table1));
        if (target > 0)
            MoveToRecord(target);
        else
            ReadRecord(false);
    });
    return true;
}

// ---------------------------------------------------------------------------------------------
// Document chooser and binding

void TMain::FillDocumentList(const QString &varName)
{
    TextList->clear();
    // The chooser lists the Blob and Memo variables in VarList order and skips null entries.
    for (const VariableRef &v : VarList)
        if (v && (v->FieldType == int(FieldType::Blob) || v->FieldType == int(FieldType::Memo)))
            TextList->addItem(v->Name);
    // With no document variable, the editor is unbound and no variable is current.
    if (TextList->count() == 0) {
        CurrentDocumentVar.clear();
        m_document->unbind();
        return;
    }
    // The requested variable is kept when it is listed; otherwise the first document is chosen.
    const int i = varName.isEmpty() ? -1 : TextList->findText(varName, Qt::MatchExactly);
    TextList->setCurrentIndex(i < 0 ? 0 : i);
    LoadMemo(false);
}

bool TMain::IsDocumentReadOnly() const
{
    // An unknown name counts as writable; only a variable marked ReadOnly locks its document.
    const VariableRef v = FindVariable(TextList->currentText());
    return v && v->ReadOnly;
}

// A failed post is shown, not thrown, so callers that post before moving the table go on and move
// it.
void TMain::PostDocument()
{
    try {
        m_document->postIfModified();
    } catch (const std::exception &e) {
        showTableError(e);
    }
}

void TMain::applyDocumentReadOnly()
{
    // Documents are edited with right 4, unless the variable itself is read-only.
    const bool readOnly = !right(4) || IsDocumentReadOnly();
    TheMemo->setReadOnly(readOnly);
    // The MemoReadOnly command mirrors the editor's state when such an action exists.
    if (QAction *ro = Command(QStringLiteral("MemoReadOnly")))
        ro->setChecked(readOnly);
}

void TMain::LoadMemo(bool fromChooser)
{
    // The previous document is posted before the binding switches to the chosen variable.
    PostDocument();
    CurrentDocumentVar = TextList->currentText();
    if (fromChooser)
        TheMemo->setFocus();
    const VariableRef v = FindVariable(CurrentDocumentVar);
    const bool document = v && v->FieldType == int(FieldType::Blob);
    applyDocumentReadOnly();
    const QAction *viewPanel = Command(QStringLiteral("Viewcodepanel1"));
    // The code panel is shown only for a Blob variable, with Viewcodepanel1 checked and right 5;
    // Memo variables never show it.
    CodePanel->setVisible(document && viewPanel && viewPanel->isChecked() && right(5));
    m_document->bind(CurrentDocumentVar);
    TheMemo->setVerticalScrollOffset(0);
    ResetView(this);
    RefreshMarks(this, true);
    emit documentShown();
}

// ---------------------------------------------------------------------------------------------
// Commands

void TMain::Add1Click()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("Add1Click"), [this] {
        if (!DM.Table1.isOpen() || !caseRights("2,14"))
            return;
        QStringList names;
        for (const VariableRef &v : VarList)
            if (v)
                names.append(v->Name);
        // The new-case dialog is offered the names of all non-null variables.
        TNewRecordDlg dlg(names, this);
        RestoreFormState(&dlg);
        // The cleanup runs on every way out of the lambda: cancel, acceptance or an exception.
        struct Cleanup {
            TNewRecordDlg &d;
            ~Cleanup()
            {
                d.RemoveTextFiles();
                SaveFormState(&d);
            }
        } cleanup{dlg};
        if (dlg.exec() != QDialog::Accepted)
            return;
        PostDocument();
        int recNo = 0;
        std::exception_ptr failure;
        try {
            // The list is reloaded even when appending fails. recNo is then 0, so the first case
            // is selected before the failure is rethrown.
            recNo = AppendNewCase(dlg.Rows());
        } catch (...) {
            failure = std::current_exception();
        }
        LoadRecordList(recNo);
        if (failure)
            std::rethrow_exception(failure);
    });
}

void TMain::DeleteCurrentCase(bool fromMenu)
{
    DbfTable &t = DM.Table1;
    // Deleting needs an open, non-empty table and rights 2 and 14.
    if (!t.isOpen() || t.isEmpty() || !caseRights("2,14"))
        return;
    const QString question = fromMenu ? tr("Are you sure you want to deleted the current case?")
                                      : tr("Are you sure you want to delete this case?");
    if (!ConfirmYesNo(question))
        return;
    PostDocument();
    const int deleted = t.recNo();
    t.deleteRecord();
    const int after = t.isEmpty() ? 0 : t.recNo();
    t.pack();
    // Packing renumbers the records after the deleted one.
    const int target = after > deleted ? after - 1 : after;
    // The menu command stays near the deleted case; the other command returns the list to its
    // first case.
    LoadRecordList(fromMenu ? target : 0);
}

void TMain::Delete1Click()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("Delete1Click"), [this] { DeleteCurrentCase(true); });
}

void TMain::Deleterecord1Click()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("Deleterecord1Click"),
               [this] { DeleteCurrentCase(false); });
}

void TMain::Add2Click()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("Add2Click"), [this] {
        // Adding variables needs rights 3 and 14 and a plugged AddVariables dialog.
        if (!DM.Table1.isOpen() || !caseRights("3,14") || !m_caseDialogs.AddVariables)
            return;
        PostDocument();
        m_caseDialogs.AddVariables();
    });
}

void TMain::Delete2Click()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("Delete2Click"), [this] {
        DbfTable &t = DM.Table1;
        if (!t.isOpen() || !caseRights("3,14") || !m_caseDialogs.DeleteVariables)
            return;
        QStringList toDelete;
        int left = 0;
        const QStringList fields = t.fieldNames();
        // left is the number of variables the hook reports would remain; 0 stops the command with
        // an error before any change.
        const bool ok = m_caseDialogs.DeleteVariables(fields, toDelete, left);
        if (left == 0) {
            ShowErrorBox(tr("Cannot delete all variables!"));
            return;
        }
        if (!ok || toDelete.isEmpty())
            return;
        if (!ConfirmYesNo(tr("Are you sure you want to delete ") + QString::number(toDelete.size()) +
                          tr(" variable(s)?")))
            return;
        PostDocument();
        // GridLoading stays set across the close, restructure and reopen, and is cleared before
        // any failure is rethrown.
        GridLoading = true;
        std::exception_ptr failure;
        try {
            t.close();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                // The deleted fields are passed as one ';'-separated list, e.g. "AGE;SEX"; the
                // other two arguments are empty.
                t.restructure(QString(), toDelete.join(u';'), QString());
                // The dictionary and the labels lose the deleted variables too.
                RemoveVariablesFromDictionary(toDelete);
            } catch (...) {
                failure = std::current_exception();
            }
            QApplication::restoreOverrideCursor();
            ReopenDataFile(); // also after a failed restructure: the table as it was
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        GridLoading = false;
        if (failure)
            std::rethrow_exception(failure);
    });
}

void TMain::Editlabels1Click()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("Editlabels1Click"), [this] {
        if (!DM.Table1.isOpen() || !caseRights("3,14") || !m_caseDialogs.VariableProperties)
            return;
        // Without a current row, the first variable's properties are opened. A true result reloads
        // the list; read-only state and view are refreshed either way.
        const int row = qMax(0, DataGrid->currentRow());
        if (m_caseDialogs.VariableProperties(DataGrid->rowName(row)))
            LoadRecordList(0);
        applyDocumentReadOnly();
        ResetView(this);
    });
}

void TMain::Compute1Click()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("Compute1Click"), [this] {
        // Computing needs an open table, rights 3 and 14 and a plugged hook.
        if (DM.Table1.isOpen() && caseRights("3,14") && m_caseDialogs.ComputeVariables)
            m_caseDialogs.ComputeVariables();
    });
}

void TMain::Expandall1Click()
{
    // Expanding and collapsing act on the tree view only.
    RecordList->expandAll();
}

void TMain::Collapseall1Click()
{
    RecordList->collapseAll();
}

void TMain::CaseDescriptorClick()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("CaseDescriptorClick"), [this] {
        if (!DM.Table1.isOpen() || !caseRights("14") || !m_caseDialogs.CaseDescriptor)
            return;
        if (!m_caseDialogs.CaseDescriptor(CaseOptions))
            return;
        // The new grouping changes the index expression, so the index is rebuilt before the
        // reload. The options are written to the project's lpj companion file afterwards.
        IndexRebuildNeeded = true;
        LoadRecordList(0);
        WriteCaseDescriptorOptions(CompanionFile(ProjectFileName, QStringLiteral("lpj")),
                                   CaseOptions.description, CaseOptions.groupVariables);
    });
}

void TMain::FilterCmdClick()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("FilterCmdClick"), [this] {
        DbfTable &t = DM.Table1;
        if (!t.isOpen() || !caseRights("14") || !m_caseDialogs.Filter)
            return;
        QString filter = CaseOptions.filter;
        const int result = m_caseDialogs.Filter(filter);
        // An accepted filter is stored and the list reloaded at the current record. Any result
        // other than Accepted or FilterIgnoreResult changes nothing.
        if (result == QDialog::Accepted) {
            CaseOptions.filter = filter;
            IndexRebuildNeeded = true;
            LoadRecordList(t.recNo());
        } else if (result == FilterIgnoreResult) {
            // The ignore result clears the filter at once in both the options and the table before
            // the reload.
            CaseOptions.filter.clear();
            t.setFilter(QString());
            t.setFiltered(false);
            IndexRebuildNeeded = true;
            LoadRecordList(t.recNo());
            CaptionCase->setText(CasesCaption(QString(), 0, 0));
            fitLeftColumnToCaptions();
        }
    });
}

} // namespace corvanel
