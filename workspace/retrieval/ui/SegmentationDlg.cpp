/*
 * Runs section retrieval and shows its results. The definition page collects the document
 * variables to search, a start delimiter, an end rule (an end string, the end of the paragraph or
 * a fixed length) and case sensitivity, which `criteria()` turns into a `SectionCriteria`.
 * `RunBtnClick` passes these to `SectionRetrieval::run` over `DM.Table1` and fills `HitModel` with
 * one row per section found. Each row's hidden column 0 holds a tab-separated key read as record,
 * start, length and variable name. The hits page moves the main window to a hit and codes one or
 * all hits, keeping `m_shift` so that later starts allow for inserted marks. It also deletes,
 * saves and prints hits, and acts only while the open project is the one recorded in
 * `m_hitProject`.
 */
#include "workspace/retrieval/ui/SegmentationDlg.h"

#include "workspace/retrieval/ui/ButtonFlow.h"

#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/project/CurrentProject.h"
#include "store/schema/DataModule.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/main/ui/Main.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvanel
{

// Read by `FormActivate`: while true, the next activation rebuilds the variable list and the code
// list, then clears it.
bool SectionRetrievalNeedsRefresh = true;
// True for the whole of a search; `HitGridSelectCell` ignores selection changes until the grid has
// been filled.
bool SectionSearchRunning = false;
int SectionHitCount = 0;
TSegmentationDlg *SegmentationDlg = nullptr;

TSegmentationDlg::TSegmentationDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SegmentationDlg"));
    setMinimumSize(560, 308);
    resize(860, 480);
    buildPages();
    // The hits belong to the project that closes: none of them stays on show.
    connect(&CurrentProject::instance(), &CurrentProject::projectClosing, this, [this] {
        RunQuietly([this] {
            // Same empty model as a fresh search: the blank header is the hidden key column,
            // followed by the retrieval columns.
            Hits->reset(QStringList{QString()} + SectionRetrievalColumns(), {1, 4});
            HitGrid->setColumnHidden(0, true);
            m_shift.clear();
            SectionHitCount = 0;
            PageControl1->setCurrentIndex(0);
            PageControl1->setTabEnabled(1, false);
            // -1 brings back the plain title in `retranslateUi` instead of the hit and case
            // counts.
            m_captionRecords = -1;
            retranslateUi();
            UpdateButtons();
        });
    });
}

TSegmentationDlg::~TSegmentationDlg()
{
    if (SegmentationDlg == this)
        SegmentationDlg = nullptr;
}

void TSegmentationDlg::retranslateUi()
{
    setWindowTitle(m_captionRecords < 0 ? tr("Section Retrieval")
                                        : SectionRetrievalCaption(SectionHitCount, m_captionRecords));
    PageControl1->setTabText(0, tr("Section definition"));
    PageControl1->setTabText(1, tr(" Search Hits"));
    m_searchInLabel->setText(tr("Search in:"));
    m_startsLabel->setText(tr("Section starts"));
    // The button shows the choice held in its "included" property, so a language change or a menu
    // pick both relabel it from that one value.
    IncludeStart->setText(IncludeStart->property("included").toBool() ? tr("with:") : tr("after:"));
    const QList<QAction *> startActions = IncludeStart->menu()->actions();
    // Index 0 and 1 must match the order of the actions added in `buildPages`: "with" sets
    // included, "after" clears it.
    startActions.at(0)->setText(tr("with"));
    startActions.at(1)->setText(tr("after"));
    m_endsLabel->setText(tr("and ends"));
    IncludeEnd->setText(IncludeEnd->property("included").toBool() ? tr("after") : tr("before"));
    const QList<QAction *> endActions = IncludeEnd->menu()->actions();
    // For the end menu the order is reversed: "before" clears included and "after" sets it,
    // matching the menu in `buildPages`.
    endActions.at(0)->setText(tr("before"));
    endActions.at(1)->setText(tr("after"));
    Label3->setText(tr("string delimiter:"));
    E_Eol->setText(tr("at the end of the paragraph."));
    E_FL->setText(tr("after a fixed length of"));
    m_lengthLabel->setText(tr("characters after the start delimiter."));
    CaseSensitive->setText(tr("Case sensitive"));
    RunBtn->setText(tr("Search"));
    SpeedButton2->setText(tr("Close dialog"));
    isMultiLines->setText(tr("Multilines cells"));
    m_codeLabel->setText(tr("Code:"));
    const auto setButton = [](QPushButton *b, const QString &text) {
        b->setText(text);
        b->setToolTip(text);
    };
    setButton(CodeBtn, tr("Code selected hit"));
    setButton(codeallbtn, tr("Code all hits"));
    setButton(DelBtn, tr("Delete hit from the list"));
    setButton(SaveBtn, tr("Save retrieved section to disk"));
    setButton(PrintBtn, tr("Print retrieved section"));
    SpeedButton2b->setText(tr("Close dialog"));
    // The empty first header keeps the hidden key column aligned with the rest of the headers.
    Hits->setHeaders(QStringList{QString()} + SectionRetrievalColumns());
}

