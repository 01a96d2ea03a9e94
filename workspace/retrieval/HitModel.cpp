/*
 * A Qt item model over hit rows, shown flat or grouped by one column's value, optionally sorted.
 * Rows stay in m_rows in arrival order, and a hit's index is its position there. rebuild derives
 * m_order (display order), m_groups (hits per group value) and the reverse maps m_groupOf and
 * m_rowOf (each hit's group and row), which every change to rows, sort or grouping must keep
 * consistent. An index's internalId is 0 for a top-level row (a hit when flat, a group when
 * grouped) and group + 1 for a hit inside a group.
 */
#include "workspace/retrieval/HitModel.h"

#include <QFont>

#include <algorithm>
#include <numeric>

namespace corvanel
{

HitModel::HitModel(QObject *parent) : QAbstractItemModel(parent) {}

void HitModel::setHeaders(const QStringList &headers)
{
    // Only renames: a list with another column count is ignored, since that would need a reset,
    // and an identical list emits nothing.
    if (headers.size() != m_headers.size() || headers == m_headers)
        return;
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, int(m_headers.size()) - 1);
}

void HitModel::reset(const QStringList &headers, const QSet<int> &numericColumns)
{
    beginResetModel();
    m_headers = headers;
    m_numeric = numericColumns;
    m_rows.clear();
    // Frees the memory of a large previous list; grouping and sorting are turned off as well.
    m_rows.shrink_to_fit();
    m_groupColumn = -1;
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    rebuild();
    endResetModel();
}

void HitModel::appendRows(std::vector<QStringList> &&rows)
{
    if (rows.empty())
        return;
    for (QStringList &r : rows)
        while (r.size() < m_headers.size())
            r.append(QString());
    // Only a flat, unsorted view can take new rows at its end; otherwise they may land anywhere in
    // the order or groups, so the model resets.
    if (m_groupColumn < 0 && m_sortColumn < 0) {
        // Flat and unsorted: the new rows go at the end.
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        m_rows.reserve(m_rows.size() + rows.size());
        m_order.reserve(m_rows.size() + rows.size());
        m_groupOf.reserve(m_rows.size() + rows.size());
        m_rowOf.reserve(m_rows.size() + rows.size());
        for (QStringList &r : rows) {
            // The new hit index is also its display row, since the order is the identity.
            const int h = int(m_rows.size());
            m_rows.push_back(std::move(r));
            m_order.push_back(h);
            m_groupOf.push_back(-1);
            m_rowOf.push_back(h);
        }
        endInsertRows();
        return;
    }
    beginResetModel();
    for (QStringList &r : rows)
        m_rows.push_back(std::move(r));
    rebuild();
    endResetModel();
}

void HitModel::appendRow(QStringList row)
{
    std::vector<QStringList> one;
    one.push_back(std::move(row));
    appendRows(std::move(one));
}

bool HitModel::less(int a, int b, int column) const
{
    const QString &x = m_rows[std::size_t(a)][column];
    const QString &y = m_rows[std::size_t(b)][column];
    // Parsed numbers sort before unparseable cells; equal numbers, or two invalid cells, compare
    // equal, so a stable sort keeps their order.
    if (m_numeric.contains(column)) {
        bool okX = false, okY = false;
        const double dx = x.toDouble(&okX), dy = y.toDouble(&okY);
        if (okX != okY)
            return okX; // numbers before empty cells
        if (okX && dx != dy)
            return dx < dy;
        return false;
    }
    const int c = x.compare(y, Qt::CaseInsensitive);
    // Case-insensitive first, ties broken case-sensitively: "ABC" sorts before "abc".
    return c != 0 ? c < 0 : x < y;
}

std::vector<QString> HitModel::foldedKeys(int column) const
{
    std::vector<QString> keys;
    keys.reserve(m_rows.size());
    for (const QStringList &r : m_rows)
        keys.push_back(r[column].toCaseFolded());
    return keys;
}

bool HitModel::textLess(const std::vector<QString> &keys, int a, int b, int column) const
{
    const QString &x = keys[std::size_t(a)];
    const QString &y = keys[std::size_t(b)];
    // Ties between folded keys are broken by the raw text, as in less.
    if (x != y)
        return x < y;
    return m_rows[std::size_t(a)][column] < m_rows[std::size_t(b)][column];
}

