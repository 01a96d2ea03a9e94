/*
 * Keeps a grid of cell texts in one row-major vector indexed by row × columns + column. Beside it
 * sit per-column hidden flags and date formats and the counts of fixed rows and columns. Changes
 * go through setters that ignore or clamp out-of-range values and emit the model signals a Qt view
 * needs. The writers and the printer read cells, fixed counts and visibleColumns directly. Texts
 * are stored as given, so a cell may still hold CR LF or a lone CR.
 */
#include "workspace/output/ResultTable.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

namespace corvanel
{

ResultTable::ResultTable(int rows, int columns, QObject *parent) : QAbstractTableModel(parent)
{
    setSize(rows, columns);
}

void ResultTable::setSize(int rows, int columns)
{
    // Negative sizes become zero.
    rows = qMax(0, rows);
    columns = qMax(0, columns);
    beginResetModel();
    // A new vector is needed because the row stride changes with the column count; the overlap is
    // copied cell by cell. Example: resizing 2×3 to 3×2 keeps cells (0..1, 0..1), drops old column
    // 2 and leaves row 2 empty.
    std::vector<QString> cells(size_t(rows) * size_t(columns));
    for (int r = 0; r < qMin(rows, m_rows); ++r)
        for (int c = 0; c < qMin(columns, m_columns); ++c)
            cells[size_t(r) * size_t(columns) + size_t(c)] =
                m_cells[size_t(r) * size_t(m_columns) + size_t(c)];
    m_cells = std::move(cells);
    // Kept columns keep their hidden flag and date format; new columns are shown and have no date
    // format.
    m_hidden.resize(size_t(columns), false);
    m_dateFormats.resize(size_t(columns));
    m_rows = rows;
    m_columns = columns;
    // The fixed counts are clamped so they never exceed the new size.
    m_fixedRows = qMin(m_fixedRows, rows);
    m_fixedColumns = qMin(m_fixedColumns, columns);
    endResetModel();
}

QString ResultTable::cell(int row, int column) const
{
    // An out-of-range read gives an empty string instead of failing.
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return QString();
    return m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
}

void ResultTable::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    m_cells[size_t(row) * size_t(m_columns) + size_t(column)] = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void ResultTable::setRow(int row, const QStringList &texts)
{
    // Each text goes through setCell, so an out-of-range row is ignored and one dataChanged signal
    // is sent per cell.
    for (int c = 0; c < qMin(int(texts.size()), m_columns); ++c)
        setCell(row, c, texts[c]);
}

void ResultTable::setFixedRows(int count)
{
    // The whole grid is reported changed because the fixed counts decide the background of cells
    // in every row and column.
    m_fixedRows = qBound(0, count, m_rows);
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

void ResultTable::setFixedColumns(int count)
{
    m_fixedColumns = qBound(0, count, m_columns);
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

void ResultTable::setDateColumn(int column, const QString &format)
{
    // Sends no signal, since the model's data does not depend on date formats.
    if (column >= 0 && column < m_columns)
        m_dateFormats[size_t(column)] = format;
}

QString ResultTable::dateFormat(int column) const
{
    return column >= 0 && column < m_columns ? m_dateFormats[size_t(column)] : QString();
}

bool ResultTable::isColumnHidden(int column) const
{
    return column >= 0 && column < m_columns && m_hidden[size_t(column)];
}

void ResultTable::setColumnHidden(int column, bool hidden)
{
    // A request that changes nothing or is out of range sends no signal.
    if (column < 0 || column >= m_columns || m_hidden[size_t(column)] == hidden)
        return;
    m_hidden[size_t(column)] = hidden;
    emit columnHiddenChanged(column, hidden);
}

std::vector<int> ResultTable::visibleColumns() const
{
    // Returns grid indexes in ascending order; the printer relies on this to find the shown fixed
    // columns first.
    std::vector<int> shown;
    for (int c = 0; c < m_columns; ++c)
        if (!m_hidden[size_t(c)])
            shown.push_back(c);
    return shown;
}

bool ResultTable::hasMultiLineCells() const
{
    const std::vector<int> shown = visibleColumns();
    for (int r = 0; r < m_rows; ++r)
        for (int c : shown)
            if (cell(r, c).contains(QLatin1Char('\n')) || cell(r, c).contains(QLatin1Char('\r')))
                return true;
    return false;
}

int ResultTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ResultTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ResultTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const bool fixed = index.row() < m_fixedRows || index.column() < m_fixedColumns;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cell(index.row(), index.column());
    case Qt::BackgroundRole:
        if (fixed)
            return QGuiApplication::palette().button();
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags ResultTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells can be selected but not edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace corvanel
