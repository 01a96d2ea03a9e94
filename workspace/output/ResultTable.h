#pragma once
// A result table of a retrieval or analysis window: a grid of texts with fixed (header) rows
// and columns at the top and left, and hidden columns (the keys of the hits). Windows show it
// through a ResultGrid (ui/ResultGrid.h); the writers and the printer read it directly.
// Line breaks inside a cell are "\n".

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace corvanel
{

class ResultTable : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit ResultTable(int rows = 0, int columns = 0, QObject *parent = nullptr);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // Keeps the cells that stay inside the new size; new cells are empty.
    void setSize(int rows, int columns);

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // Sets a whole row from its first column on (extra texts are ignored).
    void setRow(int row, const QStringList &texts);

    int fixedRows() const { return m_fixedRows; }
    int fixedColumns() const { return m_fixedColumns; }
    void setFixedRows(int count);
    void setFixedColumns(int count);

    bool isColumnHidden(int column) const;
    void setColumnHidden(int column, bool hidden);
    // A column of dates shown as texts in the given date format (QDate's format letters);
    // workbooks store its cells as dates. An empty format makes it a column of texts again.
    void setDateColumn(int column, const QString &format);
    // The date format of a column of dates; '' for any other column.
    QString dateFormat(int column) const;

    // The columns that are shown, written and printed, in order.
    std::vector<int> visibleColumns() const;

    // True when a shown cell holds a line break.
    bool hasMultiLineCells() const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

  signals:
    void columnHiddenChanged(int column, bool hidden);

  private:
    int m_rows = 0;
    int m_columns = 0;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    std::vector<QString> m_cells;
    std::vector<bool> m_hidden;
    std::vector<QString> m_dateFormats;
};

} // namespace corvanel
