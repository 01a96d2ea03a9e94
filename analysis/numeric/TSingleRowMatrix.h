#pragma once
// A matrix of 4-byte floats whose rows (1-based) live in a growable row store. The clustering
// code walks rows directly through RowPtr and removes rows and columns by shifting cells.
// Row indexes are checked by the row store, column indexes are not.

#include "analysis/numeric/RowStore.h"

#include <cstdint>

namespace corvanel
{

class TSingleRowMatrix
{
  public:
    // rows rows of cols zero cells.
    TSingleRowMatrix(std::int32_t rows, std::int32_t cols);
    TSingleRowMatrix(TSingleRowMatrix &&) noexcept = default;
    TSingleRowMatrix &operator=(TSingleRowMatrix &&) noexcept = default;

    std::int32_t RowCount() const { return m_rows.Count(); }
    std::int32_t ColCount() const { return m_cols; }

    float Get(std::int32_t row, std::int32_t col) const { return m_rows.Item(row - 1)[col - 1]; }
    void Put(std::int32_t row, std::int32_t col, float value) { m_rows.Item(row - 1)[col - 1] = value; }
    void Inc(std::int32_t row, std::int32_t col) { m_rows.Item(row - 1)[col - 1] += 1.0f; }
    void Add(std::int32_t row, std::int32_t col, float value) { m_rows.Item(row - 1)[col - 1] += value; }
    // The buffer of a row, ColCount() floats (index 0 is column 1).
    float *RowPtr(std::int32_t row) const { return m_rows.Item(row - 1); }

    // Cell (dstRow, dstCol) := cell (srcRow, srcCol).
    void CopyCell(std::int32_t dstRow, std::int32_t dstCol, std::int32_t srcRow, std::int32_t srcCol);
    // In each of the first rowCount rows, cells col..lastCol take the values of cells
    // col+1..lastCol+1; row buffers keep their size (the last column keeps its old value).
    void DeleteColumn(std::int32_t col, std::int32_t rowCount, std::int32_t lastCol);
    // For r from row to lastRow, cells 1..colCount of row r take the values of row r+1; the row
    // count stays (row lastRow+1 keeps its old values). Cells are copied, rows are not swapped.
    void DeleteRow(std::int32_t row, std::int32_t colCount, std::int32_t lastRow);

  private:
    RowStore<float> m_rows;
    std::int32_t m_cols = 0;
};

} // namespace corvanel
