/*
 * Tests of a layout that divides a column's length among panes separated by bars of a set
 * thickness. Most tests build a layout with the column helper, change it through one call
 * (fitting, setting a pane's size, resizing the column, adding, removing or moving a pane,
 * converting orientation, or dropping a bar) and compare every pane size, or the spans, against a
 * table of worked numbers. The helper sets the thickness and length before any pane exists, then
 * gives each pane its stored size.
 */
#include "workspace/main/PaneLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvanel;

namespace
{

// A stacked column of the given length with panes of the given sizes (stored as they are).
PaneLayout column(int length, std::vector<int> sizes, int thickness = 3, std::vector<int> mins = {})
{
    // Panes are added while loading with a size of 1 and then given their exact stored size; fit()
    // is left to the tests that want it, so a case can start from sizes that do not add up to the
    // length.
    PaneLayout l;
    l.setThickness(thickness);
    l.setLength(length);
    for (size_t i = 0; i < sizes.size(); ++i) {
        l.addPane(1, PaneOrientation::Horizontal, /*loading=*/true);
        l.storePaneSize(static_cast<int>(i), sizes[i]);
        // Minimums are set only for the first mins.size() panes, so an empty list leaves every
        // pane at the layout's own minimum.
        if (i < mins.size())
            l.setMinPaneSize(static_cast<int>(i), mins[i]);
    }
    return l;
}

std::vector<int> sizesOf(const PaneLayout &l)
{
    std::vector<int> s;
    // Pane sizes in index order, so a whole layout compares against one vector.
    for (int i = 0; i < l.count(); ++i)
        s.push_back(l.paneSize(i));
    return s;
}

} // namespace

TEST(PaneLayout, BarHalvesRoundHalfToEven)
{
    struct Case {
        int thickness, stored, h1, h2;
    };
    // Thickness 0 is stored as 1. The expected halves are half the thickness truncated before the
    // bar and rounded half to even after it: 3 gives 1 and 2 (1.5 rounds up to 2), 5 gives 2 and 2
    // (2.5 rounds down), so for 5 the halves cover only 4 pixels.
    const Case cases[] = {{0, 1, 0, 0}, {1, 1, 0, 0}, {2, 2, 1, 1}, {3, 3, 1, 2},
                          {4, 4, 2, 2}, {5, 5, 2, 2}, {7, 7, 3, 4}};
    for (const Case &c : cases) {
        PaneLayout l;
        l.setThickness(c.thickness);
        EXPECT_EQ(l.thickness(), c.stored) << c.thickness;
        EXPECT_EQ(l.halfBefore(), c.h1) << c.thickness;
        EXPECT_EQ(l.halfAfter(), c.h2) << c.thickness;
    }
}

TEST(PaneLayout, FittingAndSpans)
{
    struct Case {
        int length, thickness;
        std::vector<int> sizes;
        std::vector<int> fitted;
        std::vector<PaneSpan> spans;
    };
    const Case cases[] = {
        // the main window's column: three panes of 210 in 616 pixels
        {616, 3, {210, 210, 210}, {210, 210, 196}, {{0, 209}, {212, 207}, {422, 194}}},
        // one pane fills the column whatever its size
        {300, 3, {50}, {300}, {{0, 300}}},
        // two panes, thick bar
        {200, 5, {100, 100}, {100, 100}, {{0, 98}, {103, 98}}},
        // the last pane cannot go below 0 (no 16-bit wrap to a huge size)
        {100, 3, {80, 60, 10}, {80, 60, 0}, {{0, 79}, {82, 57}, {142, 0}}},
    };
    for (const Case &c : cases) {
        PaneLayout l = column(c.length, c.sizes, c.thickness);
        l.fit();
        EXPECT_EQ(sizesOf(l), c.fitted) << c.length;
        EXPECT_EQ(l.spans(), c.spans) << c.length;
    }
}

TEST(PaneLayout, PaneSizeWriterSharesWithNextPaneWithinMinimums)
{
    struct Case {
        const char *what;
        std::vector<int> sizes, mins;
        int index, value;
        std::vector<int> expected;
    };
    // column 616, bar 3
    const Case cases[] = {
        {"grow the first pane", {210, 210, 196}, {23, 23, 23}, 0, 250, {250, 170, 196}},
        {"shrink a middle pane", {210, 210, 196}, {23, 23, 23}, 1, 100, {210, 100, 306}},
        {"next pane keeps its minimum plus the bar", {210, 210, 196}, {23, 23, 23}, 0, 600, {394, 26, 196}},
        {"own minimum", {210, 210, 196}, {23, 23, 23}, 1, 5, {210, 23, 383}},
        {"last pane alone changes nothing", {210, 210, 196}, {23, 23, 23}, 2, 50, {210, 210, 196}},
        {"zero minimum stands for twice the scroll-bar extent",
         {210, 210, 196},
         {0, 0, 0},
         0,
         600,
         {383, 37, 196}},
    };
    for (const Case &c : cases) {
        PaneLayout l = column(616, c.sizes, 3, c.mins);
        // Panes whose minimum is 0 are held at this value instead: in the last case pane 1 keeps
        // 34 + 3 = 37 and pane 0 gets 420 - 37 = 383.
        l.setZeroMinimum(34);
        // Only the pane and the one after it change, and their total stays the same: growing pane
        // 0 from 210 to 250 takes 40 from pane 1 (170); asking 600 stops where pane 1 keeps 23 +
        // 3, giving 420 - 26 = 394.
        l.setPaneSize(c.index, c.value);
        EXPECT_EQ(sizesOf(l), c.expected) << c.what;
    }

    PaneLayout single = column(300, {40});
    // A lone pane has no neighbour to share with, so after the call it holds the full 300.
    single.setPaneSize(0, 10);
    EXPECT_EQ(single.paneSize(0), 300);
}

