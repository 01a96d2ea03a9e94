/*
 * Shows the merge's result rows in three tabbed grids (found, not found and not sure). Each grid
 * is backed by a MergeRowsModel that points into one of the ProjectMerge's row lists and makes
 * cells on demand. Row 0 of every model is the title row, and a blank row stands in when a list is
 * empty. Row heights are set lazily: layoutGrid forgets which rows were sized, and sizeShownRows
 * sizes the rows in view whenever the grid scrolls or its viewport resizes. Selecting a row calls
 * ShowPlace; on the not-found page, Assign calls AssignCoding and drops the row when that
 * succeeds.
 */
#include "workspace/merge/ui/MergedHitDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanel
{

// Read by rowSelected: while true, selection changes call no ShowPlace.
bool MergeRunning = false;

namespace
{

// Eight visible columns titled in retranslateUi, plus two hidden ones that carry the key and name
// passed to ShowPlace and AssignCoding.
constexpr int ColumnCount = 10;
constexpr int KeyColumn = 8;
constexpr int NameColumn = 9;
constexpr int TextColumn = 4;

// Each grid owns its model. The headers are hidden because row 0 of the model carries the titles.
QTableView *makeGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(new MergeRowsModel(grid));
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

// ---------------------------------------------------------------- the rows of a grid

void MergeRowsModel::setRows(const ProjectMerge *merge, const MergeRows *rows)
{
    // Keeps pointers, not copies, so merge and rows must stay alive while the model is shown.
    // m_listed starts as 0..n-1, so view row r shows (*rows)[m_listed[r-1]]; a later removal
    // erases only from this index list. A null merge or null rows leave it empty. The cache is
    // dropped because its row number no longer refers to the same row.
    beginResetModel();
    m_merge = merge;
    m_rows = rows;
    m_listed.clear();
    if (merge && rows) {
        m_listed.resize(rows->size());
        for (std::size_t i = 0; i < rows->size(); ++i)
            m_listed[i] = int(i);
    }
    m_cachedRow = -1;
    endResetModel();
}

void MergeRowsModel::setTitles(const QStringList &titles)
{
    m_titles = titles;
    // Only the title row changes, so only row 0 is announced.
    emit dataChanged(index(0, 0), index(0, ColumnCount - 1));
}

const MergeRow *MergeRowsModel::listedRow(int index) const
{
    // index counts listed rows from 0, one less than the view row; out of range gives null.
    if (index < 0 || index >= listedCount())
        return nullptr;
    return &(*m_rows)[std::size_t(m_listed[std::size_t(index)])];
}

const QStringList &MergeRowsModel::cellsOf(int row) const
{
    // Maps the view row to a listed index (row - 1). Asking again for the same row reuses the
    // cells. Row 1 of an empty list gets no MergeRow and so empty cells, which is the blank row.
    if (row != m_cachedRow) {
        const MergeRow *r = listedRow(row - 1);
        m_cached = r ? m_merge->RowCells(*r) : QStringList();
        m_cachedRow = row;
    }
    return m_cached;
}

QString MergeRowsModel::cell(int row, int column) const
{
    // value() gives an empty string past the titles, e.g. the hidden columns 8 and 9 of the title
    // row.
    if (row == 0)
        return m_titles.value(column);
    return cellsOf(row).value(column);
}

void MergeRowsModel::removeListedRow(int row)
{
    // row is a view row in 1..listedCount. Removing the only row keeps the row count at 2 (titles
    // and blank), so that row is changed rather than removed. Example: listed {0,4,7} and
    // removeListedRow(2) erases 4 and leaves {0,7}.
    if (row < 1 || row > listedCount())
        return;
    if (listedCount() == 1) {
        // The last one: a blank row stands in its place.
        m_listed.clear();
        m_cachedRow = -1;
        emit dataChanged(index(1, 0), index(1, ColumnCount - 1));
        return;
    }
    beginRemoveRows({}, row, row);
    m_listed.erase(m_listed.begin() + row - 1);
    m_cachedRow = -1;
    endRemoveRows();
}

int MergeRowsModel::rowCount(const QModelIndex &parent) const
{
    // Always at least two rows: the titles, then the listed rows or one blank; 0 listed gives 2
    // rows, 5 listed gives 6.
    return parent.isValid() ? 0 : 1 + std::max(1, listedCount());
}

int MergeRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MergeRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return cell(row, index.column());
    case Qt::FontRole:
        if (row == 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (row == 0)
            return {};
        // The Text column is left-aligned and the other cells are centered; the title row keeps
        // the view's default alignment.
        return int(index.column() == TextColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags MergeRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The title row cannot be selected, so selection handlers see row 1 or later, the blank row
    // included.
    return index.row() == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---------------------------------------------------------------- the window

TMergedHitDlg::TMergedHitDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MergedHitDlg"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    // Builds one tab; only the not-found page gets the Assign and Resize buttons, which the
    // connects further down need.
    const auto page = [this](QTableView *&grid, QCheckBox *&box, const char *gridName, const char *boxName,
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
        // The lambdas keep their own copies of the pointers, not the references passed to this
        // call.
        QTableView *g = grid;
        QCheckBox *b = box;
        connect(box, &QCheckBox::toggled, this, [this, g, b] { layoutGrid(g, b->isChecked()); });
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, g] { rowSelected(g); });
        // Rows get their heights as they come into view.
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, g] { sizeShownRows(g); });
        // The dialog filters the viewport's events, so a resize sizes the rows that come into
        // view.
        grid->viewport()->installEventFilter(this);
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
    // AssignBtn and ResizeBtn exist only after the second page call above.
    connect(AssignBtn, &QPushButton::clicked, this, &TMergedHitDlg::AssignClick);
    connect(ResizeBtn, &QPushButton::clicked, this, &TMergedHitDlg::ResizeBtnClick);
    // Switching tabs shows the place of that grid's current row, as a selection change would.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        QTableView *grids[] = {FoundGrid, NotFoundGrid, NotSureGrid};
        if (index >= 0 && index < 3)
            rowSelected(grids[index]);
    });
    retranslateUi();
    resize(820, 420);
}