void TSegmentationDlg::changeEvent(QEvent *event)
{
    // `Hits` is only set once `buildPages` is running; before that there are no widgets for
    // `retranslateUi` to relabel.
    if (event->type() == QEvent::LanguageChange && Hits)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TSegmentationDlg::buildPages()
{
    PageControl1 = BuildRetrievalFrame(this, StatusBar, Meter);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("DefinitionPage"));
    PageControl1->addTab(page, QString());
    auto *grid = new QGridLayout(page);
    MemoList = new TCheckListEdit(page);
    MemoList->setObjectName(QStringLiteral("MemoList"));
    // Signals such as this one can fire before `RunBtn` exists, which is why `UpdateControls`
    // first checks for it.
    connect(MemoList, &TCheckListEdit::checksChanged, this, &TSegmentationDlg::UpdateControls);

    IncludeStart = new QToolButton(page);
    IncludeStart->setObjectName(QStringLiteral("IncludeStart"));
    IncludeStart->setPopupMode(QToolButton::InstantPopup);
    // A dynamic property rather than a checkable state: `criteria()` and `retranslateUi` both read
    // it back.
    IncludeStart->setProperty("included", false); // true: the section begins with the delimiter
    auto *startMenu = new QMenu(IncludeStart);
    startMenu->addAction(QString(), this, [this] {
        IncludeStart->setProperty("included", true);
        retranslateUi();
    });
    startMenu->addAction(QString(), this, [this] {
        IncludeStart->setProperty("included", false);
        retranslateUi();
    });
    IncludeStart->setMenu(startMenu);
    StartText = new QLineEdit(page);
    StartText->setObjectName(QStringLiteral("StartText"));
    connect(StartText, &QLineEdit::textChanged, this, &TSegmentationDlg::UpdateControls);

    E_Str = new QRadioButton(page);
    E_Str->setObjectName(QStringLiteral("E_Str"));
    IncludeEnd = new QToolButton(page);
    IncludeEnd->setObjectName(QStringLiteral("IncludeEnd"));
    IncludeEnd->setPopupMode(QToolButton::InstantPopup);
    IncludeEnd->setProperty("included", false); // true: the section ends with the delimiter
    auto *endMenu = new QMenu(IncludeEnd);
    endMenu->addAction(QString(), this, [this] {
        IncludeEnd->setProperty("included", false);
        retranslateUi();
    });
    endMenu->addAction(QString(), this, [this] {
        IncludeEnd->setProperty("included", true);
        retranslateUi();
    });
    IncludeEnd->setMenu(endMenu);
    // Touching any part of the end-string row selects the end-string option. The same applies to
    // the label button and to user edits of `EndText` (`textEdited`, so programmatic changes do
    // not).
    connect(IncludeEnd, &QToolButton::pressed, this, [this] { E_Str->setChecked(true); });
    Label3 = new QPushButton(page);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFlat(true);
    connect(Label3, &QPushButton::clicked, this, [this] { E_Str->setChecked(true); });
    EndText = new QLineEdit(page);
    EndText->setObjectName(QStringLiteral("EndText"));
    connect(EndText, &QLineEdit::textEdited, this, [this] { E_Str->setChecked(true); });
    connect(EndText, &QLineEdit::textChanged, this, &TSegmentationDlg::UpdateControls);
    E_Eol = new QRadioButton(page);
    E_Eol->setObjectName(QStringLiteral("E_Eol"));
    E_Eol->setChecked(true);
    E_FL = new QRadioButton(page);
    E_FL->setObjectName(QStringLiteral("E_FL"));
    LenText = new QSpinBox(page);
    LenText->setObjectName(QStringLiteral("LenText"));
    LenText->setRange(1, 255);
    // The value is set before `valueChanged` is connected, so the default stays on "end of
    // paragraph" instead of switching to fixed length.
    LenText->setValue(2);
    // Changing the length selects the fixed-length end rule.
    connect(LenText, &QSpinBox::valueChanged, this, [this] { E_FL->setChecked(true); });
    for (QRadioButton *b : {E_Str, E_Eol, E_FL})
        connect(b, &QRadioButton::toggled, this, &TSegmentationDlg::UpdateControls);
    CaseSensitive = new QCheckBox(page);
    CaseSensitive->setObjectName(QStringLiteral("CaseSensitive"));
    RunBtn = new QPushButton(page);
    RunBtn->setObjectName(QStringLiteral("RunBtn"));
    RunBtn->setAutoDefault(false);
    connect(RunBtn, &QPushButton::clicked, this, [this] {
        // Click handlers go through `RunGuarded` with the dialog and handler names, so an
        // exception rethrown by `RunBtnClick` is handled there.
        RunGuarded(QStringLiteral("SegmentationDlg"), QStringLiteral("RunBtnClick"),
                   [this] { RunBtnClick(); });
    });
    SpeedButton2 = new QPushButton(page);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoDefault(false);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::accept);

    int r = 0;
    m_searchInLabel = new QLabel(page);
    grid->addWidget(m_searchInLabel, r, 0);
    grid->addWidget(MemoList, r++, 1, 1, 4);
    auto *startRow = new QHBoxLayout;
    startRow->setSpacing(3);
    m_startsLabel = new QLabel(page);
    startRow->addWidget(m_startsLabel);
    startRow->addWidget(IncludeStart);
    startRow->addSpacing(5);
    startRow->addWidget(StartText, 1);
    grid->addLayout(startRow, r++, 0, 1, 5);
    auto *endRow = new QHBoxLayout;
    endRow->setSpacing(3);
    endRow->addWidget(E_Str);
    m_endsLabel = new QLabel(page);
    endRow->addWidget(m_endsLabel);
    endRow->addWidget(IncludeEnd);
    endRow->addWidget(Label3);
    endRow->addSpacing(5);
    endRow->addWidget(EndText, 1);
    grid->addLayout(endRow, r++, 0, 1, 5);
    grid->addWidget(E_Eol, r++, 0, 1, 5);
    auto *lenRow = new QHBoxLayout;
    lenRow->setSpacing(4);
    lenRow->addWidget(E_FL);
    lenRow->addWidget(LenText);
    m_lengthLabel = new QLabel(page);
    lenRow->addWidget(m_lengthLabel);
    lenRow->addStretch(1);
    grid->addLayout(lenRow, r++, 0, 1, 5);
    grid->addWidget(CaseSensitive, r++, 0, 1, 5);
    grid->setRowStretch(r++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RunBtn);
    buttons->addWidget(SpeedButton2);
    grid->addLayout(buttons, r, 0, 1, 5);

    auto *hits = new QWidget;
    hits->setObjectName(QStringLiteral("HitsPage"));
    PageControl1->addTab(hits, QString());
    auto *hl = new QVBoxLayout(hits);
    auto *bar = new QHBoxLayout;
    isMultiLines = new QCheckBox(hits);
    isMultiLines->setObjectName(QStringLiteral("isMultiLines"));
    isMultiLines->setChecked(true);
    connect(isMultiLines, &QCheckBox::toggled, this, &TSegmentationDlg::isMultiLinesClick);
    bar->addWidget(isMultiLines);
    CodingBar = new QWidget(hits);
    CodingBar->setObjectName(QStringLiteral("CodingBar"));
    auto *cb = new QHBoxLayout(CodingBar);
    cb->setContentsMargins(0, 0, 0, 0);
    m_codeLabel = new QLabel(CodingBar);
    cb->addWidget(m_codeLabel);
    CodeList2 = new TCodeChooser(CodingBar);
    CodeList2->setObjectName(QStringLiteral("CodeList2"));
    connect(CodeList2, &TCodeChooser::codeChanged, this, &TSegmentationDlg::UpdateButtons);
    cb->addWidget(CodeList2);
    bar->addWidget(CodingBar);
    bar->addStretch(1);
    hl->addLayout(bar);
    HitGrid = new THitGrid(hits);
    HitGrid->setObjectName(QStringLiteral("HitGrid"));
    // Column 5 holds the section text; the other columns get different cell rules.
    HitGrid->setCellRules([](int c) { return c != 5; }, 15, 150);
    Hits = new HitModel(this);
    Hits->reset(QStringList{QString()} + SectionRetrievalColumns(), {1, 4});
    HitGrid->setModel(Hits);
    HitGrid->setColumnHidden(0, true);
    connect(HitGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { RunQuietly([this] { HitGridSelectCell(); }); });
    hl->addWidget(HitGrid, 1);
    // The long button texts wrap onto a second row in a narrow window rather than being cut.
    auto *actions = new ButtonFlow;
    actions->setSpacing(hl->spacing());
    // Builds one hit-page button and routes its click through `RunGuarded`, under the object name
    // plus "Click", to the given member function.
    const auto button = [&](const char *name, void (TSegmentationDlg::*slot)()) {
        auto *b = new QPushButton(hits);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        const QString handler = QLatin1String(name) + QStringLiteral("Click");
        connect(b, &QPushButton::clicked, this, [this, slot, handler] {
            RunGuarded(QStringLiteral("SegmentationDlg"), handler, [this, slot] { (this->*slot)(); });
        });
        actions->addWidget(b);
        return b;
    };
    CodeBtn = button("CodeBtn", &TSegmentationDlg::CodeBtnClick);
    codeallbtn = button("codeallbtn", &TSegmentationDlg::codeallbtnClick);
    DelBtn = button("DelBtn", &TSegmentationDlg::DelBtnClick);
    SaveBtn = button("SaveBtn", &TSegmentationDlg::SaveBtnClick);
    PrintBtn = button("PrintBtn", &TSegmentationDlg::PrintBtnClick);
    SpeedButton2b = new QPushButton(hits);
    SpeedButton2b->setObjectName(QStringLiteral("SpeedButton2b"));
    SpeedButton2b->setAutoDefault(false);
    connect(SpeedButton2b, &QPushButton::clicked, this, &QDialog::accept);
    actions->addTrailingWidget(SpeedButton2b);
    hl->addLayout(actions);
    // The hits page stays disabled until a search finds something.
    PageControl1->setTabEnabled(1, false);
    retranslateUi();
    UpdateControls();
    UpdateButtons();
}

void TSegmentationDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RunGuarded(QStringLiteral("SegmentationDlg"), QStringLiteral("FormActivate"), [this] { FormActivate(); });
}

void TSegmentationDlg::FormActivate()
{
    UpdateControls();
    // The coding bar needs both coder rights; without them the coding buttons still exist but are
    // hidden with the bar.
    CodingBar->setVisible(CoderHasRight(5) && CoderHasRight(7));
    if (!SectionRetrievalNeedsRefresh)
        return;
    PageControl1->setCurrentIndex(0);
    MemoList->clearItems();
    // Only blob fields are offered as documents. The one matching the main window's current text
    // selection starts checked.
    for (const QString &name : TableFieldNames({int(FieldType::Blob)}))
        MemoList->addCheckItem(name, Main && Main->TextList && name == Main->TextList->currentText());
    CodeList2->fill(Main ? Main->Codes : nullptr);
    MemoList->setFocus();
    SectionRetrievalNeedsRefresh = false;
    UpdateControls();
}

void TSegmentationDlg::UpdateControls()
{
    if (!RunBtn)
        return;
    // Search is allowed only with at least one variable checked and a non-blank start delimiter.
    // An end string is also required when the end-string rule is chosen; other end rules ignore
    // `EndText`.
    RunBtn->setEnabled(!MemoList->checkedTexts().isEmpty() && !StartText->text().trimmed().isEmpty() &&
                       (!E_Str->isChecked() || !EndText->text().trimmed().isEmpty()));
}

