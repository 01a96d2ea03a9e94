#pragma once
// The widget of a bar or line chart: paints its ChartData with the chart layer, so that a grab,
// an SVG or PDF of the widget and the printer show what the screen shows.

#include "platform/charts/ChartData.h"

#include <QWidget>

namespace corvanel
{

class BarChartView : public QWidget
{
    Q_OBJECT
  public:
    explicit BarChartView(QWidget *parent = nullptr);

    ChartData &data() { return m_data; }
    const ChartData &data() const { return m_data; }
    void setData(const ChartData &data);
    // The chart painted on a white background at the widget's size.
    QImage picture() const;
    QByteArray svg() const;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    ChartData m_data;
};

} // namespace corvanel
