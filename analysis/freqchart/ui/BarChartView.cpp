/*
 * Paints its ChartData with DrawBarChart at every paint event, and renders the same data at the
 * widget's current size for picture() and svg(), so each copy matches the screen.
 */
#include "analysis/freqchart/ui/BarChartView.h"

#include "platform/charts/BarChart.h"
#include "workspace/output/ui/OutputServices.h"

#include <QPainter>

namespace corvanel
{

BarChartView::BarChartView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BarChart"));
    setMinimumSize(320, 220);
    // Qt does not erase the background first, so each paint relies on DrawBarChart covering the
    // whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BarChartView::setData(const ChartData &data)
{
    m_data = data;
    update();
}

QImage BarChartView::picture() const
{
    return RenderBarChart(m_data, size());
}

QByteArray BarChartView::svg() const
{
    return RenderSvg(
        size(), [this](QPainter &p) { DrawBarChart(p, m_data, size()); },
        m_data.title.join(QLatin1Char(' ')));
}

void BarChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    DrawBarChart(p, m_data, size());
}

} // namespace corvanel
