/*
 * Builds the code list window and fills its grid from the codebook. Row 0 holds the headings, and
 * each later row holds one code's category, code and description. The Statistics button toggles
 * two count columns. Their values come from one CountCodeList walk over DM.Table1's blob fields,
 * made only the first time they are shown and kept in m_counts for every later showing. The walk
 * reports progress to the gauge and stops when Esc sets m_cancel. A stopped walk leaves the grid
 * at three columns and the counts not done.
 */
#include "analysis/frequency/ui/CodeListDlg.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/frequency/CodeListCounts.h"
#include "analysis/frequency/ui/ColumnAlignment.h"
#include "platform/table/DbfTable.h"
#include "store/schema/DataModule.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace corvanel
{

TCodeListDlg::TCodeListDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CodeListDlg"));
    auto *texts = new LiveTexts(this);
    texts->add([this] { setWindowTitle(tr("Code list")); });
    m_grid = new ResultTable(0, 0, this);
    VCodeList = new QTableView(this);
    VCodeList->setObjectName(QStringLiteral("VCodeList"));
    // The rule centres column 3 and beyond, the Count and Cases columns. For the first three
    // columns it returns an empty alignment, which ColumnAlignment reads as keeping the table's
    // own alignment.
    auto *aligned = new ColumnAlignment(
        [](int column) -> Qt::Alignment { return column >= 3 ? Qt::AlignCenter : Qt::Alignment(); }, this);
    aligned->setSourceModel(m_grid);
    VCodeList->setModel(aligned); // the count columns centred
    VCodeList->horizontalHeader()->hide();
    VCodeList->verticalHeader()->hide();
    VCodeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StatBtn = new QPushButton(this);
    StatBtn->setObjectName(QStringLiteral("StatBtn"));
    MultiLines = new QCheckBox(this);
    texts->add([this] { MultiLines->setText(tr("Multiple lines")); });
    MultiLines->setObjectName(QStringLiteral("MultiLines"));
    PrintBtn = new QPushButton(this);
    texts->add([this] { PrintBtn->setText(tr("Print")); });
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    SaveBtn = new QPushButton(this);
    texts->add([this] { SaveBtn->setText(tr("Save")); });
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CloseBtn = new QPushButton(this);
    texts->add([this] { CloseBtn->setText(tr("Close")); });
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    Gauge = new QProgressBar(this);
    Gauge->setRange(0, 100);
    Gauge->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(StatBtn);
    buttons->addWidget(MultiLines);
    buttons->addWidget(Gauge, 1);
    buttons->addStretch(1);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(PrintBtn);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(VCodeList, 1);
    layout->addLayout(buttons);
    resize(760, 480);

    // The heading row and the Statistics button text are re-set through the live texts as well as
    // by fill and StatBtnClick.
    texts->later([this] { showHeadings(); });

    connect(StatBtn, &QPushButton::clicked, this, &TCodeListDlg::StatBtnClick);
    connect(MultiLines, &QCheckBox::toggled, this, &TCodeListDlg::applyMultiLines);
    // Print and Save take the whole grid, count columns included when shown; without a main window
    // they do nothing.
    connect(PrintBtn, &QPushButton::clicked, this, [this] {
        if (Main)
            Main->PrintTheGrid(tr("List of codes"), *m_grid);
    });
    connect(SaveBtn, &QPushButton::clicked, this, [this] {
        if (Main)
            Main->SaveTableToDisk(true, tr("List of codes"), *m_grid);
    });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    fill();
}

void TCodeListDlg::fill()
{
    // Only items whose IsCode() holds become rows, and a code without a Parent gets an empty
    // category. With no main window or no codebook, only the heading row remains.
    QList<QStringList> rows;
    if (Main && Main->Codes)
        for (CodeTreeItem *item : Main->Codes->items())
            if (item->IsCode())
                rows.append({item->Parent ? item->Parent->Text : QString(), item->Text, item->Description});
    // The extra row is the heading row 0, so code i sits at grid row i+1; count() and StatBtnClick
    // rely on this offset.
    m_grid->setSize(int(rows.size()) + 1, 3);
    for (int r = 0; r < rows.size(); ++r)
        m_grid->setRow(r + 1, rows[r]);
    m_grid->setFixedRows(1);
    showHeadings();
    VCodeList->resizeColumnsToContents();
    // The description column is capped at 500 pixels so long descriptions do not crowd out the
    // others; Multiple lines wraps the rest into view.
    if (VCodeList->columnWidth(2) > 500)
        VCodeList->setColumnWidth(2, 500);
    applyMultiLines();
}

