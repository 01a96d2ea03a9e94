/*
 * The list-of-hits window shows a six-column ResultTable with a heading row, through a proxy that
 * centres all but the text column. Fill puts one row per hit below the heading, with a hidden key
 * that joins the record number, field name and bookmark by tabs. Selecting a row parses that key
 * and has the main window show the document and select the bookmark. The multiline box toggles
 * word wrap and refits row heights; HitDlg holds the live instance.
 */
#include "analysis/heatmap/ui/HitDlg.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/frequency/ui/ColumnAlignment.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace corvanel
{

QPointer<THitDlg> HitDlg;

namespace
{

constexpr int MaxTextWidth = 300;
constexpr int MinRowHeight = 15;
constexpr int MaxRowHeight = 150;

class HitGridView : public QTableView
{
  public:
    using QTableView::QTableView;
    std::function<void()> OnColumnsResized;

  protected:
    // The base handling runs first; the dialog's callback then refits rows only if a column resize
    // was flagged since the last refit, so rows are refitted once per release rather than on every
    // resize step.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QTableView::mouseReleaseEvent(event);
        if (OnColumnsResized)
            OnColumnsResized();
    }
};

} // namespace

THitDlg::THitDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HitDlg"));
    auto *texts = new LiveTexts(this);
    texts->add([this] { setWindowTitle(tr("List of hits")); });
    // There are two rows, the heading and one empty row, and row 0 is fixed as the heading.
    m_table = new ResultTable(2, 6, this);
    m_table->setFixedRows(1);
    // The key column finds a hit's coding; it is neither shown, saved nor printed.
    m_table->setColumnHidden(KeyColumn, true);
    auto *view = new HitGridView(this);
    HitGrid = view;
    HitGrid->setObjectName(QStringLiteral("HitGrid"));
    // Every column but the text is centred.
    auto *aligned = new ColumnAlignment(
        [](int column) -> Qt::Alignment { return column == TextColumn ? Qt::Alignment() : Qt::AlignCenter; },
        this);
    aligned->setSourceModel(m_table);
    HitGrid->setModel(aligned);
    HitGrid->horizontalHeader()->hide();
    HitGrid->verticalHeader()->hide();
    HitGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    HitGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    HitGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HitGrid->setColumnHidden(KeyColumn, true);
    isMultiLines = new QCheckBox(this);
    texts->add([=, this] { isMultiLines->setText(tr("Multilines grid")); });
    isMultiLines->setObjectName(QStringLiteral("isMultiLines"));
    SaveBtn = new QPushButton(this);
    texts->add([=, this] { SaveBtn->setText(tr("Save")); });
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    texts->add([=, this] { SaveBtn->setToolTip(tr("Save table to disk")); });
    PrintBtn = new QPushButton(this);
    texts->add([=, this] { PrintBtn->setText(tr("Print")); });
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    texts->add([=, this] { PrintBtn->setToolTip(tr("Print table")); });
    CloseBtn = new QPushButton(this);
    texts->add([=, this] { CloseBtn->setText(tr("Close")); });
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(isMultiLines);
    buttons->addStretch(1);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(PrintBtn);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HitGrid, 1);
    layout->addLayout(buttons);
    resize(760, 420);
    // The headings are registered with the other texts, and showHeadings reads m_hasHits and
    // m_groupVariable each time it runs.
    texts->add([this] { showHeadings(); });

    connect(HitGrid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { HitColumnsResized = true; });
    view->OnColumnsResized = [this] {
        if (HitColumnsResized && isMultiLines->isChecked())
            isMultiLinesClick();
    };
    connect(HitGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { HitGridSelectCell(); });
    connect(isMultiLines, &QCheckBox::clicked, this, &THitDlg::isMultiLinesClick);
    connect(SaveBtn, &QPushButton::clicked, this, [this] {
        if (Main)
            Main->SaveTableToDisk(true, tr("Heatmap Hits"), *m_table);
    });
    connect(PrintBtn, &QPushButton::clicked, this, [this] {
        if (Main)
            Main->PrintTheGrid(tr("Heatmap hits"), *m_table);
    });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
}

void THitDlg::showHeadings()
{
    // Before any Fill the third heading reads VARIABLE and afterwards DOCUMENT; the fourth heading
    // is the group variable's name.
    m_table->setRow(0, {tr("RECNO"), tr("CASE"), m_hasHits ? tr("DOCUMENT") : tr("VARIABLE"), m_groupVariable,
                        tr("CODE"), tr("TEXT")});
}

