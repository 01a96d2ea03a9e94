// The result table and the grid that shows it.

#include "workspace/output/ResultTable.h"
#include "OutputTestUtil.h"
#include "support/GrabUtil.h"
#include "workspace/output/ui/ResultGrid.h"

#include <QApplication>
#include <QBrush>

#include <gtest/gtest.h>

using namespace corvanel;

TEST(ResultTable, ResizeKeepsTheCellsInsideAndBoundsTheFixedOnes)
{
    ResultTable t(3, 3);
    t.setFixedRows(2);
    t.setFixedColumns(5); // more than there are: all columns
    EXPECT_EQ(t.fixedColumns(), 3);
    t.setCell(1, 1, "kept");
    t.setCell(2, 2, "dropped");
    t.setCell(7, 0, "outside"); // ignored
    // Two rows and four columns: row 2 and its "dropped" cell go, the new column 3 starts empty,
    // and both fixed counts still fit (2 of 2 rows, 3 of 4 columns), so neither is cut.
    t.setSize(2, 4);
    EXPECT_EQ(t.cell(1, 1), "kept");
    EXPECT_EQ(t.cell(1, 3), "");
    EXPECT_EQ(t.fixedRows(), 2);
    EXPECT_EQ(t.fixedColumns(), 3);
    t.setSize(3, 3);
    EXPECT_EQ(t.cell(2, 2), ""); // a cell cut off does not come back
    // A negative row reads as an empty string, like any cell outside the table.
    EXPECT_EQ(t.cell(-1, 0), "");
}

TEST(ResultTable, HiddenColumnsAndMultiLineCells)
{
    ResultTable t(2, 3);
    // Column 1 holds the only line break, so the flag depends on it alone.
    t.setRow(1, {"one", "two\nlines", "three"});
    EXPECT_TRUE(t.hasMultiLineCells());
    t.setColumnHidden(1, true);
    EXPECT_EQ(t.visibleColumns(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(t.hasMultiLineCells()); // the hidden column's lines are not printed
    // Column 2 stays visible, so a line break written there sets the flag again.
    t.setCell(0, 2, "cr\r\nlf");
    EXPECT_TRUE(t.hasMultiLineCells());
}

TEST(ResultGrid, FollowsTheTablesHiddenColumnsAndShadesFixedCells)
{
    ResultTable t;
    outputtest::fillAwkward(t);
    ResultGrid grid;
    grid.setObjectName("Grid1");
    grid.setTable(&t);
    grid.resize(420, 200);
    grid.show();
    // The grid takes column 2 as hidden from the table that fillAwkward filled.
    EXPECT_TRUE(grid.isColumnHidden(2));
    // Later changes to the table reach the grid without another setTable call.
    t.setColumnHidden(2, false);
    t.setColumnHidden(3, true);
    EXPECT_FALSE(grid.isColumnHidden(2));
    EXPECT_TRUE(grid.isColumnHidden(3));
    t.setSize(6, 5); // a reset keeps the hidden columns
    EXPECT_TRUE(grid.isColumnHidden(3));
    EXPECT_EQ(grid.model()->data(grid.model()->index(1, 1)).toString(), "say \"hi\"");
    // Row 0 and column 0 come back with a background as fixed cells, while body cell (1,1) has
    // none.
    EXPECT_TRUE(grid.model()->data(grid.model()->index(0, 3), Qt::BackgroundRole).isValid());
    EXPECT_TRUE(grid.model()->data(grid.model()->index(3, 0), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(grid.model()->data(grid.model()->index(1, 1), Qt::BackgroundRole).isValid());
    grid.resizeColumnsToContents();
    grid.resizeRowsToContents();
    testutil::grabIfAsked(grid, "ResultGrid");
}