TEST(PaneLayout, ColumnResize)
{
    struct Case {
        bool proportional;
        int from, to;
        std::vector<int> sizes, expected;
    };
    const Case cases[] = {
        {true, 616, 308, {210, 210, 196}, {105, 105, 98}}, // halving halves every pane
        {true, 616, 300, {210, 210, 196}, {102, 102, 96}}, // rounding: the last pane absorbs it
        {true, 616, 1232, {210, 210, 196}, {420, 420, 392}},
        {false, 616, 700, {210, 210, 196}, {210, 210, 280}}, // the last pane takes the change
        {true, 10, 50, {0, 0, 10}, {0, 0, 50}},
    };
    for (const Case &c : cases) {
        PaneLayout l = column(c.from, c.sizes);
        l.resizeColumn(c.to, c.proportional);
        EXPECT_EQ(sizesOf(l), c.expected) << c.from << "->" << c.to;
    }

    PaneLayout empty = column(0, {0, 0});
    empty.resizeColumn(100, true); // nothing to scale: fitting only
    EXPECT_EQ(sizesOf(empty), (std::vector<int>{0, 100}));
}

TEST(PaneLayout, AddingAndRemovingPanes)
{
    PaneLayout l;
    l.setLength(200);
    // A first pane asked for size 0 takes the whole length, 200.
    l.addPane(0, PaneOrientation::Horizontal);
    EXPECT_EQ(sizesOf(l), (std::vector<int>{200}));
    l.addPane(0, PaneOrientation::Horizontal); // 50, the first pane makes room
    EXPECT_EQ(sizesOf(l), (std::vector<int>{150, 50}));
    // The new pane's 60 comes from the others in proportion: 60 * 150 / 200 = 45 from the first
    // (105) and 60 * 50 / 200 = 15 from the second (35).
    l.addPane(60, PaneOrientation::Horizontal);
    EXPECT_EQ(sizesOf(l), (std::vector<int>{105, 35, 60}));

    PaneLayout side;
    side.setLength(400);
    side.addPane(100, PaneOrientation::Vertical, true);
    side.addPane(0, PaneOrientation::Vertical, true);
    EXPECT_EQ(side.paneSize(1), 75);

    PaneLayout p = column(600, {100, 200, 300});
    // The removed 200 is shared in proportion to the rest: 100 + 200 * 100 / 400 = 150 and 300 +
    // 150 = 450.
    p.removePane(1, /*proportional=*/true);
    EXPECT_EQ(sizesOf(p), (std::vector<int>{150, 450}));
    PaneLayout f = column(600, {100, 200, 300});
    // Not proportional: the freed 100 goes to the last pane, 300 + 100 = 400.
    f.removePane(0, /*proportional=*/false);
    EXPECT_EQ(sizesOf(f), (std::vector<int>{200, 400}));

    PaneLayout m = column(600, {100, 200, 300});
    // Sizes travel with their panes; the total is unchanged.
    m.movePane(2, 0);
    EXPECT_EQ(sizesOf(m), (std::vector<int>{300, 100, 200}));
}

TEST(PaneLayout, OrientationConversion)
{
    // 400 x 200, side by side, panes 100 and 300; stacked they share the height 200
    PaneLayout l;
    l.setLength(400);
    l.addPane(100, PaneOrientation::Vertical, true);
    l.addPane(300, PaneOrientation::Vertical, true);
    // Each size is scaled by 200 / 400: 100 becomes 50 and 300 becomes 150, and the length becomes
    // the new extent.
    l.convertSizes(400, 200);
    EXPECT_EQ(sizesOf(l), (std::vector<int>{50, 150}));
    EXPECT_EQ(l.length(), 200);
}

TEST(PaneLayout, BarHitsAndDragging)
{
    PaneLayout l = column(616, {210, 210, 196}, 3, {23, 23, 23});
    struct Hit {
        int point, bar;
    };
    // bar 0 at 210 spans 209..212, bar 1 at 420 spans 419..422
    const Hit hits[] = {{0, -1},   {208, -1}, {209, 0}, {210, 0},  {212, 0}, {213, -1},
                        {418, -1}, {419, 1},  {422, 1}, {423, -1}, {615, -1}};
    for (const Hit &h : hits)
        EXPECT_EQ(l.barAt(h.point), h.bar) << h.point;

    struct Clamp {
        int bar, point, clamped;
    };
    // Bar 0 can move from pane 0's minimum 23 up to 420 - 23 = 397 before bar 1; bar 1 from 210 +
    // 23 = 233 up to 616 - 23 = 593.
    const Clamp clamps[] = {{0, 300, 300}, {0, 0, 23}, {0, 600, 397}, {1, 215, 233}, {1, 610, 593}};
    for (const Clamp &c : clamps)
        EXPECT_EQ(l.clampDragPoint(c.bar, c.point), c.clamped) << c.bar << " " << c.point;

    struct Drop {
        int bar, point;
        std::vector<int> expected;
    };
    const Drop drops[] = {
        {0, 300, {300, 120, 196}},
        {1, 500, {210, 290, 116}},
        {0, 397, {394, 26, 196}}, // the lower pane keeps 23 pixels plus the bar
        {1, 233, {210, 23, 383}},
    };
    for (const Drop &d : drops) {
        // Each drop starts from a copy of the same layout, so the cases do not build on one
        // another.
        PaneLayout copy = l;
        // With bar 1 dropped at 500, pane 1 becomes 500 - 210 = 290 and the last pane takes the
        // rest, 406 - 290 = 116.
        copy.dropBar(d.bar, copy.clampDragPoint(d.bar, d.point));
        EXPECT_EQ(sizesOf(copy), d.expected) << d.bar << " " << d.point;
    }
}
