#include "workspace/coding/MarginLayout.h"

#include "workspace/coding/CodingName.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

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

namespace
{

// The labels of the marks placed so far, by index, for one question: the first mark from a given
// index on whose label lies in a range. A tree of the smallest and largest label of each run of
// marks skips every run that holds no label of the range.
class LabelIndex
{
  public:
    static constexpr size_t None = size_t(-1);

    explicit LabelIndex(size_t n)
    {
        while (m_size < n)
            m_size <<= 1;
        m_low.assign(2 * m_size, std::numeric_limits<int>::max());
        m_high.assign(2 * m_size, std::numeric_limits<int>::min());
    }
    void set(size_t i, int label)
    {
        i += m_size;
        m_low[i] = m_high[i] = label;
        for (i >>= 1; i > 0; i >>= 1) {
            m_low[i] = std::min(m_low[2 * i], m_low[2 * i + 1]);
            m_high[i] = std::max(m_high[2 * i], m_high[2 * i + 1]);
        }
    }
    // The first index in [from, to) whose label lies in [low, high], or None.
    size_t first(size_t from, size_t to, int low, int high) const
    {
        return from < to ? find(1, 0, m_size, from, to, low, high) : None;
    }

  private:
    size_t find(size_t node, size_t begin, size_t end, size_t from, size_t to, int low, int high) const
    {
        if (end <= from || begin >= to || m_high[node] < low || m_low[node] > high)
            return None;
        if (end - begin == 1)
            return begin;
        const size_t mid = (begin + end) / 2;
        const size_t left = find(2 * node, begin, mid, from, to, low, high);
        return left != None ? left : find(2 * node + 1, mid, end, from, to, low, high);
    }

    size_t m_size = 1;
    std::vector<int> m_low, m_high;
};

} // namespace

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
    const size_t placedFrom = size_t(std::max(from, 1));
    // A column is taken for a mark when an earlier mark of that column reaches down to its top;
    // the marks come by top, so the lowest bottom of each column tells it.
    int columnBottom[MarginColumns];
    std::fill(std::begin(columnBottom), std::end(columnBottom), std::numeric_limits<int>::min());
    LabelIndex labels(n);
    // The label of a mark meets the earlier labels in their order, one text height down for each
    // it meets: an earlier mark that started from the same place met the same labels, so a later
    // one goes on from where that one ended (it then meets that mark's own label too).
    QHash<int, size_t> lastFromStart;
    auto placed = [&](size_t k) {
        const SegmentMark &m = marks[k];
        labels.set(k, m.labelY);
        const int c = m.x / MarginColumnWidth;
        if (c >= 0 && c < MarginColumns)
            columnBottom[c] = std::max(columnBottom[c], m.bottom);
        if (k >= placedFrom || (k == 0 && from <= 0))
            lastFromStart.insert((m.top + m.bottom) / 2 - textHeight / 2, k);
    };
    for (size_t k = 0; k < placedFrom && k < n; ++k)
        placed(k);
    for (size_t i = placedFrom; i < n; ++i) {
        SegmentMark &m = marks[i];
        const int start = (m.top + m.bottom) / 2 - textHeight / 2;
        int label = start;
        size_t next = 0;
        if (const auto same = lastFromStart.constFind(start);
            textHeight >= 0 && same != lastFromStart.cend()) {
            label = marks[*same].labelY + textHeight;
            next = *same + 1;
        }
        for (;;) {
            const size_t met = labels.first(next, i, label - textHeight, label);
            if (met == LabelIndex::None)
                break;
            label += textHeight;
            next = met + 1;
        }
        int column = MarginColumns - 1;
        for (int c = 0; c < MarginColumns - 1; ++c)
            if (columnBottom[c] < m.top) {
                column = c;
                break;
            }
        m.x = column * MarginColumnWidth + 5;
        m.labelY = label;
        placed(i);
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
