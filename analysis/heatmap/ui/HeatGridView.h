#pragma once
// The heat grid of the heat map window: a table view over a model of coloured cells, painted by
// a delegate (the cell's colour, a red line above a row or left of a column that starts another
// cluster, and an outline around the selected range instead of the view's own selection
// colouring), with the code names at the left and the group labels turned upwards above.

#include "platform/charts/HeatGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace corvanel
{

// The cells in display order.
class HeatGridModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;
    void setInput(const HeatGridInput &input);
    const HeatGridInput &input() const { return m_input; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool rowBorder(int row) const;
    bool columnBorder(int column) const;

  private:
    HeatGridInput m_input;
};

// The column header: labels turned by 90 degrees, reading upwards, ending at its bottom.
class TurnedHeader : public QHeaderView
{
    Q_OBJECT
  public:
    explicit TurnedHeader(QWidget *parent = nullptr);

  protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

class HeatCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

class THeatGridView : public QTableView
{
    Q_OBJECT
  public:
    explicit THeatGridView(QWidget *parent = nullptr);
    HeatGridModel *heatModel() const { return m_model; }
    // New cells; keeps the selection when the shape is the same.
    void setInput(const HeatGridInput &input);
    // Sizes rows, columns and headers from the header font size (the layout of the heat grid).
    void applyLayout(int fontSize);
    const HeatGridLayout &gridLayout() const { return m_layout; }
    // The selected cells (display row, display column).
    QList<QPoint> selectedCells() const;

  private:
    HeatGridModel *m_model = nullptr;
    HeatGridLayout m_layout;
};

} // namespace corvanel
