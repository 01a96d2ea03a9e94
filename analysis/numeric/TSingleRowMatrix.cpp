/*
 * Implements construction and the in-place shifts of the float matrix. A shift copies cells but
 * never resizes, so the caller keeps its own count of the rows and columns still in use.
 */
#include "analysis/numeric/TSingleRowMatrix.h"

#include <algorithm>

namespace corvanel
{

TSingleRowMatrix::TSingleRowMatrix(std::int32_t rows, std::int32_t cols) : m_cols(cols)
{
    for (std::int32_t i = 0; i < rows; ++i)
        m_rows.Append(cols, 0.0f);
}

void TSingleRowMatrix::CopyCell(std::int32_t dstRow, std::int32_t dstCol, std::int32_t srcRow,
                                std::int32_t srcCol)
{
    Put(dstRow, dstCol, Get(srcRow, srcCol));
}

void TSingleRowMatrix::DeleteColumn(std::int32_t col, std::int32_t rowCount, std::int32_t lastCol)
{
    for (std::int32_t r = 1; r <= rowCount; ++r) {
        float *p = RowPtr(r);
        // Reads p[lastCol], which is column lastCol+1, so lastCol must be below ColCount().
        for (std::int32_t c = col; c <= lastCol; ++c)
            p[c - 1] = p[c];
    }
}

void TSingleRowMatrix::DeleteRow(std::int32_t row, std::int32_t colCount, std::int32_t lastRow)
{
    for (std::int32_t r = row; r <= lastRow; ++r)
        std::copy_n(RowPtr(r + 1), colCount, RowPtr(r));
}

} // namespace corvanel
