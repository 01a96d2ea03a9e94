/*
 * A non-modal tool dialog that retrieves coded segments. Its first page gathers the document
 * variables to search, the codes, up to two relations to other codes and any case variables to add
 * as columns. Its second page lists the hits in a HitModel grid. From there a hit can be shown in
 * the main editor, coded, deleted, grouped, reported, saved, printed or exported. RunBtnClick runs
 * CodingRetrieval::run, reads each hit case's description and added values once, and builds the
 * rows. Module globals and the project's signals decide when FormActivate refills the lists.
 * Actions on hits first check that the hits came from the open project, and the report and output
 * actions run on an ungrouped model.
 */
#include "workspace/retrieval/ui/CodeRetrieveDlg.h"
#include "workspace/retrieval/ui/ButtonFlow.h"

#include "platform/richtext/RichEditor.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"
#include "store/project/CurrentProject.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "store/users/Users.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/MainState.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/CodingRetrievalReport.h"
#include "workspace/retrieval/ui/ReportDlg.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace corvanel
{

// Raised by a new dialog and by project changes; FormActivate refills the lists and clears it.
bool CodeRetrievalNeedsRefresh = true;
// True from the start of a search until the grid is filled; while it is set, ListGridSelectCell
// ignores the selection changes the model's reset and fill cause.
bool RetrievalRunning = false;
// Set after a search, lowered by DelBtnClick and zeroed on project close; it feeds the caption and
// the code-all confirmation.
int RetrievalHitCount = 0;
// The destructor clears this only while it still points at that dialog.
TCodeRetrieveDlg *CodeRetrieveDlg = nullptr;

namespace
{

QToolButton *pickerButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    return b;
}

} // namespace

TCodeRetrieveDlg::TCodeRetrieveDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CodeRetrieveDlg"));
    setWindowFlag(Qt::Tool, true);
    setModal(false);
    setMinimumSize(605, 295);
    resize(900, 520);
    CodeRetrievalNeedsRefresh = true; // a new window has empty lists
    RunGuarded(QStringLiteral("CrossDlg"), QStringLiteral("FormCreate"), [this] { buildPages(); });
    auto &project = CurrentProject::instance();
    // The lists follow the open project: filled again at once while the window is on show, else
    // when it is next shown.
    const auto refill = [this] {
        CodeRetrievalNeedsRefresh = true;
        if (isVisible())
            RunQuietly([this] { FormActivate(); });
    };
    connect(&project, &CurrentProject::projectOpened, this, refill);
    connect(&project, &CurrentProject::codebookChanged, this, refill);
    connect(&project, &CurrentProject::variablesChanged, this, refill);
    // The hits belong to the project that closes: none of them stays on show.
    connect(&project, &CurrentProject::projectClosing, this, [this] {
        RunQuietly([this] {
            m_addedVariables.clear();
            // Back to the same headers the grid was built with: no added variables and one
            // document variable.
            m_documentVariables = 1;
            Hits->reset(CodingRetrievalHeaders({}, 1), {7, 8});
            RetrievalHitCount = 0;
            PageControl1->setCurrentIndex(0);
            PageControl1->setTabEnabled(1, false);
            // A negative count makes retranslateUi show the plain title instead of a hit caption.
            m_captionRecords = -1;
            // Nothing of the closing project's codebook and variables is offered any more.
            for (TCheckListEdit *l : {MemoList, VarList, CodeList1, CodeList2, CodeList22})
                l->clearItems();
            m_categoryOf.clear();
            CodeRetrievalNeedsRefresh = true;
            retranslateUi();
            UpdateButtons();
        });
    });
}

TCodeRetrieveDlg::~TCodeRetrieveDlg()
{
    // Cleared as on close, so a raised flag does not outlive the dialog.
    RecordWalkBusy = false;
    RunQuietly([this] { SaveFormState(this); });
    if (CodeRetrieveDlg == this)
        CodeRetrieveDlg = nullptr;
}

