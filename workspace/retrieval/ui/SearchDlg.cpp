/*
 * The text retrieval window. The first page collects document fields, a search unit, optional
 * codes and a boolean expression. RunBtnClick parses the expression, runs TextRetrieval over the
 * case table and fills a HitModel that the second page lists. Selecting a hit moves the main
 * window to its record and selects its text through goToHit, whose result also gates coding one
 * hit or all of them. File-level globals carry state shared with the rest of the program: refresh
 * requests, the running and batch flags that mute selection handling, and the last record and hit
 * key used to skip repeated moves.
 */
#include "workspace/retrieval/ui/SearchDlg.h"

#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"
#include "store/project/CurrentProject.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/main/ui/Main.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvanel
{

// Set by opening from the menu, by project opening and by codebook changes; FormActivate rebuilds
// the field and code lists only while it is set.
bool TextSearchNeedsRefresh = true;
// True while the hit list is rebuilt or a hit removed, so HitGridSelectCell ignores the selection
// changes this causes.
bool TextSearchRunning = false;
int TextHitCount = 0;
// The record of the last hit moved to; goToHit does not move the main window again while the next
// hit is in the same record. -1 forces a move.
int TextHitLastRecord = -1;
// The key of the hit last shown; selecting the same key again does nothing until the key is
// cleared.
QString TextHitLastKey;
// True during Code all, when per-hit button refreshes and record reads are left to the end of the
// walk.
bool TextCodingAll = false;
// The single window shared with the menu command; the destructor clears it.
TSearchDlg *SearchDlg = nullptr;

namespace
{

// Shown when the project holds no last search.
const char *const DefaultExpression = "(power OR conflict) AND NOT war";

} // namespace

TSearchDlg::TSearchDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SearchDlg"));
    // A modeless tool window, so the main window stays usable while hits are browsed.
    setWindowFlag(Qt::Tool, true);
    setModal(false);
    setMinimumSize(593, 250);
    resize(860, 480);
    RunGuarded(QStringLiteral("SearchDlg"), QStringLiteral("FormCreate"), [this] { buildPages(); });
    auto &project = CurrentProject::instance();
    // A newly opened project rebuilds the lists on the next activation, reads its history and
    // clears the hits.
    connect(&project, &CurrentProject::projectOpened, this, [this] {
        TextSearchNeedsRefresh = true;
        readHistory();
        InitAll(true);
    });
    connect(&project, &CurrentProject::projectClosing, this, [this] {
        // History is written before the hits are cleared. Setting m_captionRecords to -1 brings
        // back the plain title through retranslateUi.
        writeHistory();
        // The hits belong to the project that closes: none of them stays on show.
        InitAll(true);
        m_captionRecords = -1;
        retranslateUi();
    });
    connect(&project, &CurrentProject::codebookChanged, this, [] { TextSearchNeedsRefresh = true; });
    if (project.isOpen())
        readHistory(); // made after the project opened
}

TSearchDlg::~TSearchDlg()
{
    // Form state is saved quietly on destruction and restored on the first show.
    RunQuietly([this] { SaveFormState(this); });
    if (SearchDlg == this)
        SearchDlg = nullptr;
}

