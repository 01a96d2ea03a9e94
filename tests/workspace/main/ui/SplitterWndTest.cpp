/*
 * Tests TSplitterWnd and its TPane children: defaults, how pane sizes map to pane geometry,
 * dragging a bar with mouse events, resizing the splitter, switching orientation, panes leaving or
 * reordering, and loading. Column builds a stacked splitter of panes with a minimum of 23, sends
 * mouse events to it and reads back the sizes. Each PaneSize includes the bar after the pane, and
 * the last pane takes the length that remains.
 */
#include "workspace/main/ui/SplitterWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace corvanel;

namespace
{

// The main window's column: 200 x 616, stacked panes of minimum 23, bar 3.
struct Column {
    // Owns the splitter, and the splitter owns the panes as their Qt parent.
    std::unique_ptr<TSplitterWnd> splitter = std::make_unique<TSplitterWnd>();
    // Non-owning pointers, in the order the panes joined.
    std::vector<TPane *> panes;

    Column(int count, int width = 200, int height = 616)
    {
        splitter->SetOrientation(TSplitterWnd::swHorizontal);
        splitter->resize(width, height);
        for (int i = 0; i < count; ++i) {
            auto *p = new TPane(splitter.get());
            p->SetMinPaneSize(23);
            p->SetSplitterWnd(splitter.get());
            panes.push_back(p);
        }
        splitter->show(); // size changes reach a visible control at once
    }
    std::vector<int> sizes() const
    {
        std::vector<int> s;
        for (TPane *p : panes)
            s.push_back(p->PaneSize());
        return s;
    }
    // The event is sent straight to the splitter at x=50 and the given y; the button is always
    // left, and buttons carries the held state, NoButton on release.
    void mouse(QEvent::Type type, int y, Qt::MouseButtons buttons)
    {
        const QPointF pos(50, y);
        QMouseEvent e(type, pos, splitter->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(splitter.get(), &e);
    }
};

} // namespace

TEST(SplitterWnd, DefaultsAndPaneGeometry)
{
    TSplitterWnd plain;
    EXPECT_EQ(plain.size(), QSize(400, 200));
    EXPECT_EQ(plain.Orientation(), TSplitterWnd::swVertical);
    EXPECT_EQ(plain.Thickness(), 3);
    EXPECT_TRUE(plain.ProportionalResize);
    EXPECT_TRUE(plain.AllowSizing);

    Column c(3);
    c.panes[0]->SetPaneSize(210);
    c.panes[1]->SetPaneSize(210);
    // The last pane takes what remains: 616 - 210 - 210 = 196.
    EXPECT_EQ(c.sizes(), (std::vector<int>{210, 210, 196}));
    // The bar straddles each boundary. The boundary at 210 puts the bar on 209 to 211, so pane 0
    // is 209 high and pane 1 starts at 212. The middle pane loses 3 pixels (207) and the last 2
    // (616 - 422 = 194).
    EXPECT_EQ(c.panes[0]->geometry(), QRect(0, 0, 200, 209));
    EXPECT_EQ(c.panes[1]->geometry(), QRect(0, 212, 200, 207));
    EXPECT_EQ(c.panes[2]->geometry(), QRect(0, 422, 200, 194));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.panes[i]->PaneIndex(), i);
    EXPECT_EQ(c.splitter->GetPane(2), c.panes[2]);
    // An index past the last pane gives null.
    EXPECT_EQ(c.splitter->GetPane(3), nullptr);
}

