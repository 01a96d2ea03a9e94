/*
 * The dialog that runs the code sequence search and shows its results. The criteria page collects
 * document fields, first and second codes and distance limits. RunBtnClick turns them into
 * SequenceOptions, walks the table with SearchSequencesInTable, and only replaces m_search and
 * m_pairs when the walk was not stopped. Three result pages then read those stored results: a
 * frequency list of pairs, a matrix of one chosen statistic by row and column code, and the hits
 * of the pair picked in SequenceList, whose hidden key column goToHit uses to select the hit in
 * the main editor. FormActivate refills the criteria lists only after the menu command sets
 * NeedsRebuild, and the single instance lives in CodeSequenceForm.
 */
#include "analysis/sequences/ui/CodeSequenceForm.h"

#include "analysis/numeric/Missing.h"
#include "analysis/walk/CodingWalk.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/TextHelpers.h"
#include "store/base/ui/FormState.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/output/ui/ResultGrid.h"
#include "workspace/program/ProgramOptions.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <set>

namespace corvanel
{

// The one dialog made by InstallSequenceCommands; the destructor sets it back to null only when it
// is this dialog.
TCodeSequenceForm *CodeSequenceForm = nullptr;

namespace
{

int ShownDecimals()
{
    // The program's precision setting, held to 0..10 decimals for the percentages.
    return qBound(0, ProgramSettings.precision, 10);
}

QString Percent(double value)
{
    // MissingDouble gives an empty cell; otherwise, for example, 12.54 with precision 1 shows as
    // "12.5%".
    return value == MissingDouble ? QString()
                                  : QString::number(value, 'f', ShownDecimals()) + QLatin1Char('%');
}

QString ZText(double z)
{
    // Always three decimals, e.g. 1.95996 shows as "1.960"; MissingDouble shows as empty.
    return z == MissingDouble ? QString() : QString::number(z, 'f', 3);
}

// Four decimals without the "0" before the separator (0.0123 shows as .0123).
QString ProbText(double p)
{
    if (p == MissingDouble)
        return QString();
    QString s = QString::number(p, 'f', 4);
    // Only a leading "0." loses its zero, so a probability of 1 stays "1.0000".
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    return s;
}

// Tab indexes in the order the constructor adds the tabs; output also uses them as indexes into
// its title arrays.
enum Page { CriteriaPage = 0, ListPage = 1, MatrixPage = 2, HitsPage = 3 };

} // namespace

TCodeSequenceForm::TCodeSequenceForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CodeSequenceForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setMinimumSize(587, 350);
    resize(820, 560);
    // StatusBar1 and Gauge1 are passed here and are shown and updated later while a search runs.
    PageControl1 = BuildRetrievalFrame(this, StatusBar1, Gauge1);