void TSegmentationDlg::UpdateButtons()
{
    // `CodeList2` signals before `CodeBtn` is created during `buildPages`.
    if (!CodeBtn)
        return;
    const bool onHit = HitGrid->currentHit() >= 0;
    const bool code = !CodeList2->code().isEmpty();
    CodeBtn->setEnabled(onHit && code);
    // Coding all hits is also tied to having a current hit and a chosen code, not just to the list
    // being non-empty.
    codeallbtn->setEnabled(onHit && code);
    DelBtn->setEnabled(onHit);
    SaveBtn->setEnabled(Hits->hitCount() > 0);
    PrintBtn->setEnabled(Hits->hitCount() > 0);
}

SectionCriteria TSegmentationDlg::criteria() const
{
    SectionCriteria c;
    c.startText = StartText->text();
    c.includeStart = IncludeStart->property("included").toBool();
    c.includeEnd = IncludeEnd->property("included").toBool();
    // End string takes priority over fixed length; with neither checked the section ends at the
    // end of the paragraph.
    c.end = E_Str->isChecked()  ? SectionEnd::String
            : E_FL->isChecked() ? SectionEnd::FixedLength
                                : SectionEnd::Paragraph;
    c.endText = EndText->text();
    c.length = LenText->value();
    c.caseSensitive = CaseSensitive->isChecked();
    return c;
}

