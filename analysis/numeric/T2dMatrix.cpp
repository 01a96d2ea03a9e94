/*
 * Implements the 1-based dense matrix: the constructor allocates one buffer per row, the accessors
 * subtract 1 from each index, and Assign copies cell by cell through the virtual accessors of both
 * matrices.
 */
#include "analysis/numeric/T2dMatrix.h"

#include <stdexcept>
#include <string>

namespace corvanel
{

T2dMatrix::T2dMatrix(std::int32_t rows, std::int32_t cols) : m_rows(rows), m_cols(cols)
{
    if (rows < 0 || cols < 0)
        throw std::invalid_argument("Invalid matrix size " + std::to_string(rows) + " x " +
                                    std::to_string(cols) + ".");
    // The row table owns its rows, so a failure part-way releases what was allocated.
    m_rowTable.resize(static_cast<std::size_t>(rows));
    // make_unique of an array value-initialises it, so every cell starts at 0.
    for (auto &row : m_rowTable)
        row = std::make_unique<double[]>(static_cast<std::size_t>(cols));
}

T2dMatrix::~T2dMatrix() = default;

double T2dMatrix::GetItem(std::int32_t row, std::int32_t col) const
{
    return m_rowTable[row - 1][col - 1];
}

void T2dMatrix::SetItem(std::int32_t row, std::int32_t col, double value)
{
    m_rowTable[row - 1][col - 1] = value;
}

void T2dMatrix::Assign(const T2dMatrix &source)
{
    // Runs over the source's size, so a larger destination keeps its extra cells.
    for (std::int32_t r = 1; r <= source.Rows(); ++r)
        for (std::int32_t c = 1; c <= source.Cols(); ++c)
            SetItem(r, c, source.GetItem(r, c));
}

} // namespace corvanel