void TSearchDlg::buildPages()
{
    PageControl1 = BuildRetrievalFrame(this, StatusBar, Meter);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("SearchPage"));
    PageControl1->addTab(page, QString());
    auto *grid = new QGridLayout(page);
    MemoList = new TCheckListEdit(page);
    MemoList->setObjectName(QStringLiteral("MemoList"));
    connect(MemoList, &TCheckListEdit::checksChanged, this, &TSearchDlg::RefreshButtons);
    SearchUnit = new QComboBox(page);
    SearchUnit->setObjectName(QStringLiteral("SearchUnit"));
    // Four blank unit items, named in retranslateUi. The index follows SearchUnit (0 documents, 1
    // paragraphs, 2 sentences, 3 coded segments), and 1 is the default.
    SearchUnit->addItems({QString(), QString(), QString(), QString()});
    SearchUnit->setCurrentIndex(1);
    connect(SearchUnit, &QComboBox::currentIndexChanged, this, &TSearchDlg::SearchUnitChange);
    CodeOptions = new QWidget(page);
    CodeOptions->setObjectName(QStringLiteral("CodeOptions"));
    auto *co = new QHBoxLayout(CodeOptions);
    co->setContentsMargins(0, 0, 0, 0);
    CodeAll = new QRadioButton(CodeOptions);
    CodeAll->setObjectName(QStringLiteral("CodeAll"));
    CodeAll->setChecked(true);
    CodeSelected = new QRadioButton(CodeOptions);
    CodeSelected->setObjectName(QStringLiteral("CodeSelected"));
    CodesList = new TCheckListEdit(CodeOptions);
    CodesList->setObjectName(QStringLiteral("CodesList"));
    CodesList->setMinimumWidth(180);
    SpeedButton3 = new QToolButton(CodeOptions);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("..."));
    // The tree picker edits CodesList's checks only on accept, and the Run button's state is
    // refreshed either way.
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        TSelectTreeForm picker(Main ? Main->Codes : nullptr, this);
        picker.LoadItems(CodesList);
        if (picker.exec() == QDialog::Accepted)
            picker.SaveItems(CodesList);
        RefreshButtons();
    });
    connect(CodesList, &TCheckListEdit::checksChanged, this, &TSearchDlg::RefreshButtons);
    connect(CodeAll, &QRadioButton::toggled, this, &TSearchDlg::RefreshButtons);
    co->addWidget(CodeAll);
    co->addWidget(CodeSelected);
    co->addWidget(CodesList, 1);
    co->addWidget(SpeedButton3);
    ExpressionStr = new QComboBox(page);
    ExpressionStr->setObjectName(QStringLiteral("ExpressionStr"));
    ExpressionStr->setEditable(true);
    // A typed expression is not added on Enter; addToHistory adds it only after it parses.
    ExpressionStr->setInsertPolicy(QComboBox::NoInsert);
    ExpressionStr->setEditText(QLatin1String(DefaultExpression));
    ExpressionStr->lineEdit()->installEventFilter(this);
    connect(ExpressionStr, &QComboBox::editTextChanged, this, &TSearchDlg::RefreshButtons);
    // Enter in the expression runs the search only while the Run button is enabled.
    connect(ExpressionStr->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (RunBtn->isEnabled())
            RunBtn->click();
    });
    WholeWord = new QCheckBox(page);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    WholeWord->setChecked(true);
    CaseSensitive = new QCheckBox(page);
    CaseSensitive->setObjectName(QStringLiteral("CaseSensitive"));
    for (QWidget *w : {static_cast<QWidget *>(WholeWord), static_cast<QWidget *>(CaseSensitive),
                       static_cast<QWidget *>(SearchUnit), static_cast<QWidget *>(CodeAll),
                       static_cast<QWidget *>(CodeSelected)})
        MarkForState(w);
    RunBtn = new QPushButton(page);
    RunBtn->setObjectName(QStringLiteral("RunBtn"));
    // Not a default button, so Enter reaches the search only through the expression's own
    // returnPressed.
    RunBtn->setDefault(false);
    RunBtn->setAutoDefault(false);
    connect(RunBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("SearchDlg"), QStringLiteral("RunBtnClick"), [this] { RunBtnClick(); });
    });
    SpeedButton1 = new QPushButton(page);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::close);
    int r = 0;
    m_searchInLabel = new QLabel(page);
    grid->addWidget(m_searchInLabel, r, 0);
    grid->addWidget(MemoList, r++, 1);
    m_unitLabel = new QLabel(page);
    grid->addWidget(m_unitLabel, r, 0);
    grid->addWidget(SearchUnit, r++, 1);
    grid->addWidget(CodeOptions, r++, 1);
    m_expressionLabel = new QLabel(page);
    grid->addWidget(m_expressionLabel, r, 0);
    grid->addWidget(ExpressionStr, r++, 1);
    auto *opts = new QHBoxLayout;
    opts->addWidget(WholeWord);
    opts->addWidget(CaseSensitive);
    opts->addStretch(1);
    grid->addLayout(opts, r++, 1);
    grid->setRowStretch(r++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RunBtn);
    buttons->addWidget(SpeedButton1);
    grid->addLayout(buttons, r, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *hits = new QWidget;
    hits->setObjectName(QStringLiteral("HitsPage"));
    PageControl1->addTab(hits, QString());
    auto *hl = new QVBoxLayout(hits);
    auto *bar = new QHBoxLayout;
    isMultiLines = new QCheckBox(hits);
    isMultiLines->setObjectName(QStringLiteral("isMultiLines"));
    isMultiLines->setChecked(true);
    connect(isMultiLines, &QCheckBox::toggled, this, &TSearchDlg::isMultiLinesClick);
    bar->addWidget(isMultiLines);
    CodingBar = new QWidget(hits);
    CodingBar->setObjectName(QStringLiteral("CodingBar"));
    auto *cb = new QHBoxLayout(CodingBar);
    cb->setContentsMargins(0, 0, 0, 0);
    m_codeLabel = new QLabel(CodingBar);
    cb->addWidget(m_codeLabel);
    CodeList2 = new TCodeChooser(CodingBar);
    CodeList2->setObjectName(QStringLiteral("CodeList2"));
    connect(CodeList2, &TCodeChooser::codeChanged, this, &TSearchDlg::UpdateButtons);
    CodeBtn = new QPushButton(CodingBar);
    CodeBtn->setObjectName(QStringLiteral("CodeBtn"));
    CodeAllBtn = new QPushButton(CodingBar);
    CodeAllBtn->setObjectName(QStringLiteral("CodeAllBtn"));
    connect(CodeBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("SearchDlg"), QStringLiteral("CodeBtnClick"), [this] { CodeBtnClick(); });
    });
    connect(CodeAllBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("SearchDlg"), QStringLiteral("CodeAllBtnClick"),
                   [this] { CodeAllBtnClick(); });
    });
    cb->addWidget(CodeList2);
    cb->addWidget(CodeBtn);
    cb->addWidget(CodeAllBtn);
    bar->addWidget(CodingBar);
    bar->addStretch(1);
    hl->addLayout(bar);
    HitGrid = new THitGrid(hits);
    HitGrid->setObjectName(QStringLiteral("HitGrid"));
    // Centres every column except the last one (the hit text), and centres all columns for the
    // documents unit, whose rows hold no text. Hits is read only when cells are drawn, after it is
    // set below. Wrapped rows stay between 15 and 150 pixels high.
    HitGrid->setCellRules(
        [this](int c) { return c < Hits->columnCount() - 1 || m_unit == ::corvanel::SearchUnit::Documents; },
        15, 150);
    Hits = new HitModel(this);
    HitGrid->setModel(Hits);
    // Any change of current row shows that hit in the main window, with errors kept quiet.
    connect(HitGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { RunQuietly([this] { HitGridSelectCell(); }); });
    connect(HitGrid, &QAbstractItemView::doubleClicked, this, [this] {
        // Clearing the key lets a double click show the hit again even when it is already current.
        TextHitLastKey.clear();
        RunQuietly([this] { HitGridSelectCell(); });
    });
    hl->addWidget(HitGrid, 1);
    auto *actions = new QHBoxLayout;
    // Each action button runs its slot under RunGuarded, with a handler name made from the
    // button's name plus "Click".
    const auto button = [&](const char *name, void (TSearchDlg::*slot)()) {
        auto *b = new QPushButton(hits);
        b->setObjectName(QLatin1String(name));
        const QString handler = QLatin1String(name) + QStringLiteral("Click");
        connect(b, &QPushButton::clicked, this, [this, slot, handler] {
            RunGuarded(QStringLiteral("SearchDlg"), handler, [this, slot] { (this->*slot)(); });
        });
        actions->addWidget(b);
        return b;
    };
    DelBtn = button("DelBtn", &TSearchDlg::DelBtnClick);
    SaveBtn2 = button("SaveBtn2", &TSearchDlg::SaveBtn2Click);
    PrintBtn2 = button("PrintBtn2", &TSearchDlg::PrintBtn2Click);
    actions->addStretch(1);
    SpeedButton2 = new QPushButton(hits);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::close);
    actions->addWidget(SpeedButton2);
    hl->addLayout(actions);
    retranslateUi();
    InitAll(true);
}