MergeRowsModel *TMergedHitDlg::modelOf(const QTableView *grid)
{
    return static_cast<MergeRowsModel *>(grid->model());
}

QString TMergedHitDlg::CellText(const QTableView *grid, int row, int column)
{
    return modelOf(grid)->cell(row, column);
}

TMergedHitDlg::GridRows &TMergedHitDlg::gridRows(const QTableView *grid)
{
    // Any grid other than Found and NotFound maps to slot 2.
    return m_gridRows[grid == FoundGrid ? 0 : grid == NotFoundGrid ? 1 : 2];
}

void TMergedHitDlg::retranslateUi()
{
    setWindowTitle(tr("Merge result"));
    PageControl->setTabText(0, tr("Coding added"));
    PageControl->setTabText(1, tr("Coding not found"));
    const MergeRowsModel *notSureRows = modelOf(NotSureGrid);
    // The tab's count is of listed rows whose NameUnits is not 0, so rows with 0 are listed but
    // not counted.
    int notSure = 0;
    for (int i = 0; i < notSureRows->listedCount(); ++i)
        notSure += notSureRows->listedRow(i)->NameUnits == 0 ? 0 : 1;
    PageControl->setTabText(2, tr("Not sure (%1)").arg(notSure));
    for (QCheckBox *b : {FoundMultiline, NotFoundMultiline, NotSureMultiline})
        b->setText(tr("Multiline cells"));
    AssignBtn->setText(tr("Assign code to text"));
    ResizeBtn->setText(tr("Resize text selection"));
    CloseBtn->setText(tr("Close dialog"));
    // Eight titles for columns 0-7; the two hidden columns get none.
    const QStringList header = {tr("Category"), tr("Code"),  tr("Case"), tr("Variable"),
                                tr("Text"),     tr("Coder"), tr("Date"), tr("Comment")};
    for (QTableView *g : {FoundGrid, NotFoundGrid, NotSureGrid})
        modelOf(g)->setTitles(header);
}

void TMergedHitDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TMergedHitDlg::SetRows(const ProjectMerge &merge)
{
    // The models come first: retranslateUi then counts the Not sure rows, and updatePages reads
    // the first row of each grid.
    modelOf(FoundGrid)->setRows(&merge, &merge.FoundRows);
    modelOf(NotFoundGrid)->setRows(&merge, &merge.NotFoundRows);
    modelOf(NotSureGrid)->setRows(&merge, &merge.NotSureRows);
    retranslateUi();
    updatePages();
}

void TMergedHitDlg::updatePages()
{
    // A page is enabled only when it has listed rows and its first row has a Code cell. The first
    // enabled page is shown, e.g. Found empty and NotFound with rows shows page 1; with none
    // enabled, the current tab stays.
    const auto hasCode = [](const QTableView *g) {
        return modelOf(g)->listedCount() > 0 && !modelOf(g)->cell(1, 1).isEmpty();
    };
    const QTableView *grids[] = {FoundGrid, NotFoundGrid, NotSureGrid};
    int firstEnabled = -1;
    for (int i = 0; i < 3; ++i) {
        PageControl->setTabEnabled(i, hasCode(grids[i]));
        if (firstEnabled < 0 && hasCode(grids[i]))
            firstEnabled = i;
    }
    if (firstEnabled >= 0)
        PageControl->setCurrentIndex(firstEnabled);
}

void TMergedHitDlg::layoutGrid(QTableView *grid, bool multiline)
{
    // Runs on show and on each multiline toggle: widths are recomputed, every height goes back to
    // one line and the shown rows are sized again.
    grid->setWordWrap(multiline);
    grid->resizeColumnsToContents(); // from the rows in view and a sample of the others
    // The Text column is capped at 300 pixels so long text wraps or elides instead of widening the
    // grid.
    if (grid->columnWidth(TextColumn) > 300)
        grid->setColumnWidth(TextColumn, 300);
    GridRows &rows = gridRows(grid);
    rows.multiline = multiline;
    rows.sized.assign(std::size_t(grid->model()->rowCount()), false);
    // A row not in view yet stands one line high (the header's sections made anew: resizing
    // them one by one costs time in proportion to their number, each).
    grid->verticalHeader()->setDefaultSectionSize(std::clamp(grid->fontMetrics().height() + 6, 15, 22));
    // The default height is the font height plus 6, kept within 15-22; a font 13 high gives 19 and
    // one 20 high gives 22.
    grid->verticalHeader()->reset();
    sizeShownRows(grid);
}