void TCodeRetrieveDlg::buildPages()
{
    PageControl1 = BuildRetrievalFrame(this, StatusBar, Meter);
    StatusBar->setObjectName(QStringLiteral("StatusBar1"));

    // ---- criterion page
    SearchPage = new QWidget;
    SearchPage->setObjectName(QStringLiteral("SearchPage"));
    PageControl1->addTab(SearchPage, QString());
    auto *grid = new QGridLayout(SearchPage);
    const auto checkList = [this](const char *name) {
        auto *l = new TCheckListEdit(SearchPage);
        l->setObjectName(QLatin1String(name));
        l->setMinimumWidth(200);
        connect(l, &TCheckListEdit::checksChanged, this, &TCodeRetrieveDlg::UpdateButtons);
        return l;
    };
    const auto combo = [this](const char *name, const QStringList &items) {
        auto *c = new QComboBox(SearchPage);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        connect(c, &QComboBox::currentIndexChanged, this, &TCodeRetrieveDlg::UpdateButtons);
        return c;
    };
    // The combos are filled with empty items and get their texts in retranslateUi, so a language
    // change keeps each chosen index. relations has one item per SegmentRelationNames entry, and
    // criteria() casts the index straight to SegmentRelation.
    const QStringList isItems{QString(), QString()};
    const QStringList relations(SegmentRelationNames().size(), QString());

    MemoList = checkList("MemoList");
    CodeList1 = checkList("CodeList1");
    CodeList2 = checkList("CodeList2");
    CodeList22 = checkList("CodeList22");
    SpeedButton3 = pickerButton(SearchPage, "SpeedButton3");
    SpeedButton2 = pickerButton(SearchPage, "SpeedButton2");
    SpeedButton1 = pickerButton(SearchPage, "SpeedButton1");
    // Each picker edits the code list on its own grid row.
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { pick(CodeList1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { pick(CodeList2); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { pick(CodeList22); });
    // The code lists' popup menu: select all / unselect all.
    for (TCheckListEdit *list : {CodeList1, CodeList2, CodeList22}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &at) {
            QMenu menu(this);
            menu.addAction(tr("Select all"), list, [list] {
                for (int i = 0; i < list->count(); ++i)
                    list->setChecked(i, true);
            });
            menu.addAction(tr("Unselect all"), list, [list] {
                for (int i = 0; i < list->count(); ++i)
                    list->setChecked(i, false);
            });
            menu.exec(list->mapToGlobal(at));
        });
    }

    isIf = new QCheckBox(SearchPage);
    isIf->setObjectName(QStringLiteral("isIf"));
    IsBool = combo("IsBool", isItems);
    Criteria = combo("Criteria", relations);
    isAnd = new QCheckBox(SearchPage);
    isAnd->setObjectName(QStringLiteral("isAnd"));
    isAndOr = combo("isAndOr", {QString(), QString()});
    isBool2 = combo("isBool2", isItems);
    Criteria2 = combo("Criteria2", relations);
    for (QCheckBox *b : {isIf, isAnd})
        connect(b, &QCheckBox::toggled, this, &TCodeRetrieveDlg::UpdateButtons);

    Parameters = new QGroupBox(SearchPage);
    Parameters->setObjectName(QStringLiteral("Parameters"));
    auto *pl = new QHBoxLayout(Parameters);
    m_distanceLabel = new QLabel(Parameters);
    pl->addWidget(m_distanceLabel);
    DistanceV = new QSpinBox(Parameters);
    DistanceV->setObjectName(QStringLiteral("DistanceV"));
    // A distance in paragraphs, from 1 to 100 with 2 as the default; it is shown only for the
    // relations that UpdateButtons treats as "near".
    DistanceV->setRange(1, 100);
    DistanceV->setValue(2);
    MarkForState(DistanceV);
    pl->addWidget(DistanceV);
    m_paragraphsLabel = new QLabel(Parameters);
    pl->addWidget(m_paragraphsLabel);
    pl->addStretch(1);

    VarLabel = new QLabel(SearchPage);
    VarList = checkList("VarList");
    RunBtn = new QPushButton(SearchPage);
    RunBtn->setObjectName(QStringLiteral("RunBtn"));
    connect(RunBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("CrossDlg"), QStringLiteral("RunBtnClick"), [this] { RunBtnClick(); });
    });
    Closebtn = new QPushButton(SearchPage);
    Closebtn->setObjectName(QStringLiteral("Closebtn"));
    connect(Closebtn, &QPushButton::clicked, this, &TCodeRetrieveDlg::ClosebtnClick);

    // r moves on after the last widget of each grid row; column 4 holds the pickers and column 3
    // takes the extra width.
    int r = 0;
    m_searchInLabel = new QLabel(SearchPage);
    grid->addWidget(m_searchInLabel, r, 0);
    grid->addWidget(MemoList, r++, 1, 1, 3);
    m_codesLabel = new QLabel(SearchPage);
    grid->addWidget(m_codesLabel, r, 0);
    grid->addWidget(CodeList1, r, 1, 1, 3);
    grid->addWidget(SpeedButton3, r++, 4);
    grid->addWidget(isIf, r, 0);
    grid->addWidget(IsBool, r, 1);
    grid->addWidget(Criteria, r, 2);
    grid->addWidget(CodeList2, r, 3);
    grid->addWidget(SpeedButton2, r++, 4);
    auto *andRow = new QHBoxLayout;
    andRow->addWidget(isAnd);
    andRow->addWidget(isAndOr);
    grid->addLayout(andRow, r, 0);
    grid->addWidget(isBool2, r, 1);
    grid->addWidget(Criteria2, r, 2);
    grid->addWidget(CodeList22, r, 3);
    grid->addWidget(SpeedButton1, r++, 4);
    grid->addWidget(Parameters, r++, 1, 1, 3);
    grid->addWidget(VarLabel, r, 0);
    grid->addWidget(VarList, r++, 1, 1, 3);
    // An empty stretching row keeps the Search and Close buttons at the page's bottom.
    grid->setRowStretch(r++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RunBtn);
    buttons->addWidget(Closebtn);
    grid->addLayout(buttons, r, 0, 1, 5);
    grid->setColumnStretch(3, 1);

    // ---- hits page
    HitsPage = new QWidget;
    HitsPage->setObjectName(QStringLiteral("HitsPage"));
    PageControl1->addTab(HitsPage, QString());
    auto *hl = new QVBoxLayout(HitsPage);
    auto *bar = new QHBoxLayout;
    isMultiLines = new QCheckBox(HitsPage);
    isMultiLines->setObjectName(QStringLiteral("isMultiLines"));
    isMultiLines->setChecked(true);
    connect(isMultiLines, &QCheckBox::toggled, this, &TCodeRetrieveDlg::ResizeGrid);
    GroupBy = new QComboBox(HitsPage);
    GroupBy->setObjectName(QStringLiteral("GroupBy"));
    GroupBy->addItems({QString(), QString(), QString(), QString(), QString()});
    connect(GroupBy, &QComboBox::currentIndexChanged, this, [this] {
        RunGuarded(QStringLiteral("CrossDlg"), QStringLiteral("GroupByChange"), [this] { GroupByChange(); });
    });
    bar->addWidget(isMultiLines);
    m_groupByLabel = new QLabel(HitsPage);
    bar->addWidget(m_groupByLabel);
    bar->addWidget(GroupBy);
    CodingBar = new QWidget(HitsPage);
    CodingBar->setObjectName(QStringLiteral("CodingBar"));
    auto *cb = new QHBoxLayout(CodingBar);
    cb->setContentsMargins(0, 0, 0, 0);
    m_codeLabel = new QLabel(CodingBar);
    cb->addWidget(m_codeLabel);
    CodeList3 = new TCodeChooser(CodingBar);
    CodeList3->setObjectName(QStringLiteral("CodeList3"));
    connect(CodeList3, &TCodeChooser::codeChanged, this, &TCodeRetrieveDlg::UpdateButtons);
    CodeBtn = new QPushButton(CodingBar);
    CodeBtn->setObjectName(QStringLiteral("CodeBtn"));
    codeallbtn = new QPushButton(CodingBar);
    codeallbtn->setObjectName(QStringLiteral("codeallbtn"));
    cb->addWidget(CodeList3);
    cb->addWidget(CodeBtn);
    cb->addWidget(codeallbtn);
    bar->addWidget(CodingBar);
    bar->addStretch(1);
    // Each hit-page button reports under its object name plus "Click", the same pattern as the
    // handler names given by hand elsewhere.
    const auto button = [this](const char *name, void (TCodeRetrieveDlg::*slot)()) {
        auto *b = new QPushButton(HitsPage);
        b->setObjectName(QLatin1String(name));
        const QString handler = QLatin1String(name) + QStringLiteral("Click");
        connect(b, &QPushButton::clicked, this, [this, slot, handler] {
            RunGuarded(QStringLiteral("CrossDlg"), handler, [this, slot] { (this->*slot)(); });
        });
        return b;
    };
    // CodeBtn and codeallbtn live in CodingBar, not HitsPage, so they are wired here rather than
    // through the button helper.
    connect(CodeBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("CrossDlg"), QStringLiteral("CodeBtnClick"), [this] { CodeBtnClick(); });
    });
    connect(codeallbtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("CrossDlg"), QStringLiteral("codeallbtnClick"),
                   [this] { codeallbtnClick(); });
    });
    DelBtn = button("DelBtn", &TCodeRetrieveDlg::DelBtnClick);
    ReportBtn = button("ReportBtn", &TCodeRetrieveDlg::ReportBtnClick);
    ExportBtn = button("ExportBtn", &TCodeRetrieveDlg::ExportBtnClick);
    SaveBtn = button("SaveBtn", &TCodeRetrieveDlg::SaveBtnClick);
    PrintBtn = button("PrintBtn", &TCodeRetrieveDlg::PrintBtnClick);
    hl->addLayout(bar);
    ListGrid = new THitGrid(HitsPage);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    // Columns other than "Category", "Code", "Text" and "Comment" are centred in hit rows.
    ListGrid->setCellRules([](int c) { return c != 1 && c != 2 && c != 4 && c != 9; }, 15, 200);
    Hits = new HitModel(this);
    // The empty grid starts with the same headers as after a project close.
    Hits->reset(CodingRetrievalHeaders({}, 1), {7, 8});
    ListGrid->setModel(Hits);
    connect(ListGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { RunQuietly([this] { ListGridSelectCell(); }); });
    // A new sort order changes the rows' texts, so the columns are sized again.
    connect(ListGrid->header(), &QHeaderView::sortIndicatorChanged, this, [this] { ResizeGrid(); });
    hl->addWidget(ListGrid, 1);
    // The long button texts wrap onto a second row in a narrow window rather than being cut.
    auto *actions = new ButtonFlow;
    actions->setSpacing(hl->spacing());
    for (QPushButton *b : {DelBtn, ReportBtn, ExportBtn, SaveBtn, PrintBtn})
        actions->addWidget(b);
    Closebtn2 = new QPushButton(HitsPage);
    Closebtn2->setObjectName(QStringLiteral("Closebtn2"));
    connect(Closebtn2, &QPushButton::clicked, this, &TCodeRetrieveDlg::ClosebtnClick);
    // Closebtn2 sits at the right end of the last button row.
    actions->addTrailingWidget(Closebtn2);
    hl->addLayout(actions);

    // The hits tab stays disabled until a search finds something.
    PageControl1->setCurrentIndex(0);
    PageControl1->setTabEnabled(1, false);
    for (QComboBox *c : {IsBool, isBool2, isAndOr, Criteria, Criteria2})
        MarkForState(c);
    // Their choices are translated: the lists widen with the new texts.
    for (QComboBox *c : {IsBool, isBool2, isAndOr, Criteria, Criteria2, GroupBy})
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    retranslateUi();
    UpdateButtons();
}

