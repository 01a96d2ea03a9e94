#pragma once
// A view's alignment of the columns of a result table: a proxy that answers the alignment of
// each column from a rule, leaving every other role to the table.

#include <QIdentityProxyModel>

#include <functional>

namespace corvanel
{

class ColumnAlignment : public QIdentityProxyModel
{
  public:
    using Rule = std::function<Qt::Alignment(int column)>; // 0: the table's own alignment
    ColumnAlignment(Rule rule, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  private:
    Rule m_rule;
};

} // namespace corvanel