void HitModel::rebuild()
{
    const int n = int(m_rows.size());
    m_order.resize(std::size_t(n));
    // The identity order is arrival order, kept when no valid sort column is set.
    std::iota(m_order.begin(), m_order.end(), 0);
    if (m_sortColumn >= 0 && m_sortColumn < m_headers.size()) {
        const int col = m_sortColumn;
        const bool down = m_sortOrder == Qt::DescendingOrder;
        if (m_numeric.contains(col)) {
            // Parse each number once; empty cells last either way.
            std::vector<double> key(static_cast<std::size_t>(n));
            std::vector<char> valid(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                bool ok = false;
                key[std::size_t(i)] = m_rows[std::size_t(i)][col].toDouble(&ok);
                valid[std::size_t(i)] = ok;
            }
            // Validity is compared before the direction applies, so empty cells end last both
            // ways; descending only swaps the keys.
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                if (valid[std::size_t(a)] != valid[std::size_t(b)])
                    return valid[std::size_t(a)] > valid[std::size_t(b)];
                return down ? key[std::size_t(b)] < key[std::size_t(a)]
                            : key[std::size_t(a)] < key[std::size_t(b)];
            });
        } else {
            const std::vector<QString> keys = foldedKeys(col);
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                // Descending swaps the arguments; stable_sort keeps arrival order among equal
                // rows.
                return down ? textLess(keys, b, a, col) : textLess(keys, a, b, col);
            });
        }
    }
    m_groups.clear();
    m_groupOf.assign(std::size_t(n), -1);
    m_rowOf.assign(std::size_t(n), 0);
    if (m_groupColumn >= 0 && m_groupColumn < m_headers.size()) {
        const int col = m_groupColumn;
        // Grouping stably sorts a copy of the display order by the group column, ascending, so
        // rows within a group keep the chosen sort.
        std::vector<int> grouped = m_order;
        if (m_numeric.contains(col)) {
            std::stable_sort(grouped.begin(), grouped.end(), [&](int a, int b) { return less(a, b, col); });
        } else {
            const std::vector<QString> keys = foldedKeys(col);
            std::stable_sort(grouped.begin(), grouped.end(),
                             [&](int a, int b) { return textLess(keys, a, b, col); });
        }
        for (int h : grouped) {
            const QString &v = m_rows[std::size_t(h)][col];
            // Groups split on exact text, so "Anna" and "anna" become two adjacent groups.
            if (m_groups.empty() || m_groups.back().value != v)
                m_groups.push_back({v, {}});
            m_groupOf[std::size_t(h)] = int(m_groups.size()) - 1;
            m_rowOf[std::size_t(h)] = int(m_groups.back().hits.size());
            m_groups.back().hits.push_back(h);
        }
    } else {
        for (int i = 0; i < n; ++i)
            m_rowOf[std::size_t(m_order[std::size_t(i)])] = i;
    }
}

void HitModel::groupBy(int column)
{
    beginResetModel();
    // An out-of-range column turns grouping off.
    m_groupColumn = column >= 0 && column < m_headers.size() ? column : -1;
    rebuild();
    endResetModel();
}

void HitModel::sort(int column, Qt::SortOrder order)
{
    beginResetModel();
    // The column is not checked here; rebuild ignores an out-of-range one and keeps arrival order.
    m_sortColumn = column;
    m_sortOrder = order;
    rebuild();
    endResetModel();
}