void TSegmentationDlg::RunBtnClick()
{
    DbfTable &table = DM.Table1;
    if (!table.isOpen())
        return;
    const SectionCriteria c = criteria();
    SectionSearchRunning = true;
    // The previous hits, their offsets and the count are cleared before the search. If the search
    // throws, the list stays empty.
    Hits->reset(QStringList{QString()} + SectionRetrievalColumns(), {1, 4});
    HitGrid->setColumnHidden(0, true);
    m_shift.clear();
    StatusBar->show();
    Meter->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SectionHitCount = 0;
    // Records the project the hits belong to; coding and going to hits are refused once another
    // project is open.
    m_hitProject = ProjectFileName;
    const QStringList documents = MemoList->checkedTexts();
    QList<int> fields;
    // `fields` keeps the order of `documents`, so a hit's `slot` indexes both; a slot out of range
    // gives an empty variable name.
    for (const QString &d : documents)
        fields.append(table.fieldIndex(d));
    std::vector<SectionHit> found;
    try {
        SectionRetrieval::run(
            table, fields, c, [&found](SectionHit &&h) { found.push_back(std::move(h)); }, 0,
            [this](int rec, int count) { Meter->setValue(count > 0 ? qRound(rec * 100.0 / count) : 0); });
    } catch (...) {
        // Undoes the wait cursor, progress bar and running flag before rethrowing; otherwise the
        // cursor would stay busy and selection handling would stay blocked.
        QApplication::restoreOverrideCursor();
        StatusBar->hide();
        SectionSearchRunning = false;
        throw;
    }
    QList<int> recs;
    // Collapses runs of the same record, so `DescribeCases` is asked about each record once when
    // its hits arrive together.
    for (const SectionHit &h : found)
        if (recs.isEmpty() || recs.last() != h.recNo)
            recs.append(h.recNo);
    const QHash<int, QString> desc = DescribeCases(recs);
    std::vector<QStringList> rows;
    rows.reserve(found.size());
    for (const SectionHit &h : found) {
        const QString variable = documents.value(h.slot);
        // Columns: key, record number, case description, variable, word count, section text.
        // `goToHit` compares column 5 with the text it selects again.
        rows.push_back({SectionHitKey(h, variable), QString::number(h.recNo), desc.value(h.recNo), variable,
                        QString::number(h.words), h.text});
    }
    SectionHitCount = int(rows.size());
    Hits->appendRows(std::move(rows));
    QApplication::restoreOverrideCursor();
    HitGrid->sizeColumns(300, {4, 5});
    m_captionRecords = table.recordCount();
    setWindowTitle(SectionRetrievalCaption(SectionHitCount, m_captionRecords));
    StatusBar->hide();
    SectionSearchRunning = false;
    if (SectionHitCount > 0) {
        PageControl1->setTabEnabled(1, true);
        PageControl1->setCurrentIndex(1);
        // Opens the hits page on the first hit in list order; selecting it also moves the main
        // window there.
        HitGrid->selectHit(Hits->hitsInOrder().front());
    } else {
        PageControl1->setTabEnabled(1, false);
        if (Main)
            Main->ReadRecord(false);
    }
    // Reapplies the multi-line layout and the column 5 width after the grid was refilled and
    // resized.
    isMultiLinesClick();
    UpdateButtons();
}

