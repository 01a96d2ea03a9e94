/*
 * Shows a ResultTable read-only in a table view without headers and mirrors the table's hidden
 * columns: one at a time on columnHiddenChanged, and all of them after each model reset or new
 * table.
 */
#include "workspace/output/ui/ResultGrid.h"

#include <QHeaderView>

namespace corvanel
{

ResultGrid::ResultGrid(QWidget *parent) : QTableView(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
}

void ResultGrid::setTable(ResultTable *table)
{
    // Cuts this view's links to the old table so its signals stop reaching here.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    setModel(table);
    if (!table)
        return;
    connect(table, &ResultTable::columnHiddenChanged, this,
            [this](int column, bool hidden) { setColumnHidden(column, hidden); });
    connect(table, &QAbstractItemModel::modelReset, this, &ResultGrid::syncHiddenColumns);
    syncHiddenColumns();
}

void ResultGrid::syncHiddenColumns()
{
    if (!m_table)
        return;
    for (int c = 0; c < m_table->columns(); ++c)
        setColumnHidden(c, m_table->isColumnHidden(c));
}

} // namespace corvanel
