#include "analysis/freqchart/ui/BarChartView.h"

#include "platform/charts/BarChart.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

namespace corvanel
{

BarChartView::BarChartView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BarChart"));
    setMinimumSize(320, 220);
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
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size());
    generator.setViewBox(QRect(QPoint(0, 0), size()));
    generator.setTitle(m_data.title.join(QLatin1Char(' ')));
    QPainter p(&generator);
    DrawBarChart(p, m_data, size());
    p.end();
    return bytes;
}

void BarChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    DrawBarChart(p, m_data, size());
}

} // namespace corvanel
