#pragma once
// A scaling-map chart on screen: the points of MapChart painted over the widget. In 2D a
// rubber band drawn to the lower right zooms into the rectangle (while zooming is allowed), one
// drawn to the upper left returns to the whole map. In 3D a drag turns the box (while rotating
// is on: rotation from the horizontal move, elevation from the vertical one), and a rubber band
// zooms the box.

#include "platform/charts/MapChart.h"

#include <QWidget>

#include <functional>

class QRubberBand;

namespace corvanel
{

class TMapView : public QWidget
{
    Q_OBJECT
  public:
    explicit TMapView(bool threeD, QWidget *parent = nullptr);

    const MapChartInput &input() const { return m_input; }
    MapChartStyle &style() { return m_input.style; }
    void setStyle(const MapChartStyle &style);
    void setPoints(std::vector<MapChartPoint> points);
    // 2D: the value rectangle shown (empty: fitted to the points).
    void setView(const QRectF &view);
    // 3D: rotation and elevation in degrees, zoom in percent.
    void setRotation(int rotation, int elevation);
    int rotation() const { return int(m_input.rotation); }
    int elevation() const { return int(m_input.elevation); }
    void setZoomPercent(int zoom);
    int zoomPercent() const { return m_input.zoom; }

    // Mouse zooming (the "Zoom In" button) and drag rotation (3D "Rotate" button).
    void setZoomAllowed(bool on);
    bool zoomAllowed() const { return m_zoomAllowed; }
    void setRotateMode(bool on);
    bool rotateMode() const { return m_rotateMode; }
    bool dragging() const { return m_dragging; }

    // The chart as the screen shows it, at the widget's size (or another size).
    QImage picture() const;
    QImage picture(const QSize &size) const;

    // After a rubber-band zoom (2D: the new view; an empty one is the whole map).
    std::function<void()> OnZoom;
    // After a drag turned the 3D box.
    std::function<void()> OnRotate;
    // A drag has ended (the animation takes the new angles as its bases).
    std::function<void()> OnDragEnd;

    QSize sizeHint() const override { return {480, 360}; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    MapChartInput m_input;
    bool m_zoomAllowed = false;
    bool m_rotateMode = false;
    bool m_dragging = false;
    bool m_banding = false;
    QPoint m_start;
    int m_baseRotation = 0, m_baseElevation = 0;
    QRubberBand *m_band = nullptr;
};

} // namespace corvanel
