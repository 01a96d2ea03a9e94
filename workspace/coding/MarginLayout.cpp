#include "workspace/coding/MarginLayout.h"

#include "workspace/coding/CodingName.h"

#include <algorithm>
#include <cmath>

namespace corvanel
{

bool NameHasComment(const QString &name)
{
    const int i = name.indexOf(CodingCommentMark);
    return i >= 0 && i < name.size() - 1;
}

QString ColourKey(const QString &name, bool byCoder)
{
    if (!byCoder)
        return CodingCode(name);
    const int amp = name.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return QString();
    const int pct = name.indexOf(QLatin1Char('%'), amp + 1);
    return pct < 0 ? QString() : name.mid(amp + 1, pct - amp - 1);
}

void MarginColours::add(const QString &name, qint32 colour)
{
    m_map.insert(name.toCaseFolded(), colour);
}

qint32 MarginColours::colourOf(const QString &key) const
{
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
    m.bottom = extent.endTopTwips / MarginTwipsPerPixel + extent.endHeightTwips / MarginTwipsPerPixel - 1;
    m.labelY = (m.top + m.bottom) / 2 - textHeight / 2;
    m.x = 5;
    m.colour = colours.colourOf(ColourKey(extent.name, byCoder));
    return m;
}

void PlaceSegments(std::vector<SegmentMark> &marks, int textHeight, int from)
{
    const size_t n = marks.size();
    if (n == 0)
        return;
    if (from <= 0) {
        SegmentMark &first = marks.front();
        first.x = 5;
        first.labelY = (first.top + first.bottom) / 2 - textHeight / 2;
    }
    // The earlier marks' places in flat arrays: the inner loop runs over every earlier mark.
    std::vector<int> labels(n), bottoms(n), columns(n);
    for (size_t k = 0; k < n; ++k) {
        labels[k] = marks[k].labelY;
        bottoms[k] = marks[k].bottom;
        columns[k] = marks[k].x / MarginColumnWidth;
    }
    for (size_t i = size_t(std::max(from, 1)); i < n; ++i) {
        SegmentMark &m = marks[i];
        int label = (m.top + m.bottom) / 2 - textHeight / 2;
        const int top = m.top;
        bool taken[MarginColumns] = {};
        for (size_t k = 0; k < i; ++k) {
            const int pl = labels[k];
            if (pl <= label && label <= pl + textHeight)
                label += textHeight;
            if (bottoms[k] >= top) {
                const int c = columns[k];
                if (c >= 0 && c < MarginColumns)
                    taken[c] = true;
            }
        }
        int column = MarginColumns - 1;
        for (int c = 0; c < MarginColumns - 1; ++c)
            if (!taken[c]) {
                column = c;
                break;
            }
        m.x = column * MarginColumnWidth + 5;
        m.labelY = label;
        labels[i] = label;
        columns[i] = column;
    }
}

std::vector<SegmentMark> LayoutSegments(const std::vector<CodingExtent> &extents, int textHeight,
                                        const MarginColours &colours, const HiddenCodeSet &hidden,
                                        bool byCoder)
{
    std::vector<SegmentMark> marks;
    marks.reserve(extents.size());
    for (const CodingExtent &e : extents) {
        if (!hidden.isEmpty() && hidden.contains(CodingCode(e.name)))
            continue;
        marks.push_back(MakeSegmentMark(e, textHeight, colours, byCoder));
    }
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
    PlaceSegments(marks, textHeight, index);
    return index;
}

bool PointInRect(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

MarginHit SegmentAtPoint(const std::vector<SegmentMark> &marks, int x, int y, int textHeight,
                         const std::function<int(const QString &)> &textWidth)
{
    MarginHit hit;
    for (size_t i = 0; i < marks.size(); ++i) {
        const SegmentMark &m = marks[i];
        const int w = textWidth ? textWidth(m.code) : 0;
        const bool onLabel = PointInRect(x, y, m.x + 10, m.labelY, m.x + 10 + w, m.labelY + textHeight);
        const bool onBracket = PointInRect(x, y, m.x + 2, m.top, m.x + 6, m.bottom);
        if (!onLabel && !onBracket)
            continue;
        const int mid = int(std::nearbyint((m.top + m.bottom) / 2.0));
        hit.index = int(i);
        hit.overComment = PointInRect(x, y, m.x + 2, mid - 6, m.x + 6, mid + 6);
        return hit;
    }
    return hit;
}

} // namespace corvanel
