#pragma once
// The series editor of a chart ("Edit descriptive chart"): the chart's title, and each series'
// title, colour and visibility; series can be deleted. Works on a copy that result() returns.

#include "platform/charts/ChartData.h"

#include <QDialog>

#include <functional>

#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace corvanel
{

class LiveTexts;

class TChartEditor : public QDialog
{
    Q_OBJECT
  public:
    TChartEditor(const ChartData &chart, QWidget *parent = nullptr);
    // A caption of its own, made again in the language after every switch.
    void followTitle(std::function<QString()> title);

    QLineEdit *ChartTitle = nullptr;
    QTableWidget *SeriesList = nullptr; // title, visible (check), colour
    QPushButton *ColorBtn = nullptr;
    QPushButton *DeleteBtn = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    ChartData result() const;
    // The places in the given chart of the series still listed, in the order of result()'s.
    const std::vector<int> &keptSeries() const { return m_kept; }
    // The colour of the current series (the colour dialog's answer in the program).
    void setCurrentColor(const QColor &colour);
    void deleteCurrent();

  private:
    LiveTexts *texts = nullptr;
    void fill();

    ChartData m_chart;
    std::vector<int> m_kept;
};

} // namespace corvanel