    // ---- criteria
    auto *criteria = new QWidget(PageControl1);
    PageControl1->addTab(criteria, QString());
    auto *grid = new QGridLayout(criteria);
    m_searchInLabel = new QLabel(criteria);
    grid->addWidget(m_searchInLabel, 0, 0);
    MemoList = new TCheckListEdit(criteria);
    MemoList->setObjectName(QStringLiteral("MemoList"));
    grid->addWidget(MemoList, 0, 1, 1, 2);
    m_addVariablesLabel = new QLabel(criteria);
    grid->addWidget(m_addVariablesLabel, 1, 0);
    VarList = new TCheckListEdit(criteria);
    VarList->setObjectName(QStringLiteral("VarList"));
    grid->addWidget(VarList, 1, 1, 1, 2);
    // Builds one code-choice row: Any and Selected radios made exclusive by their button group,
    // the check list of codes and a "..." button that opens the tree picker. Any starts checked,
    // so UpdateButtons disables the list at first.
    const auto side = [&](int row, QGroupBox *&box, QRadioButton *&any, QRadioButton *&selected,
                          TCheckListEdit *&list, QToolButton *&pick, const QString &listName) {
        box = new QGroupBox(criteria);
        auto *hl = new QHBoxLayout(box);
        any = new QRadioButton(box);
        selected = new QRadioButton(box);
        any->setChecked(true);
        list = new TCheckListEdit(box);
        list->setObjectName(listName);
        pick = new QToolButton(box);
        pick->setText(QStringLiteral("..."));
        hl->addWidget(any);
        hl->addWidget(selected);
        hl->addWidget(list, 1);
        hl->addWidget(pick);
        grid->addWidget(box, row, 0, 1, 3);
        auto *group = new QButtonGroup(box);
        group->addButton(any);
        group->addButton(selected);
    };
    side(2, m_firstBox, AnyFirst, SelectedFirst, CodeList1, PickFirst, QStringLiteral("CodeList1"));
    side(3, m_secondBox, AnySecond, SelectedSecond, CodeList2, PickSecond, QStringLiteral("CodeList2"));
    AnyFirst->setObjectName(QStringLiteral("AnyFirst"));
    SelectedFirst->setObjectName(QStringLiteral("SelectedFirst"));
    AnySecond->setObjectName(QStringLiteral("AnySecond"));
    SelectedSecond->setObjectName(QStringLiteral("SelectedSecond"));
    auto *minimum = m_minimumBox = new QGroupBox(criteria);
    auto *ml = new QVBoxLayout(minimum);
    MustFollow = new QRadioButton(minimum);
    MustFollow->setObjectName(QStringLiteral("MustFollow"));
    CanOverlap = new QRadioButton(minimum);
    CanOverlap->setObjectName(QStringLiteral("CanOverlap"));
    MustFollow->setChecked(true);
    ml->addWidget(MustFollow);
    ml->addWidget(CanOverlap);
    grid->addWidget(minimum, 4, 0, 1, 3);
    auto *maximum = m_maximumBox = new QGroupBox(criteria);
    auto *xl = new QHBoxLayout(maximum);
    Maximum = new QCheckBox(maximum);
    Maximum->setObjectName(QStringLiteral("Maximum"));
    Maximum->setChecked(true);
    NbSeparators = new QSpinBox(maximum);
    NbSeparators->setObjectName(QStringLiteral("NbSeparators"));
    NbSeparators->setRange(0, 99999);
    SeparatorType = new QComboBox(maximum);
    SeparatorType->setObjectName(QStringLiteral("SeparatorType"));
    // Four empty items whose texts retranslateUi sets in SequenceSeparator order, so RunBtnClick
    // can cast the index straight to the enum.
    SeparatorType->addItems(QStringList(4, QString()));
    SeparatorType->setCurrentIndex(int(SequenceSeparator::Codes));
    xl->addWidget(Maximum);
    xl->addWidget(NbSeparators);
    xl->addWidget(SeparatorType);
    xl->addStretch(1);
    grid->addWidget(maximum, 5, 0, 1, 3);
    RunBtn = new QPushButton(criteria);
    RunBtn->setObjectName(QStringLiteral("RunBtn"));
    grid->addWidget(RunBtn, 6, 2);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(1, 1);

    // Adds the Save, Print and Close row to a result page. pageIndex is captured so output knows
    // which page to write, and Close only hides the dialog, keeping its results.
    const auto buttons = [this](QWidget *page, QVBoxLayout *layout, int pageIndex) {
        auto *row = new QHBoxLayout;
        auto *save = new QPushButton(page);
        save->setObjectName(QStringLiteral("SaveBtn%1").arg(pageIndex));
        auto *print = new QPushButton(page);
        print->setObjectName(QStringLiteral("PrintBtn%1").arg(pageIndex));
        auto *close = new QPushButton(page);
        // Kept so that retranslateUi can set the three button texts on every page.
        m_pageButtons.append({save, print, close});
        row->addWidget(save);
        row->addWidget(print);
        row->addStretch(1);
        row->addWidget(close);
        layout->addLayout(row);
        connect(save, &QPushButton::clicked, this, [this, pageIndex] { output(pageIndex, false); });
        connect(print, &QPushButton::clicked, this, [this, pageIndex] { output(pageIndex, true); });
        connect(close, &QPushButton::clicked, this, &QDialog::hide);
    };

    // ---- frequency list
    auto *listPage = new QWidget(PageControl1);
    PageControl1->addTab(listPage, QString());
    auto *ll = new QVBoxLayout(listPage);
    Pairs = new HitModel(this);
    FreqGrid = new THitGrid(listPage);
    FreqGrid->setObjectName(QStringLiteral("FreqGrid"));
    FreqGrid->setCellRules([](int c) { return c > 1; }, 15, 40);
    FreqGrid->setModel(Pairs);
    ll->addWidget(FreqGrid, 1);
    buttons(listPage, ll, ListPage);