void TCodeRetrieveDlg::retranslateUi()
{
    // A negative record count means there has been no search since the dialog was built or the
    // project closed.
    setWindowTitle(m_captionRecords < 0 ? tr("Code retrieval")
                                        : CodingRetrievalCaption(RetrievalHitCount, m_captionRecords));
    PageControl1->setTabText(0, tr("Search Expression"));
    PageControl1->setTabText(1, tr(" Search Hits"));
    m_searchInLabel->setText(tr("Search in:"));
    m_codesLabel->setText(tr("Codes:"));
    isIf->setText(tr("If:"));
    const QStringList isItems{tr("is"), tr("is not")};
    const QStringList relations = SegmentRelationNames();
    // The index bound keeps a combo and its text list in step even if their lengths differ.
    for (QComboBox *c : {IsBool, isBool2})
        for (int i = 0; i < c->count() && i < isItems.size(); ++i)
            c->setItemText(i, isItems.at(i));
    for (QComboBox *c : {Criteria, Criteria2})
        for (int i = 0; i < c->count() && i < relations.size(); ++i)
            c->setItemText(i, relations.at(i));
    isAndOr->setItemText(0, tr("and"));
    isAndOr->setItemText(1, tr("or"));
    Parameters->setTitle(tr("Parameter:"));
    m_distanceLabel->setText(tr("Separated by less than:"));
    m_paragraphsLabel->setText(tr("paragraphs"));
    VarLabel->setText(tr("Add variables:"));
    RunBtn->setText(tr("Search"));
    RunBtn->setToolTip(tr("Search coded segments"));
    Closebtn->setText(tr("Close dialog"));
    isMultiLines->setText(tr("Multilines grid"));
    m_groupByLabel->setText(tr("Group by:"));
    const QStringList groups{tr("<none>"), tr("Category"), tr("Code"), tr("Case"), tr("Coder")};
    for (int i = 0; i < groups.size() && i < GroupBy->count(); ++i)
        GroupBy->setItemText(i, groups.at(i));
    m_codeLabel->setText(tr("Code:"));
    CodeBtn->setText(tr("Code"));
    CodeBtn->setToolTip(tr("Code selected hit"));
    codeallbtn->setText(tr("Code all"));
    codeallbtn->setToolTip(tr("Code all hits"));
    const auto setButton = [](QPushButton *b, const QString &text) {
        b->setText(text);
        b->setToolTip(text);
    };
    setButton(DelBtn, tr("Delete hit from the list"));
    setButton(ReportBtn, tr("Create coded segments report"));
    setButton(ExportBtn, tr("Export retrieved segments to new project file"));
    setButton(SaveBtn, tr("Save retrieved segments to disk"));
    setButton(PrintBtn, tr("Print retrieved segments"));
    Closebtn2->setText(tr("Close dialog"));
    // The headers are rebuilt from the last search's added variables, so a language change keeps
    // those columns.
    Hits->setHeaders(CodingRetrievalHeaders(m_addedVariables, m_documentVariables));
}