void TSearchDlg::retranslateUi()
{
    // A negative m_captionRecords means no search has run; otherwise the title carries the hit and
    // record counts.
    setWindowTitle(m_captionRecords < 0 ? tr("Text Retrieval")
                                        : TextRetrievalCaption(TextHitCount, m_captionRecords));
    PageControl1->setTabText(0, tr("Search Expression"));
    PageControl1->setTabText(1, tr(" Search Hits"));
    m_searchInLabel->setText(tr("Search in:"));
    m_unitLabel->setText(tr("Search unit:"));
    m_expressionLabel->setText(tr("Search expression:"));
    const QStringList units{tr("Documents"), tr("Paragraphs"), tr("Sentence"), tr("Coded segments")};
    // Only existing unit items are named, since FormActivate may have removed the fourth.
    for (int i = 0; i < SearchUnit->count() && i < units.size(); ++i)
        SearchUnit->setItemText(i, units.at(i));
    CodeAll->setText(tr("All"));
    CodeSelected->setText(tr("Selected:"));
    WholeWord->setText(tr("Whole words"));
    CaseSensitive->setText(tr("Case sensitive"));
    RunBtn->setText(tr("Search"));
    SpeedButton1->setText(tr("Close dialog"));
    isMultiLines->setText(tr("Multilines grid"));
    m_codeLabel->setText(tr("Code:"));
    CodeBtn->setText(tr("Code"));
    CodeBtn->setToolTip(tr("Code selected hit"));
    CodeAllBtn->setText(tr("Code all"));
    CodeAllBtn->setToolTip(tr("Code all hits"));
    const auto setButton = [](QPushButton *b, const QString &text) {
        b->setText(text);
        b->setToolTip(text);
    };
    setButton(DelBtn, tr("Delete hit from the list"));
    setButton(SaveBtn2, tr("Save retrieved text to disk"));
    setButton(PrintBtn2, tr("Print retrieved text"));
    SpeedButton2->setText(tr("Close dialog"));
    // Column 0 has an empty header because it holds the hidden hit key.
    Hits->setHeaders(QStringList{QString()} + TextRetrievalColumns(m_unit));
}

