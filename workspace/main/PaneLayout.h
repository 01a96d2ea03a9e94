#pragma once
// The sizing arithmetic of the pane column (TSplitterWnd), apart from any widget.
//
// A column of length L (the control's height when the panes are stacked, its width when they
// stand side by side) is shared by panes. Each pane has a size along the column that includes
// its share of the bar between it and its neighbour; the sizes sum to L after every change
// (the last pane takes any difference). With a bar thickness T, h1 = T div 2 and h2 = T / 2
// rounded half to even:
//   pane 0:       position 0, length size - h1
//   middle pane:  position = previous position + previous length + T, length size - T
//   last pane:    position as a middle pane, length size - h2
// One pane alone fills the whole column.
//
// Sizes are kept within 0..65535; a pane whose size would become negative gets 0 (the last
// pane never wraps around to a huge size).

#include <vector>

namespace corvanel
{

enum class PaneOrientation {
    Horizontal, // panes stacked top to bottom, bars horizontal, sizes are heights
    Vertical    // panes side by side, sizes are widths
};

struct PaneSpan {
    int position = 0; // along the column
    int length = 0;
    bool operator==(const PaneSpan &o) const { return position == o.position && length == o.length; }
};

class PaneLayout
{
  public:
    static constexpr int MaxSize = 65535;

    PaneLayout() = default;

    // Column length (does not rescale; see resizeColumn).
    int length() const { return m_length; }
    void setLength(int length) { m_length = length < 0 ? 0 : length; }

    // Bar thickness; 0 is stored as 1.
    int thickness() const { return m_thickness; }
    void setThickness(int thickness);
    int halfBefore() const; // h1
    int halfAfter() const;  // h2

    int count() const { return static_cast<int>(m_panes.size()); }
    int paneSize(int index) const { return m_panes.at(index).size; }
    // Declared minimum; 0 means zeroMinimum().
    int minPaneSize(int index) const { return m_panes.at(index).minSize; }
    void setMinPaneSize(int index, int minSize);
    // The smallest size a drag may leave to the pane.
    int effectiveMin(int index) const;
    // What a declared minimum of 0 stands for (twice the scroll-bar extent across the bars).
    int zeroMinimum() const { return m_zeroMinimum; }
    void setZeroMinimum(int value) { m_zeroMinimum = value < 0 ? 0 : value; }

    // Appends a pane; a size of 0 becomes 50 (Horizontal) or 75 (Vertical). Unless loading,
    // the earlier panes are rescaled to make room for it (proportionalResize(false)).
    // Returns the new pane's index.
    int addPane(int size, PaneOrientation orientation, bool loading = false);
    // Removes a pane, then rescales all panes (proportional) or fits.
    void removePane(int index, bool proportional);
    // Moves a pane to another place in the list.
    void movePane(int from, int to);

    // The pane-size writer: the next pane gives or takes the difference, within both panes'
    // minimums; the last pane's own size is not changed by it; then fitting.
    void setPaneSize(int index, int value);
    // Stores a size without any rule (a pane that belongs to no splitter yet, or loading).
    void storePaneSize(int index, int value);

    // The last pane takes the difference between L and the sum of all sizes.
    void fit();
    // all: every pane scaled by L / sum; otherwise every pane but the last by
    // (L - last) / (sum of the others). Rounded half to even; then fitting.
    void proportionalResize(bool all);
    // The control's length changed.
    void resizeColumn(int newLength, bool proportional);
    // Converts every size to another axis: size / fromLength * toLength, rounded; the column
    // length becomes toLength; then fitting.
    void convertSizes(int fromLength, int toLength);

    // Positions and lengths of the panes along the column.
    std::vector<PaneSpan> spans() const;

    // Dragging: the bar (0-based, bar i after pane i) whose hit span holds the point, -1 when
    // none; the last matching bar wins.
    int barAt(int point) const;
    // The hit and feedback span of a bar drawn at a point: point - h1 .. point + h2, inclusive.
    PaneSpan barSpanAt(int point) const;
    // A drag point clamped so that both panes beside the bar keep their minimums.
    int clampDragPoint(int bar, int point) const;
    // Ends a drag of a bar at a point: the pane before the bar grows by the distance from its
    // end, through setPaneSize.
    void dropBar(int bar, int point);

    // Sum of the sizes of panes 0 .. last (inclusive); 0 when last < 0.
    int sumThrough(int last) const;

  private:
    struct Pane {
        int size = 0;
        int minSize = 0;
    };
    static int clampSize(long long value);

    std::vector<Pane> m_panes;
    int m_length = 0;
    int m_thickness = 3;
    int m_zeroMinimum = 0;
};

} // namespace corvanel