bool TSegmentationDlg::isEmptySection(int hit) const
{
    // Field 2 of the key is the section length. For example a key "12\t40\t0\tNotes" is empty,
    // while a negative hit index is never treated as empty.
    return hit >= 0 && Hits->hit(hit).value(0).section(QLatin1Char('\t'), 2, 2).toInt() <= 0;
}

int TSegmentationDlg::startOf(int hit) const
{
    const QString key = Hits->hit(hit).value(0);
    // Field 1 of the key is the start found by the search. `m_shift` adds 2 for each earlier
    // section of the same document coded since. For example start 40 after two such codings gives
    // 42 + 2 = 44.
    return key.section(QLatin1Char('\t'), 1, 1).toInt() + m_shift.value(key);
}

bool TSegmentationDlg::goToHit(int hit)
{
    // A hit from a closed or different project is never shown, even if its record number exists
    // there.
    if (hit < 0 || !Main || ProjectFileName.isEmpty() || ProjectFileName != m_hitProject)
        return false;
    const QStringList &row = Hits->hit(hit);
    const QStringList key = row.value(0).split(QLatin1Char('\t'));
    // The variable name is everything after the third tab, so a name that itself holds tabs is
    // joined back whole.
    if (key.size() < 4 || !ShowHitDocument(key[0].toInt(), key.mid(3).join(QLatin1Char('\t'))))
        return false;
    RichEditor *memo = Main->TheMemo;
    memo->setSelection(startOf(hit), key[2].toInt());
    memo->ensureCursorVisible();
    // Succeeds only when something was selected and its cleaned text still equals the stored
    // section text. A document edited since the search makes this false, and coding is then
    // refused.
    return memo->selectionLength() > 0 && CleanHitText(memo->selectedPlainText()) == row.value(5);
}

void TSegmentationDlg::HitGridSelectCell()
{
    if (SectionSearchRunning)
        return;
    goToHit(HitGrid->currentHit());
    UpdateButtons();
}

