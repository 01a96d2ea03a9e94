#pragma once
// The pane column: a panel whose panes (TPane) stand one after another along one axis,
// separated by bars of a fixed thickness that the user drags. Its arithmetic is PaneLayout's;
// this class keeps the panes' widgets in step with it and handles the mouse.
//
// Unlike QSplitter it shares a change of its own size over all panes in proportion (or gives
// it to the last pane), and a dragged bar only moves space between its two neighbours.

#include "workspace/main/PaneLayout.h"

#include <QFrame>
#include <QList>
#include <QPointer>

namespace corvanel
{

class TPane;

class TSplitterWnd : public QFrame
{
    Q_OBJECT
  public:
    enum TOrientation { swHorizontal, swVertical };
    enum TBarStyle { sbCheckered, sbSolid };

    explicit TSplitterWnd(QWidget *parent = nullptr);
    ~TSplitterWnd() override;

    TOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TOrientation orientation);
    int Thickness() const { return m_layout.thickness(); }
    void SetThickness(int thickness);
    Qt::CursorShape CursorHorz() const { return m_cursorHorz; }
    void SetCursorHorz(Qt::CursorShape cursor);
    Qt::CursorShape CursorVert() const { return m_cursorVert; }
    void SetCursorVert(Qt::CursorShape cursor);
    bool ProportionalResize = true;
    TBarStyle BarStyle = sbCheckered;
    bool AllowSizing = true;

    int PaneCount() const { return static_cast<int>(m_panes.size()); }
    // The pane at a 0-based position; nullptr outside the list.
    TPane *GetPane(int index) const;

    // The column length: height when stacked (swHorizontal), width otherwise.
    int ColumnLength() const;
    const PaneLayout &Layout() const { return m_layout; }

    // While loading, added panes are not rescaled and size changes are not spread; EndLoading
    // lays the panes out once (the form has been read).
    void BeginLoading() { m_loading = true; }
    void EndLoading();
    bool IsLoading() const { return m_loading; }

    // Places the pane widgets after a change of the arithmetic.
    void LayoutPanes();

    // The bar being dragged, -1 when none.
    int DraggedBar() const { return m_dragBar; }
    // The feedback rectangle currently drawn (empty when none).
    QRect FeedbackRect() const;

  signals:
    // Called before the drag feedback is drawn or erased; set *ownerDraw to false to suppress
    // the default drawing.
    void DrawDragRect(TSplitterWnd *sender, const QRect &rect, bool *ownerDraw);
    void EraseDragRect(TSplitterWnd *sender, const QRect &rect, bool *ownerDraw);
    // The user resized a pane by dragging.
    void PaneResize();

  protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    friend class TPane;
    void attachPane(TPane *pane);
    void detachPane(TPane *pane);
    void movePane(TPane *pane, int index);
    void paneSizeWritten(TPane *pane, int value);
    void renumber();
    void applyCursor();
    int along(const QPoint &p) const;
    QRect feedbackRectAt(int point) const;
    void drawFeedback(int point);
    void eraseFeedback(int point);
    PaneOrientation axis() const;
    void syncMinimums();

    TOrientation m_orientation = swVertical;
    Qt::CursorShape m_cursorHorz = Qt::SplitVCursor;
    Qt::CursorShape m_cursorVert = Qt::SplitHCursor;
    PaneLayout m_layout;
    QList<TPane *> m_panes;
    bool m_loading = false;
    int m_dragBar = -1;
    int m_dragPoint = 0;
    QWidget *m_feedback = nullptr;
};

class TPane : public QFrame
{
    Q_OBJECT
  public:
    explicit TPane(QWidget *parent = nullptr);
    ~TPane() override;

    TSplitterWnd *SplitterWnd() const { return m_splitter; }
    // Joins a splitter (appended to its panes) or leaves it (nullptr).
    void SetSplitterWnd(TSplitterWnd *splitter);
    int PaneIndex() const { return m_index; }
    void SetPaneIndex(int index);
    // The pane's share of the column, bar included.
    int PaneSize() const;
    void SetPaneSize(int size);
    // Smallest size a drag may leave; 0 means twice the scroll-bar extent.
    int MinPaneSize() const { return m_minPaneSize; }
    void SetMinPaneSize(int size);
    // False: the background is not painted.
    bool EraseBkgnd() const { return m_eraseBkgnd; }
    void SetEraseBkgnd(bool erase);

  private:
    friend class TSplitterWnd;
    TSplitterWnd *m_splitter = nullptr;
    int m_index = -1;
    int m_storedSize = 0; // kept while the pane belongs to no splitter
    int m_minPaneSize = 0;
    bool m_eraseBkgnd = true;
};

} // namespace corvanel