void TCodeRetrieveDlg::changeEvent(QEvent *event)
{
    // Skipped until Hits exists, since the widgets that retranslateUi writes to may not exist yet.
    if (event->type() == QEvent::LanguageChange && Hits)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TCodeRetrieveDlg::showEvent(QShowEvent *event)
{
    // The saved form state is restored on the first show, and again whenever the lists are due to
    // be refilled.
    if (!m_stateRestored || CodeRetrievalNeedsRefresh) {
        m_stateRestored = true;
        RunQuietly([this] { RestoreFormState(this); });
    }
    QDialog::showEvent(event);
    // Runs on every show, so the lists follow project changes made while the dialog was hidden.
    RunGuarded(QStringLiteral("CrossDlg"), QStringLiteral("FormActivate"), [this] { FormActivate(); });
}

void TCodeRetrieveDlg::closeEvent(QCloseEvent *event)
{
    // Closing returns to the criterion page, so the next show starts there.
    RecordWalkBusy = false;
    PageControl1->setCurrentIndex(0);
    QDialog::closeEvent(event);
}

void TCodeRetrieveDlg::ShowFirstPage()
{
    PageControl1->setCurrentIndex(0);
    show();
    raise();
    activateWindow();
}

void TCodeRetrieveDlg::FormActivate()
{
    // The visibility that depends on the coder's rights is set on every activation, even when the
    // lists are already current.
    VarLabel->setVisible(CoderHasRight(14));
    VarList->setVisible(CoderHasRight(14));
    CodingBar->setVisible(CoderHasRight(5) && CoderHasRight(7));
    if (!CodeRetrievalNeedsRefresh)
        return;
    MemoList->clearItems();
    // Blob fields are the document variables; the one current in the main window's TextList starts
    // checked.
    for (const QString &name : TableFieldNames({int(FieldType::Blob)}))
        MemoList->addCheckItem(name, Main && Main->TextList && name == Main->TextList->currentText());
    VarList->clearItems();
    // Numeric, boolean and date fields can be added as columns of the hit grid.
    for (const QString &name :
         TableFieldNames({int(FieldType::SmallInt), int(FieldType::Integer), int(FieldType::Boolean),
                          int(FieldType::Float), int(FieldType::DateTime)}))
        VarList->addCheckItem(name);
    CodeList1->clearItems();
    CodeList2->clearItems();
    CodeList22->clearItems();
    m_categoryOf.clear();
    const CodeBook *book = Main ? Main->Codes : nullptr;
    if (book)
        for (CodeTreeItem *item : book->items()) {
            if (!item->IsCode())
                continue;
            for (TCheckListEdit *l : {CodeList1, CodeList2, CodeList22})
                l->addCheckItem(item->Text);
            // Maps an upper-cased code text to its parent's text, empty for a code without a
            // parent. RunBtnClick looks codes up upper-cased too, so the Category column ignores
            // letter case.
            m_categoryOf.insert(item->Text.toUpper(), item->Parent ? item->Parent->Text : QString());
        }
    CodeList3->fill(book);
    CodeRetrievalNeedsRefresh = false;
    UpdateButtons();
}

void TCodeRetrieveDlg::pick(TCheckListEdit *list)
{
    TSelectTreeForm picker(Main ? Main->Codes : nullptr, this);
    picker.LoadItems(list);
    // Only an accepted pick is written back to the list; the buttons are updated either way.
    if (picker.exec() == QDialog::Accepted)
        picker.SaveItems(list);
    UpdateButtons();
}

void TCodeRetrieveDlg::UpdateButtons()
{
    // Signals reach this during buildPages, before RunBtn and ListGrid exist. combo() adds its
    // items after connecting, for instance, so currentIndexChanged fires at once.
    if (!RunBtn || !ListGrid)
        return;
    const auto any = [](const TCheckListEdit *l) { return !l->checkedTexts().isEmpty(); };
    const bool cond1 = isIf->isChecked();
    const bool cond2 = cond1 && isAnd->isChecked();
    // Example: with "If" checked but nothing checked in CodeList2, Search stays disabled.
    RunBtn->setEnabled(any(CodeList1) && any(MemoList) && (!cond1 || any(CodeList2)) &&
                       (!cond2 || any(CodeList22)));
    const auto near = [](const QComboBox *c) {
        // This relies on the relations from FollowedBy onward coming last in the combo, which
        // follows the enum order.
        return c->currentIndex() >= int(SegmentRelation::FollowedBy);
    };
    Parameters->setVisible(near(Criteria) || near(Criteria2));
    for (QWidget *w : {static_cast<QWidget *>(IsBool), static_cast<QWidget *>(Criteria),
                       static_cast<QWidget *>(CodeList2), static_cast<QWidget *>(SpeedButton2)})
        w->setEnabled(cond1);
    isAnd->setEnabled(cond1);
    for (QWidget *w :
         {static_cast<QWidget *>(isAndOr), static_cast<QWidget *>(isBool2), static_cast<QWidget *>(Criteria2),
          static_cast<QWidget *>(CodeList22), static_cast<QWidget *>(SpeedButton1)})
        w->setEnabled(cond2);
    const bool hasHits = Hits->hitCount() > 0;
    for (QPushButton *b : {ReportBtn, SaveBtn, PrintBtn})
        b->setEnabled(hasHits);
    ExportBtn->setVisible(bool(ExportHits));
    ExportBtn->setEnabled(hasHits && bool(ExportHits));
    // Deleting needs a current hit; coding also needs a chosen code.
    const bool onHit = ListGrid->currentHit() >= 0;
    const bool code = !CodeList3->code().isEmpty();
    CodeBtn->setEnabled(onHit && code);
    DelBtn->setEnabled(onHit);
    codeallbtn->setEnabled(onHit && code);
}

CodingCriteria TCodeRetrieveDlg::criteria() const
{
    CodingCriteria c;
    c.codes = CodeList1->checkedTexts();
    c.distance = DistanceV->value();
    c.userRights = UserRights;
    c.coderName = CoderName;
    if (isIf->isChecked()) {
        // Item 1 of IsBool is "is not", so it negates the condition. qMax turns the -1 of an empty
        // combo into the first relation.
        c.condition1 =
            RetrievalCondition{IsBool->currentIndex() == 1,
                               SegmentRelation(qMax(0, Criteria->currentIndex())), CodeList2->checkedTexts()};
        if (isAnd->isChecked()) {
            c.condition2 = RetrievalCondition{isBool2->currentIndex() == 1,
                                              SegmentRelation(qMax(0, Criteria2->currentIndex())),
                                              CodeList22->checkedTexts()};
            // The choice between "and" and "or" only counts when a second condition is set.
            c.orBetween = isAndOr->currentIndex() == 1;
        }
    }
    return c;
}

void TCodeRetrieveDlg::RunBtnClick()
{
    DbfTable &table = DM.Table1;
    if (!table.isOpen())
        return;
    RetrievalRunning = true;
    const QStringList documents = MemoList->checkedTexts();
    // Added variables count only while their list is shown or the coder has the matching right;
    // otherwise none are added.
    const QStringList added =
        VarList->isVisible() || CoderHasRight(14) ? VarList->checkedTexts() : QStringList();
    // Counts every Blob field of the table, not just the checked ones; the headers and the first
    // added column depend on this count.
    m_documentVariables = int(TableFieldNames({int(FieldType::Blob)}).size());
    m_addedCount = int(added.size());
    // Example: with two or more document variables, added columns start at 11. With one document
    // variable and some added variables they start at 10. GroupByChange maps its choices from 5
    // upward onto these columns.
    m_firstAdded = m_documentVariables >= 2 || m_addedCount == 0 ? 11 : 10;
    m_addedVariables = added;
    const QStringList headers = CodingRetrievalHeaders(added, m_documentVariables);
    // The last column is the hidden key that goToHit reads.
    m_keyColumn = int(headers.size()) - 1;

    // The grouping is undone and the choices of "Group by" follow the added variables.
    {
        // The signals are blocked so that resetting the choices does not regroup the model under
        // the old headers.
        const QSignalBlocker block(GroupBy);
        GroupBy->setCurrentIndex(0);
        // The five fixed choices stay; the earlier added variables are removed.
        while (GroupBy->count() > 5)
            GroupBy->removeItem(5);
        GroupBy->addItems(added);
    }
    Hits->reset(headers, {7, 8});
    // Clearing the sort indicator lists the hits in the order they were found.
    ListGrid->header()->setSortIndicator(-1, Qt::AscendingOrder);
    RetrievalHitCount = 0;
    StatusBar->show();
    Meter->setValue(0);
    // The project is remembered so that sameProject can refuse hits from another project later.
    m_hitProject = ProjectFileName;

    QList<int> fields;
    for (const QString &d : documents)
        fields.append(table.fieldIndex(d));
    std::vector<CodingHit> found;
    const CodingCriteria c = criteria();
    RecordWalkBusy = true;
    // On any failure, the flags, status bar and hits tab are reset before rethrowing. The grid was
    // already reset, so it stays empty.
    try {
        CodingRetrieval::run(
            table, fields, c, [&found](CodingHit &&h) { found.push_back(std::move(h)); }, 0,
            [this](int rec, int count) { Meter->setValue(count > 0 ? qRound(rec * 100.0 / count) : 0); });
    } catch (...) {
        RecordWalkBusy = false;
        RetrievalRunning = false;
        StatusBar->hide();
        PageControl1->setTabEnabled(1, false);
        throw;
    }

    // Case descriptions and added values, read once per case with the record put back.
    std::map<int, std::pair<QString, QStringList>> cases;
    // The current record is remembered so the case reads can put it back; 0 stands for an empty
    // table.
    const int current = table.isEmpty() ? 0 : table.recNo();
    try {
        for (const CodingHit &h : found) {
            // Hits of one case share a single read of that record.
            if (cases.count(h.recNo))
                continue;
            table.go(h.recNo);
            QString desc;
            if (Main)
                Main->GetDesc(desc);
            QStringList values;
            for (const QString &a : added)
                values.append(FormatFieldValue(a, table.text(a)));
            cases.emplace(h.recNo, std::make_pair(desc, values));
        }
    } catch (...) {
    }
    if (current > 0)
        RunQuietly([&] { table.go(current); });
    RecordWalkBusy = false;
    // The main window reads the restored record again.
    if (Main)
        Main->ReadRecord(false);

    std::vector<QStringList> rows;
    rows.reserve(found.size());
    const QString noCoder = NoCoderName();
    for (const CodingHit &h : found) {
        CodingHitContext context;
        context.noCoder = noCoder;
        // A code not in the codebook gets an empty category.
        context.category = m_categoryOf.value(h.code.toUpper());
        const auto it = cases.find(h.recNo);
        if (it != cases.end()) {
            context.caseDescription = it->second.first;
            context.addedValues = it->second.second;
        }
        // An out-of-range slot gives an empty variable name.
        context.variable = documents.value(h.slot);
        context.documentVariables = m_documentVariables;
        context.precision = Precision;
        rows.push_back(CodingHitRow(h, context));
    }
    RetrievalHitCount = int(rows.size());
    Hits->appendRows(std::move(rows));
    m_captionRecords = table.recordCount();
    setWindowTitle(CodingRetrievalCaption(RetrievalHitCount, m_captionRecords));
    StatusBar->hide();
    // Column 0 and the key column are hidden while the grid is ungrouped.
    for (int col = 0; col < Hits->columnCount(); ++col)
        ListGrid->setColumnHidden(col, col == 0 || col == m_keyColumn);
    RetrievalRunning = false;
    ResizeGrid();
    if (RetrievalHitCount > 0) {
        PageControl1->setTabEnabled(1, true);
        PageControl1->setCurrentIndex(1);
        // Selects the first hit in the displayed order.
        ListGrid->selectHit(Hits->hitsInOrder().front());
    } else {
        PageControl1->setTabEnabled(1, false);
    }
    UpdateButtons();
}

bool TCodeRetrieveDlg::sameProject(bool tell) const
{
    // An empty project name never matches, so the hits cannot be acted on while no project is
    // open.
    const bool same = !ProjectFileName.isEmpty() && ProjectFileName == m_hitProject;
    if (!same && tell)
        Prompts::instance().messageBox(
            tr("These hits were found in another project. Search again to act on them."));
    return same;
}

bool TCodeRetrieveDlg::goToHit(int hit)
{
    if (hit < 0 || !sameProject(false) || !Main)
        return false;
    // The key holds the record, the variable and the bookmark, separated by tabs. Example:
    // "12\tNotes\tB3" opens record 12 in Notes and selects bookmark B3. The parts after the second
    // are joined back in case the bookmark itself holds tabs.
    const QString key = Hits->hit(hit).value(m_keyColumn);
    const QStringList parts = key.split(QLatin1Char('\t'));
    if (parts.size() < 3)
        return false;
    if (!ShowHitDocument(parts[0].toInt(), parts[1]))
        return false;
    // The result says whether the bookmark was found; the cursor is made visible either way.
    const bool found = Main->TheMemo->selectBookmark(parts.mid(2).join(QLatin1Char('\t')));
    Main->TheMemo->ensureCursorVisible();
    return found;
}

void TCodeRetrieveDlg::ListGridSelectCell()
{
    UpdateButtons();
    if (RetrievalRunning)
        return;
    const int hit = ListGrid->currentHit();
    if (hit < 0)
        return;
    goToHit(hit);
    // The marks are not refreshed while a record walk is busy.
    if (Main && !RecordWalkBusy)
        Main->RefreshMarks(this, true);
}

void TCodeRetrieveDlg::GroupByChange()
{
    const int i = GroupBy->currentIndex();
    int column = -1;
    // Category, Code, Case and Coder map to columns 1, 2, 3 and 5. Added variables start at
    // m_firstAdded: with m_firstAdded 10, choice 6 groups by column 11.
    if (i >= 1 && i <= 4)
        column = QList<int>{1, 2, 3, 5}[i - 1];
    else if (i >= 5)
        column = m_firstAdded + (i - 5);
    Hits->groupBy(column);
    for (int col = 0; col < Hits->columnCount(); ++col)
        ListGrid->setColumnHidden(col, col == m_keyColumn || col == column || (col == 0 && column < 0));
    ListGrid->setRootIsDecorated(column >= 0);
    if (column >= 0) {
        ListGrid->setColumnWidth(0, 20);
        ListGrid->expandGroups();
    }
    ResizeGrid();
    UpdateButtons();
}

void TCodeRetrieveDlg::ResizeGrid()
{
    if (Hits->hitCount() == 0)
        return;
    ListGrid->sizeColumns(300, {4});
    ListGrid->setMultiLine(isMultiLines->isChecked());
    if (Hits->groupColumn() >= 0)
        ListGrid->setColumnWidth(0, qMax(ListGrid->columnWidth(0), 20));
}

// Runs body on the flat hit list. Grouping is put back even when body throws, but the former
// current hit is selected again only after a success.
void TCodeRetrieveDlg::ungrouped(const std::function<void()> &body)
{
    const int group = Hits->groupColumn();
    const int current = ListGrid->currentHit();
    if (group >= 0)
        Hits->groupBy(-1);
    try {
        body();
    } catch (...) {
        if (group >= 0) {
            Hits->groupBy(group);
            ListGrid->expandGroups();
        }
        throw;
    }
    if (group >= 0) {
        Hits->groupBy(group);
        ListGrid->expandGroups();
    }
    ListGrid->selectHit(current);
}

bool TCodeRetrieveDlg::codeHit(int hit, bool batch)
{
    // A hit is coded only when its coding was found and selected again.
    if (!goToHit(hit))
        return false;
    const bool coded = CodeMainSelection(CodeList3->code(), batch);
    // During a batch, the marks are not refreshed after each hit.
    if (coded && !batch && Main)
        Main->RefreshMarks(this, true);
    return coded;
}

void TCodeRetrieveDlg::CodeBtnClick()
{
    if (!sameProject(true))
        return;
    if (!codeHit(ListGrid->currentHit(), false))
        Prompts::instance().messageBox(tr("The segment of this hit was not found again; it was not coded."));
    UpdateButtons();
}

void TCodeRetrieveDlg::codeallbtnClick()
{
    if (!sameProject(true))
        return;
    if (!ConfirmYesNo(tr("Are you sure you want to code all %1 segments?").arg(RetrievalHitCount)))
        return;
    // CodeHitsInOrder codes the hits in display order; its result is kept in m_lastSkipped.
    m_lastSkipped = CodeHitsInOrder(
        this, Hits->hitsInOrder(), [this](int h) { return codeHit(h, true); }, StatusBar, Meter);
    UpdateButtons();
}

void TCodeRetrieveDlg::DelBtnClick()
{
    const int hit = ListGrid->currentHit();
    if (hit < 0)
        return;
    const QModelIndex at = ListGrid->currentIndex();
    const int row = at.row();
    const QModelIndex parent = at.parent();
    Hits->removeHit(hit);
    RetrievalHitCount = Hits->hitCount();
    // The row at the same place under the same parent is chosen, or the last one there; failing
    // that, the first row overall. Example: deleting the last of three rows selects the new last
    // row.
    QModelIndex next = Hits->index(qMin(row, Hits->rowCount(parent) - 1), 0, parent);
    if (!next.isValid())
        next = Hits->index(0, 0);
    if (next.isValid())
        ListGrid->setCurrentIndex(next);
    UpdateButtons();
}

void TCodeRetrieveDlg::SaveBtnClick()
{
    if (!Main)
        return;
    // Column 6 is "Date": date cells in a workbook.
    ungrouped([this] { SaveHitsTable(*Hits, {0, m_keyColumn}, tr("Code listing"), 6); });
}

void TCodeRetrieveDlg::PrintBtnClick()
{
    if (!Main)
        return;
    ungrouped([this] { PrintHitsTable(*Hits, {0, m_keyColumn}, tr("List of retrieved segments")); });
}

void TCodeRetrieveDlg::ReportBtnClick()
{
    TReportDlg report(this);
    // The report is filled from the ungrouped hits and shown after the grouping is restored.
    ungrouped([&] { FillCodingReport(report, *Hits, m_documentVariables, m_addedCount); });
    report.exec();
}

void TCodeRetrieveDlg::ExportBtnClick()
{
    if (ExportHits)
        ungrouped([this] { ExportHits(*this); });
}

void TCodeRetrieveDlg::ClosebtnClick()
{
    // Does the same as closeEvent, then closes the dialog.
    RecordWalkBusy = false;
    PageControl1->setCurrentIndex(0);
    close();
}

} // namespace corvanel