void THitDlg::Fill(const std::vector<HeatHit> &hits, const FrequencyTable &table,
                   const QString &groupVariable)
{
    // While HitsLoading is set, HitGridSelectCell does nothing, so selection changes during the
    // rebuild open no documents.
    HitsLoading = true;
    QList<int> records;
    for (const HeatHit &h : hits)
        records.append(h.recNo);
    // The case descriptions are fetched once for all record numbers rather than per row.
    const QHash<int, QString> descriptions = DescribeCases(records);
    const DbfTable &cases = DM.Table1;
    // Sizing to 0 by 0 first drops the old rows; the new size is max(2, hits + 1), so no hits
    // gives a heading and one empty row, and 10 hits give 11 rows.
    m_table->setSize(0, 0);
    m_table->setSize(std::max<int>(2, int(hits.size()) + 1), 6);
    m_groupVariable = groupVariable;
    m_hasHits = true;
    showHeadings();
    // The fixed heading row and the hidden key are applied again after the table was resized.
    m_table->setFixedRows(1);
    m_table->setColumnHidden(KeyColumn, true);
    int row = 1;
    for (const HeatHit &h : hits) {
        // A field or group index out of range gives empty text rather than failing.
        const QString field =
            h.field >= 0 && h.field < cases.fields().size() ? cases.field(h.field).name : QString();
        const QString group = h.group >= 0 && std::size_t(h.group) < table.groups.size()
                                  ? table.groups[std::size_t(h.group)].header
                                  : QString();
        m_table->setRow(
            row++, {QString::number(h.recNo) + QLatin1Char('\t') + field + QLatin1Char('\t') + h.bookmark,
                    descriptions.value(h.recNo), field, group, h.code, h.text});
    }
    // Columns are fitted with the key visible, each widened by 2 pixels, and the text column is
    // capped at 300 before the key is hidden again.
    HitGrid->setColumnHidden(KeyColumn, false);
    HitGrid->resizeColumnsToContents();
    for (int c = 0; c < m_table->columns(); ++c)
        HitGrid->setColumnWidth(c, HitGrid->columnWidth(c) + 2);
    HitGrid->setColumnWidth(TextColumn, std::min(HitGrid->columnWidth(TextColumn), MaxTextWidth));
    HitGrid->setColumnHidden(KeyColumn, true);
    // The current wrap setting and row heights are applied to the new rows.
    isMultiLinesClick();
    HitsLoading = false;
    // The first hit, row 1 below the heading, is selected and shown, now that HitsLoading is off.
    HitGrid->setCurrentIndex(HitGrid->model()->index(1, CaseColumn));
    HitGrid->selectRow(1);
    HitGridSelectCell();
}

bool THitDlg::HitGridSelectCell()
{
    // The result is true only when the bookmark was found; the heading row, loading, no main
    // window, a malformed key, a record number of zero or less, or a document that cannot be shown
    // all give false.
    if (HitsLoading || !Main)
        return false;
    const int row = HitGrid->currentIndex().row();
    if (row < 1)
        return false;
    const QStringList parts = m_table->cell(row, KeyColumn).split(QLatin1Char('\t'));
    if (parts.size() < 3)
        return false;
    bool ok = false;
    const int recNo = parts[0].toInt(&ok);
    if (!ok || recNo <= 0)
        return false;
    try {
        if (!ShowHitDocument(recNo, parts[1]))
            return false;
        const bool found = Main->TheMemo->selectBookmark(parts.mid(2).join(QLatin1Char('\t')));
        Main->TheMemo->ensureCursorVisible();
        if (!RecordWalkBusy)
            Main->RefreshMarks(this, true);
        return found;
    } catch (...) {
        // A record or a coding that is gone: nothing happens.
        return false;
    }
}

// Toggles wrapping and refits the rows; it also runs after every Fill and after a mouse-driven
// column resize while multiline is checked.
void THitDlg::isMultiLinesClick()
{
    // The text column's width is saved and restored around setWordWrap, so toggling the wrap keeps
    // the user's width.
    const int textWidth = HitGrid->columnWidth(TextColumn);
    HitGrid->setWordWrap(isMultiLines->isChecked());
    HitGrid->setColumnWidth(TextColumn, textWidth);
    HitGrid->resizeRowsToContents();
    // Heights are clamped, so a wrapped row 400 pixels tall is cut to 150 and a 10-pixel row grows
    // to 15.
    for (int r = 0; r < m_table->rows(); ++r)
        HitGrid->setRowHeight(r, std::clamp(HitGrid->rowHeight(r), MinRowHeight, MaxRowHeight));
    HitGrid->setColumnHidden(KeyColumn, true);
    // Clearing the flag means the next mouse release refits rows only after another resize.
    HitColumnsResized = false;
}

} // namespace corvanel