TEST(SplitterWnd, DraggingABarStopsAtTheNeighboursMinimum)
{
    Column c(3);
    c.panes[0]->SetPaneSize(210);
    c.panes[1]->SetPaneSize(210);
    QSignalSpy resized(c.splitter.get(), &TSplitterWnd::PaneResize);

    c.mouse(QEvent::MouseButtonPress, 210, Qt::LeftButton);
    EXPECT_EQ(c.splitter->DraggedBar(), 0);
    EXPECT_FALSE(c.splitter->FeedbackRect().isEmpty());
    c.mouse(QEvent::MouseMove, 610, Qt::LeftButton); // far beyond the next pane
    // The feedback stops 23 pixels short of the next boundary at 420, 420 - 23 = 397, and is drawn
    // from one pixel above it.
    EXPECT_EQ(c.splitter->FeedbackRect().top(), 397 - 1);
    c.mouse(QEvent::MouseButtonRelease, 610, Qt::NoButton);

    // The middle pane keeps its 23 pixels plus the 3 of the bar, 26, and the first grows to 420 -
    // 26 = 394; the last pane is untouched.
    EXPECT_EQ(c.sizes(), (std::vector<int>{394, 26, 196})); // 23 pixels plus the bar
    EXPECT_EQ(c.panes[1]->height(), 23);
    EXPECT_EQ(resized.count(), 1);
    EXPECT_EQ(c.splitter->DraggedBar(), -1);
    EXPECT_TRUE(c.splitter->FeedbackRect().isEmpty());
}

TEST(SplitterWnd, PressOutsideEveryBarDoesNothing)
{
    Column c(3);
    const std::vector<int> before = c.sizes();
    bool drawn = false;
    QObject::connect(c.splitter.get(), &TSplitterWnd::DrawDragRect,
                     [&](TSplitterWnd *, const QRect &, bool *) { drawn = true; });
    // y = 100 lies inside pane 0, away from any bar.
    c.mouse(QEvent::MouseButtonPress, 100, Qt::LeftButton);
    c.mouse(QEvent::MouseMove, 300, Qt::LeftButton);
    c.mouse(QEvent::MouseButtonRelease, 300, Qt::NoButton);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(c.sizes(), before);

    c.splitter->AllowSizing = false;
    const int bar = c.sizes()[0];
    // Pressed right on a bar, yet no drag starts once AllowSizing is off.
    c.mouse(QEvent::MouseButtonPress, bar, Qt::LeftButton);
    EXPECT_EQ(c.splitter->DraggedBar(), -1);
}

TEST(SplitterWnd, OwnerDrawSuppressesTheDefaultFeedback)
{
    Column c(2);
    QRect seen;
    QObject::connect(c.splitter.get(), &TSplitterWnd::DrawDragRect,
                     [&](TSplitterWnd *, const QRect &r, bool *ownerDraw) {
                         seen = r;
                         *ownerDraw = false;
                     });
    const int bar = c.sizes()[0];
    c.mouse(QEvent::MouseButtonPress, bar, Qt::LeftButton);
    // The rectangle spans the full width, starts one pixel above the boundary and is 4 high.
    EXPECT_EQ(seen, QRect(0, bar - 1, 200, 4));
    EXPECT_TRUE(c.splitter->FeedbackRect().isEmpty());
    c.mouse(QEvent::MouseButtonRelease, bar, Qt::NoButton);
}

TEST(SplitterWnd, ResizingTheColumnSpreadsOverThePanes)
{
    Column c(3);
    c.panes[0]->SetPaneSize(210);
    c.panes[1]->SetPaneSize(210);
    c.splitter->resize(200, 308);
    // Proportional: halving 616 to 308 halves the first two sizes to 105 each, and the last takes
    // 308 - 210 = 98.
    EXPECT_EQ(c.sizes(), (std::vector<int>{105, 105, 98}));

    c.splitter->ProportionalResize = false;
    c.splitter->resize(200, 400);
    // Without proportional resizing the first panes keep their sizes and the last takes all of the
    // change: 400 - 210 = 190.
    EXPECT_EQ(c.sizes(), (std::vector<int>{105, 105, 190}));
    EXPECT_EQ(c.panes[2]->geometry().bottom(), 399); // the panes and bars fill the column
}