    // ---- matrix
    auto *matrixPage = new QWidget(PageControl1);
    PageControl1->addTab(matrixPage, QString());
    auto *mxl = new QVBoxLayout(matrixPage);
    auto *mtop = new QHBoxLayout;
    m_showLabel = new QLabel(matrixPage);
    mtop->addWidget(m_showLabel);
    MatrixType = new QComboBox(matrixPage);
    MatrixType->setObjectName(QStringLiteral("MatrixType"));
    // Seven items; the index picks the case in FillMatrix's switch, so retranslateUi must name
    // them in that order.
    MatrixType->addItems(QStringList(7, QString()));
    mtop->addWidget(MatrixType, 1);
    RemoveUnused = new QCheckBox(matrixPage);
    RemoveUnused->setObjectName(QStringLiteral("RemoveUnused"));
    mtop->addWidget(RemoveUnused);
    mxl->addLayout(mtop);
    Matrix = new ResultTable(0, 0, this);
    MatrixGrid = new ResultGrid(matrixPage);
    MatrixGrid->setObjectName(QStringLiteral("MatrixGrid"));
    MatrixGrid->setTable(Matrix);
    mxl->addWidget(MatrixGrid, 1);
    buttons(matrixPage, mxl, MatrixPage);

    // ---- hits
    auto *hitsPage = new QWidget(PageControl1);
    PageControl1->addTab(hitsPage, QString());
    auto *hl = new QVBoxLayout(hitsPage);
    auto *htop = new QHBoxLayout;
    SequenceList = new QComboBox(hitsPage);
    SequenceList->setObjectName(QStringLiteral("SequenceList"));
    htop->addWidget(SequenceList, 1);
    MultiLines = new QCheckBox(hitsPage);
    MultiLines->setObjectName(QStringLiteral("MultiLines"));
    MultiLines->setChecked(true);
    htop->addWidget(MultiLines);
    hl->addLayout(htop);
    Hits = new HitModel(this);
    HitGrid = new THitGrid(hitsPage);
    HitGrid->setObjectName(QStringLiteral("HitGrid"));
    HitGrid->setCellRules([](int) { return false; }, 15, 100);
    HitGrid->setModel(Hits);
    hl->addWidget(HitGrid, 1);
    buttons(hitsPage, hl, HitsPage);

    retranslateUi();

    connect(RunBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("CodeSequenceForm"), QStringLiteral("RunBtnClick"),
                   [this] { RunBtnClick(); });
    });
    // Every change that affects whether a search can run calls UpdateButtons again.
    for (QRadioButton *b : {AnyFirst, SelectedFirst, AnySecond, SelectedSecond})
        connect(b, &QRadioButton::toggled, this, &TCodeSequenceForm::UpdateButtons);
    connect(MemoList, &TCheckListEdit::checksChanged, this, &TCodeSequenceForm::UpdateButtons);
    connect(CodeList1, &TCheckListEdit::checksChanged, this, &TCodeSequenceForm::UpdateButtons);
    connect(CodeList2, &TCheckListEdit::checksChanged, this, &TCodeSequenceForm::UpdateButtons);
    // Opens the modal tree picker on the main window's codes; UpdateButtons runs even when the
    // picker is cancelled.
    const auto pick = [this](TCheckListEdit *list) {
        TSelectTreeForm picker(Main ? Main->Codes : nullptr, this);
        picker.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        picker.LoadItems(list);
        if (picker.exec() == QDialog::Accepted)
            picker.SaveItems(list);
        UpdateButtons();
    };
    connect(PickFirst, &QToolButton::clicked, this, [pick, this] { pick(CodeList1); });
    connect(PickSecond, &QToolButton::clicked, this, [pick, this] { pick(CodeList2); });
    // Changing the shown statistic or the unused filter rebuilds the matrix from the stored
    // results, without searching again.
    connect(MatrixType, &QComboBox::currentIndexChanged, this,
            [this] { RunQuietly([this] { FillMatrix(); }); });
    connect(RemoveUnused, &QCheckBox::toggled, this, [this] { RunQuietly([this] { FillMatrix(); }); });
    connect(SequenceList, &QComboBox::currentIndexChanged, this,
            [this] { RunQuietly([this] { ShowSequenceHits(); }); });
    connect(MultiLines, &QCheckBox::toggled, this, [this](bool on) { HitGrid->setMultiLine(on); });
    // Moving the current cell of the hit grid selects that hit in the main editor.
    connect(HitGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { RunQuietly([this] { goToHit(); }); });

    for (QWidget *w : std::initializer_list<QWidget *>{MustFollow, CanOverlap, Maximum, NbSeparators,
                                                       SeparatorType, MatrixType, RemoveUnused, MultiLines})
        MarkForState(w);
    // Result tabs stay disabled until a finished search finds at least one pair.
    for (int p = ListPage; p <= HitsPage; ++p)
        PageControl1->setTabEnabled(p, false);
    UpdateButtons();
}

