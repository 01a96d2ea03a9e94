/*
 * Dialog in which the user chooses document fields, codes, a grouping variable, a count mode, a
 * display mode and an association statistic, then tabulates and shows the code frequency table.
 * RunClick builds a FrequencyRequest, runs TabulateCodes with progress and cancel hooks, publishes
 * the result to the shared table and writes the per-case file. showTable renders the table through
 * DisplayFrequency, and StatListChange appends the statistic and p-value columns. A disabled Run
 * button marks the shown table as matching the settings, and settingChanged re-enables it.
 */
#include "analysis/frequency/ui/CodeFreqDlg.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/frequency/ui/ColumnAlignment.h"

#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/program/MainState.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace corvanel
{

// QPointer becomes null when the dialog is destroyed.
QPointer<TCodeFreqDlg> CodeFreqDlg;

namespace
{

// A function-local static, so the registry exists before any SetFreqHandOver call, whatever the
// order of static initialisation.
std::map<FreqHandOver, FreqHandOverFunction> &handOvers()
{
    static std::map<FreqHandOver, FreqHandOverFunction> installed;
    return installed;
}

// The window installed for a button; empty when there is none.
FreqHandOverFunction installedHandOver(FreqHandOver which)
{
    const auto it = handOvers().find(which);
    return it != handOvers().end() ? it->second : FreqHandOverFunction();
}

// The header of a group: the variable's display text of the value.
GroupHeaderFunction headerOf(const QString &fieldName)
{
    // Captures the field name by value; the header falls back to the raw value when formatting
    // throws or yields an empty text.
    return [fieldName](const QString &raw) {
        try {
            const QString text = FormatFieldValue(fieldName, raw);
            return text.isEmpty() ? raw : text;
        } catch (...) {
            return raw;
        }
    };
}

} // namespace

TCodeFreqDlg::TCodeFreqDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CodeFreqDlg"));
    auto *texts = new LiveTexts(this);
    texts->add([this] { setWindowTitle(tr("Code Frequency")); });
    setMinimumSize(685, 100);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    MemoList = new TCheckListEdit(this);
    MemoList->setObjectName(QStringLiteral("MemoList"));
    CodeAll = new QRadioButton(this);
    texts->add([this] { CodeAll->setText(tr("All")); });
    CodeAll->setObjectName(QStringLiteral("CodeAll"));
    CodeSelected = new QRadioButton(this);
    texts->add([this] { CodeSelected->setText(tr("Selected:")); });
    CodeSelected->setObjectName(QStringLiteral("CodeSelected"));
    CodeAll->setChecked(true);
    CodesList = new TCheckListEdit(this);
    CodesList->setObjectName(QStringLiteral("CodesList"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    VarList = new QComboBox(this);
    VarList->setObjectName(QStringLiteral("VarList"));
    CountList = new QComboBox(this);
    CountList->setObjectName(QStringLiteral("CountList"));
    texts->add([this] { SetChoiceTexts(CountList, CountModeNames()); });
    // Starts on Frequency. The combo index is cast straight to CountMode, so the items must stay
    // in enum order.
    CountList->setCurrentIndex(int(CountMode::Frequency));
    DisplayList = new QComboBox(this);
    DisplayList->setObjectName(QStringLiteral("DisplayList"));
    texts->add([this] { SetChoiceTexts(DisplayList, DisplayModeNames(countMode())); });
    StatList = new QComboBox(this);
    StatList->setObjectName(QStringLiteral("StatList"));
    // Whether chi-square is offered is read from the current item count (12 items with it, one per
    // AssociationStatistic value), so a retranslation keeps the list that the count mode set.
    texts->add([this] {
        SetChoiceTexts(StatList, AssociationNames(StatList->count() > int(AssociationStatistic::ChiSquare)));
    });
    ProbPanel = new QWidget(this);
    OneTail = new QRadioButton(ProbPanel);
    texts->add([this] { OneTail->setText(tr("1 tail")); });
    OneTail->setObjectName(QStringLiteral("OneTail"));
    TwoTails = new QRadioButton(ProbPanel);
    texts->add([this] { TwoTails->setText(tr("2 tails")); });
    TwoTails->setObjectName(QStringLiteral("TwoTails"));
    TwoTails->setChecked(true);
    auto *probLayout = new QHBoxLayout(ProbPanel);
    probLayout->setContentsMargins(0, 0, 0, 0);
    probLayout->addWidget(OneTail);
    probLayout->addWidget(TwoTails);
    // The tail choice is shown only for rho, r and chi-square; StatListChange sets it.
    ProbPanel->hide();
    RunBtn = new QPushButton(this);
    texts->add([this] { RunBtn->setText(tr("Search")); });
    RunBtn->setObjectName(QStringLiteral("RunBtn"));

    m_grid = new ResultTable(0, 0, this);
    CrossGrid = new QTableView(this);
    CrossGrid->setObjectName(QStringLiteral("CrossGrid"));
    // Group columns centred, the statistic columns right-aligned.
    auto *aligned = new ColumnAlignment(
        [this](int column) -> Qt::Alignment {
            // Column 0 holds the code labels, columns 1 up to the group count are groups, and any
            // column beyond holds a statistic or p value.
            if (column == 0 || !m_hasTable)
                return {};
            return column <= int(m_table.groups.size()) ? Qt::AlignCenter
                                                        : (Qt::AlignRight | Qt::AlignVCenter);
        },
        this);
    aligned->setSourceModel(m_grid);
    CrossGrid->setModel(aligned);
    CrossGrid->horizontalHeader()->hide();
    CrossGrid->verticalHeader()->hide();
    CrossGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CrossGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    StatusBar = new QWidget(this);
    Gauge1 = new QProgressBar(StatusBar);
    Gauge1->setRange(0, 100);
    CancelBtn = new QPushButton(StatusBar);
    texts->add([this] { CancelBtn->setText(tr("Cancel")); });
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *statusLayout = new QHBoxLayout(StatusBar);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(Gauge1, 1);
    statusLayout->addWidget(CancelBtn);
    StatusBar->hide();

    ChartBtn = new QPushButton(this);
    texts->add([this] { ChartBtn->setText(tr("Chart")); });
    ChartBtn->setObjectName(QStringLiteral("ChartBtn"));
    PCOBtn = new QPushButton(this);
    texts->add([this] { PCOBtn->setText(tr("Correspondence")); });
    PCOBtn->setObjectName(QStringLiteral("PCOBtn"));
    HeatBtn = new QPushButton(this);
    texts->add([this] { HeatBtn->setText(tr("Heatmap")); });
    HeatBtn->setObjectName(QStringLiteral("HeatBtn"));
    SaveBtn = new QPushButton(this);
    texts->add([this] { SaveBtn->setText(tr("Save")); });
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    PrintBtn = new QPushButton(this);
    texts->add([this] { PrintBtn->setText(tr("Print")); });
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    SpeedButton1 = new QPushButton(this);
    texts->add([this] { SpeedButton1->setText(tr("Close")); });
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));

    const auto label = [this, texts](std::function<QString()> text) {
        auto *l = new QLabel(this);
        texts->add([l, text] { l->setText(text()); });
        return l;
    };
    auto *choices = new QGridLayout;
    int r = 0;
    choices->addWidget(label([] { return tr("Search in:"); }), r, 0);
    choices->addWidget(MemoList, r, 1, 1, 3);
    choices->addWidget(label([] { return tr("Tabulate with:"); }), r, 4);
    choices->addWidget(VarList, r++, 5);
    choices->addWidget(label([] { return tr("Codes:"); }), r, 0);
    choices->addWidget(CodeAll, r, 1);
    choices->addWidget(CodeSelected, r, 2);
    auto *codes = new QHBoxLayout;
    codes->addWidget(CodesList, 1);
    codes->addWidget(SpeedButton2);
    choices->addLayout(codes, r, 3);
    choices->addWidget(label([] { return tr("Count:"); }), r, 4);
    choices->addWidget(CountList, r++, 5);
    choices->addWidget(label([] { return tr("Statistic:"); }), r, 0);
    choices->addWidget(StatList, r, 1, 1, 2);
    choices->addWidget(ProbPanel, r, 3);
    choices->addWidget(label([] { return tr("Display:"); }), r, 4);
    choices->addWidget(DisplayList, r++, 5);
    choices->setColumnStretch(3, 1);
    choices->setColumnStretch(5, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RunBtn);
    buttons->addStretch(1);
    buttons->addWidget(ChartBtn);
    buttons->addWidget(PCOBtn);
    buttons->addWidget(HeatBtn);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(PrintBtn);
    buttons->addWidget(SpeedButton1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(CrossGrid, 1);
    layout->addWidget(StatusBar);
    layout->addLayout(buttons);
    resize(800, 500);

    // The table shown again with the headings of the language.
    texts->later([this] {
        if (VarList->count() > 0)
            VarList->setItemText(0, tr("<cases>"));
        if (m_hasTable)
            showTable();
    });

    connect(MemoList, &TCheckListEdit::checksChanged, this, &TCodeFreqDlg::settingChanged);
    connect(CodesList, &TCheckListEdit::checksChanged, this, &TCodeFreqDlg::settingChanged);
    connect(CodeAll, &QRadioButton::toggled, this, &TCodeFreqDlg::settingChanged);
    connect(VarList, &QComboBox::currentIndexChanged, this, &TCodeFreqDlg::settingChanged);
    connect(SpeedButton2, &QToolButton::clicked, this, &TCodeFreqDlg::pick);
    // A new count mode changes the data, so an existing table is tabulated again; UpdateButtons
    // first adjusts the display and statistic lists to the new mode.
    connect(CountList, &QComboBox::currentIndexChanged, this, [this] {
        UpdateButtons();
        if (m_hasTable)
            RunClick();
    });
    connect(DisplayList, &QComboBox::currentIndexChanged, this, [this] {
        // A disabled Run means the table matches the current settings, so only the display is
        // redone; otherwise the settings changed and a full run is needed.
        if (m_hasTable && !RunBtn->isEnabled())
            showTable();
        else if (m_hasTable)
            RunClick();
    });
    connect(StatList, &QComboBox::currentIndexChanged, this, &TCodeFreqDlg::StatListChange);
    connect(OneTail, &QRadioButton::clicked, this, &TCodeFreqDlg::StatListChange);
    connect(TwoTails, &QRadioButton::clicked, this, &TCodeFreqDlg::StatListChange);
    connect(RunBtn, &QPushButton::clicked, this, &TCodeFreqDlg::RunClick);
    // Only sets the flag, which the walk's stop hook reads.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { m_cancel = true; });
    connect(SaveBtn, &QPushButton::clicked, this, [this] {
        if (Main)
            Main->SaveTableToDisk(true, tableTitle(), *m_grid);
    });
    connect(PrintBtn, &QPushButton::clicked, this, [this] {
        if (Main)
            Main->PrintTheGrid(tableTitle(), *m_grid);
    });
    connect(ChartBtn, &QPushButton::clicked, this, [this] { handOver(FreqHandOver::Chart); });
    connect(PCOBtn, &QPushButton::clicked, this, [this] { handOver(FreqHandOver::Correspondence); });
    connect(HeatBtn, &QPushButton::clicked, this, [this] { handOver(FreqHandOver::HeatMap); });
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::close);
    // Makes the first FormActivate fill the lists.
    CodeFrequencyNeedsRefresh = true;
    CodeFreqDlg = this;
}