void TMergedHitDlg::sizeShownRows(QTableView *grid)
{
    GridRows &rows = gridRows(grid);
    const int count = grid->model()->rowCount();
    // A changed row count, e.g. after removeListedRow, forgets every earlier size.
    if (int(rows.sized.size()) != count)
        rows.sized.assign(std::size_t(count), false);
    // The rows in view, the next screen too: sizing them may bring more into view.
    for (int pass = 0; pass < 4; ++pass) {
        // Past the last row, or before the rows are laid out: as many as the view can show.
        const int fit = grid->viewport()->height() / 15 + 1;
        const int first = std::max(0, grid->rowAt(0));
        // rowAt gives -1 where no row lies, e.g. below the last row.
        int last = grid->rowAt(grid->viewport()->height() - 1);
        if (last < 0)
            last = first + fit;
        // Adds one more screen: first 10 and last 30 give 30 + 20 + 1 = 51, cut to count - 1.
        last = std::min(count - 1, last + (last - first) + 1);
        bool changed = false;
        // Each row is sized once until layoutGrid resets it. Up to four passes run, because
        // changed heights move which rows are in view.
        for (int r = first; r <= last; ++r) {
            if (rows.sized[std::size_t(r)])
                continue;
            rows.sized[std::size_t(r)] = true;
            const int hint = static_cast<const QAbstractItemView *>(grid)->sizeHintForRow(r);
            // Multiline heights stay within 15-200 and single-line heights within 15-22; a hint of
            // 40 gives 40 or 22.
            const int h = rows.multiline ? std::clamp(hint, 15, 200) : std::clamp(hint, 15, 22);
            if (h != grid->rowHeight(r)) {
                grid->setRowHeight(r, h);
                changed = true;
            }
        }
        if (!changed)
            break;
    }
}

bool TMergedHitDlg::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of any grid's viewport sizes that grid's rows; every event is still passed on.
    if (event->type() == QEvent::Resize)
        for (QTableView *g : {FoundGrid, NotFoundGrid, NotSureGrid})
            if (watched == g->viewport())
                sizeShownRows(g);
    return QDialog::eventFilter(watched, event);
}

void TMergedHitDlg::showEvent(QShowEvent *event)
{
    // Layout runs after the base show, when the viewport has the size sizeShownRows reads.
    QDialog::showEvent(event);
    layoutGrid(FoundGrid, FoundMultiline->isChecked());
    layoutGrid(NotFoundGrid, NotFoundMultiline->isChecked());
    layoutGrid(NotSureGrid, NotSureMultiline->isChecked());
    updatePages();
}

void TMergedHitDlg::rowSelected(QTableView *grid)
{
    if (MergeRunning || !ShowPlace)
        return;
    const int row = grid->currentIndex().row();
    const MergeRowsModel *rows = modelOf(grid);
    // Skips the title row and, in an empty list, the blank row. The key and name come from the
    // hidden columns, and the last argument is true only on the Found grid.
    if (row < 1 || row > rows->listedCount())
        return;
    ShowPlace(rows->cell(row, KeyColumn), rows->cell(row, NameColumn), grid == FoundGrid);
}

void TMergedHitDlg::ResizeBtnClick()
{
    if (!ResizeSelection)
        return;
    // Beside the button: the window's top at the button's top, its left at the button's right.
    const QPoint at = ResizeBtn->mapToGlobal(QPoint(ResizeBtn->width(), 0));
    // ResizeSelection gets screen coordinates, top first.
    ResizeSelection(at.y(), at.x());
}

void TMergedHitDlg::AssignClick()
{
    // Works on the not-found grid's current row whatever tab is shown; only a true return from
    // AssignCoding removes the row.
    MergeRowsModel *rows = modelOf(NotFoundGrid);
    const int row = NotFoundGrid->currentIndex().row();
    if (row < 1 || row > rows->listedCount() || !AssignCoding)
        return;
    if (!AssignCoding(rows->cell(row, NameColumn)))
        return;
    // Read before removal, because removing the last row leaves listedCount at 0.
    const bool last = rows->listedCount() == 1;
    rows->removeListedRow(row);
    if (!last)
        return;
    // The last one: the page is emptied; the window shows "Coding added" or closes.
    PageControl->setTabEnabled(1, false);
    // The Not sure page is not checked here: with Coding added disabled, the dialog is accepted.
    if (PageControl->isTabEnabled(0))
        PageControl->setCurrentIndex(0);
    else
        accept();
}

} // namespace corvanel
