/*
 * Keeps paragraph borders as string properties on block formats and folds their room into the
 * block margins, so the layout leaves space for them. It then paints them over a laid-out
 * document, joining adjacent paragraphs with equal borders into one box. BordersOf and BorderRoom
 * read the properties; SetBorders and SetOwnMargins write them while keeping the paragraph's own
 * margins apart from the border room.
 */
#include "platform/richtext/ParagraphBorders.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvanel
{

namespace
{

// 1440 twips make an inch, so 15 twips are one pixel at 96 dpi.
constexpr double BorderTwipsPerPixel = 15;
// One side of the borders a block format holds: "style width space colour", the colour as
// "#rrggbb" or "auto".
constexpr int BorderProperty = QTextFormat::UserProperty + 100; // + RtfBorders::Side

QString sideText(const ParagraphBorder &b)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(int(b.style))
        .arg(b.widthTwips)
        .arg(b.spaceTwips)
        .arg(b.color.isValid() ? b.color.name() : QStringLiteral("auto"));
}

ParagraphBorder sideOf(const QString &text)
{
    ParagraphBorder b;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Any text without exactly four fields gives a default-constructed side.
    if (parts.size() != 4)
        return b;
    // Style, width and space are clamped, so a damaged property still gives a drawable border.
    b.style = RtfBorder::Style(std::clamp(parts[0].toInt(), 0, int(RtfBorder::Dotted)));
    b.widthTwips = std::clamp(parts[1].toInt(), 0, 255);
    b.spaceTwips = std::clamp(parts[2].toInt(), 0, 2000);
    if (parts[3] != QLatin1String("auto"))
        b.color = QColor(parts[3]);
    return b;
}

// The room of one side: its lines and their space to the text.
double room(const ParagraphBorder &b)
{
    // For example, a single 30-twip line with 60 twips of space takes 2 + 4 = 6 pixels.
    return b.style == RtfBorder::None ? 0 : b.thickness() + b.spaceTwips / BorderTwipsPerPixel;
}

QMarginsF roomOf(const ParagraphBorders &borders)
{
    const auto &s = borders.sides;
    return QMarginsF(room(s[RtfBorders::Left]), room(s[RtfBorders::Top]), room(s[RtfBorders::Right]),
                     room(s[RtfBorders::Bottom]));
}

QMarginsF marginsOf(const QTextBlockFormat &f)
{
    return QMarginsF(f.leftMargin(), f.topMargin(), f.rightMargin(), f.bottomMargin());
}

void setMargins(QTextBlockFormat &f, const QMarginsF &m)
{
    f.setLeftMargin(std::max(0.0, m.left()));
    f.setTopMargin(std::max(0.0, m.top()));
    f.setRightMargin(std::max(0.0, m.right()));
    f.setBottomMargin(std::max(0.0, m.bottom()));
}

// A side's lines between from and to along the side, its outer edge at outer, growing inwards
// by direction (+1 or -1); horizontal for the top and bottom sides.
void drawSide(QPainter &p, const ParagraphBorder &b, bool horizontal, double outer, int direction,
              double from, double to, const QColor &automatic)
{
    const QColor color = b.color.isValid() ? b.color : automatic;
    const double w = b.lineWidth();
    const auto band = [&](double at, double width) {
        const double a = direction > 0 ? at : at - width;
        p.fillRect(horizontal ? QRectF(from, a, to - from, width) : QRectF(a, from, width, to - from), color);
    };
    switch (b.style) {
    case RtfBorder::None:
        return;
    case RtfBorder::Double:
        band(outer, w);
        band(outer + direction * 2 * w, w);
        return;
    case RtfBorder::Dotted: {
        QPen pen(color, w, Qt::DotLine, Qt::FlatCap);
        p.save();
        p.setPen(pen);
        const double mid = outer + direction * w / 2;
        if (horizontal)
            p.drawLine(QPointF(from, mid), QPointF(to, mid));
        else
            p.drawLine(QPointF(mid, from), QPointF(mid, to));
        p.restore();
        return;
    }
    default:
        band(outer, b.thickness());
        return;
    }
}

// Where a block's borders stand: the box round its text and room, in layout coordinates.
std::optional<QRectF> boxOf(const QTextDocument &doc, const QTextBlock &block, const QTextBlockFormat &f)
{
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return std::nullopt;
    const QPointF at = doc.documentLayout()->blockBoundingRect(block).topLeft();
    const QTextLine first = layout->lineAt(0), last = layout->lineAt(layout->lineCount() - 1);
    // The first line's indent is taken back off its x, so the box starts at the block's left edge.
    // The box runs from the first line's top to the last line's bottom.
    const QRectF text(at.x() + first.x() - f.textIndent(), at.y() + first.y(), first.width() + f.textIndent(),
                      last.y() + last.height() - first.y());
    // The room lies inside the block margins, so growing by it puts the box edges on the borders'
    // outer edges.
    return text.marginsAdded(BorderRoom(f));
}

} // namespace

double ParagraphBorder::lineWidth() const
{
    // Never thinner than one pixel: 15 twips or less gives 1, 45 gives 3.
    return std::max(1.0, widthTwips / BorderTwipsPerPixel);
}

double ParagraphBorder::thickness() const
{
    switch (style) {
    case RtfBorder::None:
        return 0;
    case RtfBorder::Double:
        // Line, gap, line, matching drawSide's bands at outer and outer + 2w.
        return 3 * lineWidth();
    case RtfBorder::Thick:
        return 2 * lineWidth();
    default:
        return lineWidth();
    }
}

