/*
 * Keeps a list of TPane widgets in step with a PaneLayout that does all the size arithmetic. Panes
 * join through TPane::SetSplitterWnd and are appended; leaving stores the pane's size in the pane
 * itself. Most changes end in LayoutPanes, which places the widgets from the layout's spans; while
 * loading, placing waits for EndLoading. A mouse drag picks a bar and shows a feedback overlay; on
 * release the drop point goes to dropBar and PaneResize is emitted. Each pane's m_index mirrors
 * its list position.
 */
#include "workspace/main/ui/SplitterWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

namespace corvanel
{

namespace
{

// The drag feedback: a pattern laid over the bar's place (drawn again, it disappears).
class DragFeedback : public QWidget
{
  public:
    explicit DragFeedback(QWidget *parent) : QWidget(parent)
    {
        // Mouse events pass through the overlay to the splitter beneath, so a drag continues over
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    bool solid = false;

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (solid)
            p.fillRect(rect(), palette().color(QPalette::Dark));
        else
            p.fillRect(rect(), QBrush(palette().color(QPalette::Shadow), Qt::Dense4Pattern));
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TSplitterWnd

TSplitterWnd::TSplitterWnd(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    resize(400, 200);
    m_layout.setLength(ColumnLength());
    m_feedback = new DragFeedback(this);
    syncMinimums();
}

// Unlinks each pane, so a pane destroyed later does not call detachPane on a splitter that is
// gone.
TSplitterWnd::~TSplitterWnd()
{
    for (TPane *pane : m_panes) {
        pane->m_splitter = nullptr;
        pane->m_index = -1;
    }
}

PaneOrientation TSplitterWnd::axis() const
{
    return m_orientation == swHorizontal ? PaneOrientation::Horizontal : PaneOrientation::Vertical;
}

int TSplitterWnd::ColumnLength() const
{
    return m_orientation == swHorizontal ? height() : width();
}

void TSplitterWnd::syncMinimums()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Panes whose minimum is 0 get twice the scroll-bar extent; an extent of 16 gives 32.
    m_layout.setZeroMinimum(2 * extent);
}

TPane *TSplitterWnd::GetPane(int index) const
{
    return index >= 0 && index < m_panes.size() ? m_panes.at(index) : nullptr;
}

void TSplitterWnd::SetOrientation(TOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    const int w = width();
    const int h = height();
    m_orientation = orientation;
    // The width and height are taken before the switch and handed over in an order that depends on
    // the new orientation.
    if (orientation == swHorizontal)
        m_layout.convertSizes(w, h);
    else
        m_layout.convertSizes(h, w);
    if (!m_panes.isEmpty())
        applyCursor();
    LayoutPanes();
}

void TSplitterWnd::SetThickness(int thickness)
{
    m_layout.setThickness(thickness);
    LayoutPanes();
}

void TSplitterWnd::SetCursorHorz(Qt::CursorShape cursor)
{
    m_cursorHorz = cursor;
    if (m_orientation == swHorizontal)
        setCursor(cursor);
}

void TSplitterWnd::SetCursorVert(Qt::CursorShape cursor)
{
    m_cursorVert = cursor;
    if (m_orientation == swVertical)
        setCursor(cursor);
}

void TSplitterWnd::applyCursor()
{
    setCursor(m_orientation == swHorizontal ? m_cursorHorz : m_cursorVert);
}

void TSplitterWnd::EndLoading()
{
    m_loading = false;
    m_layout.setLength(ColumnLength());
    m_layout.fit();
    LayoutPanes();
}

void TSplitterWnd::renumber()
{
    for (int i = 0; i < m_panes.size(); ++i)
        m_panes[i]->m_index = i;
}

void TSplitterWnd::attachPane(TPane *pane)
{
    if (pane->parentWidget() != this)
        pane->setParent(this);
    // The length is refreshed before addPane, so the new pane is fitted against the current
    // column. During loading the loading flag goes to addPane and placing is deferred.
    m_layout.setLength(ColumnLength());
    m_panes.append(pane);
    const int index = m_layout.addPane(pane->m_storedSize, axis(), m_loading);
    m_layout.setMinPaneSize(index, pane->m_minPaneSize);
    pane->m_index = index;
    applyCursor();
    pane->show();
    // Keeps the drag overlay above the newly shown pane.
    m_feedback->raise();
    if (!m_loading)
        LayoutPanes();
}

void TSplitterWnd::detachPane(TPane *pane)
{
    const int index = m_panes.indexOf(pane);
    if (index < 0)
        return;
    // The size is saved before removal, so rejoining later starts from it.
    pane->m_storedSize = m_layout.paneSize(index);
    pane->m_index = -1;
    m_panes.removeAt(index);
    m_layout.setLength(ColumnLength());
    m_layout.removePane(index, ProportionalResize);
    // The panes after the removed one move up one place, and their m_index must follow.
    renumber();
    if (!m_loading)
        LayoutPanes();
}

void TSplitterWnd::movePane(TPane *pane, int index)
{
    const int from = m_panes.indexOf(pane);
    if (from < 0)
        return;
    // Example with 3 panes: index -5 becomes 0, and 10 becomes 2.
    index = std::clamp(index, 0, static_cast<int>(m_panes.size()) - 1);
    m_panes.move(from, index);
    m_layout.movePane(from, index);
    renumber();
    LayoutPanes();
}

void TSplitterWnd::paneSizeWritten(TPane *pane, int value)
{
    const int index = m_panes.indexOf(pane);
    if (index < 0)
        return;
    m_layout.setLength(ColumnLength());
    m_layout.setPaneSize(index, value);
    LayoutPanes();
}

void TSplitterWnd::LayoutPanes()
{
    if (m_loading)
        return;
    const std::vector<PaneSpan> spans = m_layout.spans();
    for (int i = 0; i < m_panes.size() && i < static_cast<int>(spans.size()); ++i) {
        const PaneSpan &s = spans[static_cast<size_t>(i)];
        // swHorizontal stacks the panes top to bottom with full width; otherwise they sit side by
        // side with full height.
        if (m_orientation == swHorizontal)
            m_panes[i]->setGeometry(0, s.position, width(), s.length);
        else
            m_panes[i]->setGeometry(s.position, 0, s.length, height());
    }
}

void TSplitterWnd::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // A zero width or height is not passed to the layout, so the pane sizes stay as they were.
    if (event->size().width() == 0 || event->size().height() == 0 || m_loading)
        return;
    m_layout.resizeColumn(ColumnLength(), ProportionalResize);
    LayoutPanes();
}

int TSplitterWnd::along(const QPoint &p) const
{
    return m_orientation == swHorizontal ? p.y() : p.x();
}

QRect TSplitterWnd::feedbackRectAt(int point) const
{
    const PaneSpan span = m_layout.barSpanAt(point);
    if (m_orientation == swHorizontal)
        return QRect(0, span.position, width(), span.length);
    return QRect(span.position, 0, span.length, height());
}

QRect TSplitterWnd::FeedbackRect() const
{
    return m_feedback->isVisible() ? m_feedback->geometry() : QRect();
}

void TSplitterWnd::drawFeedback(int point)
{
    const QRect r = feedbackRectAt(point);
    bool ownerDraw = true;
    emit DrawDragRect(this, r, &ownerDraw);
    // A handler that clears ownerDraw draws the feedback itself, and the overlay is left
    // untouched.
    if (!ownerDraw)
        return;
    static_cast<DragFeedback *>(m_feedback)->solid = BarStyle == sbSolid;
    m_feedback->setGeometry(r);
    m_feedback->raise();
    m_feedback->show();
}

void TSplitterWnd::eraseFeedback(int point)
{
    const QRect r = feedbackRectAt(point);
    bool ownerDraw = true;
    emit EraseDragRect(this, r, &ownerDraw);
    if (ownerDraw)
        m_feedback->hide();
}

void TSplitterWnd::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (!AllowSizing || event->button() != Qt::LeftButton)
        return;
    const int point = along(event->position().toPoint());
    // barAt returns -1 when the press misses every bar, and then no drag starts.
    m_dragBar = m_layout.barAt(point);
    if (m_dragBar >= 0) {
        m_dragPoint = point;
        drawFeedback(m_dragPoint);
    }
}

void TSplitterWnd::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
    if (m_dragBar < 0)
        return;
    const int point = m_layout.clampDragPoint(m_dragBar, along(event->position().toPoint()));
    // The feedback moves only when its rectangle changes, not on every pixel the mouse moves.
    if (feedbackRectAt(point) != feedbackRectAt(m_dragPoint)) {
        eraseFeedback(m_dragPoint);
        drawFeedback(point);
    }
    m_dragPoint = point;
}

