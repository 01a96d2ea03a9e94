#include "workspace/coding/MarginLayout.h"

#include "workspace/coding/CodingName.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>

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

namespace
{

// A rectangle [left, right) x [top, bottom) the names keep clear of.
struct Obstacle {
    int left, right, top, bottom;
};

// The brackets and comment boxes of a margin, found by the rows they meet: sorted by top, with
// the lowest bottom of each run of them in a tree, so that a row skips every run that ends above
// it (a long bracket does not make every row look at every obstacle).
class ObstacleIndex
{
  public:
    explicit ObstacleIndex(std::vector<Obstacle> all) : m_all(std::move(all))
    {
        std::sort(m_all.begin(), m_all.end(),
                  [](const Obstacle &a, const Obstacle &b) { return a.top < b.top; });
        while (m_size < m_all.size())
            m_size <<= 1;
        m_bottom.assign(2 * m_size, std::numeric_limits<int>::min());
        for (size_t i = 0; i < m_all.size(); ++i)
            m_bottom[m_size + i] = m_all[i].bottom;
        for (size_t i = m_size - 1; i > 0; --i)
            m_bottom[i] = std::max(m_bottom[2 * i], m_bottom[2 * i + 1]);
    }
    // Every obstacle that meets the rows [top, bottom).
    void meeting(int top, int bottom, std::vector<Obstacle> &out) const
    {
        const auto end = std::lower_bound(m_all.begin(), m_all.end(), bottom,
                                          [](const Obstacle &o, int y) { return o.top < y; });
        collect(1, 0, m_size, size_t(end - m_all.begin()), top, out);
    }
    int lowest() const { return m_all.empty() ? std::numeric_limits<int>::min() : m_bottom[1]; }

  private:
    void collect(size_t node, size_t begin, size_t end, size_t to, int top, std::vector<Obstacle> &out) const
    {
        if (begin >= to || m_bottom[node] <= top)
            return;
        if (end - begin == 1) {
            out.push_back(m_all[begin]);
            return;
        }
        const size_t mid = (begin + end) / 2;
        collect(2 * node, begin, mid, to, top, out);
        collect(2 * node + 1, mid, end, to, top, out);
    }

    std::vector<Obstacle> m_all;
    size_t m_size = 1;
    std::vector<int> m_bottom;
};

// The left of a name `width` wide in a row whose taken stretches are `taken`: the first free
// place at or right of `from` that ends by `limit`, else the free place nearest to `from` on its
// left; -1 when the row has none.
int FreePlaceInRow(std::vector<Obstacle> &taken, int from, int width, int limit)
{
    std::sort(taken.begin(), taken.end(),
              [](const Obstacle &a, const Obstacle &b) { return a.left < b.left; });
    int left = -1;
    int free = 0; // the start of the free stretch being looked at
    const auto consider = [&](int stretchEnd) {
        // The free stretch [free, stretchEnd).
        const int at = std::max(free, from);
        if (at + width <= stretchEnd)
            return at;
        if (stretchEnd - free >= width)
            left = stretchEnd - width; // left of from, the nearest so far
        return -1;
    };
    for (const Obstacle &o : taken) {
        if (o.left > free) {
            const int at = consider(std::min(o.left, limit));
            if (at >= 0)
                return at;
        }
        free = std::max(free, o.right);
        if (free >= limit)
            break;
    }
    if (free < limit) {
        const int at = consider(limit);
        if (at >= 0)
            return at;
    }
    return left;
}

} // namespace

std::vector<LabelPlace> ArrangeLabels(const std::vector<SegmentMark> &marks, int textHeight,
                                      const std::function<int(const QString &)> &textWidth, int marginWidth)
{
    std::vector<LabelPlace> out(marks.size());
    // A bracket is drawn with a pen 3 pixels wide from x to x + 4, a comment box from x + 2 to
    // x + 7 and 12 high; a pixel of air is kept around both.
    std::vector<Obstacle> fixed;
    fixed.reserve(marks.size() * 2);
    for (const SegmentMark &m : marks) {
        fixed.push_back({m.x - 3, m.x + 8, m.top - 3, m.bottom + 3});
        if (m.hasComment)
            fixed.push_back({m.x + 1, m.x + 9, m.labelY - 1, m.labelY + 14});
    }
    const ObstacleIndex obstacles(std::move(fixed));
    // The names placed so far, by top (all of one height).
    std::multimap<int, Obstacle> names;
    const int th = std::max(textHeight, 1);
    const int lowestObstacle = obstacles.lowest();
    int lowestName = std::numeric_limits<int>::min();
    std::vector<Obstacle> taken;
    for (size_t i = 0; i < marks.size(); ++i) {
        const SegmentMark &m = marks[i];
        LabelPlace &place = out[i];
        place = {m.x + 10, m.labelY, textWidth ? textWidth(m.code) : 0};
        if (place.width + 2 > marginWidth)
            continue;
        // Down row by row: below every bracket and name a row is free, so the walk ends there
        // (or, in a margin crowded for very long, at its label place).
        int y = m.labelY;
        for (int row = 0; row < 256; ++row, y += th) {
            taken.clear();
            obstacles.meeting(y, y + th, taken);
            for (auto it = names.lower_bound(y - th + 1); it != names.end() && it->first < y + th; ++it)
                taken.push_back(it->second);
            const int x = FreePlaceInRow(taken, m.x + 10, place.width + 1, marginWidth - 1);
            if (x >= 0) {
                place.x = x;
                place.y = y;
                break;
            }
            if (y >= lowestObstacle && y >= lowestName + th)
                break; // a free row, which cannot be: the name is wider than the margin
        }
        names.insert({place.y, Obstacle{place.x, place.x + place.width + 1, place.y, place.y + th}});
        lowestName = std::max(lowestName, place.y);
    }
    return out;
}

bool PointInRect(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

MarginHit SegmentAtPoint(const std::vector<SegmentMark> &marks, int x, int y, int textHeight,
                         const std::function<int(const QString &)> &textWidth,
                         const std::vector<LabelPlace> *labels)
{
    MarginHit hit;
    for (size_t i = 0; i < marks.size(); ++i) {
        const SegmentMark &m = marks[i];
        LabelPlace label{m.x + 10, m.labelY, 0};
        if (labels && i < labels->size())
            label = (*labels)[i];
        else
            label.width = textWidth ? textWidth(m.code) : 0;
        const bool onLabel = PointInRect(x, y, label.x, label.y, label.x + label.width, label.y + textHeight);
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
