// The cluster palette and the dendrogram pictures, read back pixel by pixel: label colours by
// cluster, leaf order, solid and dotted brackets around the cut, the two horizontal scales and
// painting of a band only.

#include "platform/charts/Dendrogram.h"
#include "platform/charts/Palette.h"
#include "platform/text/Rounding.h"
#include "support/Ink.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <set>

using namespace corvanel;

namespace
{

// Four items a..d: (b,c) at 0.9, (a,d) at 0.6, then all at 0.2; leaves a d b c.
DendrogramInput fourItems(int nbClusters, bool bySimilarity)
{
    DendrogramInput in;
    // The leaves are given in the order the labels are expected to appear, top to bottom, so label
    // p should show the p-th name here.
    in.leaves = {"alpha", "delta", "beta", "gamma"};
    // Merges run from the highest level to the lowest, and the third one joins the two pairs by
    // naming one leaf of each.
    in.merges = {{"beta", "gamma", 0.9}, {"alpha", "delta", 0.6}, {"alpha", "beta", 0.2}};
    // Alpha and delta form cluster 1 and beta and gamma form cluster 2, so a cut into two clusters
    // falls exactly at the last merge.
    in.clusters = {{"alpha", 1}, {"delta", 1}, {"beta", 2}, {"gamma", 2}};
    in.nbClusters = nbClusters;
    in.fontSize = 12;
    in.bySimilarity = bySimilarity;
    in.title = "SIMILARITY INDEX: JACCARD";
    return in;
}

// Collects the distinct RGB values in a rectangle, with alpha masked off so that opaque black
// compares as 0. The rectangle is first clipped to the image, so a rectangle lying wholly outside
// it yields an empty set.
std::set<QRgb> coloursIn(const QImage &image, const QRect &rect)
{
    std::set<QRgb> out;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            out.insert(image.pixel(x, y) & 0xFFFFFF);
    return out;
}

} // namespace

// The cases pin that only the whole part of x counts and that it wraps every 20: 21 and 21.9 give
// the colour of 1, 39 gives that of 19, and 2.999 gives that of 2. Meanwhile 0, 20 and the
// negative values -3 and -19.5 all give the colour of 0.
TEST(Palette, TwentyColoursByWholePart)
{
    struct Case {
        double x;
        QColor expected;
    };
    for (const Case &c :
         {Case{1, QColor(255, 0, 0)}, Case{0, QColor(0, 183, 183)}, Case{20, QColor(0, 183, 183)},
          Case{21, QColor(255, 0, 0)}, Case{21.9, QColor(255, 0, 0)}, Case{-3, QColor(0, 183, 183)},
          Case{-19.5, QColor(0, 183, 183)}, Case{7, QColor(249, 210, 0)}, Case{14, QColor(245, 105, 75)},
          Case{19, QColor(0, 0, 0)}, Case{39, QColor(0, 0, 0)}, Case{2.999, QColor(0, 0, 255)}})
        EXPECT_EQ(PaletteColor(c.x), c.expected) << c.x;
}

TEST(Dendrogram, LabelsInLeafOrderColouredByCluster)
{
    const DendrogramLayout l = LayoutDendrogram(fourItems(2, false), 400, 50);
    const QImage image = RenderDendrogram(l);
    ASSERT_EQ(l.labels.size(), 4u);
    // With three merges the picture is eight row steps high, whatever rowStep is, and exactly the
    // 400 pixels wide that were asked for.
    EXPECT_EQ(l.size, QSize(400, 8 * l.rowStep)) << "(merges + 5) row steps";
    const QStringList order = {"alpha", "delta", "beta", "gamma"};
    for (int p = 0; p < 4; ++p) {
        const auto &label = l.labels[std::size_t(p)];
        EXPECT_EQ(label.text, order[p]);
        // rect.right() is inclusive, so right() + 1 is the first column after the text, and it
        // must fall 5 px short of treeLeft.
        EXPECT_EQ(label.rect.right() + 1, l.treeLeft - 5) << "right-aligned at the tree's left";
        if (p > 0) {
            // Consecutive labels are exactly one rowStep apart.
            EXPECT_EQ(label.rect.top() - l.labels[std::size_t(p - 1)].rect.top(), l.rowStep);
        }
        // Anti-aliased letters: pixels mixed of the cluster's colour and the white paper.
        const QColor own = PaletteColor(p < 2 ? 1 : 2), other = PaletteColor(p < 2 ? 2 : 1);
        // The first two leaves belong to cluster 1 and the last two to cluster 2. Each label must
        // show ink in its own cluster's colour and none in the other's.
        EXPECT_GT(testutil::inkCount(image, label.rect, own), 0) << label.text.toStdString();
        EXPECT_EQ(testutil::inkCount(image, label.rect, other), 0) << label.text.toStdString();
    }
    // A label without a cluster keeps the colour of the one before it.
    DendrogramInput in = fourItems(2, false);
    // Removing beta's cluster leaves position 2 without one, so it takes delta's cluster-1 colour,
    // while gamma after it still shows cluster 2.
    in.clusters.remove("beta");
    const DendrogramLayout l2 = LayoutDendrogram(in, 400, 50);
    EXPECT_EQ(l2.labels[2].colour, PaletteColor(1));
    EXPECT_EQ(l2.labels[3].colour, PaletteColor(2));
}

