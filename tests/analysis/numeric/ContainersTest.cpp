/*
 * Tests the numeric containers: one-based arrays of doubles, ints, long ints and pointers with a
 * size limit, a one-based 2D matrix whose Assign copies the overlapping cells, IndexSort, which
 * sorts an array and records each value's original position, and row matrices of doubles and
 * floats. The double row matrix is checked most closely: cell arithmetic, appending rows, a row
 * limit, and SortRows. SortRows remembers its last sort column and skips a repeated call until
 * AppendRows, Fill or SetSortColumn(0) clears that memory. Two helpers build matrices whose second
 * column holds each row's original number, so a sort's result can be read back as a list of row
 * numbers.
 */
#include "analysis/numeric/HugeArray.h"
#include "analysis/numeric/IndexSort.h"
#include "analysis/numeric/T2dMatrix.h"
#include "analysis/numeric/TDoubleRowMatrix.h"
#include "analysis/numeric/TSingleRowMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace corvanel;

namespace
{

// Reads one column from row 1 to RowCount, so a whole column can be compared with a vector in one
// expectation.
std::vector<double> Column(const TDoubleRowMatrix &m, int col)
{
    std::vector<double> v;
    for (int r = 1; r <= m.RowCount(); ++r)
        v.push_back(m.Get(r, col));
    return v;
}

// A matrix with key column 1 and the row's original number in column 2.
TDoubleRowMatrix KeyedRows(const std::vector<double> &keys)
{
    // Column 1 holds the key and column 2 the row's 1-based number, so after a sort column 2 shows
    // where each row went.
    TDoubleRowMatrix m(static_cast<int>(keys.size()), 2);
    for (int r = 1; r <= m.RowCount(); ++r) {
        m.Put(r, 1, keys[r - 1]);
        m.Put(r, 2, r);
    }
    return m;
}

} // namespace