TEST(SplitterWnd, OrientationConvertsSizesAndCursor)
{
    TSplitterWnd s; // 400 x 200, side by side
    auto *a = new TPane(&s);
    a->SetSplitterWnd(&s);
    auto *b = new TPane(&s);
    b->SetSplitterWnd(&s);
    a->SetPaneSize(100);
    // The default splitter is 400 long side by side, so the second pane gets 400 - 100 = 300.
    EXPECT_EQ(b->PaneSize(), 300);
    EXPECT_EQ(s.cursor().shape(), Qt::SplitHCursor);

    s.SetOrientation(TSplitterWnd::swHorizontal);
    // Sizes are scaled to the new length of 200: 100 of 400 becomes 50, and 300 becomes 150.
    EXPECT_EQ(a->PaneSize(), 50);
    EXPECT_EQ(b->PaneSize(), 150);
    EXPECT_EQ(s.cursor().shape(), Qt::SplitVCursor);
    // Pane a is 50 - 1 = 49 high, one pixel going to the bar.
    EXPECT_EQ(a->geometry(), QRect(0, 0, 400, 49));

    // The split cursor shows over the bars only: the panes and what they hold keep the arrow.
    QWidget inside(a);
    EXPECT_EQ(inside.cursor().shape(), Qt::ArrowCursor);
}

TEST(SplitterWnd, PanesLeaveAndReorder)
{
    Column c(3);
    c.panes[0]->SetPaneSize(200);
    c.panes[1]->SetPaneSize(200);
    // Moving pane 1 to index 0 shifts pane 0 to index 1.
    c.panes[1]->SetPaneIndex(0);
    EXPECT_EQ(c.panes[1]->PaneIndex(), 0);
    EXPECT_EQ(c.panes[0]->PaneIndex(), 1);
    EXPECT_EQ(c.splitter->GetPane(0), c.panes[1]);

    c.panes[2]->SetSplitterWnd(nullptr);
    EXPECT_EQ(c.panes[2]->PaneIndex(), -1);
    EXPECT_EQ(c.splitter->PaneCount(), 2);
    // A leaving pane's length is shared out, so the two remaining panes still fill the 616.
    EXPECT_EQ(c.panes[0]->PaneSize() + c.panes[1]->PaneSize(), 616);
    c.panes[2]->SetSplitterWnd(c.splitter.get()); // back at the end
    EXPECT_EQ(c.panes[2]->PaneIndex(), 2);

    delete c.panes[0]; // a destroyed pane leaves its splitter
    c.panes.erase(c.panes.begin());
    EXPECT_EQ(c.splitter->PaneCount(), 2);
    EXPECT_EQ(c.panes[0]->PaneSize() + c.panes[1]->PaneSize(), 616);

    // A hidden column gets its resize event only when shown: a pane leaving it meanwhile
    // shares the column's present length.
    c.splitter->hide();
    c.splitter->resize(200, 400);
    c.panes[1]->SetSplitterWnd(nullptr);
    // The hidden column has not laid out for 400 yet, but the remaining pane still gets the
    // present length of 400.
    EXPECT_EQ(c.panes[0]->PaneSize(), 400);
}

TEST(SplitterWnd, WhileLoadingPanesKeepTheirStoredSizes)
{
    TSplitterWnd s;
    s.SetOrientation(TSplitterWnd::swHorizontal);
    s.resize(100, 300);
    s.BeginLoading();
    std::vector<TPane *> panes;
    for (int size : {100, 120, 90}) {
        auto *p = new TPane(&s);
        // A pane outside a splitter only stores its size.
        p->SetPaneSize(size); // before joining: only stored
        p->SetSplitterWnd(&s);
        panes.push_back(p);
    }
    EXPECT_EQ(panes[0]->PaneSize(), 100); // not rescaled while loading
    EXPECT_EQ(panes[1]->PaneSize(), 120);
    s.EndLoading(); // laid out once, the last pane fitted
    // EndLoading fits the last pane to what remains: 300 - 100 - 120 = 80.
    EXPECT_EQ(panes[2]->PaneSize(), 80);
    // The bar takes 220 to 222, so the pane starts at 222 and is 80 - 2 = 78 high.
    EXPECT_EQ(panes[2]->geometry(), QRect(0, 222, 100, 78));
}