void HitModel::removeHit(int hitIndex)
{
    if (hitIndex < 0 || hitIndex >= hitCount())
        return;
    const int group = m_groupOf[std::size_t(hitIndex)];
    const int row = m_rowOf[std::size_t(hitIndex)];
    // The removal signal names the level seen by views: a flat row, the whole group row when it
    // holds its last hit, or a child row under the group.
    const bool wholeGroup = group >= 0 && m_groups[std::size_t(group)].hits.size() == 1;
    if (group < 0)
        beginRemoveRows({}, row, row);
    else if (wholeGroup)
        beginRemoveRows({}, group, group);
    else
        beginRemoveRows(index(group, 0), row, row);
    // Take the hit out everywhere and renumber the ones after it.
    m_rows.erase(m_rows.begin() + hitIndex);
    // Erasing from m_rows shifts every later hit index down by one, so each stored list is
    // renumbered to match.
    const auto renumber = [hitIndex](std::vector<int> &list) {
        list.erase(std::remove(list.begin(), list.end(), hitIndex), list.end());
        for (int &h : list)
            if (h > hitIndex)
                --h;
    };
    renumber(m_order);
    if (group >= 0) {
        if (wholeGroup)
            m_groups.erase(m_groups.begin() + group);
        for (Group &g : m_groups)
            renumber(g.hits);
    }
    // The reverse maps are rebuilt from the renumbered lists without re-sorting, before
    // endRemoveRows, so views read a consistent model.
    m_groupOf.assign(m_rows.size(), -1);
    m_rowOf.assign(m_rows.size(), 0);
    if (m_groupColumn >= 0) {
        for (int g = 0; g < int(m_groups.size()); ++g)
            for (int r = 0; r < int(m_groups[std::size_t(g)].hits.size()); ++r) {
                const int h = m_groups[std::size_t(g)].hits[std::size_t(r)];
                m_groupOf[std::size_t(h)] = g;
                m_rowOf[std::size_t(h)] = r;
            }
    } else {
        for (int i = 0; i < int(m_order.size()); ++i)
            m_rowOf[std::size_t(m_order[std::size_t(i)])] = i;
    }
    endRemoveRows();
}

int HitModel::hitAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    if (m_groupColumn < 0)
        return index.internalId() == 0 && index.row() < int(m_order.size())
                   ? m_order[std::size_t(index.row())]
                   : -1;
    if (index.internalId() == 0)
        return -1; // a group row
    // internalId - 1 is the group's index.
    const Group &g = m_groups[std::size_t(index.internalId() - 1)];
    return index.row() < int(g.hits.size()) ? g.hits[std::size_t(index.row())] : -1;
}

QModelIndex HitModel::indexOfHit(int hitIndex) const
{
    if (hitIndex < 0 || hitIndex >= hitCount())
        return {};
    const int group = m_groupOf[std::size_t(hitIndex)];
    const int row = m_rowOf[std::size_t(hitIndex)];
    return group < 0 ? createIndex(row, 0, quintptr(0)) : createIndex(row, 0, quintptr(group + 1));
}

bool HitModel::isGroupRow(const QModelIndex &index) const
{
    return index.isValid() && m_groupColumn >= 0 && index.internalId() == 0;
}

std::vector<int> HitModel::hitsInOrder() const
{
    // Flat mode returns a copy of the display order; grouped mode concatenates the groups in
    // display order.
    if (m_groupColumn < 0)
        return m_order;
    std::vector<int> out;
    out.reserve(m_rows.size());
    for (const Group &g : m_groups)
        out.insert(out.end(), g.hits.begin(), g.hits.end());
    return out;
}

QModelIndex HitModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < rowCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // Children exist only under group rows, and only in grouped mode.
    if (m_groupColumn < 0 || parent.internalId() != 0 || parent.row() >= int(m_groups.size()))
        return {};
    if (row >= int(m_groups[std::size_t(parent.row())].hits.size()))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex HitModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // A hit's parent is its group row at column 0.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int HitModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_groupColumn < 0 ? int(m_order.size()) : int(m_groups.size());
    // Only column 0 of a group row has children.
    if (parent.column() != 0 || !isGroupRow(parent))
        return 0;
    return int(m_groups[std::size_t(parent.row())].hits.size());
}

int HitModel::columnCount(const QModelIndex &) const
{
    return int(m_headers.size());
}

QVariant HitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (isGroupRow(index)) {
        const Group &g = m_groups[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            // The group's value shows in column 0 only; its tooltip gives the hit count.
            return index.column() == 0 ? QVariant(g.value) : QVariant();
        case Qt::ToolTipRole:
            return tr("Hits: %1").arg(g.hits.size());
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    }
    const int h = hitAt(index);
    if (h < 0)
        return {};
    // The tooltip repeats the cell text.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows[std::size_t(h)][index.column()];
    // Numeric columns are centred.
    if (role == Qt::TextAlignmentRole && m_numeric.contains(index.column()))
        return int(Qt::AlignCenter);
    return {};
}

QVariant HitModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size())
        return m_headers[section];
    return QAbstractItemModel::headerData(section, orientation, role);
}

} // namespace corvanel