void TSplitterWnd::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_dragBar < 0)
        return;
    // Order matters: the feedback is erased at the last point and the length refreshed before
    // dropBar. The panes are placed and the drag cleared before PaneResize lets listeners read the
    // new sizes.
    eraseFeedback(m_dragPoint);
    m_layout.setLength(ColumnLength());
    m_layout.dropBar(m_dragBar, m_dragPoint);
    LayoutPanes();
    m_dragBar = -1;
    emit PaneResize();
}

// ---------------------------------------------------------------------------------------------
// TPane

TPane::TPane(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    // A pane's own cursor: without it the pane and its contents would show the splitter's
    // split cursor, which belongs over the bars only.
    setCursor(Qt::ArrowCursor);
}

TPane::~TPane()
{
    if (m_splitter)
        m_splitter->detachPane(this);
}

void TPane::SetSplitterWnd(TSplitterWnd *splitter)
{
    if (splitter == m_splitter)
        return;
    if (m_splitter)
        m_splitter->detachPane(this);
    m_splitter = splitter;
    if (m_splitter)
        m_splitter->attachPane(this);
}

void TPane::SetPaneIndex(int index)
{
    if (m_splitter)
        m_splitter->movePane(this, index);
}

int TPane::PaneSize() const
{
    if (m_splitter && m_index >= 0)
        return m_splitter->m_layout.paneSize(m_index);
    // Outside a splitter, the size saved on leaving is reported.
    return m_storedSize;
}

void TPane::SetPaneSize(int size)
{
    if (!m_splitter || m_index < 0) {
        // While the pane is detached, the value is only stored, clamped to 0..MaxSize, until it
        // joins.
        m_storedSize = std::clamp(size, 0, PaneLayout::MaxSize);
        return;
    }
    if (m_splitter->m_loading) {
        // During loading the size is stored without spreading the change over the other panes.
        m_splitter->m_layout.storePaneSize(m_index, size);
        return;
    }
    m_splitter->paneSizeWritten(this, size);
}

void TPane::SetMinPaneSize(int size)
{
    m_minPaneSize = std::clamp(size, 0, PaneLayout::MaxSize);
    if (m_splitter && m_index >= 0)
        m_splitter->m_layout.setMinPaneSize(m_index, m_minPaneSize);
}

void TPane::SetEraseBkgnd(bool erase)
{
    m_eraseBkgnd = erase;
    setAutoFillBackground(erase);
}

} // namespace corvanel
