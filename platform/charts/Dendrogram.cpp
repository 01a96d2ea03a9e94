/*
 * Lays out a dendrogram picture from leaf names and an ordered list of merges, then paints all of
 * it or a horizontal band of it. LayoutDendrogram computes everything in pixels once: the
 * right-aligned leaf labels, one bracket per merge, the title position and the optional 1.0-to-0.0
 * similarity axis. DrawDendrogram only paints that layout, clipped to the band it is given, and
 * RenderDendrogram paints the whole of it into an image. Leaf, cluster and merge names are matched
 * without regard to case.
 */
#include "platform/charts/Dendrogram.h"

#include "platform/charts/Palette.h"
#include "platform/text/Rounding.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace corvanel
{

namespace
{

// Metrics as a 96 dpi picture has them, whatever the screen.
QFontMetrics pictureMetrics(const QFont &font)
{
    // The one image is made on the first call and reused by every later one.
    static QImage device(1, 1, QImage::Format_RGB32);
    return QFontMetrics(font, &device);
}

} // namespace

// The box of the bracket's three lines, grown by one pixel on each side so that a line lying on an
// edge of the band still counts as inside it.
QRect DendrogramLayout::Bracket::bounds() const
{
    const int left = std::min({x1, x2, xJoin}), right = std::max({x1, x2, xJoin});
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-1, -1, 1, 1);
}

DendrogramLayout LayoutDendrogram(const DendrogramInput &input, int width, int minHeight)
{
    DendrogramLayout out;
    const int n = int(input.leaves.size());
    const int M = int(input.merges.size());
    out.font = QFont(QStringLiteral("Arial"));
    out.font.setPointSize(std::max(1, input.fontSize));
    const QFontMetrics fm = pictureMetrics(out.font);
    const int h = fm.height();
    // Leaf p (counted from 1) sits at y = p * r. A font 15 pixels high gives r = 18, and with 9
    // merges the picture is at least 14 * 18 = 252 pixels high. The M + 5 rows hold the axis at
    // row M + 2 and the title at row M + 2 or M + 4.
    const int r = int(Round(1.2 * h));
    out.rowStep = r;
    out.size = QSize(width, std::max((M + 5) * r, minHeight));

    QHash<QString, int> position;
    // A leaf name given twice keeps the later row.
    for (int p = 0; p < n; ++p)
        position.insert(input.leaves[p].toCaseFolded(), p + 1);
    QHash<QString, int> clusters;
    for (auto it = input.clusters.cbegin(); it != input.clusters.cend(); ++it)
        clusters.insert(it.key().toCaseFolded(), it.value());

    int labelWidth = 0;
    for (const QString &label : input.leaves)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(label));
    int treeLeft = labelWidth + 5;
    QColor colour(Qt::black);
    // The colour carries over: a leaf with no cluster entry takes the colour of the last earlier
    // leaf that had one, or black before the first.
    for (int p = 1; p <= n; ++p) {
        const QString &text = input.leaves[p - 1];
        const auto c = clusters.constFind(text.toCaseFolded());
        if (c != clusters.cend())
            colour = PaletteColor(c.value());
        const int w = fm.horizontalAdvance(text);
        out.labels.push_back({QRect(treeLeft - w, p * r - h / 2, w, h), text, colour});
    }
    // Five more pixels separate the labels from the tree, and W leaves 25 pixels free on the
    // right.
    treeLeft += 5;
    out.treeLeft = treeLeft;
    const int W = width - (treeLeft + 25);
    out.treeWidth = W;

    // Per row, the y and x where that row's current subtree ends. They start at the leaf's own row
    // and the tree's left edge, and later hold the join of the row's last merge.
    std::vector<int> ys(std::size_t(n) + 1), xs(std::size_t(n) + 1, treeLeft);
    for (int p = 1; p <= n; ++p)
        ys[std::size_t(p)] = p * r;
    bool dotted = false;
    for (int s = 1; s <= M; ++s) {
        // The last nbClusters - 1 merges are dotted: with M = 9 and 3 clusters, merges 8 and 9
        // are. The flag is set before the lookup, so a skipped merge still counts.
        if (s > M - (input.nbClusters - 1))
            dotted = true;
        const auto &m = input.merges[std::size_t(s - 1)];
        int p = position.value(m.first.toCaseFolded(), 0), q = position.value(m.second.toCaseFolded(), 0);
        // A merge naming an unknown leaf is skipped and draws nothing.
        if (p == 0 || q == 0)
            continue;
        if (p > q)
            std::swap(p, q);
        const int yA = ys[std::size_t(p)], yB = ys[std::size_t(q)];
        const int y = int(Round((yA + yB) * 0.5));
        // By similarity, a level of 1 puts the join 5 pixels right of treeLeft, and a level of 0
        // puts it at about 0.98 of W, matching the axis from 1.0 on the left to 0.0 on the right.
        // Otherwise merge s stands at s / M of W: with W = 500 and M = 10, the third merge is 150
        // pixels in.
        const int join = input.bySimilarity ? int(Round(W * (1 - (m.level + 0.02) / 1.02) + treeLeft + 5))
                                            : treeLeft + int(Round(double(s) * W / M));
        out.brackets.push_back({yA, yB, join, xs[std::size_t(p)], xs[std::size_t(q)], dotted});
        // Every row from p to q moves to the new join, so the leaf order must keep each merged
        // group on consecutive rows. The next merge of any of those rows then starts from this
        // join.
        for (int i = p; i <= q; ++i) {
            ys[std::size_t(i)] = y;
            xs[std::size_t(i)] = join;
        }
    }
    out.title = input.title;
    QFont bold = out.font;
    bold.setBold(true);
    const int titleWidth = pictureMetrics(bold).horizontalAdvance(input.title);
    // Centred over the tree, and below the axis when there is one.
    out.titleAt = QPoint(treeLeft + (W - titleWidth) / 2, (input.bySimilarity ? M + 4 : M + 2) * r);
    out.axis = input.bySimilarity;
    out.axisY = (M + 2) * r;
    return out;
}

