#pragma once
// A dense matrix of doubles, indexed from 1, one zero-filled buffer per row. Cell access goes
// through virtual GetItem/SetItem so that a derived matrix can present other storage; indexes
// are not checked.

#include <cstdint>
#include <memory>
#include <vector>

namespace corvanel
{

class T2dMatrix
{
  public:
    // rows x cols zero cells. Negative dimensions raise std::invalid_argument; when an
    // allocation fails nothing stays allocated and std::bad_alloc is raised.
    T2dMatrix(std::int32_t rows, std::int32_t cols);
    virtual ~T2dMatrix();
    T2dMatrix(const T2dMatrix &) = delete;
    T2dMatrix &operator=(const T2dMatrix &) = delete;
    T2dMatrix(T2dMatrix &&) noexcept = default;
    T2dMatrix &operator=(T2dMatrix &&) noexcept = default;

    std::int32_t Rows() const { return m_rows; }
    std::int32_t Cols() const { return m_cols; }
    std::int64_t CellCount() const { return std::int64_t(m_rows) * m_cols; }

    virtual double GetItem(std::int32_t row, std::int32_t col) const;
    virtual void SetItem(std::int32_t row, std::int32_t col, double value);

    // The buffer of a row (1-based), cols doubles, for walking a row without re-indexing.
    double *RowPtr(std::int32_t row) { return m_rowTable[row - 1].get(); }
    const double *RowPtr(std::int32_t row) const { return m_rowTable[row - 1].get(); }

    // Copies every cell of source through source.GetItem and this->SetItem; this matrix must
    // be at least as large, and its other cells are left as they are.
    void Assign(const T2dMatrix &source);

  private:
    std::int32_t m_rows = 0;
    std::int32_t m_cols = 0;
    std::vector<std::unique_ptr<double[]>> m_rowTable;
};

} // namespace corvanel