TEST(HugeArray, CreateZeroFilledAndOneBased)
{
    THugeDoubleArray d(5);
    THugeIntArray i(3);
    THugeLongIntArray l(4);
    THugePointerArray p(2);
    EXPECT_EQ(d.Count(), 5);
    EXPECT_EQ(THugeDoubleArray::ElementSize(), 8);
    EXPECT_EQ(THugeIntArray::ElementSize(), 4);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(d.GetItem(k), 0.0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(i.GetItem(k), 0);
    EXPECT_EQ(p.GetItem(2), nullptr);
    d.SetItem(1, 1.5);
    d.SetItem(5, -2.0);
    l.SetItem(4, 77);
    EXPECT_EQ(d.GetItem(1), 1.5);
    EXPECT_EQ(d.GetItem(5), -2.0);
    EXPECT_EQ(d.ItemAddress(4), d.ItemAddress(0) + 4) << "one contiguous block";
    EXPECT_EQ(*d.ItemAddress(4), -2.0) << "ItemAddress is 0-based";
    EXPECT_EQ(*l.ItemAddress(3), 77);
    THugeDoubleArray empty(0);
    EXPECT_EQ(empty.Count(), 0);
}

// Both a count one above 2147483647 and a negative count must throw EHugeMemo with a message that
// names the requested size.
TEST(HugeArray, SizeLimit)
{
    struct Case {
        std::int64_t count;
        const char *message;
    } cases[] = {
        {2147483648LL, "Error creating array, maximum size is 2147483647, requested size is 2147483648."},
        {-1, "Error creating array, maximum size is 2147483647, requested size is -1."},
    };
    for (const auto &c : cases) {
        try {
            THugeDoubleArray a(c.count);
            // Reached only if the constructor did not throw, so the loop fails instead of passing
            // silently.
            ADD_FAILURE() << "no error for " << c.count;
        } catch (const EHugeMemo &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The pointer array has a size limit as well: three thousand million exceeds it.
    EXPECT_THROW(THugePointerArray(3000000000LL), EHugeMemo);
}

TEST(HugeArray, Assign)
{
    THugeDoubleArray big(6);
    for (int k = 1; k <= 6; ++k)
        big.SetItem(k, k * 1.5);
    THugeDoubleArray small(4);
    // The source has six items and the destination four; only the first four are checked, each k *
    // 1.5.
    small.Assign(big);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(small.GetItem(k), k * 1.5);

    THugeDoubleArray e1(0), e2(0);
    e1.Assign(e2);
    EXPECT_EQ(e1.Count(), 0);

    // Pointers are copied, not the rows they point to.
    THugePointerArray rows(2), copy(2);
    rows.SetItem(1, &big);
    rows.SetItem(2, &small);
    copy.Assign(rows);
    EXPECT_EQ(copy.GetItem(1), &big);
    EXPECT_EQ(copy.GetItem(2), &small);
}

TEST(T2dMatrix, CellsAndAssign)
{
    T2dMatrix src(2, 3);
    T2dMatrix dst(3, 4);
    EXPECT_EQ(src.CellCount(), 6);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            src.SetItem(r, c, 10 * r + c);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            dst.SetItem(r, c, -1);
    // Only the 2 x 3 overlap is copied: cell (2,3) becomes 23 while row 3 and column 4 keep -1.
    dst.Assign(src);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(dst.GetItem(r, c), (r <= 2 && c <= 3) ? 10 * r + c : -1) << r << "," << c;
    // RowPtr gives a 0-based column index, so [2] is column 3 of row 2, which is 23.
    EXPECT_EQ(dst.RowPtr(2)[2], 23) << "RowPtr(row)[col - 1]";
    EXPECT_THROW(T2dMatrix(-1, 2), std::invalid_argument);
    T2dMatrix z(2, 2);
    EXPECT_EQ(z.GetItem(2, 2), 0.0);
}

// Assign must read the source through its virtual GetItem: the value stored at (1,2) is seen at
// (2,1), so the plain copy gets 5 there and 0 at (1,2).
TEST(T2dMatrix, AssignGoesThroughVirtualAccess)
{
    // A derived matrix that shows the transpose of its storage.
    struct Transposed : T2dMatrix {
        using T2dMatrix::T2dMatrix;
        double GetItem(std::int32_t r, std::int32_t c) const override { return T2dMatrix::GetItem(c, r); }
    };
    Transposed t(2, 2);
    t.SetItem(1, 2, 5.0);
    T2dMatrix plain(2, 2);
    plain.Assign(t);
    EXPECT_EQ(plain.GetItem(2, 1), 5.0);
    EXPECT_EQ(plain.GetItem(1, 2), 0.0);
}

TEST(IndexSort, SortsAndGivesPermutation)
{
    {
        THugeDoubleArray v(3);
        THugeLongIntArray order(3);
        v.SetItem(1, 3.0);
        v.SetItem(2, 1.0);
        v.SetItem(3, 2.0);
        // Values 3, 1, 2 sort to 1, 2, 3, and order holds their 0-based original positions 1, 2,
        // 0.
        IndexSort(v, order);
        EXPECT_EQ((std::vector<double>{v.GetItem(1), v.GetItem(2), v.GetItem(3)}),
                  (std::vector<double>{1, 2, 3}));
        EXPECT_EQ((std::vector<int>{order.GetItem(1), order.GetItem(2), order.GetItem(3)}),
                  (std::vector<int>{1, 2, 0}));
    }
    // Sizes around the insertion-sort threshold, few distinct values (many ties), sorted and
    // reversed inputs.
    std::mt19937 gen(7);
    struct Case {
        int n;
        int distinct; // 0: already sorted, -1: reversed
    } cases[] = {{0, 5},  {1, 5},          {2, 2},    {7, 3},   {8, 3},   {9, 100},
                 {50, 4}, {1000, 1000000}, {1000, 2}, {513, 1}, {300, 0}, {300, -1}};
    for (const auto &c : cases) {
        // For distinct > 0 the values are gen() % distinct shifted down by half, e.g. distinct 4
        // gives -2 to 1; distinct 0 gives k (sorted), and -1 gives -k (reversed).
        std::vector<double> data(static_cast<std::size_t>(c.n));
        for (int k = 0; k < c.n; ++k)
            data[k] =
                c.distinct > 0 ? double(gen() % c.distinct) - c.distinct / 2.0 : (c.distinct == 0 ? k : -k);
        THugeDoubleArray v(c.n);
        THugeLongIntArray order(c.n);
        for (int k = 0; k < c.n; ++k)
            v.SetItem(k + 1, data[k]);
        IndexSort(v, order);
        // Counts how often each original position shows up in order; every count being 1 proves
        // order is a permutation.
        std::vector<int> seen(static_cast<std::size_t>(c.n), 0);
        for (int k = 1; k <= c.n; ++k) {
            if (k > 1) {
                EXPECT_LE(v.GetItem(k - 1), v.GetItem(k)) << "n=" << c.n << " at " << k;
            }
            const int from = order.GetItem(k);
            // Stops before an out-of-range position is used to index data and seen.
            ASSERT_TRUE(from >= 0 && from < c.n);
            EXPECT_EQ(v.GetItem(k), data[from]);
            ++seen[from];
        }
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; })) << "n=" << c.n;
    }
}

