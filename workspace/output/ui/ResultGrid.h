#pragma once

#include "workspace/output/ResultTable.h"

#include <QTableView>

namespace corvanel
{

// The grid of a result window: a read-only table view over a ResultTable that follows its
// hidden columns and shows its fixed rows and columns in the header colour.
class ResultGrid : public QTableView
{
    Q_OBJECT
  public:
    explicit ResultGrid(QWidget *parent = nullptr);
    void setTable(ResultTable *table);
    ResultTable *table() const { return m_table; }

  private:
    void syncHiddenColumns();
    ResultTable *m_table = nullptr;
};

} // namespace corvanel
