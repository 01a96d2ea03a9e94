#pragma once
// The hit grid of the retrieval windows as a model: one row per hit, grouping and sorting done
// here (not in a widget), so that half a million hits stay usable in a QTreeView with uniform
// row heights.
//
// Rows hold display texts, one per column; the last column may be a hidden key. While the model
// is grouped on a column, its top level holds one group row per distinct value (sorted, the value
// in column 0 and the number of hits in the tool tip) with that value's hits as children; the
// view hides the grouped column. Sorting is stable and keeps the grouping; columns marked numeric
// sort by number.

#include <QAbstractItemModel>
#include <QSet>
#include <QStringList>

#include <vector>

namespace corvanel
{

class HitModel : public QAbstractItemModel
{
    Q_OBJECT
  public:
    explicit HitModel(QObject *parent = nullptr);

    // Empties the model and sets its columns.
    void reset(const QStringList &headers, const QSet<int> &numericColumns = {});
    // New texts for the column headers (same number of columns); the rows stay as they are.
    void setHeaders(const QStringList &headers);
    // Appends hits (each with one text per column); the model stays grouped and sorted as it was.
    void appendRows(std::vector<QStringList> &&rows);
    void appendRow(QStringList row);

    int hitCount() const { return int(m_rows.size()); }
    const QStringList &hit(int hitIndex) const { return m_rows[std::size_t(hitIndex)]; }
    QStringList headers() const { return m_headers; }

    // The hit a model index shows, or -1 for a group row.
    int hitAt(const QModelIndex &index) const;
    // The index of a hit's row (column 0); invalid when the hit is not shown.
    QModelIndex indexOfHit(int hitIndex) const;
    bool isGroupRow(const QModelIndex &index) const;
    // The hits in the order they are shown (group rows left out).
    std::vector<int> hitsInOrder() const;

    // Groups on a column (-1: flat). Regrouping first undoes the previous grouping.
    void groupBy(int column);
    int groupColumn() const { return m_groupColumn; }
    // Removes a hit; the remaining hits keep their order and grouping.
    void removeHit(int hitIndex);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    struct Group {
        QString value;
        std::vector<int> hits;
    };
    bool less(int a, int b, int column) const;
    // Case-folded texts of a column, so that sorting compares without case at plain speed.
    std::vector<QString> foldedKeys(int column) const;
    bool textLess(const std::vector<QString> &keys, int a, int b, int column) const;
    void rebuild(); // order and groups from m_rows, the sort and the grouping

    QStringList m_headers;
    QSet<int> m_numeric;
    std::vector<QStringList> m_rows;
    std::vector<int> m_order; // hits in display order (flat)
    std::vector<Group> m_groups;
    std::vector<int> m_groupOf; // for each hit: its group (grouped) or -1
    std::vector<int> m_rowOf;   // for each hit: its row under its parent
    int m_groupColumn = -1;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace corvanel
