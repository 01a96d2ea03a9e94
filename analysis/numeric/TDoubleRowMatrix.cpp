/*
 * Implements the row-store matrix of doubles. Construction and Fill go through the row store and
 * reset the remembered sort. SortRows compares its arguments with the remembered ones before it
 * runs an in-place QuickSort. The free functions build a filled matrix or copy a matrix one row
 * buffer at a time.
 */
#include "analysis/numeric/TDoubleRowMatrix.h"

#include "analysis/numeric/DoubleCompare.h"

#include <algorithm>

namespace corvanel
{

TDoubleRowMatrix::TDoubleRowMatrix(std::int32_t rows, std::int32_t cols) : m_cols(cols)
{
    AppendRows(rows, 0.0);
}

void TDoubleRowMatrix::Fill(double value)
{
    for (std::int32_t r = 0; r < m_rows.Count(); ++r)
        std::fill_n(m_rows.Item(r), m_cols, value);
    m_sortCol = 0;
}

void TDoubleRowMatrix::AppendRows(std::int32_t n, double value)
{
    for (std::int32_t i = 0; i < n; ++i)
        m_rows.Append(m_cols, value);
    m_sortCol = 0;
}

void TDoubleRowMatrix::SortRows(std::int32_t from, std::int32_t to, std::int32_t col, bool ascending)
{
    // Edits made through Put, Add or RowPtr do not forget the sort. After changing a sorted column
    // the caller must call SetSortColumn(0), or the next identical request is skipped.
    if (col == m_sortCol && ascending == m_sortAscending && from == m_sortFrom && to == m_sortTo)
        return;
    m_sortCol = col;
    m_sortAscending = ascending;
    m_sortFrom = from;
    m_sortTo = to;
    if (from >= to)
        return;
    QuickSort(from, to, col);
    // Descending reverses the ascending result. Store items are 0-based, so with from 1 and to 4
    // the loop swaps items 0 and 3, then items 1 and 2.
    if (!ascending)
        for (std::int32_t k = 0; from + k < to - k; ++k)
            m_rows.Exchange(from + k - 1, to - k - 1);
}

void TDoubleRowMatrix::QuickSort(std::int32_t l, std::int32_t r, std::int32_t col)
{
    // The two parts of a partition are sorted independently, so recursing into the smaller
    // one and looping on the larger gives the same order with a shallow stack.
    while (l < r) {
        std::int32_t i = l;
        std::int32_t j = r;
        const double pivot = Get((l + r) / 2, col);
        do {
            // i stops at a key not below the pivot and j at one not above it, as DoubleGreater
            // judges them, and such a pair is exchanged.
            while (DoubleGreater(pivot, Get(i, col)))
                ++i;
            while (DoubleGreater(Get(j, col), pivot))
                --j;
            if (i <= j) {
                m_rows.Exchange(i - 1, j - 1);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - l < r - i) {
            if (l < j)
                QuickSort(l, j, col);
            l = i;
        } else {
            if (i < r)
                QuickSort(i, r, col);
            r = j;
        }
    }
}

TDoubleRowMatrix CreateFilledMatrix(std::int32_t rows, std::int32_t cols, double value)
{
    TDoubleRowMatrix m(rows, cols);
    m.Fill(value);
    return m;
}

TDoubleRowMatrix CopyDoubleRowMatrix(const TDoubleRowMatrix &source)
{
    TDoubleRowMatrix dest = CreateFilledMatrix(source.RowCount(), source.ColCount(), 0.0);
    for (std::int32_t r = 1; r <= source.RowCount(); ++r)
        std::copy_n(source.RowPtr(r), source.ColCount(), dest.RowPtr(r));
    return dest;
}

} // namespace corvanel