TEST(TDoubleRowMatrix, CellOperations)
{
    TDoubleRowMatrix m(3, 2);
    EXPECT_EQ(m.RowCount(), 3);
    EXPECT_EQ(m.ColCount(), 2);
    m.Put(2, 1, 4.5);
    m.Inc(2, 1);
    m.Add(2, 1, -0.25);
    m.Inc(3, 2);
    // 4.5 plus 1 from Inc, then minus 0.25, gives 5.25; Inc on the untouched cell (3,2) gives 1.
    EXPECT_EQ(m.Get(2, 1), 5.25);
    EXPECT_EQ(m.Get(3, 2), 1.0);
    EXPECT_EQ(m.Get(1, 1), 0.0);
    EXPECT_EQ(m.RowPtr(2)[0], 5.25);
    // Row numbers outside 1 to RowCount throw out_of_range.
    EXPECT_THROW(m.Get(4, 1), std::out_of_range);
    EXPECT_THROW(m.Get(0, 1), std::out_of_range);

    // Adds two rows with every cell set to 7.0.
    m.AppendRows(2, 7.0);
    EXPECT_EQ(m.RowCount(), 5);
    EXPECT_EQ(m.Get(5, 2), 7.0);
    m.Fill(-1);
    EXPECT_EQ(Column(m, 2), std::vector<double>(5, -1.0));

    TDoubleRowMatrix f = CreateFilledMatrix(2, 3, 0.5);
    EXPECT_EQ(f.RowCount(), 2);
    EXPECT_EQ(f.Get(2, 3), 0.5);
    f.Put(1, 1, 9);
    TDoubleRowMatrix copy = CopyDoubleRowMatrix(f);
    f.Put(1, 1, 10);
    // The copy keeps 9 after f changes, so it holds its own cells.
    EXPECT_EQ(copy.Get(1, 1), 9);
    EXPECT_EQ(copy.Get(2, 3), 0.5);
    EXPECT_EQ(copy.ColCount(), 3);
}

TEST(TDoubleRowMatrix, RowLimit)
{
    // 2560000 rows are accepted even with no columns; one more row throws length_error and leaves
    // the count unchanged.
    TDoubleRowMatrix m(2560000, 0);
    EXPECT_EQ(m.RowCount(), 2560000);
    EXPECT_THROW(m.AppendRows(1, 0.0), std::length_error);
    EXPECT_EQ(m.RowCount(), 2560000);
}