TCodeFreqDlg::~TCodeFreqDlg()
{
    SaveFormState(this);
    // The shared matrix and the case file come from this dialog's runs and are discarded with it.
    CodeByGroupTable.reset();
    QFile::remove(FrequencyCaseFileName());
}

void TCodeFreqDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TCodeFreqDlg::keyPressEvent(QKeyEvent *event)
{
    // Escape during a run cancels the walk instead of closing the dialog.
    if (event->key() == Qt::Key_Escape && m_running) {
        m_cancel = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

void TCodeFreqDlg::FormActivate()
{
    // Lists are refilled only when flagged, so a plain reactivation keeps the user's choices.
    if (!CodeFrequencyNeedsRefresh)
        return;
    {
        // Signals are blocked so that refilling does not count as a setting change.
        const QSignalBlocker b1(VarList), b2(MemoList), b3(CodesList);
        VarList->clear();
        VarList->addItem(tr("<cases>"));
        // Only these field kinds are offered as grouping variables.
        VarList->addItems(
            TableFieldNames({int(FieldType::SmallInt), int(FieldType::Integer), int(FieldType::Boolean),
                             int(FieldType::Float), int(FieldType::DateTime)}));
        MemoList->clearItems();
        for (const QString &name : TableFieldNames({int(FieldType::Blob)}))
            MemoList->addCheckItem(name, Main && Main->TextList && name == Main->TextList->currentText());
        CodesList->clearItems();
        if (Main && Main->Codes)
            for (CodeTreeItem *item : Main->Codes->items())
                if (item->IsCode())
                    CodesList->addCheckItem(item->Text);
        // The first variable is preselected when one exists; otherwise the cases item is.
        VarList->setCurrentIndex(VarList->count() > 1 ? 1 : 0);
    }
    StatusBar->hide();
    CodeFrequencyNeedsRefresh = false;
    RestoreFormState(this);
    UpdateButtons();
}

CountMode TCodeFreqDlg::countMode() const
{
    // An empty combo gives index -1, which is read as the first mode.
    return CountMode(std::max(0, CountList->currentIndex()));
}

DisplayMode TCodeFreqDlg::displayMode() const
{
    return DisplayMode(std::max(0, DisplayList->currentIndex()));
}

AssociationStatistic TCodeFreqDlg::statistic() const
{
    return AssociationStatistic(std::max(0, StatList->currentIndex()));
}

QStringList TCodeFreqDlg::selectedCodes() const
{
    QStringList codes = CodeAll->isChecked() ? CodesList->itemTexts() : CodesList->checkedTexts();
    // Only the text before a tab is the code; anything after the tab in an item is dropped.
    for (QString &c : codes)
        c = c.section(QLatin1Char('\t'), 0, 0);
    return codes;
}

QString TCodeFreqDlg::tableTitle() const
{
    return tr("Code ") + DisplayList->currentText() + tr(" for ") + VarList->currentText();
}

void TCodeFreqDlg::UpdateButtons()
{
    const bool occurrence = countMode() == CountMode::Occurrence;
    {
        // Rebuilt so that Category percent appears only with occurrence. The previous choice is
        // kept by its text, or else the first item is chosen, with signals blocked so no redisplay
        // happens.
        const QSignalBlocker block(DisplayList);
        const QString was = DisplayList->currentText();
        DisplayList->clear();
        DisplayList->addItems(DisplayModeNames(countMode()));
        const int at = DisplayList->findText(was);
        DisplayList->setCurrentIndex(at >= 0 ? at : 0);
    }
    {
        const QSignalBlocker block(StatList);
        const bool chosenChi = StatList->currentIndex() == int(AssociationStatistic::ChiSquare);
        // A count equal to the ChiSquare value means the list lacks chi-square; it is appended
        // last so its index matches the enum.
        if (occurrence && StatList->count() == int(AssociationStatistic::ChiSquare))
            StatList->addItem(AssociationNames(true).constLast());
        if (!occurrence && StatList->count() > int(AssociationStatistic::ChiSquare)) {
            StatList->removeItem(int(AssociationStatistic::ChiSquare));
            // A chi-square choice that was removed falls back to the first statistic.
            if (chosenChi)
                StatList->setCurrentIndex(0);
        }
    }
    const bool documents = !MemoList->checkedTexts().isEmpty();
    const bool codes = CodeAll->isChecked() ? CodesList->count() > 0 : !CodesList->checkedTexts().isEmpty();
    if (!m_running)
        RunBtn->setEnabled(documents && codes && (RunBtn->isEnabled() || !m_hasTable));
    const bool rows = m_hasTable && !m_table.codes.isEmpty();
    SaveBtn->setEnabled(rows);
    PrintBtn->setEnabled(rows);
    // Chart needs a grouping variable; correspondence and heat map also need at least two rows and
    // two columns. Every button needs an installed window.
    const bool chart = rows && VarList->currentIndex() > 0 && !m_table.byCase;
    const bool wide = chart && m_table.codes.size() >= 2 && m_table.groups.size() >= 2;
    ChartBtn->setEnabled(chart && bool(installedHandOver(FreqHandOver::Chart)));
    PCOBtn->setEnabled(wide && bool(installedHandOver(FreqHandOver::Correspondence)));
    HeatBtn->setEnabled(wide && bool(installedHandOver(FreqHandOver::HeatMap)));
    QPalette p = CodesList->palette();
    // The codes list text is grey unless Selected is chosen.
    p.setColor(QPalette::ButtonText, CodeSelected->isChecked() ? QColor(Qt::black) : QColor(Qt::gray));
    CodesList->setPalette(p);
}

void TCodeFreqDlg::settingChanged()
{
    if (m_running)
        return;
    // Marks the table as out of date; UpdateButtons may disable Run again when documents or codes
    // are missing.
    RunBtn->setEnabled(true);
    UpdateButtons();
}

void TCodeFreqDlg::pick()
{
    TSelectTreeForm picker(Main ? Main->Codes : nullptr, this);
    picker.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    picker.LoadItems(CodesList);
    if (picker.exec() == QDialog::Accepted)
        picker.SaveItems(CodesList);
    // Called whether or not the picker was accepted.
    settingChanged();
}

void TCodeFreqDlg::RunClick()
{
    DbfTable &table = DM.Table1;
    // During a running search, with a closed table or with no document field checked, the click
    // does nothing.
    if (m_running || !table.isOpen() || MemoList->checkedTexts().isEmpty())
        return;
    FrequencyRequest request;
    request.codes = selectedCodes();
    for (const QString &d : MemoList->checkedTexts())
        request.fields.append(table.fieldIndex(d));
    const QString variable = VarList->currentIndex() > 0 ? VarList->currentText() : QString();
    // Item 0 is the cases choice, which gives groupField -1 and one column per case.
    request.groupField = variable.isEmpty() ? -1 : table.fieldIndex(variable);
    request.count = countMode();

    CodingWalkOptions walk;
    walk.progress = [this](int rec, int count) {
        // Example: record 50 of 200 sets 25%; a zero count gives 0.
        Gauge1->setValue(count > 0 ? qRound(rec * 100.0 / count) : 0);
    };
    walk.stop = [this] { return m_cancel; };
    m_cancel = false;
    m_running = true;
    RunBtn->setEnabled(false);
    StatusBar->show();
    Gauge1->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FrequencyTable result;
    bool complete = false;
    // On any exception the cursor, running flag, status bar and Run button are restored before the
    // exception is rethrown.
    try {
        complete = TabulateCodes(table, request, walk, headerOf(variable), result);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        m_running = false;
        StatusBar->hide();
        RunBtn->setEnabled(true);
        throw;
    }
    QApplication::restoreOverrideCursor();
    m_running = false;
    StatusBar->hide();
    if (!complete) {
        // Stopped: the previous table stays, and the search can run again.
        RunBtn->setEnabled(true);
        UpdateButtons();
        return;
    }
    m_table = std::move(result);
    m_hasTable = true;
    // Published before the file is written, so the shared table is current even when writing
    // fails.
    PublishFrequencyTable(m_table);
    if (!WriteFrequencyCaseFile(FrequencyCaseFileName(), m_table, int(request.codes.size()))) {
        // No file of an earlier search stands in for this one.
        QFile::remove(FrequencyCaseFileName());
        ShowErrorBox(tr("The file %1 cannot be written: the values of the cases are not available to the "
                        "statistics.")
                         .arg(QDir::toNativeSeparators(FrequencyCaseFileName())));
    }
    // A disabled Run marks the shown table as matching the settings, which the display handler
    // relies on.
    RunBtn->setEnabled(false);
    showTable();
    UpdateButtons();
}

void SetFreqHandOver(FreqHandOver which, FreqHandOverFunction open)
{
    handOvers()[which] = std::move(open);
}

void TCodeFreqDlg::handOver(FreqHandOver which)
{
    // A copy: the window it opens may install another.
    const FreqHandOverFunction open = installedHandOver(which);
    // Nothing opens while a run is going or before a table exists.
    if (open && m_hasTable && !m_running)
        open(*this);
}

QList<int> TCodeFreqDlg::selectedCodeRows() const
{
    QList<int> rows;
    if (!m_hasTable || !CrossGrid->selectionModel())
        return rows;
    for (const QModelIndex &index : CrossGrid->selectionModel()->selectedRows()) {
        const int row = index.row() - 1; // row 0 holds the headers
        if (row >= 0 && row < int(m_table.codes.size()))
            rows.append(row);
    }
    // Sorted, so callers get rows in table order whatever the selection order; the indices refer
    // to m_table.codes after empty rows were removed.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TCodeFreqDlg::showTable()
{
    const FrequencyDisplay d = DisplayFrequency(m_table, displayMode(), Precision);
    const int rows = int(d.codes.size()) + 1;
    const int cols = int(d.headers.size());
    // Shrinking to 0 by 0 first clears every cell of the previous table before resizing.
    m_grid->setSize(0, 0);
    m_grid->setSize(rows, cols);
    m_grid->setRow(0, d.headers);
    for (int r = 1; r < rows; ++r)
        m_grid->setRow(r, QStringList{d.codes[r - 1]} + d.texts[std::size_t(r - 1)]);
    // The header row and label column are fixed only when there is data beyond them.
    m_grid->setFixedRows(rows > 1 ? 1 : 0);
    m_grid->setFixedColumns(cols > 1 ? 1 : 0);
    // Number of shown group columns.
    GroupColumnCount = cols - 1;
    // Adds the statistic columns, since the grid now ends at the last group.
    StatListChange();
}

void TCodeFreqDlg::StatListChange()
{
    if (!m_hasTable)
        return;
    const AssociationStatistic stat = statistic();
    ProbPanel->setVisible(stat == AssociationStatistic::Spearman || stat == AssociationStatistic::Pearson ||
                          stat == AssociationStatistic::ChiSquare);
    const int groupColumns = int(m_table.groups.size());
    // Trims the previous statistic columns before new ones are added, so None leaves only the
    // groups.
    m_grid->setSize(m_grid->rows(), groupColumns + 1);
    if (stat != AssociationStatistic::None) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // One value per table row, in row order.
        const std::vector<AssociationValue> values = AssociateTable(m_table, stat, TwoTails->isChecked());
        m_grid->setSize(m_grid->rows(), groupColumns + 3);
        m_grid->setCell(0, groupColumns + 1, StatList->currentText());
        m_grid->setCell(0, groupColumns + 2, tr("P value"));
        for (std::size_t r = 0; r < values.size(); ++r) {
            m_grid->setCell(int(r) + 1, groupColumns + 1, AssociationValueText(stat, values[r].value));
            m_grid->setCell(int(r) + 1, groupColumns + 2, AssociationPText(values[r].p));
        }
        QApplication::restoreOverrideCursor();
    }
    // Sizing columns to their contents is skipped for grids wider than 60 columns.
    if (m_grid->columns() <= 60)
        CrossGrid->resizeColumnsToContents();
}

} // namespace corvanel