TEST(Dendrogram, BracketsAboveTheCutAreDottedSilver)
{
    struct Case {
        int nbClusters;
        std::vector<bool> dotted;
    };
    for (const Case &c :
         {Case{1, {false, false, false}}, Case{2, {false, false, true}}, Case{4, {true, true, true}}}) {
        // For each merge from first to last, the case says whether its bracket is dotted. In these
        // cases, with k clusters the last k-1 merges are dotted: one cluster dots none, two dot
        // only the final merge and four dot all three.
        const DendrogramLayout l = LayoutDendrogram(fourItems(c.nbClusters, false), 400, 50);
        const QImage image = RenderDendrogram(l);
        ASSERT_EQ(l.brackets.size(), 3u);
        for (std::size_t s = 0; s < 3; ++s) {
            const auto &b = l.brackets[s];
            EXPECT_EQ(b.dotted, c.dotted[s]) << c.nbClusters << " " << s;
            // The upper part of the join line (the next bracket meets it in the middle): black
            // when solid; silver and white (dots) when dotted.
            const std::set<QRgb> seen =
                coloursIn(image, QRect(b.xJoin, std::min(b.y1, b.y2) + 1, 1, std::abs(b.y2 - b.y1) / 3));
            // The sampled column starts one pixel below the bracket's upper end and spans a third
            // of its height, so it stays clear of the midpoint where the next bracket attaches.
            // For example, y1 30 and y2 60 sample rows 31 to 40.
            if (c.dotted[s]) {
                // A dotted line must show both 0xC0C0C0 silver and white gaps, and no black at
                // all.
                EXPECT_TRUE(seen.count(0xC0C0C0));
                EXPECT_TRUE(seen.count(0xFFFFFF));
                EXPECT_FALSE(seen.count(0x000000));
            } else {
                // A solid join must be pure black over the whole sample, with no anti-aliased
                // grey.
                EXPECT_EQ(seen, std::set<QRgb>({0x000000}));
            }
        }
    }
}

