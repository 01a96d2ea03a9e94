/*
 * Passes a table model through unchanged except for the text alignment role. For that role it
 * takes the alignment from the rule for the cell's column.
 */
#include "analysis/frequency/ui/ColumnAlignment.h"

namespace corvanel
{

ColumnAlignment::ColumnAlignment(Rule rule, QObject *parent)
    : QIdentityProxyModel(parent), m_rule(std::move(rule))
{
}

QVariant ColumnAlignment::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole && index.isValid()) {
        const Qt::Alignment a = m_rule(index.column());
        // An empty alignment from the rule falls through to the source model's own alignment.
        if (a != Qt::Alignment())
            return QVariant::fromValue(int(a));
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace corvanel