TCodeSequenceForm::~TCodeSequenceForm()
{
    RunQuietly([this] { SaveFormState(this); });
    if (CodeSequenceForm == this)
        CodeSequenceForm = nullptr;
}

QStringList TCodeSequenceForm::pairHeaders() const
{
    // Eleven headers, in the same order as the cells of each row built in RunBtnClick.
    return {tr("Code A"),       tr("Code B"), tr("Freq A"),   tr("Freq B"), tr("Freq (B | A)"), tr("% of A"),
            tr("Freq (A | B)"), tr("% of B"), tr("% Events"), tr("z"),      tr("Prob.")};
}

QStringList TCodeSequenceForm::hitHeaders(const QString &codeA, const QString &codeB) const
{
    // The fourth column has no title; it holds the hidden key goToHit reads.
    return {tr("Case"), codeA, codeB, QString()};
}

void TCodeSequenceForm::retranslateTitle()
{
    // The count is of accepted hits (pairs of segments) of the last finished search, not of code
    // pairs.
    if (m_search)
        setWindowTitle(tr("Code Sequences Finder: ") + QString::number(m_search->hits().size()) +
                       tr(" sequence(s)"));
    else
        setWindowTitle(tr("Code Sequences Finder"));
}

void TCodeSequenceForm::retranslateUi()
{
    retranslateTitle();
    PageControl1->setTabText(CriteriaPage, tr("Search criteria"));
    PageControl1->setTabText(ListPage, tr(" Frequency List "));
    PageControl1->setTabText(MatrixPage, tr(" Frequency Matrix "));
    PageControl1->setTabText(HitsPage, tr(" Search hits"));
    m_searchInLabel->setText(tr("Search in:"));
    m_addVariablesLabel->setText(tr("Add variables:"));
    m_firstBox->setTitle(tr("First code:"));
    m_secondBox->setTitle(tr("Second code:"));
    for (QRadioButton *any : {AnyFirst, AnySecond})
        any->setText(tr("Any "));
    for (QRadioButton *selected : {SelectedFirst, SelectedSecond})
        selected->setText(tr("Selected"));
    m_minimumBox->setTitle(tr("Minimum distance"));
    MustFollow->setText(tr("Start of second segment must follow end of first segment"));
    CanOverlap->setText(tr("Start of second segment can overlap first segment"));
    m_maximumBox->setTitle(tr("Maximum distance"));
    Maximum->setText(tr("Must be separated by no more than"));
    const QStringList separators{tr("Characters"), tr("Words"), tr("Paragraphs"), tr("Codes")};
    for (int i = 0; i < separators.size(); ++i)
        SeparatorType->setItemText(i, separators.at(i));
    RunBtn->setText(tr("Search"));
    for (const PageButtons &b : m_pageButtons) {
        b.save->setText(tr("Save"));
        b.print->setText(tr("Print"));
        b.close->setText(tr("Close"));
    }
    m_showLabel->setText(tr("Show:"));
    const QStringList matrixTypes{tr("Frequency of A followed by B"),
                                  tr("Frequency of B following A"),
                                  tr("Percent of A followed by B"),
                                  tr("Percent of B following A"),
                                  tr("Percent of events equal to B"),
                                  tr("Z value"),
                                  tr("Probability")};
    for (int i = 0; i < matrixTypes.size(); ++i)
        MatrixType->setItemText(i, matrixTypes.at(i));
    RemoveUnused->setText(tr("Remove unused codes"));
    MultiLines->setText(tr("Multiple lines"));
    if (m_search)
        Pairs->setHeaders(pairHeaders());
    // Only when hits are shown; the two code names are taken back from the chosen "A -> B" text by
    // splitting at the arrow.
    if (Hits->columnCount() > 0) {
        const QString chosen = SequenceList->currentText();
        const int arrow = chosen.indexOf(QStringLiteral("->"));
        Hits->setHeaders(hitHeaders(arrow < 0 ? QString() : chosen.left(arrow).trimmed(),
                                    arrow < 0 ? QString() : chosen.mid(arrow + 2).trimmed()));
    }
}

