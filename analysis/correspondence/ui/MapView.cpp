/*
 * Paints a correspondence map in two steps: the chart layer draws the points, then thin red
 * reference lines are drawn on top. paintOn does both, and paintEvent, picture and any caller with
 * its own painter all go through it. So the screen, the clipboard image and exported renderings
 * carry the same lines.
 */
#include "analysis/correspondence/ui/MapView.h"

#include <QPainter>

namespace corvanel
{

MapView::MapView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(300, 240);
    // With this attribute Qt does not erase the widget before paintEvent, so each paint must cover
    // the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapView::paintOn(QPainter &p, const QSize &size) const
{
    DrawMapChart(p, input, size);
    // Saving and restoring keeps the red pen and the clip from leaking into a painter that the
    // caller passed in.
    p.save();
    p.setPen(QPen(Qt::red, 1));
    if (!input.threeD) {
        const MapTransform2D t = LayoutMap2D(input, size);
        p.setClipRect(t.plot);
        if (axisCount == 1) {
            const double w = t.plot.width(), h = t.plot.height();
            p.drawLine(t.plot.topRight(), t.plot.bottomLeft());
            const QPointF o = t.toPixel(0, 0);
            p.drawLine(o + QPointF(-w / 30, -h / 30), o + QPointF(w / 30, h / 30));
        }
    } else {
        auto at = [&](double x, double y, double z) { return ProjectMap3D(input, size, x, y, z); };
        p.drawLine(at(axisEnds[0][0], 0, 0), at(axisEnds[0][1], 0, 0));
        p.drawLine(at(0, axisEnds[1][0], 0), at(0, axisEnds[1][1], 0));
        p.drawLine(at(0, 0, axisEnds[2][0]), at(0, 0, axisEnds[2][1]));
    }
    p.restore();
}

QImage MapView::picture() const
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintOn(p, size());
    return image;
}

void MapView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintOn(p, size());
}

} // namespace corvanel