TEST(TDoubleRowMatrix, SortRowsOrdersAndKeepsTiesAsTheQuicksortLeavesThem)
{
    // Expected orders worked out by hand from the partitioning; a stable sort would give
    // 2, 4, 1, 3 for the first case.
    struct Case {
        std::vector<double> keys;
        int from, to;
        bool ascending;
        std::vector<double> rowsAfter; // original row numbers in their new order
    } cases[] = {
        {{2, 1, 2, 1}, 1, 4, true, {4, 2, 1, 3}}, {{2, 1, 2, 1}, 1, 4, false, {3, 1, 2, 4}},
        {{5, 3, 9, 1}, 1, 4, true, {4, 2, 1, 3}}, {{5, 3, 9, 1}, 1, 4, false, {3, 1, 2, 4}},
        {{1, 1, 1}, 1, 3, true, {3, 2, 1}},       {{4, 3}, 2, 2, true, {1, 2}},
        {{4, 3, 2}, 3, 1, true, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        TDoubleRowMatrix m = KeyedRows(c.keys);
        m.SortRows(c.from, c.to, 1, c.ascending);
        EXPECT_EQ(Column(m, 2), c.rowsAfter);
    }
}

TEST(TDoubleRowMatrix, SortRowsOnPartOfTheRows)
{
    std::mt19937 gen(11);
    for (bool ascending : {true, false}) {
        std::vector<double> keys;
        for (int k = 0; k < 40; ++k)
            keys.push_back(double(gen() % 6));
        TDoubleRowMatrix m = KeyedRows(keys);
        // Only rows 3 to 30 are sorted; the rows outside must keep their numbers, and the sorted
        // ids must still be 1 to 40.
        m.SortRows(3, 30, 1, ascending);
        for (int r = 1; r <= 40; ++r) {
            if (r < 3 || r > 30) {
                EXPECT_EQ(m.Get(r, 2), r) << "row " << r << " moved";
            } else if (r > 3) {
                EXPECT_TRUE(ascending ? m.Get(r - 1, 1) <= m.Get(r, 1) : m.Get(r - 1, 1) >= m.Get(r, 1)) << r;
            }
        }
        std::vector<double> ids = Column(m, 2);
        std::sort(ids.begin(), ids.end());
        for (int r = 1; r <= 40; ++r)
            EXPECT_EQ(ids[r - 1], r);
    }
}

TEST(TDoubleRowMatrix, SortRowsRemembersTheLastSort)
{
    TDoubleRowMatrix m = KeyedRows({3, 1, 2});
    // Keys 3, 1, 2 sorted ascending put rows 2, 3, 1 first to last.
    m.SortRows(1, 3, 1, true);
    EXPECT_EQ(Column(m, 2), (std::vector<double>{2, 3, 1}));
    EXPECT_EQ(m.SortColumn(), 1);
    m.Put(1, 1, 100); // the caller changed a key but not the memory: the same call does nothing
    m.SortRows(1, 3, 1, true);
    EXPECT_EQ(Column(m, 2), (std::vector<double>{2, 3, 1}));
    // Clearing the memory forces a real sort: keys are now 100, 2, 3 for rows 2, 3, 1, so
    // ascending gives rows 3, 1, 2.
    m.SetSortColumn(0);
    m.SortRows(1, 3, 1, true);
    EXPECT_EQ(Column(m, 2), (std::vector<double>{3, 1, 2}));

    m.Put(1, 1, 200);
    m.AppendRows(1, 0.0); // forgets the sort; the new row has key 0 and number 0
    EXPECT_EQ(m.SortColumn(), 0);
    // Keys in rows 1 to 3 are now 200, 3, 100 for rows 3, 1, 2; sorting them gives 1, 2, 3, and
    // the appended row 4 stays last with number 0.
    m.SortRows(1, 3, 1, true);
    EXPECT_EQ(Column(m, 2), (std::vector<double>{1, 2, 3, 0}));

    m.Fill(1.0); // forgets the sort
    EXPECT_EQ(m.SortColumn(), 0);
}

// The cases show that DeleteRow shifts rows index+1 up to last+1 up by one, copying only the first
// count columns. DeleteColumn does the same with columns, over the first count rows. The size
// never shrinks, so the last row or column keeps its old values.
TEST(TSingleRowMatrix, DeleteRowAndColumn)
{
    const auto make = [] {
        TSingleRowMatrix m(4, 3);
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 3; ++c)
                m.Put(r, c, float(10 * r + c));
        return m;
    };
    const auto rows = [](const TSingleRowMatrix &m) {
        std::vector<std::vector<float>> out;
        for (int r = 1; r <= m.RowCount(); ++r)
            out.emplace_back(m.RowPtr(r), m.RowPtr(r) + m.ColCount());
        return out;
    };
    struct Case {
        bool row;
        int index, count, last;
        std::vector<std::vector<float>> expected;
    } cases[] = {
        {true, 2, 3, 3, {{11, 12, 13}, {31, 32, 33}, {41, 42, 43}, {41, 42, 43}}},
        {true, 4, 3, 3, {{11, 12, 13}, {21, 22, 23}, {31, 32, 33}, {41, 42, 43}}},
        {true, 1, 2, 1, {{21, 22, 13}, {21, 22, 23}, {31, 32, 33}, {41, 42, 43}}},
        {false, 1, 4, 2, {{12, 13, 13}, {22, 23, 23}, {32, 33, 33}, {42, 43, 43}}},
        {false, 2, 2, 2, {{11, 13, 13}, {21, 23, 23}, {31, 32, 33}, {41, 42, 43}}},
    };
    for (const auto &c : cases) {
        TSingleRowMatrix m = make();
        if (c.row)
            m.DeleteRow(c.index, c.count, c.last);
        else
            m.DeleteColumn(c.index, c.count, c.last);
        EXPECT_EQ(rows(m), c.expected) << (c.row ? "row " : "column ") << c.index;
        EXPECT_EQ(m.RowCount(), 4);
    }
}

TEST(TSingleRowMatrix, CellOperations)
{
    TSingleRowMatrix m(2, 2);
    m.Put(1, 2, 1.5f);
    m.Inc(1, 2);
    m.Add(2, 1, 0.25f);
    // The value of cell (1,2), 2.5, is copied into cell (2,2).
    m.CopyCell(2, 2, 1, 2);
    EXPECT_EQ(m.Get(1, 2), 2.5f);
    EXPECT_EQ(m.Get(2, 2), 2.5f);
    EXPECT_EQ(m.RowPtr(2)[0], 0.25f);
    EXPECT_EQ(m.Get(1, 1), 0.0f);
}
