/*
 * Shows a scaling-map chart. All drawing inputs live in one MapChartInput; each setter updates it
 * and schedules a repaint, and both painting and the picture() exports render from it, so the
 * screen and an exported image agree. The mouse handlers act as a small state machine. A left
 * press starts either a rotate drag (3D with rotate mode on) or a rubber band (zoom allowed),
 * moves update it, and the release finishes it and fires OnDragEnd or OnZoom.
 */
#include "analysis/maps/ui/MapView.h"

#include "platform/text/Rounding.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>

namespace corvanel
{

TMapView::TMapView(bool threeD, QWidget *parent) : QWidget(parent)
{
    m_input.threeD = threeD;
    // With this attribute Qt does not erase the background before paintEvent, so the chart drawing
    // is expected to cover every pixel of the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 90);
    m_band = new QRubberBand(QRubberBand::Rectangle, this);
}

void TMapView::setStyle(const MapChartStyle &style)
{
    m_input.style = style;
    update();
}

void TMapView::setPoints(std::vector<MapChartPoint> points)
{
    m_input.points = std::move(points);
    update();
}

void TMapView::setView(const QRectF &view)
{
    m_input.view = view;
    update();
}

void TMapView::setRotation(int rotation, int elevation)
{
    m_input.rotation = rotation;
    m_input.elevation = elevation;
    update();
}

void TMapView::setZoomPercent(int zoom)
{
    // The zoom is held between 5 and 2000 percent, so repeated band zooms or zoom-outs cannot
    // drive it past these bounds.
    m_input.zoom = std::clamp(zoom, 5, 2000);
    update();
}

void TMapView::setZoomAllowed(bool on)
{
    // Zoom and rotate modes exclude each other (setRotateMode does the reverse), so a press can
    // start at most one kind of drag.
    m_zoomAllowed = on;
    if (on)
        m_rotateMode = false;
    setCursor(on ? Qt::SizeAllCursor : Qt::ArrowCursor);
    update();
}

void TMapView::setRotateMode(bool on)
{
    m_rotateMode = on;
    if (on)
        m_zoomAllowed = false;
    setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
    update();
}

QImage TMapView::picture() const
{
    return picture(size());
}

QImage TMapView::picture(const QSize &size) const
{
    return RenderMapChart(m_input, size);
}

void TMapView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    DrawMapChart(p, m_input, size());
}

void TMapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_start = event->position().toPoint();
    if (m_input.threeD && m_rotateMode) {
        setCursor(Qt::ClosedHandCursor);
        // The angles at the press are kept so each move sets an absolute angle from the drag's
        // start instead of adding up small steps.
        m_baseRotation = rotation();
        m_baseElevation = elevation();
        m_dragging = true;
    } else if (m_zoomAllowed) {
        m_banding = true;
        m_band->setGeometry(QRect(m_start, QSize()));
        m_band->show();
    }
}

void TMapView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_dragging) {
        // Dragging across the full width turns the box by 100 degrees: width 400 and a 100 px move
        // right adds Round(0.25 * 100) = 25. The max(1, ...) guards a zero-sized widget, and the
        // vertical term is reversed so that moving up raises the elevation.
        const int r = m_baseRotation + int(Round(double(at.x() - m_start.x()) / std::max(1, width()) * 100));
        const int e =
            m_baseElevation + int(Round(double(m_start.y() - at.y()) / std::max(1, height()) * 100));
        setRotation(r, e);
        if (OnRotate)
            OnRotate();
    } else if (m_banding) {
        m_band->setGeometry(QRect(m_start, at).normalized());
    }
}

void TMapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (m_dragging) {
        m_dragging = false;
        // The open-hand cursor comes back only if rotate mode is still on.
        setCursor(m_rotateMode ? Qt::OpenHandCursor : Qt::ArrowCursor);
        if (OnDragEnd)
            OnDragEnd();
        return;
    }
    if (!m_banding)
        return;
    m_banding = false;
    m_band->hide();
    const QRect band = QRect(m_start, at).normalized();
    // A band under 4 px in either direction counts as a click and changes nothing; the band is
    // already hidden and m_banding cleared.
    if (band.width() < 4 || band.height() < 4)
        return;
    // Only a band drawn down and to the right zooms in; any other direction zooms out.
    const bool zoomIn = at.x() > m_start.x() && at.y() > m_start.y();
    // In 3D, a zoom-in multiplies the zoom by the smaller of the widget-to-band width and height
    // ratios, so the whole band stays in view. At zoom 100 on a 400x300 widget, a 100x100 band
    // gives min(4, 3) = 3, that is 300 percent; a zoom-out sets 73 percent.
    if (!m_input.threeD) {
        if (zoomIn) {
            const MapTransform2D t = LayoutMap2D(m_input, size());
            // The band's pixel corners are mapped back to values through the current 2D layout;
            // the min/max pairing keeps the rectangle normalised whichever way the transform
            // orients the axes.
            const QPointF a = t.toValue(band.topLeft()), b = t.toValue(band.bottomRight());
            setView(QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                           QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y()))));
        } else {
            // An empty view returns the chart to the whole map.
            setView(QRectF());
        }
    } else {
        // The box grows by the ratio of the chart to the band.
        if (zoomIn)
            setZoomPercent(int(Round(
                m_input.zoom * std::min(double(width()) / band.width(), double(height()) / band.height()))));
        else
            setZoomPercent(73);
    }
    // OnZoom fires after both zoom-ins and zoom-outs, but not after a click-sized band.
    if (OnZoom)
        OnZoom();
}

} // namespace corvanel