void TCodeSequenceForm::changeEvent(QEvent *event)
{
    // m_showLabel is made late in the constructor, so its presence shows that the widgets
    // retranslateUi sets already exist.
    if (event->type() == QEvent::LanguageChange && m_showLabel)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TCodeSequenceForm::showEvent(QShowEvent *event)
{
    // The saved state is restored only on the first show.
    if (!m_stateRestored) {
        m_stateRestored = true;
        RunQuietly([this] { RestoreFormState(this); });
    }
    QDialog::showEvent(event);
    // Runs on every show, but FormActivate returns at once unless NeedsRebuild is set.
    RunGuarded(QStringLiteral("CodeSequenceForm"), QStringLiteral("FormActivate"),
               [this] { FormActivate(); });
}

void TCodeSequenceForm::keyPressEvent(QKeyEvent *event)
{
    // During a run Escape only raises m_stop, which the walk's stop callback reads; outside a run
    // the key goes to the dialog's usual handling.
    if (m_running && event->key() == Qt::Key_Escape) {
        m_stop = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

void TCodeSequenceForm::FormActivate()
{
    if (!NeedsRebuild)
        return;
    NeedsRebuild = false;
    // The checked document fields, joined by spaces, so a field stays checked after the refill
    // when its name is a whole word of this text, e.g. "Notes Memo" keeps "Notes" checked.
    const QString noted = MemoList->checkedTexts().join(QLatin1Char(' '));
    MemoList->clearItems();
    VarList->clearItems();
    CodeList1->clearItems();
    CodeList2->clearItems();
    for (const QString &name :
         TableFieldNames({FieldTypeNumber(FieldType::SmallInt), FieldTypeNumber(FieldType::Integer),
                          FieldTypeNumber(FieldType::Boolean), FieldTypeNumber(FieldType::Float),
                          FieldTypeNumber(FieldType::DateTime)}))
        VarList->addCheckItem(name);
    const QStringList documents = TableFieldNames({FieldTypeNumber(FieldType::Blob)});
    bool any = false;
    for (const QString &name : documents) {
        const bool again = !noted.isEmpty() && ContainsWholeWord(name, noted);
        any = any || again;
        MemoList->addCheckItem(name, again);
    }
    // When no earlier field matched, the document field chosen in the main window's text list is
    // checked.
    if (!any && Main && Main->TextList) {
        const int i = documents.indexOf(Main->TextList->currentText());
        if (i >= 0)
            MemoList->setChecked(i, true);
    }
    // Only tree items with image index 2 or 4 become codes, added to both lists; earlier checks in
    // the code lists are not kept.
    if (Main && Main->Codes)
        for (const CodeTreeItem *item : Main->Codes->items())
            if (item->ImageIndex() == 2 || item->ImageIndex() == 4) {
                CodeList1->addCheckItem(item->Text);
                CodeList2->addCheckItem(item->Text);
            }
    if (SeparatorType->currentIndex() < 0)
        SeparatorType->setCurrentIndex(int(SequenceSeparator::Codes));
    UpdateButtons();
}

void TCodeSequenceForm::UpdateButtons()
{
    CodeList1->setEnabled(!AnyFirst->isChecked());
    CodeList2->setEnabled(!AnySecond->isChecked());
    // Search needs no run in progress, at least one document field, and for each side either Any
    // or at least one checked code.
    const bool first = AnyFirst->isChecked() || !CodeList1->checkedTexts().isEmpty();
    const bool second = AnySecond->isChecked() || !CodeList2->checkedTexts().isEmpty();
    RunBtn->setEnabled(!m_running && !MemoList->checkedTexts().isEmpty() && first && second);
}

void TCodeSequenceForm::RunBtnClick()
{
    DbfTable &table = DM.Table1;
    SequenceOptions options;
    options.anyFirst = AnyFirst->isChecked();
    options.anySecond = AnySecond->isChecked();
    for (const QString &c : CodeList1->checkedTexts())
        options.firstCodes.insert(c);
    for (const QString &c : CodeList2->checkedTexts())
        options.secondCodes.insert(c);
    options.canOverlap = CanOverlap->isChecked();
    options.maximum = Maximum->isChecked();
    options.separators = NbSeparators->value();
    // qMax turns a missing current item (-1) into Characters rather than an invalid enum value.
    options.separatorType = SequenceSeparator(qMax(0, SeparatorType->currentIndex()));
    QList<int> fields;
    // Checked names the table no longer has are dropped.
    for (const QString &name : MemoList->checkedTexts())
        if (const int f = table.fieldIndex(name); f >= 0)
            fields << f;
    // Kept so that each hit's hidden key names its field as it was at search time.
    m_fieldNames = table.fieldNames();
    LogUserAction(QStringLiteral("Coder sequence"));

    // The new search is built apart; the earlier results stay shown until this one finishes.
    auto search = std::make_unique<CodeSequenceSearch>(options);
    m_stop = false;
    m_running = true;
    UpdateButtons();
    StatusBar1->show();
    const auto progress = [this](int recNo, int count) {
        // Percent of records walked, rounded; e.g. record 37 of 200 gives 18.5, shown as 19. A
        // zero count shows 0.
        Gauge1->setValue(count > 0 ? int(std::lround(recNo * 100.0 / count)) : 0);
    };
    bool finished = false;
    // On an exception the run flags, status bar and buttons are reset before it is rethrown, so
    // the form can be used again.
    try {
        CodingWalkOptions o;
        o.fields = fields;
        o.progress = progress;
        o.stop = [this] { return m_stop; };
        finished = SearchSequencesInTable(table, o, *search);
    } catch (...) {
        m_running = false;
        StatusBar1->hide();
        UpdateButtons();
        throw;
    }
    m_running = false;
    StatusBar1->hide();
    // A stopped run keeps the earlier results; the unfinished search is freed with its local
    // pointer.
    if (finished) {
        m_search = std::move(search);
        m_pairs = m_search->pairs();
        QList<int> recNos;
        // Equal neighbouring record numbers collapse, so each run of segments from one record
        // gives one entry to DescribeCases.
        for (const SequenceSegment &s : m_search->segments())
            if (recNos.isEmpty() || recNos.constLast() != s.recNo)
                recNos << s.recNo;
        m_descriptions = DescribeCases(recNos);

        // Columns 2 to 10 are the numeric cells of the rows built below.
        Pairs->reset(pairHeaders(), {2, 3, 4, 5, 6, 7, 8, 9, 10});
        std::vector<QStringList> rows;
        // Blocked so that ShowSequenceHits does not run for every added item; it runs once at the
        // end.
        const QSignalBlocker block(SequenceList);
        SequenceList->clear();
        for (const SequencePair &p : m_pairs) {
            SequenceList->addItem(p.codeA + QStringLiteral(" -> ") + p.codeB);
            rows.push_back({p.codeA, p.codeB, QString::number(p.freqA), QString::number(p.freqB),
                            QString::number(p.freqBgivenA), Percent(p.percentOfA),
                            QString::number(p.freqAgivenB), Percent(p.percentOfB), Percent(p.percentEvents),
                            ZText(p.z), ProbText(p.probability)});
        }
        Pairs->appendRows(std::move(rows));
        for (int c = 0; c < Pairs->columnCount(); ++c)
            FreqGrid->resizeColumnToContents(c);
        // A finished search with no pairs leaves the result tabs disabled.
        const bool found = !m_pairs.empty();
        for (int p = ListPage; p <= HitsPage; ++p)
            PageControl1->setTabEnabled(p, found);
        retranslateTitle();
        if (found)
            PageControl1->setCurrentIndex(ListPage);
    }
    if (Main)
        Main->ReadRecord(false);
    // Also reached after a stop, when these show the results still stored from before.
    FillMatrix();
    ShowSequenceHits();
    UpdateButtons();
}

void TCodeSequenceForm::FillMatrix()
{
    // Cleared first so that without results the matrix stays empty.
    Matrix->setSize(0, 0);
    if (!m_search)
        return;
    const auto &freq = m_search->codeFrequencies();
    const auto used = [&](const QString &code) {
        const auto it = freq.find(code);
        return it != freq.end() && it->second > 0;
    };
    // With Any, every listed code becomes a row or column; otherwise only the checked ones.
    m_rowCodes = AnyFirst->isChecked() ? CodeList1->itemTexts() : CodeList1->checkedTexts();
    m_columnCodes = AnySecond->isChecked() ? CodeList2->itemTexts() : CodeList2->checkedTexts();
    if (RemoveUnused->isChecked()) {
        m_rowCodes.removeIf([&](const QString &c) { return !used(c); });
        m_columnCodes.removeIf([&](const QString &c) { return !used(c); });
    }
    // Pointers into m_pairs; the map is rebuilt on every call, so a later run that replaces
    // m_pairs cannot leave it stale.
    std::map<std::pair<QString, QString>, const SequencePair *> byPair;
    for (const SequencePair &p : m_pairs)
        byPair[{p.codeA, p.codeB}] = &p;
    Matrix->setSize(int(m_rowCodes.size()) + 1, int(m_columnCodes.size()) + 1);
    for (int r = 0; r < m_rowCodes.size(); ++r)
        Matrix->setCell(r + 1, 0, m_rowCodes.at(r));
    for (int c = 0; c < m_columnCodes.size(); ++c)
        Matrix->setCell(0, c + 1, m_columnCodes.at(c));
    const int type = MatrixType->currentIndex();
    for (int r = 0; r < m_rowCodes.size(); ++r)
        for (int c = 0; c < m_columnCodes.size(); ++c) {
            const auto it = byPair.find({m_rowCodes.at(r), m_columnCodes.at(c)});
            // The cell stays empty when the pair was not found, when either code has no segments,
            // or when its second-segment count is zero.
            if (it == byPair.end() || !used(m_rowCodes.at(r)) || !used(m_columnCodes.at(c)) ||
                it->second->freqAgivenB <= 0)
                continue;
            const SequencePair &p = *it->second;
            QString text;
            switch (type) {
            case 0:
                text = QString::number(p.freqBgivenA);
                break;
            case 1:
                text = QString::number(p.freqAgivenB);
                break;
            case 2:
                text = Percent(p.percentOfA);
                break;
            case 3:
                text = Percent(p.percentOfB);
                break;
            case 4:
                text = Percent(p.percentEvents);
                break;
            case 5:
                text = ZText(p.z);
                break;
            default:
                text = ProbText(p.probability);
                break;
            }
            Matrix->setCell(r + 1, c + 1, text);
        }
    // The code names in the first row and column stay fixed as headings.
    Matrix->setFixedRows(1);
    Matrix->setFixedColumns(1);
    MatrixGrid->resizeColumnsToContents();
}

void TCodeSequenceForm::ShowSequenceHits()
{
    // Without an arrow indexOf gives -1, so left keeps the whole text; the headers are still reset
    // before the return below.
    const QString chosen = SequenceList->currentText();
    const int arrow = chosen.indexOf(QStringLiteral("->"));
    const QString a = chosen.left(arrow).trimmed();
    const QString b = chosen.mid(arrow + 2).trimmed();
    Hits->reset(hitHeaders(a, b));
    if (!m_search || arrow < 0)
        return;
    // The hits of the pair, their texts read from their documents.
    const int codeA = m_search->codeIndex(a);
    const int codeB = m_search->codeIndex(b);
    std::vector<SequenceSegment> segments;
    for (const SequenceHit &h : m_search->hits()) {
        const SequenceSegment &first = m_search->segments()[std::size_t(h.first)];
        const SequenceSegment &second = m_search->segments()[std::size_t(h.second)];
        if (first.code != codeA || second.code != codeB || codeA < 0 || codeB < 0)
            continue;
        // First and second are stored next to each other, so hit k owns segments 2k and 2k+1 and
        // their texts come back in the same places.
        segments.push_back(first);
        segments.push_back(second);
    }
    const std::vector<QString> texts = ReadSegmentTexts(DM.Table1, segments);
    std::vector<QStringList> rows;
    rows.reserve(segments.size() / 2);
    for (std::size_t k = 0; k < segments.size() / 2; ++k) {
        const SequenceSegment &first = segments[2 * k];
        const SequenceSegment &second = segments[2 * k + 1];
        // The hidden key: record, field name, start of the first segment and the later of the two
        // ends. For a first segment at 120-180 and a second at 200-260 the key ends in "120" and
        // "260", so goToHit selects 120 to 260.
        rows.push_back({m_descriptions.value(first.recNo), CleanHitText(texts[2 * k]),
                        CleanHitText(texts[2 * k + 1]),
                        QString::number(first.recNo) + QLatin1Char('\t') + m_fieldNames.value(first.field) +
                            QLatin1Char('\t') + QString::number(first.startPos) + QLatin1Char('\t') +
                            QString::number(qMax(first.endPos, second.endPos))});
    }
    Hits->appendRows(std::move(rows));
    // The key column is needed for jumping but not shown.
    HitGrid->setColumnHidden(3, true);
    HitGrid->resizeColumnToContents(0);
    // The two texts share the rest of the width.
    HitGrid->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    HitGrid->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    HitGrid->header()->setMinimumSectionSize(100);
    HitGrid->setMultiLine(MultiLines->isChecked());
}

void TCodeSequenceForm::goToHit()
{
    // -1 when no hit is current.
    const int hit = HitGrid->currentHit();
    if (hit < 0 || !Main)
        return;
    const QStringList key = Hits->hit(hit).value(3).split(QLatin1Char('\t'));
    // Nothing happens unless the key has its four parts and the hit's document can be shown.
    if (key.size() < 4 || !ShowHitDocument(key[0].toInt(), key[1]))
        return;
    Main->RefreshMarks(this, true);
    const int start = key[2].toInt();
    // The length is end minus start, e.g. 260 - 120 = 140 characters.
    Main->TheMemo->setSelection(start, key[3].toInt() - start);
}

void TCodeSequenceForm::output(int page, bool print)
{
    if (!Main)
        return;
    // Indexed by page; index 0 is empty because the criteria page has no Save or Print buttons.
    static const char *const printTitles[] = {"", QT_TR_NOOP("List of sequences"),
                                              QT_TR_NOOP("Grid of sequences"),
                                              QT_TR_NOOP("Sequence segments")};
    static const char *const saveTitles[] = {"", QT_TR_NOOP("Sequence list"), QT_TR_NOOP("Sequence matrix"),
                                             QT_TR_NOOP("Sequence segments")};
    // The strings are only marked for translation above, so tr translates them here, in the
    // current language.
    const QString title = tr(print ? printTitles[page] : saveTitles[page]);
    ResultTable out;
    // The matrix is written straight from its ResultTable.
    if (page == MatrixPage) {
        if (print)
            Main->PrintTheGrid(title, *Matrix);
        else
            Main->SaveTableToDisk(true, title, *Matrix);
        return;
    }
    HitModel *model = page == ListPage ? Pairs : Hits;
    // On the hits page the set names column 3, the hidden key; the list page passes an empty set.
    FillResultTable(out, *model, model->hitsInOrder(), page == HitsPage ? QSet<int>{3} : QSet<int>{});
    if (print)
        Main->PrintTheGrid(title, out);
    else
        Main->SaveTableToDisk(true, title, out);
}

void InstallSequenceCommands(TMain &main)
{
    // The dialog is made once, owned by the main window.
    if (!CodeSequenceForm)
        CodeSequenceForm = new TCodeSequenceForm(&main);
    main.SetCommandHandler(QStringLiteral("CodingSequences1"), [] {
        if (!CodeSequenceForm)
            return;
        // Set before show so FormActivate refills the lists from the current table and code tree.
        CodeSequenceForm->NeedsRebuild = true;
        CodeSequenceForm->show();
        CodeSequenceForm->raise();
        CodeSequenceForm->activateWindow();
        // Called directly as well, because show() on an already visible dialog raises no show
        // event, so the lists would not be rebuilt.
        CodeSequenceForm->FormActivate();
    });
}

} // namespace corvanel