bool TSegmentationDlg::codeHit(int hit, bool batch)
{
    // Coding acts on the main window's selection, so the hit must first be found again exactly.
    if (!goToHit(hit))
        return false;
    if (!CodeMainSelection(CodeList2->code(), batch))
        return false;
    if (!batch && Main)
        Main->RefreshMarks(this, true);
    // The coding's two marks move the later sections of the same document.
    const QStringList key = Hits->hit(hit).value(0).split(QLatin1Char('\t'));
    const int start = startOf(hit);
    const QString record = key.value(0) + QLatin1Char('\t');
    // Only other hits of the same record and variable that start after this one are moved. The
    // `startsWith` check on "record\t" is a quick filter before the exact split comparison.
    for (int h = 0; h < Hits->hitCount(); ++h) {
        const QString &other = Hits->hit(h).at(0);
        if (h == hit || !other.startsWith(record))
            continue;
        const QStringList k = other.split(QLatin1Char('\t'));
        if (k.value(0) == key.value(0) && k.mid(3) == key.mid(3) && startOf(h) > start)
            m_shift[other] += 2;
    }
    return true;
}

void TSegmentationDlg::CodeBtnClick()
{
    if (ProjectFileName != m_hitProject) {
        Prompts::instance().messageBox(
            tr("These hits were found in another project. Search again to act on them."));
        return;
    }
    if (isEmptySection(HitGrid->currentHit())) {
        Prompts::instance().messageBox(tr("This section is empty: there is no text to code."));
        return;
    }
    if (!codeHit(HitGrid->currentHit(), false))
        Prompts::instance().messageBox(tr("The text of this hit was not found again; it was not coded."));
    else
        goToHit(HitGrid->currentHit());
}

void TSegmentationDlg::codeallbtnClick()
{
    if (ProjectFileName != m_hitProject) {
        Prompts::instance().messageBox(
            tr("These hits were found in another project. Search again to act on them."));
        return;
    }
    // The count asked about includes empty sections, which are then skipped below.
    if (!ConfirmYesNo(tr("Are you sure you want to code all %1 hits?").arg(Hits->hitCount())))
        return;
    // Empty sections hold nothing to code: they are left out and counted.
    std::vector<int> order;
    int empty = 0;
    for (int h : Hits->hitsInOrder()) {
        if (isEmptySection(h))
            ++empty;
        else
            order.push_back(h);
    }
    // Hits go in list order. For example 10 hits with 3 empty send 7 to `CodeHitsInOrder`, and its
    // returned skip count becomes `lastSkipped()`.
    m_lastSkipped = CodeHitsInOrder(
        this, order, [this](int h) { return codeHit(h, true); }, StatusBar, Meter);
    // Empty sections are counted apart from the hits that `CodeHitsInOrder` skipped.
    m_lastEmpty = empty;
    if (empty > 0)
        Prompts::instance().messageBox(
            tr("%1 empty section(s) were skipped: they hold no text to code.").arg(empty));
    UpdateButtons();
}

void TSegmentationDlg::DelBtnClick()
{
    const int hit = HitGrid->currentHit();
    if (hit < 0)
        return;
    // The row is kept because the hit index is not a row number. The current row after deletion is
    // the same row, or the new last row when the last one was removed.
    const int row = HitGrid->currentIndex().row();
    m_shift.remove(Hits->hit(hit).value(0));
    Hits->removeHit(hit);
    SectionHitCount = Hits->hitCount();
    // For example deleting row 4 of 5 leaves 4 rows, and min(4, 3) selects row 3. With no rows
    // left the index is invalid and nothing is selected.
    const QModelIndex next = Hits->index(qMin(row, Hits->rowCount() - 1), 0);
    if (next.isValid())
        HitGrid->setCurrentIndex(next);
    UpdateButtons();
}

void TSegmentationDlg::SaveBtnClick()
{
    SaveHitsTable(*Hits, {0}, tr("Retrieved section listing"));
}

void TSegmentationDlg::PrintBtnClick()
{
    PrintHitsTable(*Hits, {0}, tr("List of retrieved sections"));
}

void TSegmentationDlg::isMultiLinesClick()
{
    HitGrid->setMultiLine(isMultiLines->isChecked());
    if (isMultiLines->isChecked())
        HitGrid->setColumnWidth(5, 300);
    // Keeps the key column hidden whatever the grid does while switching modes.
    HitGrid->setColumnHidden(0, true);
}

} // namespace corvanel
