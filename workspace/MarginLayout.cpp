/*
 * Lays out the margin marks of coded text segments. Each extent becomes a mark with a bracket from
 * its top to its bottom pixel, a label sized by the width of its code text, and a colour looked up
 * by code or by coder. Marks are kept sorted by top, and PlaceSegments gives each one the lowest
 * free column and moves its label clear of earlier labels. LayoutSegments builds the whole list,
 * InsertSegment adds one mark and re-places only the marks from it onward, and SegmentAtPoint maps
 * a mouse point back to a mark.
 */
#include "workspace/MarginLayout.h"

#include "workspace/CodingName.h"

#include <algorithm>
#include <cmath>

namespace corvanel {

bool NameHasComment(const QString &name)
{
    // A mark that is the last character counts as no comment, so "X" plus the mark is false and
    // "X" plus the mark plus any text is true.
    const int i = name.indexOf(CodingCommentMark);
    return i >= 0 && i < name.size() - 1;
}

QString ColourKey(const QString &name, bool byCoder)
{
    if (!byCoder)
        return CodingCode(name);
    // By coder, the key is the text between the first '&' and the next '%' after it: "A&B%C" gives
    // "B". A name lacking either character gives an empty key.
    const int amp = name.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return QString();
    const int pct = name.indexOf(QLatin1Char('%'), amp + 1);
    return pct < 0 ? QString() : name.mid(amp + 1, pct - amp - 1);
}

void MarginColours::add(const QString &name, qint32 colour)
{
    // Keys are case-folded here and in colourOf, so lookups ignore case.
    m_map.insert(name.toCaseFolded(), colour);
}

qint32 MarginColours::colourOf(const QString &key) const
{
    // A key that was never added, including an empty one, gets MarginMissingColour.
    return m_map.value(key.toCaseFolded(), MarginMissingColour);
}

SegmentMark MakeSegmentMark(const CodingExtent &extent, int textHeight, const MarginColours &colours,
                            bool byCoder)
{
    SegmentMark m;
    m.name = extent.name;
    m.code = CodingCode(extent.name);
    m.hasComment = NameHasComment(extent.name);
    m.extent = extent;
    m.top = extent.startTopTwips / MarginTwipsPerPixel;
    // The end line's top and height are each converted on their own, and the mark ends one pixel
    // above the line below.
    m.bottom = extent.endTopTwips / MarginTwipsPerPixel + extent.endHeightTwips / MarginTwipsPerPixel - 1;
    // Centres the label on the bracket: top 100, bottom 140 and textHeight 14 give labelY 120 - 7
    // = 113.
    m.labelY = (m.top + m.bottom) / 2 - textHeight / 2;
    m.x = 5;
    m.colour = colours.colourOf(ColourKey(extent.name, byCoder));
    return m;
}

void PlaceSegments(std::vector<SegmentMark> &marks, int textHeight, int from)
{
    // Mark 0 is never placed by the loop; it is fixed in column 0 below.
    from = std::max(from, 1);
    for (size_t i = size_t(from); i < marks.size(); ++i) {
        SegmentMark &m = marks[i];
        // Back to the label place of column 0 before meeting the earlier marks.
        m.labelY = (m.top + m.bottom) / 2 - textHeight / 2;
        bool taken[MarginColumns] = {};
        for (size_t k = 0; k < i; ++k) {
            const SegmentMark &p = marks[k];
            // Each earlier label whose band from labelY to labelY + textHeight holds this label
            // pushes it down one text height. For example, an earlier label at 100 with height 14
            // moves one at 110 to 124. The earlier marks are checked once in list order.
            if (p.labelY <= m.labelY && m.labelY <= p.labelY + textHeight)
                m.labelY += textHeight;
            // The marks are sorted by top, so an earlier mark overlaps this one exactly when its
            // bottom reaches this top. Its column is then taken.
            if (p.bottom >= m.top) {
                const int c = p.x / MarginColumnWidth;
                if (c >= 0 && c < MarginColumns)
                    taken[c] = true;
            }
        }
        // The last column is the fallback shared by all overflowing marks, so only the columns
        // before it are searched for a free one.
        int column = MarginColumns - 1;
        for (int c = 0; c < MarginColumns - 1; ++c)
            if (!taken[c]) {
                column = c;
                break;
            }
        m.x = column * MarginColumnWidth + 5;
    }
    // Marks before `from` keep their places. A full placement (from 0 or 1) puts the first mark at
    // x 5 with its label centred.
    if (!marks.empty() && from <= 1) {
        SegmentMark &first = marks.front();
        first.x = 5;
        first.labelY = (first.top + first.bottom) / 2 - textHeight / 2;
    }
}

std::vector<SegmentMark> LayoutSegments(const std::vector<CodingExtent> &extents, int textHeight,
                                        const MarginColours &colours, const HiddenCodeSet &hidden,
                                        bool byCoder)
{
    std::vector<SegmentMark> marks;
    marks.reserve(extents.size());
    for (const CodingExtent &e : extents) {
        // Marks whose code is in the hidden set get no mark at all.
        if (!hidden.isEmpty() && hidden.contains(CodingCode(e.name)))
            continue;
        marks.push_back(MakeSegmentMark(e, textHeight, colours, byCoder));
    }
    // The sort is stable, so extents with the same top keep their given order. This is the order
    // InsertSegment reproduces.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const SegmentMark &a, const SegmentMark &b) { return a.top < b.top; });
    PlaceSegments(marks, textHeight, 0);
    return marks;
}

int InsertSegment(std::vector<SegmentMark> &marks, const CodingExtent &extent, int textHeight,
                  const MarginColours &colours, const HiddenCodeSet &hidden, bool byCoder)
{
    if (!hidden.isEmpty() && hidden.contains(CodingCode(extent.name)))
        return -1;
    SegmentMark m = MakeSegmentMark(extent, textHeight, colours, byCoder);
    // After every mark of the same top, as a stable sort of the list with it appended would put it.
    const auto at = std::upper_bound(marks.begin(), marks.end(), m.top,
                                     [](int top, const SegmentMark &s) { return top < s.top; });
    const int index = int(at - marks.begin());
    marks.insert(at, std::move(m));
    // Only the new mark and those after it are re-placed, because a mark's column and label depend
    // only on the marks before it.
    PlaceSegments(marks, textHeight, index);
    // The returned index is the new mark's position, or -1 when its code is hidden and nothing was
    // inserted.
    return index;
}

bool PointInRect(int x, int y, int left, int top, int right, int bottom)
{
    // All four edges count as inside.
    return x >= left && x <= right && y >= top && y <= bottom;
}

MarginHit SegmentAtPoint(const std::vector<SegmentMark> &marks, int x, int y, int textHeight,
                         const std::function<int(const QString &)> &textWidth)
{
    MarginHit hit;
    for (size_t i = 0; i < marks.size(); ++i) {
        const SegmentMark &m = marks[i];
        // Without a width function, the label box is zero wide and only its left edge line is hit.
        const int w = textWidth ? textWidth(m.code) : 0;
        // The first mark in list order whose label box or bracket strip (x + 2 to x + 6, top to
        // bottom) holds the point wins.
        const bool onLabel = PointInRect(x, y, m.x + 10, m.labelY, m.x + 10 + w, m.labelY + textHeight);
        const bool onBracket = PointInRect(x, y, m.x + 2, m.top, m.x + 6, m.bottom);
        if (!onLabel && !onBracket)
            continue;
        // The comment spot is 6 pixels either side of the bracket's middle: top 100 and bottom 140
        // give mid 120, so y 114 to 126 on the strip.
        const int mid = int(std::nearbyint((m.top + m.bottom) / 2.0));
        hit.index = int(i);
        hit.overComment = PointInRect(x, y, m.x + 2, mid - 6, m.x + 6, mid + 6);
        return hit;
    }
    // No mark under the point leaves the hit default-constructed.
    return hit;
}

} // namespace corvanel