TEST(Dendrogram, JoinsFollowTheScaleOrTheMergeNumber)
{
    const DendrogramLayout order = LayoutDendrogram(fourItems(1, false), 500, 50);
    const int W = order.treeWidth;
    // The tree runs from treeLeft to 25 px short of the 500 px width that was asked for.
    EXPECT_EQ(W, 500 - (order.treeLeft + 25));
    // In merge order (bySimilarity false), merge s of 3 joins at s/3 of the tree width, rounded.
    // With W 300, the merges join 100, 200 and 300 px right of treeLeft.
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(order.brackets[std::size_t(s - 1)].xJoin, order.treeLeft + qRound(double(s) * W / 3));
    EXPECT_EQ(order.brackets[2].xJoin, order.treeLeft + W) << "the last merge at the right end";
    // (b,c) nodes at y between their rows; the next bracket starts from the node's join.
    const auto &bc = order.brackets[0];
    // Leaf p's row lies at (p + 1) row steps, so beta at position 2 sits at 3 rowStep and gamma at
    // 4.
    EXPECT_EQ(bc.y1, 3 * order.rowStep);
    EXPECT_EQ(bc.y2, 4 * order.rowStep);
    EXPECT_EQ(order.brackets[2].x2, bc.xJoin);
    // The (b,c) node sits halfway between its leaves at 3.5 row steps, rounded half to even by
    // Round. A rowStep of 15 gives 52.5, stored as 52, where qRound would give 53.
    EXPECT_EQ(order.brackets[2].y2, int(Round(3.5 * order.rowStep))) << "halves to even";

    DendrogramInput in = fourItems(1, true);
    in.merges[0].level = 1.0;
    in.merges[2].level = 0.0;
    const DendrogramLayout sim = LayoutDendrogram(in, 500, 50);
    // On the similarity scale, level 1.0 lands 5 px right of treeLeft.
    EXPECT_EQ(sim.brackets[0].xJoin, sim.treeLeft + 5);
    // Level 0.0 lands W·(1 − 0.02/1.02) past treeLeft + 5. For W 400 that is 392.16 + 5, which
    // rounds to 397, short of the tick at 400.
    EXPECT_EQ(sim.brackets[2].xJoin, qRound(sim.treeWidth * (1 - 0.02 / 1.02) + sim.treeLeft + 5));
    EXPECT_LT(sim.brackets[2].xJoin, sim.treeLeft + sim.treeWidth) << "short of the 0.0 tick";
    const QImage image = RenderDendrogram(sim);
    // The axis line and its six ticks.
    EXPECT_EQ(coloursIn(image, QRect(sim.treeLeft + 3, sim.axisY, sim.treeWidth - 6, 1)),
              std::set<QRgb>({0}));
    // Six ticks sit at each fifth of W, from treeLeft to treeLeft + W, and each is black two rows
    // below axisY.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(image.pixel(sim.treeLeft + qRound(sim.treeWidth * 0.2 * i), sim.axisY + 2) & 0xFFFFFF, 0u)
            << i;
    // The title sits below the leaves, at 3 merges plus 4 row steps with the similarity axis and 3
    // plus 2 in merge order.
    EXPECT_EQ(sim.titleAt.y(), (3 + 4) * sim.rowStep);
    EXPECT_EQ(order.titleAt.y(), (3 + 2) * order.rowStep);
}

TEST(Dendrogram, ManyLeavesGrowDownAndABandPaintsOnlyItself)
{
    DendrogramInput in;
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        in.leaves.append(QStringLiteral("item %1").arg(i));
        in.clusters.insert(in.leaves.back(), i % 5);
    }
    // Each merge joins leaf 0 with leaf i at the falling level 1 − i/300, giving 299 merges and a
    // height of 304 row steps.
    for (int i = 1; i < n; ++i)
        in.merges.push_back({in.leaves[0], in.leaves[i], 1.0 - i / double(n)});
    in.nbClusters = 5;
    const DendrogramLayout l = LayoutDendrogram(in, 300, 200);
    EXPECT_EQ(l.size.height(), (n - 1 + 5) * l.rowStep);
    const QImage full = RenderDendrogram(l);
    // The image starts filled with the marker 0x010203, so any pixel painted outside the band
    // would show up as a different colour.
    QImage part(l.size, QImage::Format_RGB32);
    part.fill(QColor(1, 2, 3));
    // The band covers rows 2000 to 2299 across the full width.
    const QRect band(0, 2000, l.size.width(), 300);
    {
        QPainter painter(&part);
        // Both the painter's clip and the band passed to DrawDendrogram limit drawing to the band.
        painter.setClipRect(band);
        DrawDendrogram(painter, l, band);
    }
    // Inside the band, the partial paint must match the full render pixel for pixel.
    EXPECT_EQ(part.copy(band), full.copy(band));
    // Roughly ten rows on each side of the band go unchecked, and beyond them every pixel must
    // still be the marker. The lower rectangle is clipped to the image by coloursIn.
    EXPECT_EQ(coloursIn(part, QRect(0, 0, l.size.width(), 1990)), std::set<QRgb>({0x010203}));
    EXPECT_EQ(coloursIn(part, QRect(0, 2310, l.size.width(), 1000)), std::set<QRgb>({0x010203}));
}