bool ParagraphBorders::any() const
{
    return std::any_of(sides.begin(), sides.end(),
                       [](const ParagraphBorder &b) { return b.style != RtfBorder::None; });
}

ParagraphBorders BordersOf(const QTextBlockFormat &format)
{
    ParagraphBorders borders;
    for (std::size_t i = 0; i < borders.sides.size(); ++i)
        if (format.hasProperty(BorderProperty + int(i)))
            borders.sides[i] = sideOf(format.stringProperty(BorderProperty + int(i)));
    return borders;
}

QMarginsF BorderRoom(const QTextBlockFormat &format)
{
    return roomOf(BordersOf(format));
}

QMarginsF OwnMargins(const QTextBlockFormat &format)
{
    // The stored margins hold the border room too; taking it off gives the paragraph's own
    // margins, never below 0.
    const QMarginsF m = marginsOf(format) - BorderRoom(format);
    return QMarginsF(std::max(0.0, m.left()), std::max(0.0, m.top()), std::max(0.0, m.right()),
                     std::max(0.0, m.bottom()));
}

void SetOwnMargins(QTextBlockFormat &format, const QMarginsF &margins)
{
    setMargins(format, margins + BorderRoom(format));
}

void SetBorders(QTextBlockFormat &format, const ParagraphBorders &borders)
{
    // Read before the properties change, because OwnMargins subtracts the room of the borders
    // stored now; the new room is added afterwards.
    const QMarginsF own = OwnMargins(format);
    for (std::size_t i = 0; i < borders.sides.size(); ++i) {
        // A side without a style drops its property, so BordersOf and the painter's quick test see
        // no border there.
        if (borders.sides[i].style == RtfBorder::None)
            format.clearProperty(BorderProperty + int(i));
        else
            format.setProperty(BorderProperty + int(i), sideText(borders.sides[i]));
    }
    setMargins(format, own + roomOf(borders));
}

void PaintParagraphBorders(QPainter &painter, const QTextDocument &document, const QRectF &clip,
                           const QColor &text)
{
    // Most documents have no borders: their formats say so at once.
    const auto bordered = [](const QTextFormat &f) {
        for (int side = 0; side < 4; ++side)
            if (f.hasProperty(BorderProperty + side))
                return true;
        return false;
    };
    // Finding no block format with a border property skips the walk over blocks.
    const QList<QTextFormat> formats = document.allFormats();
    const bool any = std::any_of(formats.begin(), formats.end(),
                                 [&](const QTextFormat &f) { return f.isBlockFormat() && bordered(f); });
    if (!any)
        return;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    // From the paragraph at the clip's top (and the one before, whose box joins it) down.
    const int at = layout->hitTest(clip.topLeft(), Qt::FuzzyHit);
    QTextBlock block = document.findBlock(std::max(0, at));
    // The block above may be joined to this one, so its box can reach into the clip.
    if (block.previous().isValid())
        block = block.previous();
    QTextFrame *const root = document.rootFrame();
    std::optional<QRectF> previousBox;
    ParagraphBorders previous;
    for (; block.isValid(); block = block.next()) {
        const QTextBlockFormat f = block.blockFormat();
        const ParagraphBorders borders = BordersOf(f);
        const std::optional<QRectF> box = borders.any() ? boxOf(document, block, f) : std::nullopt;
        if (!box) {
            // Only blocks of the root frame end the walk; blocks in nested frames such as table
            // cells do not.
            if (layout->blockBoundingRect(block).top() > clip.bottom() &&
                document.frameAt(block.position()) == root)
                break;
            // Reset so the next bordered block does not join across this one.
            previousBox.reset();
            continue;
        }
        // Paragraphs in a row with the same borders and width share one box, as word processors
        // draw them: no line between them, their side lines joined.
        const auto sameColumn = [&](const QRectF &other) {
            return std::abs(other.left() - box->left()) < 0.5 && std::abs(other.right() - box->right()) < 0.5;
        };
        // Joins only when the previous block had equal borders and its box has the same left and
        // right edges within half a pixel.
        const bool joinsPrevious = previousBox && previous == borders && sameColumn(*previousBox);
        const QTextBlock next = block.next();
        std::optional<QRectF> nextBox;
        if (next.isValid() && BordersOf(next.blockFormat()) == borders)
            nextBox = boxOf(document, next, next.blockFormat());
        const bool joinsNext = nextBox && sameColumn(*nextBox);
        // The first paragraph's top margin is not laid out: its top line stays on the page.
        const double top = std::max(box->top(), 0.0);
        // A joined box runs down to the next box's top, so the side lines bridge the space between
        // the paragraphs.
        const double bottom = joinsNext ? std::max(box->bottom(), nextBox->top()) : box->bottom();
        const auto &s = borders.sides;
        // Draws only when the box meets the clip.
        if (QRectF(box->left(), top, box->width(), bottom - top).intersects(clip)) {
            // Inside a joined run, only the first box gets a top line and only the last gets a
            // bottom line.
            if (!joinsPrevious)
                drawSide(painter, s[RtfBorders::Top], true, top, +1, box->left(), box->right(), text);
            if (!joinsNext)
                drawSide(painter, s[RtfBorders::Bottom], true, box->bottom(), -1, box->left(), box->right(),
                         text);
            drawSide(painter, s[RtfBorders::Left], false, box->left(), +1, top, bottom, text);
            drawSide(painter, s[RtfBorders::Right], false, box->right(), -1, top, bottom, text);
        }
        // A bordered root-frame block below the clip ends the walk once its own box has been
        // handled.
        if (box->top() > clip.bottom() && document.frameAt(block.position()) == root)
            break;
        previousBox = box;
        previous = borders;
    }
}

} // namespace corvanel
