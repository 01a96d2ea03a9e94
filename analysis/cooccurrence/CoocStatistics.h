#pragma once
// The statistics table of a computation: the heading, the co-occurrence and similarity
// matrices (lower triangle) and the clustering steps with their nodes. Cells are made when they
// are asked for, so a table of thousands of items opens at once; the model serves a grid.

#include "analysis/cooccurrence/CoocRun.h"

#include <QAbstractTableModel>

#include <memory>

namespace corvanel
{

enum class MatrixChoice { Cooccurrence = 0, Similarity = 1, Both = 2 };

class CoocStatistics : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit CoocStatistics(QObject *parent = nullptr);

    // occurrenceText: the "Occurrence:" entry with its "n" already replaced; indexText: the
    // "Index:" entry.
    void setResult(std::shared_ptr<const CoocOutcome> outcome, MatrixChoice matrices,
                   const QString &occurrenceText, const QString &indexText, QChar decimalPoint);
    void clear();

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    QString cell(int row, int column) const;
    // True for the bold cells (rows 0 to 5, the section titles in column 0).
    bool bold(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  private:
    QString nodeLabel(const QString &name, int step) const;
    std::shared_ptr<const CoocOutcome> m_outcome;
    MatrixChoice m_matrices = MatrixChoice::Both;
    QString m_row2, m_row3;
    QChar m_point = QLatin1Char('.');
    int m_rows = 0, m_columns = 0;
    int m_coocTop = -1, m_simTop = -1, m_stepsTop = -1; // the rows holding the column headers
    QString m_similarityTitle;
};

} // namespace corvanel
