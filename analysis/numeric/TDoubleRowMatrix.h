#pragma once
// A matrix of doubles whose rows (1-based) live in a growable row store. Rows can be appended
// and sorted by a column; the last sort is remembered so that repeating it costs nothing.
// Row indexes are checked by the row store, column indexes are not.

#include "analysis/numeric/RowStore.h"

#include <cstdint>

namespace corvanel
{

class TDoubleRowMatrix
{
  public:
    // rows rows of cols zero cells; no sort is remembered.
    TDoubleRowMatrix(std::int32_t rows, std::int32_t cols);
    TDoubleRowMatrix(TDoubleRowMatrix &&) noexcept = default;
    TDoubleRowMatrix &operator=(TDoubleRowMatrix &&) noexcept = default;

    std::int32_t RowCount() const { return m_rows.Count(); }
    std::int32_t ColCount() const { return m_cols; }

    double Get(std::int32_t row, std::int32_t col) const { return m_rows.Item(row - 1)[col - 1]; }
    void Put(std::int32_t row, std::int32_t col, double value) { m_rows.Item(row - 1)[col - 1] = value; }
    void Inc(std::int32_t row, std::int32_t col) { m_rows.Item(row - 1)[col - 1] += 1.0; }
    void Add(std::int32_t row, std::int32_t col, double value) { m_rows.Item(row - 1)[col - 1] += value; }
    // The buffer of a row, ColCount() doubles.
    double *RowPtr(std::int32_t row) const { return m_rows.Item(row - 1); }

    // Sets every cell; forgets the last sort.
    void Fill(double value);
    // Appends n rows whose every cell is value; forgets the last sort.
    void AppendRows(std::int32_t n, double value);

    // Orders rows from..to by column col, ascending or descending. When the four arguments equal
    // those of the last call the rows are taken to be in that order still and nothing is done.
    // Rows are exchanged, never copied. Equal keys end in the order this quicksort leaves them
    // (reversed as a whole for a descending order).
    void SortRows(std::int32_t from, std::int32_t to, std::int32_t col, bool ascending);

    // Column of the last SortRows, 0 when no sort is remembered; setting 0 forgets it.
    std::int32_t SortColumn() const { return m_sortCol; }
    void SetSortColumn(std::int32_t col) { m_sortCol = col; }

  private:
    void QuickSort(std::int32_t l, std::int32_t r, std::int32_t col);

    RowStore<double> m_rows;
    std::int32_t m_cols = 0;
    std::int32_t m_sortCol = 0;
    std::int32_t m_sortFrom = 0;
    std::int32_t m_sortTo = 0;
    bool m_sortAscending = true;
};

// A new matrix of rows x cols cells, each set to value.
TDoubleRowMatrix CreateFilledMatrix(std::int32_t rows, std::int32_t cols, double value);
// A new matrix of the source's size holding a copy of every cell.
TDoubleRowMatrix CopyDoubleRowMatrix(const TDoubleRowMatrix &source);

} // namespace corvanel
