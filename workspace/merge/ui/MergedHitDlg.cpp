#include "workspace/merge/ui/MergedHitDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanel
{

bool MergeRunning = false;

namespace
{

constexpr int KeyColumn = 8;
constexpr int NameColumn = 9;
constexpr int TextColumn = 4;

QTableWidget *makeGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableWidget(0, 10, parent);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->hide();
    grid->setColumnHidden(KeyColumn, true);
    grid->setColumnHidden(NameColumn, true);
    return grid;
}

} // namespace

TMergedHitDlg::TMergedHitDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MergedHitDlg"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    const auto page = [this](QTableWidget *&grid, QCheckBox *&box, const char *gridName, const char *boxName,
                             bool withAssign) {
        auto *w = new QWidget(PageControl);
        auto *l = new QVBoxLayout(w);
        grid = makeGrid(w, gridName);
        l->addWidget(grid, 1);
        auto *row = new QHBoxLayout;
        box = new QCheckBox(w);
        box->setObjectName(QLatin1String(boxName));
        box->setChecked(true);
        row->addWidget(box);
        row->addStretch(1);
        if (withAssign) {
            AssignBtn = new QPushButton(w);
            AssignBtn->setObjectName(QStringLiteral("AssignBtn"));
            row->addWidget(AssignBtn);
            ResizeBtn = new QPushButton(w);
            ResizeBtn->setObjectName(QStringLiteral("ResizeBtn"));
            row->addWidget(ResizeBtn);
        }
        l->addLayout(row);
        PageControl->addTab(w, QString());
        QTableWidget *g = grid;
        QCheckBox *b = box;
        connect(box, &QCheckBox::toggled, this, [this, g, b] { layoutGrid(g, b->isChecked()); });
        connect(grid, &QTableWidget::itemSelectionChanged, this, [this, g] { rowSelected(g); });
    };
    page(FoundGrid, FoundMultiline, "FoundGrid", "FoundMultiline", false);
    page(NotFoundGrid, NotFoundMultiline, "NotFoundGrid", "NotFoundMultiline", true);
    page(NotSureGrid, NotSureMultiline, "NotSureGrid", "NotSureMultiline", false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(AssignBtn, &QPushButton::clicked, this, &TMergedHitDlg::AssignClick);
    connect(ResizeBtn, &QPushButton::clicked, this, &TMergedHitDlg::ResizeBtnClick);
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        const QTableWidget *grids[] = {FoundGrid, NotFoundGrid, NotSureGrid};
        if (index >= 0 && index < 3)
            rowSelected(const_cast<QTableWidget *>(grids[index]));
    });
    retranslateUi();
    resize(820, 420);
}

void TMergedHitDlg::retranslateUi()
{
    setWindowTitle(tr("Merge result"));
    PageControl->setTabText(0, tr("Coding added"));
    PageControl->setTabText(1, tr("Coding not found"));
    int notSure = 0;
    for (int r = 1; r < NotSureGrid->rowCount(); ++r)
        notSure +=
            NotSureGrid->item(r, NameColumn) && !NotSureGrid->item(r, NameColumn)->text().isEmpty() ? 1 : 0;
    PageControl->setTabText(2, tr("Not sure (%1)").arg(notSure));
    for (QCheckBox *b : {FoundMultiline, NotFoundMultiline, NotSureMultiline})
        b->setText(tr("Multiline cells"));
    AssignBtn->setText(tr("Assign code to text"));
    ResizeBtn->setText(tr("Resize text selection"));
    CloseBtn->setText(tr("Close dialog"));
    const QStringList header = {tr("Category"), tr("Code"),  tr("Case"), tr("Variable"),
                                tr("Text"),     tr("Coder"), tr("Date"), tr("Comment")};
    for (QTableWidget *g : {FoundGrid, NotFoundGrid, NotSureGrid}) {
        if (g->rowCount() == 0)
            g->setRowCount(2);
        for (int c = 0; c < header.size(); ++c) {
            auto *item = new QTableWidgetItem(header[c]);
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            item->setFlags(Qt::ItemIsEnabled);
            g->setItem(0, c, item);
        }
    }
}

void TMergedHitDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TMergedHitDlg::fillGrid(QTableWidget *grid, const ProjectMerge &merge, const std::vector<MergeRow> &rows)
{
    grid->setRowCount(int(rows.size()) + 1);
    if (rows.empty()) {
        grid->setRowCount(2); // the header and one blank row
        for (int c = 0; c < 10; ++c)
            grid->setItem(1, c, new QTableWidgetItem());
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QStringList cells = merge.RowCells(rows[r]);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == TextColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            grid->setItem(int(r) + 1, c, item);
        }
    }
}

void TMergedHitDlg::SetRows(const ProjectMerge &merge)
{
    fillGrid(FoundGrid, merge, merge.FoundRows);
    fillGrid(NotFoundGrid, merge, merge.NotFoundRows);
    fillGrid(NotSureGrid, merge, merge.NotSureRows);
    retranslateUi();
    updatePages();
}

void TMergedHitDlg::updatePages()
{
    const auto hasCode = [](const QTableWidget *g) {
        return g->rowCount() > 1 && g->item(1, 1) && !g->item(1, 1)->text().isEmpty();
    };
    const QTableWidget *grids[] = {FoundGrid, NotFoundGrid, NotSureGrid};
    int firstEnabled = -1;
    for (int i = 0; i < 3; ++i) {
        PageControl->setTabEnabled(i, hasCode(grids[i]));
        if (firstEnabled < 0 && hasCode(grids[i]))
            firstEnabled = i;
    }
    if (firstEnabled >= 0)
        PageControl->setCurrentIndex(firstEnabled);
}

void TMergedHitDlg::layoutGrid(QTableWidget *grid, bool multiline)
{
    grid->setWordWrap(multiline);
    grid->resizeColumnsToContents();
    if (grid->columnWidth(TextColumn) > 300)
        grid->setColumnWidth(TextColumn, 300);
    grid->resizeRowsToContents();
    for (int r = 0; r < grid->rowCount(); ++r) {
        const int h =
            multiline ? std::clamp(grid->rowHeight(r), 15, 200) : std::clamp(grid->rowHeight(r), 15, 22);
        grid->setRowHeight(r, h);
    }
}

void TMergedHitDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    layoutGrid(FoundGrid, FoundMultiline->isChecked());
    layoutGrid(NotFoundGrid, NotFoundMultiline->isChecked());
    layoutGrid(NotSureGrid, NotSureMultiline->isChecked());
    updatePages();
}

void TMergedHitDlg::rowSelected(QTableWidget *grid)
{
    if (MergeRunning || !ShowPlace)
        return;
    const int row = grid->currentRow();
    if (row < 1 || !grid->item(row, KeyColumn))
        return;
    ShowPlace(grid->item(row, KeyColumn)->text(), grid->item(row, NameColumn)->text(), grid == FoundGrid);
}

void TMergedHitDlg::ResizeBtnClick()
{
    if (!ResizeSelection)
        return;
    // Beside the button: the window's top at the button's top, its left at the button's right.
    const QPoint at = ResizeBtn->mapToGlobal(QPoint(ResizeBtn->width(), 0));
    ResizeSelection(at.y(), at.x());
}

void TMergedHitDlg::AssignClick()
{
    const int row = NotFoundGrid->currentRow();
    if (row < 1 || !NotFoundGrid->item(row, NameColumn) || !AssignCoding)
        return;
    if (!AssignCoding(NotFoundGrid->item(row, NameColumn)->text()))
        return;
    if (NotFoundGrid->rowCount() > 2) {
        NotFoundGrid->removeRow(row);
        return;
    }
    // The last one: the page is emptied; the window shows "Coding added" or closes.
    NotFoundGrid->setRowCount(2);
    for (int c = 0; c < 10; ++c)
        NotFoundGrid->setItem(1, c, new QTableWidgetItem());
    PageControl->setTabEnabled(1, false);
    if (PageControl->isTabEnabled(0))
        PageControl->setCurrentIndex(0);
    else
        accept();
}

} // namespace corvanel
