#pragma once
// The code margin's layout: where each visible coding of the shown document gets its bracket,
// label and comment box, as a plain function of the codings' paragraph extents.
//
// Geometry is kept in document coordinates (the document scrolled to its top): the margin only
// translates it by the scroll offset when it paints, so scrolling never lays anything out again,
// and adding one coding computes the paragraph extents of that coding alone.
//
// Placement, for the marks sorted by top: the first keeps column 0; every later mark m looks at
// each earlier mark p in order: when p's label y <= m's label y <= p's label y + text height, m's
// label moves down by one text height; when p's bottom >= m's top, p's column is taken. m takes
// the first free column of 0..29, or column 30 when all of those are taken; x = column x 10 + 5.
// The placing takes about k log k steps for k marks, however they overlap.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace corvanel
{

inline constexpr int MarginColumnWidth = 10;
inline constexpr int MarginColumns = 31;
inline constexpr int MarginTwipsPerPixel = 15;
inline constexpr qint32 MarginMissingColour = 255; // red

// Where a coding lies: the paragraphs of its start and end marks, in twips from the document's top.
struct CodingExtent {
    QString name;
    int startTopTwips = 0;
    int endTopTwips = 0;
    int endHeightTwips = 0;
};

struct SegmentMark {
    QString code; // the name up to its first ":"
    QString name; // the coding's bookmark name
    bool hasComment = false;
    CodingExtent extent;
    int top = 0;    // pixels, document coordinates
    int bottom = 0; // pixels, last line of the bracket
    int labelY = 0;
    int x = 5;
    qint32 colour = MarginMissingColour;
    int column() const { return (x - 5) / MarginColumnWidth; }
};

// The name holds a character 166 that is not its last character.
bool NameHasComment(const QString &name);
// The key of a coding's colour: its code, or its coder (after the first "&" up to the first "%"
// after it; '' when the name has none) when byCoder.
QString ColourKey(const QString &name, bool byCoder);

// Colours by name without regard to case.
class MarginColours
{
  public:
    void clear() { m_map.clear(); }
    void add(const QString &name, qint32 colour);
    qint32 colourOf(const QString &key) const; // MarginMissingColour when missing
    int size() const { return int(m_map.size()); }

  private:
    QHash<QString, qint32> m_map;
};

// Names compared without regard to case.
class HiddenCodeSet
{
  public:
    void clear() { m_set.clear(); }
    void add(const QString &code) { m_set.insert(code.toCaseFolded()); }
    bool contains(const QString &code) const { return m_set.contains(code.toCaseFolded()); }
    bool isEmpty() const { return m_set.isEmpty(); }

  private:
    QSet<QString> m_set;
};

// A mark with its vertical place (top, bottom, label y in column 0) from its extent.
SegmentMark MakeSegmentMark(const CodingExtent &extent, int textHeight, const MarginColours &colours,
                            bool byCoder);
// Orders marks by top (stable) and places columns and labels from index `from` on (marks before
// it keep their place: they do not depend on later ones).
void PlaceSegments(std::vector<SegmentMark> &marks, int textHeight, int from = 0);
// The whole layout: hidden codes left out, sorted by top, placed.
std::vector<SegmentMark> LayoutSegments(const std::vector<CodingExtent> &extents, int textHeight,
                                        const MarginColours &colours, const HiddenCodeSet &hidden,
                                        bool byCoder);
// Adds one mark to a laid-out list (unless its code is hidden) and places what follows it; the
// index of the new mark, -1 when hidden.
int InsertSegment(std::vector<SegmentMark> &marks, const CodingExtent &extent, int textHeight,
                  const MarginColours &colours, const HiddenCodeSet &hidden, bool byCoder);

// Where a mark's name is drawn: its left, top and width (the height is the text height).
struct LabelPlace {
    int x = 0;
    int y = 0;
    int width = 0;
};

// The places of the names of laid-out marks in a margin `marginWidth` pixels wide, so that each
// name is read whole: a name starts on its label line, right of its own bracket, and clear of
// every bracket, comment box and earlier name; where that row has no room up to the margin's
// edge, the name moves further along its row, then one text height down per row, as close
// as it fits. A name wider than the margin keeps its label place.
std::vector<LabelPlace> ArrangeLabels(const std::vector<SegmentMark> &marks, int textHeight,
                                      const std::function<int(const QString &)> &textWidth, int marginWidth);

// All four bounds inclusive.
bool PointInRect(int x, int y, int left, int top, int right, int bottom);
struct MarginHit {
    int index = -1;
    bool overComment = false;
};
// The mark under a point of the margin in document coordinates, by its label (code width from
// textWidth, height textHeight, at its label place or, when labels are given, where they put it)
// or its bracket (x + 2 .. x + 6, top .. bottom).
MarginHit SegmentAtPoint(const std::vector<SegmentMark> &marks, int x, int y, int textHeight,
                         const std::function<int(const QString &)> &textWidth,
                         const std::vector<LabelPlace> *labels = nullptr);

} // namespace corvanel