void DrawDendrogramBracket(QPainter &painter, int y1, int y2, int xJoin, int x1, int x2)
{
    painter.drawLine(x1, y1, xJoin, y1);
    painter.drawLine(xJoin, y1, xJoin, y2);
    painter.drawLine(xJoin, y2, x2, y2);
}

void DrawDendrogram(QPainter &painter, const DendrogramLayout &layout, const QRect &band)
{
    const QRect area = band.intersected(QRect(QPoint(0, 0), layout.size));
    painter.save();
    painter.fillRect(area, Qt::white);
    painter.setFont(layout.font);
    const int r = layout.rowStep;
    // Labels lie in leaf order, one row step apart: only the rows in the band are visited.
    if (!layout.labels.empty() && r > 0) {
        // Label i lies near row i + 1, and two rows of margin on each side catch labels that
        // overhang a row boundary. For a band starting at y = 360 with r = 18, drawing starts at
        // label 18.
        const int firstRow = std::max(0, area.top() / r - 2);
        const int lastRow = std::min(int(layout.labels.size()) - 1, area.bottom() / r + 2);
        for (int i = firstRow; i <= lastRow; ++i) {
            const auto &l = layout.labels[std::size_t(i)];
            if (!l.rect.intersects(area))
                continue;
            painter.setPen(l.colour);
            painter.drawText(l.rect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, l.text);
        }
    }
    const QPen solid(Qt::black, 1, Qt::SolidLine, Qt::FlatCap);
    const QPen dotted(QColor(192, 192, 192), 1, Qt::DotLine, Qt::FlatCap);
    bool isDotted = false;
    painter.setPen(solid);
    // Brackets are not ordered by y, so each one is tested, and the pen changes only when the
    // dotted state does.
    for (const auto &b : layout.brackets) {
        if (!b.bounds().intersects(area))
            continue;
        if (b.dotted != isDotted) {
            painter.setPen(b.dotted ? dotted : solid);
            isDotted = b.dotted;
        }
        DrawDendrogramBracket(painter, b.y1, b.y2, b.xJoin, b.x1, b.x2);
    }
    painter.setPen(solid);
    QFont bold = layout.font;
    bold.setBold(true);
    const QFontMetrics fm = pictureMetrics(bold);
    const QRect titleRect(layout.titleAt, QSize(fm.horizontalAdvance(layout.title) + 2, fm.height()));
    if (titleRect.intersects(area)) {
        painter.setFont(bold);
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, layout.title);
        painter.setFont(layout.font);
    }
    // The axis band runs from one pixel above the line down two row steps, to the ticks and their
    // labels.
    if (layout.axis && QRect(0, layout.axisY - 1, layout.size.width(), r * 2 + 2).intersects(area)) {
        const int left = layout.treeLeft, W = layout.treeWidth, y = layout.axisY;
        painter.drawLine(left, y, left + W, y);
        const QFontMetrics nfm = pictureMetrics(layout.font);
        // Six ticks at fifths of W, labelled 1.0 down to 0.0, each r / 2 long with its value
        // centred below it.
        for (int i = 0; i <= 5; ++i) {
            const int x = left + int(Round(W * 0.2 * i));
            painter.drawLine(x, y, x, y + r / 2);
            const QString text = QString::number((10 - 2 * i) / 10.0, 'f', 1);
            const int w = nfm.horizontalAdvance(text);
            painter.drawText(QRect(x - w / 2 - 1, y + r / 2, w + 2, nfm.height()), Qt::AlignCenter, text);
        }
    }
    painter.restore();
}

QImage RenderDendrogram(const DendrogramLayout &layout)
{
    QImage image(layout.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawDendrogram(painter, layout, QRect(QPoint(0, 0), layout.size));
    return image;
}

} // namespace corvanel