void TCodeListDlg::applyMultiLines()
{
    VCodeList->setWordWrap(MultiLines->isChecked());
    // When checked, rows grow to fit their wrapped text; when unchecked, every row goes back to
    // the header's default height.
    if (MultiLines->isChecked())
        VCodeList->resizeRowsToContents();
    else
        for (int r = 0; r < m_grid->rows(); ++r)
            VCodeList->setRowHeight(r, VCodeList->verticalHeader()->defaultSectionSize());
}

void TCodeListDlg::keyPressEvent(QKeyEvent *event)
{
    // While counting, Esc only sets the flag that walk.stop polls, so the dialog stays open and
    // the walk ends early. Otherwise Esc falls to QDialog's default handling.
    if (event->key() == Qt::Key_Escape && m_running) {
        m_cancel = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TCodeListDlg::count()
{
    DbfTable &table = DM.Table1;
    // No open table gives no counts, and StatBtnClick then adds no columns.
    if (!table.isOpen())
        return false;
    QStringList codes;
    // Codes are read from grid column 1, from row 1 on, so the counts come back in the same order
    // as the grid rows.
    for (int r = 1; r < m_grid->rows(); ++r)
        codes.append(m_grid->cell(r, 1));
    CodingWalkOptions walk;
    for (const QString &name : TableFieldNames({int(FieldType::Blob)}))
        walk.fields.append(table.fieldIndex(name));
    walk.progress = [this](int rec, int total) {
        // Progress is a percentage: record 50 of 200 gives 25. A total of 0 gives 0 instead of
        // dividing by zero.
        Gauge->setValue(total > 0 ? qRound(rec * 100.0 / total) : 0);
    };
    walk.stop = [this] { return m_cancel; };
    m_cancel = false;
    m_running = true;
    Gauge->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<CodeCount> counts;
    bool complete = false;
    try {
        // The walk is counted before it runs, so a stopped walk still adds one.
        ++m_walks;
        complete = CountCodeList(table, codes, walk, counts);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        m_running = false;
        Gauge->hide();
        throw;
    }
    QApplication::restoreOverrideCursor();
    m_running = false;
    Gauge->hide();
    // A stopped walk keeps the old m_counts and leaves m_countsDone false, so the next click walks
    // again.
    if (!complete)
        return false;
    m_counts.clear();
    for (const CodeCount &c : counts)
        m_counts.emplace_back(c.codings ? QString::number(c.codings) : QString(),
                              c.cases ? QString::number(c.cases) : QString());
    m_countsDone = true;
    return true;
}

void TCodeListDlg::StatBtnClick()
{
    if (m_running)
        return;
    // With the count columns shown, a click removes them. m_counts is kept, so showing them again
    // needs no new walk.
    if (m_grid->columns() > 3) {
        m_grid->setSize(m_grid->rows(), 3);
        showHeadings();
        return;
    }
    if (!m_countsDone && !count())
        return; // stopped: no columns
    // The description width is saved and restored around the resize so that adding columns leaves
    // it as fill or the user set it.
    const int description = VCodeList->columnWidth(2);
    m_grid->setSize(m_grid->rows(), 5);
    showHeadings();
    for (std::size_t r = 0; r < m_counts.size(); ++r) {
        m_grid->setCell(int(r) + 1, 3, m_counts[r].first);
        m_grid->setCell(int(r) + 1, 4, m_counts[r].second);
    }
    VCodeList->setColumnWidth(2, description);
    VCodeList->resizeColumnToContents(3);
    VCodeList->resizeColumnToContents(4);
}

void TCodeListDlg::showHeadings()
{
    // The button text and the heading row both follow the column count. On an empty grid only the
    // button text changes.
    const bool counts = m_grid->columns() > 3;
    StatBtn->setText(counts ? tr("Hide Statistics") : tr("Show Statistics"));
    if (m_grid->rows() == 0)
        return;
    m_grid->setRow(0, {tr("Category"), tr("Code"), tr("Description")});
    if (counts) {
        m_grid->setCell(0, 3, tr("Count"));
        m_grid->setCell(0, 4, tr("Cases"));
    }
}

} // namespace corvanel
