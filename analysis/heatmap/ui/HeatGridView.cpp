/*
 * Shows a grid of coloured cells as a Qt table. HeatGridModel serves a HeatGridInput's colours
 * through the background role and its labels as headers. HeatCellDelegate paints each cell's
 * colour, red cluster border lines and a black outline around the selected block, and TurnedHeader
 * draws the column labels rotated to read upwards. THeatGridView wires these together, passes new
 * input to the model and sizes rows, columns and headers from LayoutHeatGrid for a given font
 * size. The model resets only when the label counts change, so otherwise the selection survives,
 * and selectedCells reports it as (column, row) points in display order.
 */
#include "analysis/heatmap/ui/HeatGridView.h"

#include <QItemSelectionModel>
#include <QPainter>

#include <algorithm>

namespace corvanel
{

// A reset is needed only when the number of rows or columns changes, and it makes attached views
// drop their selection. With the same shape, the cells and headers are announced as changed
// instead, so the selection is kept.
void HeatGridModel::setInput(const HeatGridInput &input)
{
    const bool sameShape = input.rowLabels.size() == m_input.rowLabels.size() &&
                           input.columnLabels.size() == m_input.columnLabels.size();
    if (!sameShape)
        beginResetModel();
    m_input = input;
    if (!sameShape) {
        endResetModel();
        return;
    }
    // With no rows or no columns there is no valid corner index to name, so dataChanged is
    // skipped.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

int HeatGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_input.rowLabels.size());
}

int HeatGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_input.columnLabels.size());
}

QVariant HeatGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Cells are stored row by row: with 5 columns, row 2 column 3 is cells[13]. If the cell vector
    // is shorter than rows times columns, the missing cells give empty data.
    const std::size_t at =
        std::size_t(index.row()) * std::size_t(columnCount()) + std::size_t(index.column());
    if (at >= m_input.cells.size())
        return {};
    // The background role carries the colour that HeatCellDelegate fills with; the tooltip reads
    // "row label / column label".
    if (role == Qt::BackgroundRole)
        return m_input.cells[at];
    if (role == Qt::ToolTipRole)
        return m_input.rowLabels.value(index.row()) + QStringLiteral(" / ") +
               m_input.columnLabels.value(index.column());
    return {};
}

QVariant HeatGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Labels are given only for the display role; QList::value returns an empty string for a
    // section past the end of the labels.
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? m_input.columnLabels.value(section)
                                         : m_input.rowLabels.value(section);
}

bool HeatGridModel::rowBorder(int row) const
{
    // Row 0 never gets a border line even if its flag is set, and rows past the end of the flag
    // vector get none.
    return row > 0 && std::size_t(row) < m_input.rowBorders.size() && m_input.rowBorders[std::size_t(row)];
}

bool HeatGridModel::columnBorder(int column) const
{
    return column > 0 && std::size_t(column) < m_input.columnBorders.size() &&
           m_input.columnBorders[std::size_t(column)];
}

TurnedHeader::TurnedHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Sections keep the widths applyLayout gives them; clicking a section still selects its
    // column.
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    setSectionsClickable(true);
}

void TurnedHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().window());
    painter->setPen(palette().windowText().color());
    painter->setFont(font());
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const QFontMetrics fm(font());
    // The origin moves to 5 px above the section's bottom, shifted right by half of ascent minus
    // descent. After the quarter turn, the glyphs span ascent to the left of the baseline and
    // descent to its right, so they sit centred on the section while the text runs upwards.
    painter->translate(rect.center().x() + (fm.ascent() - fm.descent()) / 2, rect.bottom() - 5);
    painter->rotate(-90);
    painter->drawText(QPoint(0, 0), text);
    painter->restore();
}

void HeatCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // The base class paint is never called, so no text or view selection highlight appears. Border
    // flags need a HeatGridModel; under any other model only the colour and the selection outline
    // are drawn.
    const auto *model = qobject_cast<const HeatGridModel *>(index.model());
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, index.data(Qt::BackgroundRole).value<QColor>());
    if (model) {
        painter->setPen(QPen(Qt::red, 1));
        if (model->rowBorder(index.row()))
            painter->drawLine(r.topLeft(), r.topRight());
        if (model->columnBorder(index.column()))
            painter->drawLine(r.topLeft(), r.bottomLeft());
    }
    // The selected range is only outlined: an edge is drawn where the neighbour is not selected.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // A neighbour outside the grid gives an invalid index and counts as unselected, so the outline
    // is closed at the grid edge too. The 1 px inset keeps the 2 px pen inside this cell.
    if (view && view->selectionModel() && (option.state & QStyle::State_Selected)) {
        const QItemSelectionModel *sel = view->selectionModel();
        const auto selected = [&](int row, int column) {
            const QModelIndex at = index.model()->index(row, column);
            return at.isValid() && sel->isSelected(at);
        };
        QPen pen(Qt::black, 2);
        painter->setPen(pen);
        const int row = index.row(), column = index.column();
        const QRect e = r.adjusted(1, 1, -1, -1);
        if (!selected(row - 1, column))
            painter->drawLine(e.topLeft(), e.topRight());
        if (!selected(row + 1, column))
            painter->drawLine(e.bottomLeft(), e.bottomRight());
        if (!selected(row, column - 1))
            painter->drawLine(e.topLeft(), e.bottomLeft());
        if (!selected(row, column + 1))
            painter->drawLine(e.topRight(), e.bottomRight());
    }
    painter->restore();
}

THeatGridView::THeatGridView(QWidget *parent) : QTableView(parent)
{
    // The model is a child of the view and is owned by it.
    m_model = new HeatGridModel(this);
    setHorizontalHeader(new TurnedHeader(this));
    setModel(m_model);
    setItemDelegate(new HeatCellDelegate(this));
    setShowGrid(false);
    // Contiguous selection keeps the selected cells in one block, so the delegate draws a single
    // outline around it.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setHighlightSections(false);
    setCornerButtonEnabled(false);
}

void THeatGridView::setInput(const HeatGridInput &input)
{
    m_model->setInput(input);
    // The delegate reads colours and border flags while painting, so the whole viewport is
    // repainted.
    viewport()->update();
}

void THeatGridView::applyLayout(int fontSize)
{
    // The layout works on a copy of the current input, so it sees the current labels with the new
    // font size. The copy goes back to the model at the end; since its shape is unchanged, the
    // selection is kept.
    HeatGridInput in = m_model->input();
    in.fontSize = fontSize;
    m_layout = LayoutHeatGrid(in);
    QFont font = m_layout.font;
    horizontalHeader()->setFont(font);
    verticalHeader()->setFont(font);
    setFont(font);
    // A minimum section size of 1 lets small fonts produce rows and columns smaller than the
    // header's default minimum.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(m_layout.rowHeight);
    horizontalHeader()->setDefaultSectionSize(m_layout.columnWidth);
    // The default size applies only to sections created later, so existing rows and columns are
    // resized one by one.
    for (int r = 0; r < m_model->rowCount(); ++r)
        verticalHeader()->resizeSection(r, m_layout.rowHeight);
    for (int c = 0; c < m_model->columnCount(); ++c)
        horizontalHeader()->resizeSection(c, m_layout.columnWidth);
    // The header row fits its turned labels, as in the picture.
    horizontalHeader()->setFixedHeight(m_layout.headerHeight);
    verticalHeader()->setFixedWidth(m_layout.labelWidth);
    m_model->setInput(in);
}

QList<QPoint> THeatGridView::selectedCells() const
{
    QList<QPoint> cells;
    if (!selectionModel())
        return cells;
    for (const QModelIndex &i : selectionModel()->selectedIndexes())
        cells.append(QPoint(i.column(), i.row()));
    std::sort(cells.begin(), cells.end(), [](const QPoint &a, const QPoint &b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    return cells;
}

} // namespace corvanel