void TSearchDlg::changeEvent(QEvent *event)
{
    // HitGrid is null until buildPages has run, so language changes arriving before that are
    // ignored.
    if (event->type() == QEvent::LanguageChange && HitGrid)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TSearchDlg::showEvent(QShowEvent *event)
{
    // Form state is restored on the first show only.
    if (m_firstShow) {
        m_firstShow = false;
        RunQuietly([this] { RestoreFormState(this); });
    }
    QDialog::showEvent(event);
}

void TSearchDlg::ShowFromMenu()
{
    // Each opening from the menu rebuilds the lists and starts on the expression page.
    TextSearchNeedsRefresh = true;
    RunGuarded(QStringLiteral("SearchDlg"), QStringLiteral("FormActivate"), [this] { FormActivate(); });
    PageControl1->setCurrentIndex(0);
    show();
    raise();
    activateWindow();
}

void TSearchDlg::FormActivate()
{
    // Right 5 allows searching coded segments, and the coding bar also needs right 7.
    const bool coding = CoderHasRight(5);
    if (coding && SearchUnit->count() < 4)
        SearchUnit->addItem(tr("Coded segments"));
    if (!coding && SearchUnit->count() > 3)
        SearchUnit->removeItem(3);
    CodingBar->setVisible(CoderHasRight(5) && CoderHasRight(7));
    if (TextSearchNeedsRefresh) {
        MemoList->clearItems();
        // Lists the blob fields and checks only the one the main window shows.
        for (const QString &name : TableFieldNames({int(FieldType::Blob)}))
            MemoList->addCheckItem(name, Main && Main->TextList && name == Main->TextList->currentText());
        CodesList->clearItems();
        // Only items for which IsCode holds are offered as codes.
        if (Main && Main->Codes)
            for (CodeTreeItem *item : Main->Codes->items())
                if (item->IsCode())
                    CodesList->addCheckItem(item->Text);
        StatusBar->hide();
        TextSearchNeedsRefresh = false;
    }
    if (SearchUnit->currentIndex() < 0)
        SearchUnit->setCurrentIndex(1);
    // Hits are kept; only the code chooser and the buttons are refreshed.
    InitAll(false);
    SearchUnitChange();
}

void TSearchDlg::InitAll(bool clearHits)
{
    RunQuietly([&] {
        // The code chooser is refilled from the main codebook, or left empty when there is none.
        CodeList2->fill(Main ? Main->Codes : nullptr);
        if (clearHits) {
            // Clearing uses the headers of the current unit, hides the key column, returns to the
            // first page and locks the hits page.
            Hits->reset(QStringList{QString()} + TextRetrievalColumns(m_unit));
            HitGrid->setColumnHidden(0, true);
            TextHitCount = 0;
            PageControl1->setCurrentIndex(0);
            PageControl1->setTabEnabled(1, false);
        }
        UpdateButtons();
    });
}

void TSearchDlg::SearchUnitChange()
{
    CodeOptions->setVisible(SearchUnit->currentIndex() == 3);
    RefreshButtons();
}

void TSearchDlg::RefreshButtons()
{
    if (!RunBtn)
        return;
    // Searching needs a checked field, a non-blank expression, and either all codes or at least
    // one checked code.
    const bool codes = CodeAll->isChecked() || !CodesList->checkedTexts().isEmpty();
    RunBtn->setEnabled(!MemoList->checkedTexts().isEmpty() && codes &&
                       !ExpressionStr->currentText().trimmed().isEmpty());
    // The code list is greyed unless Selected is chosen, but it is not disabled.
    QPalette p = CodesList->palette();
    p.setColor(QPalette::Text, CodeSelected->isChecked() ? Qt::black : QColor(Qt::lightGray));
    CodesList->setPalette(p);
    CodeOptions->setVisible(SearchUnit->currentIndex() == 3);
}

void TSearchDlg::UpdateButtons()
{
    if (!HitGrid || !CodeBtn)
        return;
    // Every hit action needs a current hit row. Coding also needs a chosen code and a selection in
    // the main editor.
    const bool onHit = HitGrid->currentHit() >= 0;
    const bool selection = Main && Main->TheMemo && Main->TheMemo->selectionLength() > 0;
    const bool code = !CodeList2->code().isEmpty();
    CodeBtn->setEnabled(onHit && code && selection);
    CodeAllBtn->setEnabled(onHit && code && selection);
    DelBtn->setEnabled(onHit && selection);
    SaveBtn2->setEnabled(onHit);
    PrintBtn2->setEnabled(onHit);
}

QStringList TSearchDlg::history() const
{
    QStringList items;
    for (int i = 0; i < ExpressionStr->count(); ++i)
        items.append(ExpressionStr->itemText(i));
    return items;
}

void TSearchDlg::addToHistory(const QString &expression)
{
    // Duplicates are found case-insensitively, so "War" is not added after "war".
    for (const QString &item : history())
        if (item.compare(expression, Qt::CaseInsensitive) == 0)
            return;
    const QString text = ExpressionStr->currentText();
    // New expressions go to the top and the list is cut to SearchItemsMax. The typed text is set
    // again after the insert.
    ExpressionStr->insertItem(0, expression);
    while (ExpressionStr->count() > SearchItemsMax)
        ExpressionStr->removeItem(ExpressionStr->count() - 1);
    ExpressionStr->setEditText(text);
}

void TSearchDlg::readHistory()
{
    const ProjectOptions &o = CurrentProject::instance().options();
    ExpressionStr->clear();
    for (const QString &item : o.searchItems)
        if (!item.isEmpty())
            ExpressionStr->addItem(item);
    ExpressionStr->setEditText(o.lastSearch.isEmpty() ? QLatin1String(DefaultExpression) : o.lastSearch);
}

void TSearchDlg::writeHistory()
{
    ProjectOptions &o = CurrentProject::instance().options();
    // At most SearchItemsMax items are written back, with the current edit text as the last
    // search.
    o.searchItems = history().mid(0, SearchItemsMax);
    o.lastSearch = ExpressionStr->currentText();
}

void TSearchDlg::RunBtnClick()
{
    DbfTable &table = DM.Table1;
    if (!table.isOpen())
        return;
    // Mutes hit selection while the model is rebuilt; finish clears the flag on every exit,
    // including a thrown error.
    TextSearchRunning = true;
    TextHitLastRecord = -1;
    TextHitLastKey.clear();
    StatusBar->show();
    Meter->setValue(0);
    TextHitCount = 0;
    const QString text = ExpressionStr->currentText();
    SearchExpression expression;
    const bool caseSensitive = CaseSensitive->isChecked();
    const auto finish = [this, &table] {
        m_captionRecords = table.recordCount();
        setWindowTitle(TextRetrievalCaption(TextHitCount, m_captionRecords));
        StatusBar->hide();
        TextSearchRunning = false;
        TextHitLastRecord = -1;
    };
    // A non-zero parse result leaves an empty, locked hit page and shows the parser's message.
    if (expression.parse(text, caseSensitive) != 0) {
        Hits->reset(QStringList{QString()} + TextRetrievalColumns(m_unit));
        HitGrid->setColumnHidden(0, true);
        PageControl1->setTabEnabled(1, false);
        finish();
        Prompts::instance().errorBox(expression.errorMessage());
        UpdateButtons();
        return;
    }
    // Only a valid expression enters the history.
    addToHistory(text);
    m_unit = ::corvanel::SearchUnit(qMax(0, SearchUnit->currentIndex()));
    const QStringList headers = QStringList{QString()} + TextRetrievalColumns(m_unit);
    // Columns passed as numeric: the record number (1) in every unit, plus the hit count (3) for
    // documents, otherwise position (4) and hit count (5). Coded segments show a code in column 4,
    // so it is removed.
    QSet<int> numeric{1};
    if (m_unit == ::corvanel::SearchUnit::Documents)
        numeric.insert(3);
    else
        numeric.unite({4, 5});
    if (m_unit == ::corvanel::SearchUnit::CodedSegments)
        numeric.remove(4);
    Hits->reset(headers, numeric);
    HitGrid->setColumnHidden(0, true);
    isMultiLines->setEnabled(m_unit != ::corvanel::SearchUnit::Documents);
    // Hits remember their project; goToHit and the coding buttons refuse them once another project
    // is open.
    m_hitProject = ProjectFileName;

    TextCriteria criteria;
    criteria.unit = m_unit;
    criteria.wholeWord = WholeWord->isChecked();
    criteria.allCodes = CodeAll->isChecked();
    criteria.codes = CodesList->checkedTexts();
    criteria.userRights = UserRights;
    criteria.coderName = CoderName;
    const QStringList documents = MemoList->checkedTexts();
    QList<int> fields;
    // fields[i] matches documents[i], so a hit's slot gives back its variable name.
    for (const QString &d : documents)
        fields.append(table.fieldIndex(d));
    std::vector<TextHit> found;
    try {
        // The meter shows records done: record 50 of 200 gives 25 percent.
        TextRetrieval::run(
            table, fields, expression, criteria, [&found](TextHit &&h) { found.push_back(std::move(h)); }, 0,
            [this](int rec, int count) { Meter->setValue(count > 0 ? qRound(rec * 100.0 / count) : 0); });
    } catch (...) {
        finish();
        throw;
    }
    // Descriptions are fetched once per record. Consecutive repeats are collapsed here, and
    // DescribeCases skips any others.
    QList<int> recs;
    for (const TextHit &h : found)
        if (recs.isEmpty() || recs.last() != h.recNo)
            recs.append(h.recNo);
    const QHash<int, QString> desc = DescribeCases(recs);
    // The description walk moved the table, so the main window reads its record again.
    if (Main)
        Main->ReadRecord(false);
    std::vector<QStringList> rows;
    rows.reserve(found.size());
    for (const TextHit &h : found) {
        const QString variable = documents.value(h.slot);
        // Rows start with the hidden key, the record number and the case description. Documents
        // then add the hit count in column 3. The other units add the variable, the paragraph,
        // sentence or code, the hit count, and the text in column 6.
        QStringList row{TextHitKey(h, m_unit, variable), QString::number(h.recNo), desc.value(h.recNo)};
        switch (m_unit) {
        case ::corvanel::SearchUnit::Documents:
            row << QString::number(h.nbHits);
            break;
        case ::corvanel::SearchUnit::Paragraphs:
            row << variable << QString::number(h.paragraph) << QString::number(h.nbHits) << h.text;
            break;
        case ::corvanel::SearchUnit::Sentences:
            row << variable << QString::number(h.sentence) << QString::number(h.nbHits) << h.text;
            break;
        case ::corvanel::SearchUnit::CodedSegments:
            row << variable << h.code << QString::number(h.nbHits) << h.text;
            break;
        }
        rows.push_back(std::move(row));
    }
    TextHitCount = int(rows.size());
    Hits->appendRows(std::move(rows));
    // Text columns 4 to 6 are capped at 300 pixels.
    HitGrid->sizeColumns(300, {4, 5, 6});
    finish();
    if (TextHitCount > 0) {
        PageControl1->setTabEnabled(1, true);
        PageControl1->setCurrentIndex(1);
        // The first hit in shown order becomes current, and because the running flag is already
        // cleared, this also shows it in the main window.
        HitGrid->selectHit(Hits->hitsInOrder().front());
    } else {
        PageControl1->setTabEnabled(1, false);
    }
    // Applies the wrap setting for the new unit; documents never wrap.
    isMultiLinesClick();
    TextHitLastRecord = -1;
    UpdateButtons();
}

bool TSearchDlg::goToHit(int hit)
{
    // A hit is refused when no project is open or the hit came from another project.
    if (hit < 0 || !Main || ProjectFileName.isEmpty() || ProjectFileName != m_hitProject)
        return false;
    const QStringList &row = Hits->hit(hit);
    // The key is tab-separated: the record number, the variable, then the unit's place fields.
    const QStringList key = row.value(0).split(QLatin1Char('\t'));
    const int rec = key.value(0).toInt();
    // The main window moves only when the record changes, except for documents, which always move.
    if (rec != TextHitLastRecord || m_unit == ::corvanel::SearchUnit::Documents) {
        Main->MoveToRecord(rec);
        if (DM.Table1.recNo() != rec)
            DM.Table1.go(rec);
        // During Code all, the record is read once at the end of the walk instead.
        if (!TextCodingAll)
            Main->ReadRecord(false);
        TextHitLastRecord = rec;
    }
    if (m_unit == ::corvanel::SearchUnit::Documents)
        return DM.Table1.recNo() == rec;
    if (!ShowHitDocument(rec, key.value(1)))
        return false;
    RichEditor *memo = Main->TheMemo;
    const QString text = row.value(row.size() - 1);
    switch (m_unit) {
    case ::corvanel::SearchUnit::Paragraphs: {
        // Paragraph numbers in the key are 1-based, while paragraphStart takes a 0-based index.
        const int start = memo->paragraphStart(key.value(2).toInt() - 1);
        if (start < 0)
            return false;
        memo->setSelection(start, 0);
        memo->selectParagraphAtCursor();
        break;
    }
    case ::corvanel::SearchUnit::Sentences: {
        int start = memo->paragraphStart(key.value(2).toInt() - 1);
        if (start < 0)
            return false;
        // Key field 3 is the sentence's offset within its paragraph, and field 4 is its length.
        start += key.value(3).toInt();
        const QString units = memo->positionText();
        const QChar first = text.isEmpty() ? QChar() : text.at(0);
        // Codings added before the sentence moved it a few positions on.
        for (int step = 0; step < 20 && start < units.size() && units.at(start) != first; ++step)
            ++start;
        memo->setSelection(start, key.value(4).toInt());
        break;
    }
    case ::corvanel::SearchUnit::CodedSegments:
        // For coded segments, the rest of the key, rejoined with tabs, is the bookmark name.
        if (!memo->selectBookmark(key.mid(2).join(QLatin1Char('\t'))))
            return false;
        break;
    default:
        break;
    }
    memo->ensureCursorVisible();
    // Found again only when the selection still holds the unit's text.
    return memo->selectionLength() > 0 && CleanHitText(memo->selectedPlainText()) == text;
}

void TSearchDlg::HitGridSelectCell()
{
    // Selection changes made while the list is rebuilt or a hit removed are ignored.
    if (TextSearchRunning)
        return;
    if (!TextCodingAll)
        UpdateButtons();
    const int hit = HitGrid->currentHit();
    if (hit < 0)
        return;
    const QString key = Hits->hit(hit).value(0);
    // Selecting the same hit again does not move the main window.
    if (key == TextHitLastKey)
        return;
    TextHitLastKey = key;
    goToHit(hit);
    if (!TextCodingAll && Main) {
        Main->RefreshMarks(this, true);
        UpdateButtons();
    }
}

bool TSearchDlg::codeHit(int hit, bool batch)
{
    // Nothing is coded unless goToHit finds the hit's text again.
    if (!goToHit(hit))
        return false;
    if (m_unit == ::corvanel::SearchUnit::Documents)
        return false; // a whole case is no text to code
    const bool coded = CodeMainSelection(CodeList2->code(), batch);
    // Coding changes the document, so the next selection of this hit navigates afresh.
    TextHitLastKey.clear();
    if (coded && !batch && Main) {
        Main->RefreshMarks(this, true);
        UpdateButtons();
    }
    return coded;
}

void TSearchDlg::CodeBtnClick()
{
    // Hits from another project are refused with a message.
    if (ProjectFileName != m_hitProject) {
        Prompts::instance().messageBox(
            tr("These hits were found in another project. Search again to act on them."));
        return;
    }
    if (!codeHit(HitGrid->currentHit(), false))
        Prompts::instance().messageBox(tr("The text of this hit was not found again; it was not coded."));
}

void TSearchDlg::CodeAllBtnClick()
{
    if (ProjectFileName != m_hitProject) {
        Prompts::instance().messageBox(
            tr("These hits were found in another project. Search again to act on them."));
        return;
    }
    if (!ConfirmYesNo(tr("Are you sure you want to code all %1 hits?").arg(TextHitCount)))
        return;
    // Batch mode for the walk; the cleanup lambda resets it, along with the cached record and key,
    // whatever the outcome.
    TextCodingAll = true;
    m_lastSkipped = CodeHitsInOrder(
        this, Hits->hitsInOrder(), [this](int h) { return codeHit(h, true); }, StatusBar, Meter,
        [] {
            TextCodingAll = false;
            TextHitLastKey.clear();
            TextHitLastRecord = -1;
        });
    UpdateButtons();
}

void TSearchDlg::DelBtnClick()
{
    const int hit = HitGrid->currentHit();
    if (hit < 0)
        return;
    const int row = HitGrid->currentIndex().row();
    // Selection is muted while the hit is removed. Afterwards the row at the same position, or the
    // last row, becomes current and is shown.
    TextSearchRunning = true;
    Hits->removeHit(hit);
    TextHitCount = Hits->hitCount();
    TextSearchRunning = false;
    const QModelIndex next = Hits->index(qMin(row, Hits->rowCount() - 1), 0);
    if (next.isValid()) {
        HitGrid->setCurrentIndex(next);
        HitGridSelectCell();
    }
    UpdateButtons();
}

void TSearchDlg::SaveBtn2Click()
{
    // Column 0, the hit key, is hidden in the saved table.
    SaveHitsTable(*Hits, {0}, tr("Text retrieval listing"));
}

void TSearchDlg::PrintBtn2Click()
{
    PrintHitsTable(*Hits, {0}, tr("List of retrieved text segments"));
}

void TSearchDlg::isMultiLinesClick()
{
    HitGrid->setMultiLine(isMultiLines->isChecked() && m_unit != ::corvanel::SearchUnit::Documents);
    HitGrid->setColumnHidden(0, true);
    // Only units with a text column (seven columns) get that column's width set to 300.
    if (isMultiLines->isChecked() && Hits->columnCount() > 6)
        HitGrid->setColumnWidth(6, 300);
}

} // namespace corvanel
