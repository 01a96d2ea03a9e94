#pragma once
// The widget of a correspondence map: paints its MapChartInput with the chart layer and, over
// it, the lines through the origin (2D: the diagonal and its tick when there is one axis; 3D: the
// three axes).

#include "platform/charts/MapChart.h"

#include <QWidget>

namespace corvanel
{

class MapView : public QWidget
{
    Q_OBJECT
  public:
    explicit MapView(QWidget *parent = nullptr);

    MapChartInput input;
    int axisCount = 2;
    // 3D: the ends of the three axes through the origin (min and max on each axis).
    double axisEnds[3][2] = {{0, 0}, {0, 0}, {0, 0}};

    QImage picture() const;
    void paintOn(QPainter &painter, const QSize &size) const;

  protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvanel
